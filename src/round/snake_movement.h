#pragma once

#include "shell/game.h"

namespace coilix {

// The oldest node leaves its cell (or, after a rabbit, the tail stands still
// for this tick) and the next node is redrawn as the tail.
void tail_step(Game& game);

// The head node becomes the neck: its head sprite gives way to the pending
// body piece, and the next piece is the straight one of the direction.
void neck_step(Game& game);

// Moves head_x, head_y one cell in the direction; the field's opposite edges join.
void move_head(RoundState& round);

}  // namespace coilix
