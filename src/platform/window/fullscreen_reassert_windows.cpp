#include "platform/window/fullscreen_reassert.h"

#include <SDL_syswm.h>
#include <windows.h>

namespace coilix {

bool reassert_fullscreen_cover(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_WINDOWS) {
        return false;
    }
    HWND hwnd = info.info.win.window;
    // The monitor's own rectangle, in the pixels SetWindowPos takes, as SDL
    // uses it for the switch.
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    if (GetMonitorInfoW(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), &monitor) == 0) {
        return false;
    }
    const RECT& bounds = monitor.rcMonitor;
    return SetWindowPos(hwnd, nullptr, bounds.left, bounds.top, bounds.right - bounds.left,
                        bounds.bottom - bounds.top,
                        SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOCOPYBITS) != 0;
}

}  // namespace coilix
