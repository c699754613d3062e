#pragma once

#include <cstdint>

#include "state/round_state.h"

namespace coilix {

// A new node of the snake with `next` unset; the caller links it into the
// ring. Ends the program when no memory is left for it.
SnakeNode* make_node(std::uint8_t x, std::uint8_t y, Direction dir, std::uint8_t piece,
                     std::uint8_t visible);

}  // namespace coilix
