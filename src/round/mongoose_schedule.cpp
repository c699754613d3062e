#include "round/mongoose_schedule.h"

#include "round/creature_sounds.h"
#include "round/holes.h"
#include "round/mongooses.h"
#include "round/status_line.h"

namespace coilix {

namespace {

// The marked hole's owner comes out and takes the next free slot. A hole
// walled in by rabbits, mongooses and other holes lets nobody out: the mark
// goes and the countdown starts again, with the count unchanged.
void release_mongoose(Machine& machine, const GameSettings& settings, Board& board,
                      RoundState& round) {
    round.spawn_counter = 0;
    if (round.selected_hole < HOLE_COUNT && round.mongoose_count < MONGOOSE_SLOTS) {
        const Hole& hole = HOLES[round.selected_hole];
        if (mongoose_can_step(board, hole.x, hole.y)) {
            const int slot = round.mongoose_count;
            round.mongoose_count += 1;
            MongooseSlot& mongoose = round.mongooses[static_cast<std::size_t>(slot)];
            mongoose.x = hole.x;
            mongoose.y = hole.y;
            // A random age puts each mongoose out of step with the others.
            mongoose.age =
                static_cast<std::uint8_t>(machine.random.next() % TUNABLES.mongoose_step_period);
            step_mongoose(machine, settings, board, round, slot, false);
        }
    }
    round.selected_hole = HOLE_NONE;
    draw_holes(machine, board, round.selected_hole);
}

}  // namespace

void advance_spawn(Machine& machine, const GameSettings& settings, Board& board,
                   RoundState& round) {
    // No mongoose on level 1, and none before the round's first rabbit.
    if (settings.level < 2 || round.length < 1) {
        return;
    }
    if (round.mongoose_count < round.mongoose_limit || round.spawn_counter > 0) {
        round.spawn_counter += 1;
    }
    if (round.spawn_counter == TUNABLES.warning_tick) {
        round.selected_hole = static_cast<std::uint8_t>(machine.random.next() % HOLE_COUNT);
        draw_holes(machine, board, round.selected_hole);
    } else if (round.spawn_counter == round.spawn_interval) {
        release_mongoose(machine, settings, board, round);
    }
}

namespace {

constexpr std::int32_t CATCH_POINTS = 5;
// Each catch shortens the wait for the next mongoose by this many ticks, but
// never to within CATCH_INTERVAL_FLOOR_MARGIN ticks of the warning.
constexpr std::int16_t CATCH_INTERVAL_STEP = 10;
constexpr int CATCH_INTERVAL_FLOOR_MARGIN = 15;

}  // namespace

void catch_mongoose(Machine& machine, const GameSettings& settings, Board& board,
                    RoundState& round) {
    round.spawn_counter = 0;
    // Each catch brings the next mongoose sooner, down to a floor.
    if (round.spawn_interval > TUNABLES.warning_tick + CATCH_INTERVAL_FLOOR_MARGIN) {
        round.spawn_interval -= CATCH_INTERVAL_STEP;
    }
    catch_sound(machine, settings.sound_on);
    round.score += CATCH_POINTS;
    show_status(machine, settings.level, round);
    round.selected_hole = HOLE_NONE;
    draw_holes(machine, board, round.selected_hole);
}

}  // namespace coilix
