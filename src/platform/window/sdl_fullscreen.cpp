#include "platform/window/sdl_fullscreen.h"

#include "platform/window/fullscreen_reassert.h"
#include "platform/window/sdl_window_manager.h"

namespace coilix {

namespace {

// Enough for a window manager that caught the window half way through the
// switch; one that shrinks it on every request means it.
constexpr int MAX_COVER_REQUESTS = 3;

}  // namespace

FullscreenSwitch::FullscreenSwitch(SDL_Window* window) : window_(window) {}

bool FullscreenSwitch::active() const {
    if (by_hand_) {
        return covering_;
    }
    return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
}

bool FullscreenSwitch::set(bool fullscreen, std::string& error) {
    if (fullscreen == active()) {
        return true;
    }
    if (fullscreen) {
        windowed_ = windowed_rect();
        // Asked each time: a window manager may have started, or ended,
        // since the window opened. Leaving goes the way that entering went.
        by_hand_ = !window_manager_answers(window_);
        cover_requests_left_ = MAX_COVER_REQUESTS;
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
        error = std::string("cannot go fullscreen: ") + SDL_GetError();
        // A half-done switch is undone, so the window is as it was.
        SDL_SetWindowFullscreen(window_, fullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
        return false;
    }
    SDL_ShowCursor(fullscreen ? SDL_DISABLE : SDL_ENABLE);
    return true;
}

SDL_Rect FullscreenSwitch::windowed_rect() const {
    if (active()) {
        return windowed_;
    }
    SDL_Rect rect{0, 0, 0, 0};
    SDL_GetWindowPosition(window_, &rect.x, &rect.y);
    SDL_GetWindowSize(window_, &rect.w, &rect.h);
    // SDL reports where the window's inside is, but a window manager puts a
    // new window's frame where it is asked to; without taking the frame off,
    // the window would creep down by a title bar every run.
    int top = 0;
    int left = 0;
    if (SDL_GetWindowBordersSize(window_, &top, &left, nullptr, nullptr) == 0) {
        rect.x -= left;
        rect.y -= top;
    }
    return rect;
}

void FullscreenSwitch::keep_covering() {
    // By hand, the window is placed at once and nothing else moves it.
    if (by_hand_ || cover_requests_left_ <= 0 || !active()) {
        return;
    }
    const int display = SDL_GetWindowDisplayIndex(window_);
    SDL_Rect bounds{0, 0, 0, 0};
    SDL_Rect now{0, 0, 0, 0};
    if (display < 0 || SDL_GetDisplayBounds(display, &bounds) != 0) {
        return;
    }
    SDL_GetWindowPosition(window_, &now.x, &now.y);
    SDL_GetWindowSize(window_, &now.w, &now.h);
    if (SDL_RectEquals(&now, &bounds) == SDL_TRUE) {
        return;
    }
    if (reassert_fullscreen_cover(window_)) {
        --cover_requests_left_;
    } else {
        cover_requests_left_ = 0;
    }
}

bool FullscreenSwitch::cover_display(std::string& error) {
    const int display = SDL_GetWindowDisplayIndex(window_);
    SDL_Rect bounds{0, 0, 0, 0};
    if (display < 0 || SDL_GetDisplayBounds(display, &bounds) != 0 || bounds.w <= 0 ||
        bounds.h <= 0) {
        error = std::string("cannot go fullscreen: ") + SDL_GetError();
        return false;
    }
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
