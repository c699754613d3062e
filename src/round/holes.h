#pragma once

#include "state/game.h"

namespace coilix {

// Draws the four holes by copying, the selected one as occupied.
void draw_holes(Game& game);

}  // namespace coilix
