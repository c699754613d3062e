#pragma once

#include <cstdint>

#include "screen/machine.h"
#include "state/game_settings.h"
#include "state/round_state.h"

namespace coilix {

// The mongoose schedule, once per tick.
void advance_spawn(Machine& machine, const GameSettings& settings, Board& board, RoundState& round);
// The snake came up through the hole whose owner was about to come out.
void catch_mongoose(Machine& machine, const GameSettings& settings, Board& board,
                    RoundState& round);

}  // namespace coilix
