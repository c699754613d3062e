#include "platform/window/x11/display_wait.h"

#if defined(COILIX_HAS_X11) && defined(__linux__)
#include <SDL_syswm.h>
#include <poll.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <cerrno>

#include "platform/window/x11/monotonic_timespec.h"
#endif

namespace coilix {

#if defined(COILIX_HAS_X11) && defined(__linux__)

std::unique_ptr<DisplayWait> DisplayWait::open(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
        return nullptr;
    }
    const int timer_fd = ::timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK);
    if (timer_fd < 0) {
        return nullptr;
    }
    Display* display = info.info.x11.display;
    return std::unique_ptr<DisplayWait>(
        new DisplayWait(display, ConnectionNumber(display), timer_fd));
}

DisplayWait::~DisplayWait() {
    if (timer_fd_ >= 0) {
        ::close(timer_fd_);
    }
}

bool DisplayWait::until(Clock::time_point deadline) {
    // Events that Xlib has already read (say, while the window's pixels went
    // out) would not wake a sleep on the connection.
    auto* display = static_cast<Display*>(display_);
    if (XEventsQueued(display, QueuedAlready) > 0) {
        return true;
    }
    itimerspec when{};
    when.it_value = monotonic_timespec(deadline);
    if (when.it_value.tv_sec <= 0 && when.it_value.tv_nsec <= 0) {
        return false;  // zero would disarm the timer, not fire it
    }
    // Setting the timer also clears an expiry that an earlier wait left unread.
    if (::timerfd_settime(timer_fd_, TFD_TIMER_ABSTIME, &when, nullptr) != 0) {
        return false;
    }
    pollfd watched[2] = {{display_fd_, POLLIN, 0}, {timer_fd_, POLLIN, 0}};
    if (::poll(watched, 2, -1) < 0) {
        return errno == EINTR;
    }
    return watched[0].revents != 0;
}

#else

std::unique_ptr<DisplayWait> DisplayWait::open(SDL_Window*) {
    return nullptr;
}

DisplayWait::~DisplayWait() = default;

bool DisplayWait::until(Clock::time_point) {
    return false;
}

#endif

}  // namespace coilix
