#pragma once

#include "state/game.h"

namespace coilix {

// The place 0 to 9 the round's score earns in its level's table, or 10.
int score_rank(const Game& game);

}  // namespace coilix
