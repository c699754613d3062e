#pragma once

#include <cstdint>

#include "shell/game.h"

namespace coilix {

// Puts rabbit `slot` on a random empty cell; on_board: take it off its cell first.
void place_rabbit(Game& game, int slot, bool on_board);
// One random step of mongoose `slot`; on_board false for its first step out of a hole.
void step_mongoose(Game& game, int slot, bool on_board);
// Draws the four holes by copying, the selected one as occupied.
void draw_holes(Game& game);
// The BONUS's removal of every mongoose (not on level 1).
void clear_mongooses(Game& game);
void bite_sound(Game& game);
void catch_sound(Game& game);

}  // namespace coilix
