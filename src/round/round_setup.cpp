#include "round/round_setup.h"

#include "round/holes.h"
#include "round/rabbits.h"
#include "screen/graphics.h"
#include "screen/layout.h"

namespace coilix {

namespace {

constexpr std::uint8_t START_LENGTH = 6;  // tail, four body cells and the head
constexpr int RABBIT_AGE_SPREAD = 15;     // start ages 0, 15, 30, ... so rabbits move apart

void draw_field_frame(Graphics& g) {
    clearviewport(g);
    setcolor(g, 1);
    // One pixel outside the cells, which cover x 2 to 316 and y 1 to 185.
    rectangle(g, FieldArea.left - 1, FieldArea.top - 1, FieldArea.right + 1, FieldArea.bottom + 1);
}

// Tail at (1, 1), body (2, 1) to (5, 1), head at (6, 1), moving right: each
// node grows at the head of the ring, so the first one made is the tail.
void build_snake(Machine& machine, RoundState& round) {
    round.snake.grow_at_head({1, 1, Direction::DIR_RIGHT, SPR_TAIL_RIGHT, 1});
    draw_cell(machine, 1, 1, SPR_TAIL_RIGHT);
    for (std::uint8_t x = 2; x < START_LENGTH; ++x) {
        round.snake.grow_at_head({x, 1, Direction::DIR_RIGHT, SPR_BODY_H, 1});
        draw_cell(machine, x, 1, SPR_BODY_H);
    }
    round.snake.grow_at_head({START_LENGTH, 1, Direction::DIR_RIGHT, SPR_HEAD_RIGHT, 1});
    draw_cell(machine, START_LENGTH, 1, SPR_HEAD_RIGHT);
    round.head_x = START_LENGTH;
    round.head_y = 1;
    round.direction = Direction::DIR_RIGHT;
}

void clear_board(Board& board) {
    board.cells.fill(CELL_EMPTY);
    for (int x = 1; x <= START_LENGTH; ++x) {
        board.cell(x, 1) = CELL_SNAKE;
    }
}

}  // namespace

void set_up_round(Machine& machine, const GameSettings& settings, Board& board, RoundState& round) {
    // The death animation releases the ring; this only guards against a ring
    // that a round left behind without reaching its end.
    round.snake.clear();

    draw_field_frame(machine.graphics);
    build_snake(machine, round);
    clear_board(board);

    const LevelRow& level = level_row(settings.level);
    round.mongoose_count = 0;
    round.spawn_interval = TUNABLES.spawn_interval_max;
    round.mongoose_limit = static_cast<std::uint8_t>(level.max_mongooses);
    round.tick_ms = static_cast<std::uint16_t>(level.tick_delay_ms);

    round.selected_hole = HOLE_NONE;
    draw_holes(machine, board, round.selected_hole);

    round.above_ground = 1;
    round.pending_piece = SPR_BODY_H;
    round.alive = 1;
    round.grew = 0;
    round.rabbits_since_bonus = 0;
    round.length = 0;
    round.spawn_counter = 0;

    // Two rounds started in the same second therefore share their rabbits.
    machine.random.seed(static_cast<std::uint16_t>(clock_seconds(machine) & 0xFFFF));

    for (int i = 0; i < RABBIT_COUNT; ++i) {
        RabbitSlot& rabbit = round.rabbits[static_cast<std::size_t>(i)];
        place_rabbit(machine, board, rabbit, false);
        rabbit.age = static_cast<std::uint8_t>(RABBIT_AGE_SPREAD * i);
    }
}

}  // namespace coilix
