#pragma once

#include <cstdint>

#include "shell/game.h"

namespace coilix {

// The ten best scores of the current level, until a key.
void show_high_scores(Game& game);

}  // namespace coilix
