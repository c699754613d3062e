#pragma once

#include <SDL.h>

namespace coilix {

// Whether something on the window's display carries out fullscreen requests.
// A bare X session (a kiosk, a board plugged into a TV, a test's virtual
// display) has no window manager, and a request to go fullscreen is then
// never answered: the window keeps its size while SDL believes it covers the
// screen. Every other kind of display (Wayland, Windows, the browser) answers.
bool window_manager_answers(SDL_Window* window);

}  // namespace coilix
