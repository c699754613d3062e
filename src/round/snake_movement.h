#pragma once

#include <cstdint>

#include "screen/machine.h"
#include "state/round_state.h"

namespace coilix {

// The oldest node leaves its cell (or, after a rabbit, the tail stands still
// for this tick) and the next node is redrawn as the tail.
void tail_step(Machine& machine, Board& board, RoundState& round);

// The head node becomes the neck: its head sprite gives way to the pending
// body piece, and the next piece is the straight one of the direction.
void neck_step(Machine& machine, RoundState& round);

struct FieldCell {
    std::uint8_t x{0};
    std::uint8_t y{0};
};

// The cell one step from `from` in the direction; the field's opposite edges
// join. DIR_STOP stays.
FieldCell wrapped_step(FieldCell from, Direction direction);

// Moves head_x, head_y one cell in the direction.
void move_head(RoundState& round);

}  // namespace coilix
