#pragma once

#include "state/game.h"

namespace coilix {

// The help screen with the choice of control mode and steering keys.
void show_help(Game& game);

}  // namespace coilix
