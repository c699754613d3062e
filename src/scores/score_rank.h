#pragma once

#include <cstdint>

#include "state/high_score_table.h"

namespace coilix {

// The place 0 to 9 the round's score earns in its level's table, or 10.
int score_rank(const HighScoreTable& scores, int level, std::int32_t score);

}  // namespace coilix
