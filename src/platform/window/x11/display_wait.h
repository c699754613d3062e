#pragma once

#include <SDL.h>

#include <chrono>
#include <memory>

namespace coilix {

// Sleeps until the window's display has something for the program or a
// deadline comes, waking at the deadline itself. SDL's own wait looks at
// every source of events before it sleeps and wakes only to the whole
// millisecond, with the system's slack; this waits on the display's
// connection and one timer alone, with a few calls to the system a tick.
// Only for an X11 display on Linux.
class DisplayWait {
  public:
    using Clock = std::chrono::steady_clock;

    // Empty where the display is not X11 or the system lacks the timer.
    static std::unique_ptr<DisplayWait> open(SDL_Window* window);
    ~DisplayWait();
    DisplayWait(const DisplayWait&) = delete;
    DisplayWait& operator=(const DisplayWait&) = delete;

    // False once deadline has come; true as soon as the display has sent
    // something (events for SDL to take: pump them, then wait again) or a
    // signal came (SDL turns a termination signal into a quit event).
    bool until(Clock::time_point deadline);

  private:
    DisplayWait(void* display, int display_fd, int timer_fd)
        : display_(display), display_fd_(display_fd), timer_fd_(timer_fd) {}

    void* display_{nullptr};  // Xlib's Display, kept out of this header
    int display_fd_{-1};
    int timer_fd_{-1};
};

}  // namespace coilix
