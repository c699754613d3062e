#pragma once

#include <SDL.h>

#include <atomic>

namespace coilix {

// What is known of the connection to the window's display.
struct DisplayConnection {
    std::atomic<bool> lost{false};
    // Set before the window is closed: a connection lost from then on ends
    // the process at once, since closing a window waits for answers that a
    // dead display never sends.
    std::atomic<bool> closing{false};
};

// Makes the loss of the connection to the window's display (the X server
// went away, or another client killed ours) end the program as a closed
// window does, so that the game can still keep a name being typed and save
// it: `lost` becomes true and an SDL_QUIT event arrives. Without this, Xlib
// ends the process on the spot. Displays other than X11 keep their own
// behaviour. The state lives as long as the process, as Xlib's connection
// may outlive the window.
DisplayConnection& watch_display_connection(SDL_Window* window);

}  // namespace coilix
