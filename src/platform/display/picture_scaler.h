#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/display/screen_geometry.h"
#include "platform/frame_buffer.h"

namespace coilix {

// Draws the screen, or the part of it that changed, straight into a window's
// 32-bit pixels, scaled as fit_screen() says in one pass: no blown-up copy of
// the screen is kept, so memory does not grow with the window, and a tick's
// few changed cells cost only the window pixels they cover.
//
// The four colours are given as the window's pixel values; any 32-bit format
// with 8-bit channels works, since edges are mixed channel by channel.
class PictureScaler {
  public:
    void set_geometry(const ScreenGeometry& geometry);
    void set_colours(const std::array<std::uint32_t, 4>& colours) { colours_ = colours; }
    const ScreenGeometry& geometry() const { return geometry_; }

    // The window pixels that screen rows [first_row, end_row) and columns
    // [first_column, end_column) show in, in window coordinates.
    PixelRect window_rect(int first_row, int end_row, int first_column, int end_column) const;

    // Draws that rectangle from screen into window_pixels (pitch_pixels apart
    // row to row, large enough for the geometry's picture); returns it.
    PixelRect draw(const FrameBuffer& screen, int first_row, int end_row, int first_column,
                   int end_column, std::uint32_t* window_pixels, int pitch_pixels);

  private:
    void scale_row(const FrameBuffer& screen, int screen_row, int first_x, int end_x,
                   std::vector<std::uint32_t>& line) const;

    ScreenGeometry geometry_{};
    std::array<std::uint32_t, 4> colours_{};
    std::vector<AxisSample> columns_{};
    std::vector<AxisSample> rows_{};
    // The scaled screen rows last made, reused by the window rows they make up.
    std::vector<std::uint32_t> line_a_{};
    std::vector<std::uint32_t> line_b_{};
};

}  // namespace coilix
