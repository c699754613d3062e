#pragma once

#include <cstdint>

#include "screen/image.h"
#include "screen/machine.h"
#include "state/game_settings.h"
#include "state/high_score_table.h"

namespace coilix {

// After a round whose `score` earns `place` (0 to 9) in the current level's
// table: the animation over the cleared field, the circles with "Victory !",
// the name typed at the bottom line, the new entry and the save. If the player
// closes the window while typing, the name so far is kept and saved.
void show_victory(Machine& machine, const GameSettings& settings, const Image& saved_title_area,
                  HighScoreTable& scores, std::int32_t score, std::uint8_t place);

// The snake's head coming up, four frames put at (x, y), 650 ms in all: the
// head taken from the title screen, then the three stored frames.
void play_victory_animation(Machine& machine, const Image& saved_title_area, int x, int y);

}  // namespace coilix
