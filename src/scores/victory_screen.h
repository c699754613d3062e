#pragma once

#include <cstdint>

#include "state/game.h"

namespace coilix {

// After a round whose score earns `place` (0 to 9) in the current level's
// table: the animation over the cleared field, the circles with "Victory !",
// the name typed at the bottom line, the new entry and the save. If the player
// closes the window while typing, the name so far is kept and saved.
void show_victory(Game& game, std::uint8_t place);

// The snake's head coming up, four frames put at (x, y), 650 ms in all.
void play_victory_animation(Game& game, int x, int y);

}  // namespace coilix
