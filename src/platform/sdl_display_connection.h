#pragma once

#include <SDL.h>

#include <atomic>

namespace coilix {

// Makes the loss of the connection to the window's display (the X server
// went away, or another client killed ours) end the program as a closed
// window does, so that the game can still keep a name being typed and save
// it: `lost` becomes true and an SDL_QUIT event arrives. Without this, Xlib
// ends the process on the spot. `lost` must outlive the window. Displays
// other than X11 keep their own behaviour.
void watch_display_connection(SDL_Window* window, std::atomic<bool>& lost);

}  // namespace coilix
