#include "round/mongooses.h"

#include <optional>

#include "round/creature_sounds.h"
#include "round/holes.h"
#include "round/random_target.h"
#include "screen/layout.h"

namespace coilix {

namespace {

// The nine steps a mongoose can draw: dx and dy each -1, 0 or 1.
constexpr int STEP_COUNT = 9;

bool off_field(int x, int y) {
    return x < 1 || x > FIELD_WIDTH || y < 1 || y > FIELD_HEIGHT;
}

// A target beyond the field's edge is accepted and means staying put: the
// edges do not join for mongooses.
bool acceptable_target(const Board& board, int x, int y) {
    if (off_field(x, y)) {
        return true;
    }
    const std::uint8_t code = board.cell(x, y);
    return code == CELL_EMPTY || code == CELL_SNAKE;
}

}  // namespace

bool mongoose_can_step(const Board& board, int x, int y) {
    for (int i = 0; i < STEP_COUNT; ++i) {
        if (acceptable_target(board, x + i % 3 - 1, y + i / 3 - 1)) {
            return true;
        }
    }
    return false;
}

void step_mongoose(Machine& machine, const GameSettings& settings, Board& board, RoundState& round,
                   int slot, bool on_board) {
    MongooseSlot& mongoose = round.mongooses[static_cast<std::size_t>(slot)];
    const int x = mongoose.x;
    const int y = mongoose.y;
    if (on_board) {
        draw_cell(machine, x, y, SPR_MONGOOSE);
        board.cell(x, y) = CELL_EMPTY;
    }

    const auto draw_step = [x, y](Random& random) {
        const int dx = random.next() % 3 - 1;
        const int dy = random.next() % 3 - 1;
        return CellTarget{x + dx, y + dy};
    };
    const auto accept = [&board](CellTarget t) { return acceptable_target(board, t.x, t.y); };
    const auto step = [x, y](int i) { return CellTarget{x + i % 3 - 1, y + i / 3 - 1}; };
    const std::optional<CellTarget> target =
        draw_target(machine.random, RANDOM_DRAW_LIMIT, STEP_COUNT, draw_step, accept, step);
    if (!target) {
        // Only a mongoose still in its hole can be walled in; the schedule
        // checks for a way out before it lets one come out.
        return;
    }

    if (!off_field(target->x, target->y)) {
        if (board.cell(target->x, target->y) == CELL_SNAKE) {
            bite_sound(machine, settings.sound_on);
            round.alive = 0;
        }
        mongoose.x = static_cast<std::uint8_t>(target->x);
        mongoose.y = static_cast<std::uint8_t>(target->y);
    }
    draw_cell(machine, mongoose.x, mongoose.y, SPR_MONGOOSE);
    board.cell(mongoose.x, mongoose.y) = CELL_MONGOOSE;
    if (on_board) {
        mongoose.age = 0;
    }
}

void clear_mongooses(Machine& machine, const GameSettings& settings, Board& board,
                     RoundState& round) {
    if (settings.level == 1) {
        return;
    }
    constexpr int SWEEP_BASE_HZ = 2000;
    constexpr int SWEEP_STEPS = 1499;
    constexpr int REMOVAL_PAUSE_MS = 120;
    for (int slot = 0; slot < round.mongoose_count; ++slot) {
        const MongooseSlot& mongoose = round.mongooses[static_cast<std::size_t>(slot)];
        if (settings.sound_on == 1) {
            // An upward sweep with no pause between its steps.
            for (int j = 1; j <= SWEEP_STEPS; ++j) {
                tone_start(machine, SWEEP_BASE_HZ + j);
            }
        }
        tone_stop(machine);
        draw_cell(machine, mongoose.x, mongoose.y, SPR_MONGOOSE);
        board.cell(mongoose.x, mongoose.y) = CELL_EMPTY;
        wait_ms(machine, REMOVAL_PAUSE_MS);
    }
    round.mongoose_count = 0;
    round.spawn_interval = TUNABLES.spawn_interval_max;
    round.spawn_counter = 0;
    round.selected_hole = HOLE_NONE;
    draw_holes(machine, board, round.selected_hole);
}

}  // namespace coilix
