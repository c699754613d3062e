#include "platform/sdl_display_connection.h"

#ifdef COILIX_HAS_X11
#include <SDL_syswm.h>
#endif

namespace coilix {

#ifdef COILIX_HAS_X11

namespace {

// Xlib's own handler prints several lines about the lost connection; the
// program says it once, in its own words, when it ends.
int quiet_io_error(Display*) {
    return 0;
}

// Called instead of exit(). From here on Xlib marks the display dead and
// every call on it returns at once, so SDL can still close the window and
// the game can end in its own way.
void display_lost(Display*, void* user_data) {
    auto* lost = static_cast<std::atomic<bool>*>(user_data);
    if (!lost->exchange(true)) {
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
    }
}

}  // namespace

void watch_display_connection(SDL_Window* window, std::atomic<bool>& lost) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
        return;
    }
    XSetIOErrorHandler(quiet_io_error);
    XSetIOErrorExitHandler(info.info.x11.display, display_lost, &lost);
}

#else

void watch_display_connection(SDL_Window*, std::atomic<bool>&) {}

#endif

}  // namespace coilix
