#pragma once

#include "state/game.h"

namespace coilix {

// The title screen, which is also the main menu, with its two live values.
void draw_title(Game& game);
// Takes SavedTitleArea, the snake's head, from the screen.
void save_title_area(Game& game);
// The next level (1 to 5, then 1 again), printed on the title screen.
void change_level(Game& game);
// The wink of the snake's eye after a level change, about 250 ms.
void play_level_animation(Game& game);
// Flips the sound and shows the new state.
void toggle_sound(Game& game);

}  // namespace coilix
