#pragma once

#include "state/game.h"

namespace coilix {

// The status line: level, length and score.
void show_status(Game& game);

}  // namespace coilix
