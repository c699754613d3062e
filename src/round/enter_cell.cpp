#include "round/enter_cell.h"

#include "round/creature_sounds.h"
#include "round/mongoose_schedule.h"
#include "round/rabbits.h"
#include "round/status_line.h"
#include "screen/layout.h"

namespace coilix {

namespace {

constexpr int EAT_TONE_HZ = 1300;
// Each rabbit eaten lengthens the wait for the next mongoose by this many
// ticks, up to the schedule's ceiling.
constexpr int EAT_INTERVAL_STEP = 2;

}  // namespace

void advance_head(RoundState& round, std::uint8_t visible) {
    SnakeNode& head = round.snake.step_tail_to_head();
    head.x = round.head_x;
    head.y = round.head_y;
    head.dir = round.direction;
    head.visible = visible;
}

void eat_rabbit(Machine& machine, const GameSettings& settings, Board& board, RoundState& round) {
    if (settings.sound_on != 0) {
        tone_start(machine, EAT_TONE_HZ);
    }
    // The new node goes in front of the oldest one, which stays as the spare
    // and becomes the head at the next move: the tail stands still one tick.
    round.snake.grow_at_head({round.head_x, round.head_y, round.direction, 0, 1});

    ++round.length;
    ++round.score;
    show_status(machine, settings.level, round);

    // Marked before the rabbit moves, so that it cannot come back on the head's cell.
    board.cell(round.head_x, round.head_y) = CELL_SNAKE;
    for (int i = 0; i < RABBIT_COUNT; ++i) {
        RabbitSlot& rabbit = round.rabbits[static_cast<std::size_t>(i)];
        if (rabbit.x == round.head_x && rabbit.y == round.head_y) {
            draw_cell(machine, round.head_x, round.head_y, SPR_RABBIT);
            place_rabbit(machine, board, rabbit, false);
            break;
        }
    }
    round.grew = 1;
    tone_stop(machine);

    ++round.rabbits_since_bonus;
    if (round.spawn_interval < TUNABLES.spawn_interval_max) {
        round.spawn_interval = static_cast<std::int16_t>(round.spawn_interval + EAT_INTERVAL_STEP);
    }
}

void enter_hole(Machine& machine, const GameSettings& settings, Board& board, RoundState& round) {
    advance_head(round, 0);
    round.above_ground = round.above_ground != 0 ? 0 : 1;
    if (round.selected_hole >= HOLE_COUNT) {  // HOLE_NONE: no owner is about to come out
        return;
    }
    const Hole& marked = HOLES[round.selected_hole];
    if (round.head_x != marked.x || round.head_y != marked.y) {
        return;
    }
    if (round.above_ground != 0) {
        catch_mongoose(machine, settings, board,
                       round);  // came up under its owner just before it came out
    } else {
        bite_sound(machine, settings.sound_on);  // crept in where the owner sits
        round.alive = 0;
    }
}

void enter_cell(Machine& machine, const GameSettings& settings, Board& board, RoundState& round) {
    std::uint8_t& cell = board.cell(round.head_x, round.head_y);
    const bool above = round.above_ground != 0;
    switch (cell) {
        case CELL_EMPTY:
            advance_head(round, above ? 1 : 0);
            if (above) {
                cell = CELL_SNAKE;
            }
            break;
        case CELL_SNAKE:
            if (above) {
                round.alive = 0;  // bit itself; silently
            } else {
                advance_head(round, 0);  // passes under its own body
            }
            break;
        case CELL_MONGOOSE:
            bite_sound(machine, settings.sound_on);  // fatal underground too
            round.alive = 0;
            break;
        case CELL_RABBIT:
            if (above) {
                eat_rabbit(machine, settings, board, round);
            } else {
                advance_head(round, 0);  // passes under the rabbit
            }
            break;
        case CELL_HOLE:
            enter_hole(machine, settings, board, round);
            break;
        default:
            break;
    }
}

}  // namespace coilix
