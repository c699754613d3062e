#include "round/holes.h"

#include "screen/layout.h"

namespace coilix {

// Holes are painted by copying, not XOR: the sprite replaces whatever the
// cell showed, so marking or unmarking a hole needs no knowledge of its past.
void draw_holes(Game& game) {
    for (int hole = 0; hole < HOLE_COUNT; ++hole) {
        const Hole& at = HOLES[static_cast<std::size_t>(hole)];
        const std::uint8_t sprite =
            hole == game.round.selected_hole ? SPR_HOLE_OCCUPIED : SPR_HOLE_EMPTY;
        paint_cell(game.machine, at.x, at.y, sprite);
        game.board.cell(at.x, at.y) = CELL_HOLE;
    }
}

}  // namespace coilix
