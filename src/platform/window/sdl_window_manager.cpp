#include "platform/window/sdl_window_manager.h"

#ifdef COILIX_HAS_X11
#include <SDL_syswm.h>
#endif

namespace coilix {

#ifdef COILIX_HAS_X11

namespace {

// A window manager that died can leave its check window's id behind on the
// root; asking that window then fails with BadWindow, which must not end the
// program, as Xlib's default handler would.
int ignore_x_error(Display*, XErrorEvent*) {
    return 0;
}

// The window named by `property` on `window`, or None.
Window window_property(Display* display, Window window, Atom property) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    Window found = None;
    if (XGetWindowProperty(display, window, property, 0, 1, False, XA_WINDOW, &type, &format,
                           &count, &remaining, &data) == Success &&
        type == XA_WINDOW && format == 32 && count == 1 && data != nullptr) {
        found = static_cast<Window>(*reinterpret_cast<unsigned long*>(data));
    }
    if (data != nullptr) {
        XFree(data);
    }
    return found;
}

// The window manager's own check, as the desktop standard defines it: the
// root names a window, and that window names itself.
bool x11_window_manager_runs(Display* display) {
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    const Window named = window_property(display, DefaultRootWindow(display), check);
    if (named == None) {
        return false;
    }
    XSync(display, False);
    auto* const previous = XSetErrorHandler(ignore_x_error);
    const Window confirmed = window_property(display, named, check);
    XSync(display, False);
    XSetErrorHandler(previous);
    return confirmed == named;
}

}  // namespace

bool window_manager_answers(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
        return true;
    }
    return x11_window_manager_runs(info.info.x11.display);
}

#else

bool window_manager_answers(SDL_Window*) {
    return true;
}

#endif

}  // namespace coilix
