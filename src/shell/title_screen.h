#pragma once

#include "screen/graphics.h"
#include "screen/image.h"
#include "screen/machine.h"
#include "state/game_settings.h"

namespace coilix {

// The title screen, which is also the main menu, with its two live values.
void draw_title(Machine& machine, const GameSettings& settings);
// Takes SavedTitleArea, the snake's head, from the screen.
void save_title_area(const Graphics& g, Image& saved_title_area);
// The next level (1 to 5, then 1 again), printed on the title screen.
void change_level(Machine& machine, GameSettings& settings);
// The wink of the snake's eye after a level change, about 250 ms.
void play_level_animation(Machine& machine, const Image& saved_title_area);
// Flips the sound and shows the new state.
void toggle_sound(Machine& machine, GameSettings& settings);

}  // namespace coilix
