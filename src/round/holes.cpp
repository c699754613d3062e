#include "round/holes.h"

#include "screen/layout.h"

namespace coilix {

// Holes are painted by copying, not XOR: the sprite replaces whatever the
// cell showed, so marking or unmarking a hole needs no knowledge of its past.
void draw_holes(Machine& machine, Board& board, std::uint8_t selected_hole) {
    for (int hole = 0; hole < HOLE_COUNT; ++hole) {
        const Hole& at = HOLES[static_cast<std::size_t>(hole)];
        const std::uint8_t sprite = hole == selected_hole ? SPR_HOLE_OCCUPIED : SPR_HOLE_EMPTY;
        paint_cell(machine, at.x, at.y, sprite);
        board.cell(at.x, at.y) = CELL_HOLE;
    }
}

}  // namespace coilix
