#pragma once

#include <SDL.h>

#include <string>

namespace coilix {

// Moves the window between its place on the desktop and the whole of its
// display, and back to the same size and place.
//
// Where a window manager answers at the moment of the switch, SDL asks it
// (SDL's "desktop" fullscreen: no change of video mode). Where none does,
// the window is moved and sized over the display by hand, which X carries
// out at once when nobody manages the windows; asking SDL there would leave
// the window small while SDL lays the picture out for the whole screen.
class FullscreenSwitch {
  public:
    explicit FullscreenSwitch(SDL_Window* window);

    bool active() const;
    // False, with error set to one line, when the display refused; the
    // window then stays as it was.
    bool set(bool fullscreen, std::string& error);
    // The window's place (of its frame) and size (of its inside) out of
    // fullscreen: where it is now, or where it was before fullscreen.
    SDL_Rect windowed_rect() const;
    // After the window moved or changed size: while fullscreen, a window
    // left short of its display is asked once more to cover it, a few times
    // for each switch, so that a window manager that insists is not fought.
    void keep_covering();

  private:
    bool cover_display(std::string& error);
    void uncover_display();

    SDL_Window* window_{nullptr};
    bool by_hand_{false};            // how the last switch to fullscreen went
    bool covering_{false};           // only kept when by hand; SDL keeps its own
    SDL_Rect windowed_{0, 0, 0, 0};  // saved on the way to fullscreen
    int cover_requests_left_{0};     // since the last switch to fullscreen
};

}  // namespace coilix
