#pragma once

#include <cstdint>

#include "screen/machine.h"
#include "state/round_state.h"

namespace coilix {

// A rabbit for which a full field had no empty cell waits off the field, in
// column 0, until its next move is due.
inline constexpr std::uint8_t RABBIT_OFF_FIELD_X = 0;

inline bool rabbit_on_field(const RabbitSlot& rabbit) {
    return rabbit.x != RABBIT_OFF_FIELD_X;
}

// Puts the rabbit on a random empty cell; on_board: take it off its cell first.
void place_rabbit(Machine& machine, Board& board, RabbitSlot& rabbit, bool on_board);

}  // namespace coilix
