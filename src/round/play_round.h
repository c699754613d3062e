#pragma once

#include "shell/game.h"

namespace coilix {

// Plays one round from set-up to its end, victory screen included.
void play_round(Game& game);

}  // namespace coilix
