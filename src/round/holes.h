#pragma once

#include <cstdint>

#include "screen/machine.h"
#include "state/round_state.h"

namespace coilix {

// Draws the four holes by copying, the selected one as occupied.
void draw_holes(Machine& machine, Board& board, std::uint8_t selected_hole);

}  // namespace coilix
