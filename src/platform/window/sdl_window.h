#pragma once

#include <SDL.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/display/changed_rows.h"
#include "platform/display/picture_scaler.h"
#include "platform/display/screen_geometry.h"
#include "platform/frame_buffer.h"
#include "platform/window/memory_warmup.h"
#include "platform/window/sdl_fullscreen.h"
#include "platform/window/window_state.h"
#include "platform/window/x11/display_connection.h"

namespace coilix {

// The window and what is drawn in it: the last screen handed over, scaled to
// 4:3 and letterboxed in black.
class SdlWindow {
  public:
    using Clock = std::chrono::steady_clock;

    // Needs SDL's video subsystem. Empty, with error set to one line, when no
    // window or renderer can be made.
    // remembered: the window as the player last left it, put back when it
    // still fits a display.
    static std::unique_ptr<SdlWindow> open(const DisplaySettings& settings,
                                           const std::optional<WindowState>& remembered,
                                           std::string& error);
    ~SdlWindow();
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    // Takes a new screen; the rows that changed are put on the window by the
    // next draw().
    void take(const FrameBuffer& frame);
    // Brings the window up to date: the changed rows, or all of it after
    // invalidate(). The window shows with its first screen already drawn.
    void draw(Clock::time_point deadline = Clock::time_point::max());
    // True while changes wait for a draw().
    bool draw_due() const { return whole_window_due_ || changed_rows_.any(); }
    // The window's contents are lost or its size changed: redraw it all.
    void invalidate() { whole_window_due_ = true; }
    // The renderer lost its render targets, or all its textures.
    void targets_lost();
    void device_lost();
    void toggle_fullscreen();
    // The window moved or changed size, perhaps not by the program's wish.
    void keep_fullscreen_covering() { fullscreen_.keep_covering(); }
    // The title bar says so while the program stands still on the Pause key,
    // and while the game waits for a key on a screen that does not ask for
    // one (Pause, which holds even that wait, first).
    void show_paused(bool paused);
    void show_waiting_for_key(bool waiting);
    // Where fullscreen cannot be had, the window stays and one line on
    // standard error says why.
    void set_fullscreen(bool fullscreen);
    // The window as it stands, to put it back so next time.
    WindowState state() const;

    // True once the connection to the display is gone; an SDL_QUIT event
    // came with it.
    bool display_lost() const { return display_ != nullptr && display_->lost.load(); }

    // SDL's window, for what waits on its display.
    SDL_Window* sdl_window() const { return window_; }

    // What the last draw() used; for checks and benchmarks.
    const ScreenGeometry& geometry() const { return geometry_; }

  private:
    SdlWindow(SDL_Window* window, const DisplaySettings& settings);
    void show_title();
    // Drawing into the window's own pixels, else through an SDL renderer.
    bool use_window_pixels();
    bool use_renderer(std::string& error);
    // The four colours (and black) in the window's pixel format.
    void set_pixel_format(Uint32 format);
    bool make_frame_texture();
    // Asks a window larger than every display to shrink to their size; true
    // while it is too large to draw.
    bool shrink_if_oversized();
    bool make_scaled_texture(int factor);
    void upload_rows(int first_row, int end_row);
    void scale_rows(const RowRuns& runs);
    void draw_to_window_pixels(Clock::time_point deadline);
    void draw_with_renderer();
    void darken_scanlines(std::uint32_t* pixels, int pitch_pixels, const PixelRect& rect) const;
    bool draw_bands(const RowRuns& runs);
    void draw_whole();
    // The dark lines over the window rows [from_y, to_y), when they are due.
    void draw_scanlines(int from_y, int to_y);

    SDL_Window* window_{nullptr};
    DisplayConnection* display_{nullptr};
    DisplaySettings settings_{};
    // Null while the game draws into the window's pixels itself.
    SDL_Renderer* renderer_{nullptr};
    FullscreenSwitch fullscreen_;
    Uint32 pixel_format_{SDL_PIXELFORMAT_ARGB8888};
    std::array<std::uint32_t, 4> palette_{};  // the four colours in pixel_format_
    std::uint32_t black_{0};                  // the letterbox
    SDL_Texture* frame_texture_{nullptr};     // 320 x 200, as the game drew it
    SDL_Texture* scaled_texture_{nullptr};    // blown up by a whole number
    int scaled_factor_{0};                    // may be less than asked for, if the renderer refused
    int asked_factor_{0};
    int max_texture_w_{0};
    int max_texture_h_{0};
    // The software renderer keeps the window's pixels between presents, so
    // only the rows that changed need drawing again.
    bool keeps_window_pixels_{false};
    bool paused_{false};
    bool waiting_for_key_{false};
    bool whole_window_due_{true};
    bool shown_on_screen_{false};
    // The rows changed since the last draw(), not yet blown up / shown.
    ChangedRows changed_rows_{};
    PictureScaler scaler_{};
    // The window's new pixels, mapped on a second thread while the game makes
    // its first screen; finished before anything touches them.
    MemoryWarmup pixels_warmup_{};
    std::vector<SDL_Rect> update_rects_{};
    ScreenGeometry geometry_{};
    FrameBuffer shown_{};
    std::array<std::uint32_t, FrameBuffer::width * FrameBuffer::height> pixels_{};
};

}  // namespace coilix
