/*
 * Switches a window between windowed and full screen in one of two ways, chosen once at
 * construction. If the window manager answers, SDL's desktop full screen is used and its window
 * flag is the state. Otherwise the window is moved and resized over its display by hand, and
 * covering_ holds the state.
 */
#include "platform/sdl_fullscreen.h"

#include "platform/sdl_window_manager.h"

namespace coilix {

FullscreenSwitch::FullscreenSwitch(SDL_Window* window)
    : window_(window), by_hand_(!window_manager_answers(window)) {}

bool FullscreenSwitch::active() const {
    if (by_hand_) {
        return covering_;
    }
    return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
}

bool FullscreenSwitch::set(bool fullscreen, std::string& error) {
    // Besides saving work, this keeps a second cover from storing the full-screen bounds as the
    // windowed ones.
    if (fullscreen == active()) {
        return true;
    }
    if (by_hand_) {
        if (fullscreen) {
            if (!cover_display(error)) {
                return false;
            }
        } else {
            uncover_display();
        }
    } else if (SDL_SetWindowFullscreen(window_, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) !=
               0) {
        // The message is copied before the undo below, since another failing SDL call would
        // replace the text of SDL_GetError.
        error = std::string("cannot go fullscreen: ") + SDL_GetError();
        // A half-done switch is undone, so the window is as it was.
        SDL_SetWindowFullscreen(window_, fullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
        return false;
    }
    SDL_ShowCursor(fullscreen ? SDL_DISABLE : SDL_ENABLE);
    return true;
}

bool FullscreenSwitch::cover_display(std::string& error) {
    const int display = SDL_GetWindowDisplayIndex(window_);
    SDL_Rect bounds{0, 0, 0, 0};
    if (display < 0 || SDL_GetDisplayBounds(display, &bounds) != 0 || bounds.w <= 0 ||
        bounds.h <= 0) {
        error = std::string("cannot go fullscreen: ") + SDL_GetError();
        return false;
    }
    // Saved before the window moves, because uncover_display restores exactly this position and
    // size.
    SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
    SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
    SDL_SetWindowPosition(window_, bounds.x, bounds.y);
    SDL_SetWindowSize(window_, bounds.w, bounds.h);
    SDL_RaiseWindow(window_);
    covering_ = true;
    return true;
}

void FullscreenSwitch::uncover_display() {
    SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
    SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
    covering_ = false;
}

}  // namespace coilix
