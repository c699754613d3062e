#pragma once

#include <SDL.h>

namespace coilix {

// Asks the system once more to stretch a fullscreen window over the whole of
// its display, past SDL, which asks only at the switch. Needed where the
// window's place is settled by a window manager that SDL does not see: Wine
// on X fixes the size of a frameless window that does not cover the screen,
// and a window manager that catches the window half way through the switch
// then keeps it at its old size. False where nothing was asked.
bool reassert_fullscreen_cover(SDL_Window* window);

}  // namespace coilix
