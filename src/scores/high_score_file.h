#pragma once

#include "shell/game.h"

namespace coilix {

inline constexpr const char* HIGH_SCORE_FILE = "clx.dat";

// Loads clx.dat into the table at start-up.
void load_scores(Game& game);
// Writes the table to clx.dat after a new entry.
void save_scores(Game& game);

}  // namespace coilix
