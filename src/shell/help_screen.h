#pragma once

#include "screen/machine.h"
#include "state/game_settings.h"

namespace coilix {

// The help screen with the choice of control mode and steering keys.
void show_help(Machine& machine, GameSettings& settings);

}  // namespace coilix
