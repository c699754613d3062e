#pragma once

#include <SDL.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/sdl_fullscreen.h"
#include "platform/sdl_picture_scaler.h"
#include "platform/sdl_screen_geometry.h"
#include "platform/frame_buffer.h"

namespace coilix {

// The window and what is drawn in it: the last screen handed over, scaled to
// 4:3 and letterboxed in black.
//
// Drawn by our own scaler straight into the window's pixels, of which only the
// rectangles a tick changed go to the display. A renderer (SDL's GPU ones)
// draws instead on a high-DPI display, where the window's pixels are not the
// display's, or when SDL_RENDER_DRIVER asks for one.
class SdlWindow {
  public:
    using Clock = std::chrono::steady_clock;

    // Needs SDL's video subsystem. Empty, with error set to one line, when no
    // window or renderer can be made.
    static std::unique_ptr<SdlWindow> open(bool fullscreen, std::string& error);
    ~SdlWindow();
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    // Takes a new screen; the rows that changed are put on the window by the
    // next draw().
    void take(const FrameBuffer& frame);
    // Brings the window up to date: the changed rows, or all of it after
    // invalidate(). The window shows with its first screen already drawn.
    // Changes still to draw when the deadline comes wait for the next draw().
    void draw(Clock::time_point deadline = Clock::time_point::max());
    // True while changes wait for a draw().
    bool draw_due() const { return whole_window_due_ || any_row_changed_; }
    // The window's contents are lost or its size changed: redraw it all.
    void invalidate() { whole_window_due_ = true; }
    // The renderer lost its render targets, or all its textures.
    void targets_lost();
    void device_lost();
    void toggle_fullscreen();
    // Where fullscreen cannot be had, the window stays and one line on
    // standard error says why.
    void set_fullscreen(bool fullscreen);

    // What the last draw() used; for checks and benchmarks.
    const ScreenGeometry& geometry() const { return geometry_; }
    std::string renderer_name() const;

  private:
    SdlWindow(SDL_Window* window, SDL_Renderer* renderer);
    bool use_window_surface();
    bool use_renderer(std::string& error);
    void draw_to_surface(Clock::time_point deadline);
    void draw_with_renderer();
    bool make_frame_texture();
    bool make_scaled_texture(int factor);
    struct RowRun {
        int first_row{0};
        int end_row{0};
        int first_column{FrameBuffer::width};
        int end_column{0};
    };
    using RowRuns = std::vector<RowRun>;

    void upload_rows(int first_row, int end_row);
    void scale_rows(const RowRuns& runs);
    RowRuns changed_runs() const;
    void forget_changes(const RowRun& run);
    void forget_all_changes();
    bool draw_bands(const RowRuns& runs);
    void draw_whole();

    SDL_Window* window_{nullptr};
    SDL_Renderer* renderer_{nullptr};  // none while the window's own pixels are drawn
    FullscreenSwitch fullscreen_;
    bool shown_on_screen_{false};
    PictureScaler scaler_{};
    std::vector<SDL_Rect> update_rects_{};
    Uint32 pixel_format_{SDL_PIXELFORMAT_ARGB8888};
    std::array<std::uint32_t, 4> palette_{};  // the four colours in pixel_format_
    SDL_Texture* frame_texture_{nullptr};     // 320 x 200, as the game drew it
    SDL_Texture* scaled_texture_{nullptr};    // blown up by a whole number
    int scaled_factor_{0};                    // may be less than asked for, if the renderer refused
    int asked_factor_{0};
    int max_texture_w_{0};
    int max_texture_h_{0};
    // The software renderer keeps the window's pixels between presents, so
    // only the rows that changed need drawing again.
    bool keeps_window_pixels_{false};
    bool whole_window_due_{true};
    // Screen rows changed since the last draw(), not yet shown, and the
    // columns that changed in them.
    std::array<bool, FrameBuffer::height> changed_rows_{};
    std::array<std::int16_t, FrameBuffer::height> first_changed_column_{};
    std::array<std::int16_t, FrameBuffer::height> end_changed_column_{};
    bool any_row_changed_{false};
    ScreenGeometry geometry_{};
    FrameBuffer shown_{};
    std::array<std::uint32_t, FrameBuffer::width * FrameBuffer::height> pixels_{};
};

}  // namespace coilix
