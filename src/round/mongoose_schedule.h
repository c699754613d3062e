#pragma once

#include <cstdint>

#include "state/game.h"

namespace coilix {

// The mongoose schedule, once per tick.
void advance_spawn(Game& game);
// The snake came up through the hole whose owner was about to come out.
void catch_mongoose(Game& game);

}  // namespace coilix
