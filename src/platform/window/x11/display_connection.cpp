#include "platform/window/x11/display_connection.h"

#ifdef COILIX_HAS_X11
#include <SDL_syswm.h>

#include <cstdio>
#include <cstdlib>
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
    auto* connection = static_cast<DisplayConnection*>(user_data);
    if (connection->closing.load()) {
        // The game has ended and saved; closing the window would wait for
        // good on the dead display (spinning on it), so the process ends here.
        std::fputs("coilix: the connection to the display was lost\n", stderr);
        std::fflush(nullptr);
        std::_Exit(1);
    }
    if (!connection->lost.exchange(true)) {
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
    }
}

}  // namespace

DisplayConnection& watch_display_connection(SDL_Window* window) {
    static DisplayConnection connection;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
        return connection;
    }
    XSetIOErrorHandler(quiet_io_error);
    XSetIOErrorExitHandler(info.info.x11.display, display_lost, &connection);
    return connection;
}

#else

DisplayConnection& watch_display_connection(SDL_Window*) {
    static DisplayConnection connection;
    return connection;
}

#endif

}  // namespace coilix
