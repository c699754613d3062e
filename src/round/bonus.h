#pragma once

#include <cstdint>

#include "state/game.h"

namespace coilix {

// The BONUS check, once per tick.
void check_bonus(Game& game);
void award_bonus(Game& game, std::uint8_t points);

}  // namespace coilix
