#pragma once

#include "platform/platform.h"
#include "state/game.h"

namespace coilix {

// Runs the whole program on the given platform and returns its exit status.
// The game is handed in so that the caller can still read the final screen.
int run_program(Game& game);

}  // namespace coilix
