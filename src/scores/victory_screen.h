#pragma once

#include <cstdint>

#include "shell/game.h"

namespace coilix {

// After a round whose score earns `place` (0 to 9): the animation, the name,
// the new entry and the save.
void show_victory(Game& game, std::uint8_t place);
void play_victory_animation(Game& game, int x, int y);

}  // namespace coilix
