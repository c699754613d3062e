#include "platform/window/fullscreen_reassert.h"

namespace coilix {

// Elsewhere SDL's request at the switch reaches the window manager itself,
// and a window manager that answers it keeps the window over the display.
bool reassert_fullscreen_cover(SDL_Window*) {
    return false;
}

}  // namespace coilix
