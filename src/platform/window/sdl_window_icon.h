#pragma once

#include <SDL.h>

namespace coilix {

// Gives the window the program's own icon, so that task bars and window
// switchers show the snake's face rather than a generic picture. A window
// manager that takes no icon leaves the window as it was.
void set_window_icon(SDL_Window* window);

}  // namespace coilix
