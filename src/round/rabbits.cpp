#include "round/rabbits.h"

#include <optional>

#include "round/random_target.h"
#include "screen/layout.h"

namespace coilix {

namespace {

constexpr int FIELD_CELLS = FIELD_WIDTH * FIELD_HEIGHT;

// Field cells column by column, as the board stores them.
CellTarget field_cell(int index) {
    return {1 + index / FIELD_HEIGHT, 1 + index % FIELD_HEIGHT};
}

CellTarget draw_field_cell(Random& random) {
    const int x = 1 + random.next() % FIELD_WIDTH;
    const int y = 1 + random.next() % FIELD_HEIGHT;
    return {x, y};
}

}  // namespace

void place_rabbit(Machine& machine, Board& board, RabbitSlot& rabbit, bool on_board) {
    // A rabbit waiting off the field has neither a picture nor a cell to clear.
    if (on_board && rabbit_on_field(rabbit)) {
        draw_cell(machine, rabbit.x, rabbit.y, SPR_RABBIT);
        board.cell(rabbit.x, rabbit.y) = CELL_EMPTY;
    }

    const auto empty = [&board](CellTarget cell) {
        return board.cell(cell.x, cell.y) == CELL_EMPTY;
    };
    const std::optional<CellTarget> cell = draw_target(
        machine.random, RANDOM_DRAW_LIMIT, FIELD_CELLS, draw_field_cell, empty, field_cell);

    rabbit.age = 0;
    if (!cell) {
        rabbit.x = RABBIT_OFF_FIELD_X;
        rabbit.y = 0;
        return;
    }
    rabbit.x = static_cast<std::uint8_t>(cell->x);
    rabbit.y = static_cast<std::uint8_t>(cell->y);
    board.cell(cell->x, cell->y) = CELL_RABBIT;
    draw_cell(machine, cell->x, cell->y, SPR_RABBIT);
}

}  // namespace coilix
