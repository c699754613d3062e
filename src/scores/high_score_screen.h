#pragma once

#include "screen/machine.h"
#include "state/game_settings.h"
#include "state/high_score_table.h"

namespace coilix {

// The ten best scores of the current level, until a key. Names are drawn up
// to their zero byte (at most the 20 bytes of the field) in the library font,
// whose placeholder glyph stands for any byte it has no picture for.
void show_high_scores(Machine& machine, const GameSettings& settings, const HighScoreTable& scores);

}  // namespace coilix
