#pragma once

#include <cstdint>

#include "screen/machine.h"
#include "state/game_settings.h"
#include "state/round_state.h"

namespace coilix {

// The BONUS check, once per tick.
void check_bonus(Machine& machine, const GameSettings& settings, Board& board, RoundState& round);
// Flashes "BONUS" to its alarm (silent unless sound_on) and adds the points.
void award_bonus(Machine& machine, std::uint8_t sound_on, std::int32_t& score, std::uint8_t points);

}  // namespace coilix
