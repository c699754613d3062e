#pragma once

#include <cstdint>
#include <vector>

#include "platform/settings/settings.h"

namespace coilix {

struct PixelRect {
    int x{0};
    int y{0};
    int w{0};
    int h{0};
};

// Where the 320 x 200 screen goes in a window of output_w x output_h real
// pixels, and how it is blown up, by the player's display settings.
//
// sharp (the default): the picture as large as fits at its shape (4:3, the
// CRT's, each pixel 1.2 times as tall as wide; or 8:5 with square pixels),
// the rest of the window black. The screen is first blown up by the whole
// number scale_factor with nearest-neighbour sampling, then shrunk by the
// remaining fraction (at most 1) with linear filtering, so every screen pixel
// keeps the same size and an edge is soft by at most one window pixel.
// smooth: the same picture, blown up in one linear step (scale_factor 1).
// integer: every screen pixel a whole number of window pixels across and
// down, nothing blended (linear false); at 4:3 the nearest whole shape.
struct ScreenGeometry {
    int scale_factor{1};
    PixelRect picture{};
    bool linear{true};      // the last step blends; false: nearest only
    bool scanlines{false};  // asked for, and the rows are tall enough to show them
};

// max_texture_w/h: the renderer's largest texture, 0 for no limit.
ScreenGeometry fit_screen(int output_w, int output_h, int max_texture_w, int max_texture_h,
                          const DisplaySettings& settings = {});

// The window row, counted from the window's top, of the dark line under the
// screen's row `row`: the last window row that row covers.
int scanline_y(const ScreenGeometry& geometry, int row);

// A band of whole-width rows to redraw after the screen rows [first_row,
// end_row) changed. Its edges fall where a row of the blown-up screen meets a
// row of the picture exactly, so that the linear step over the band alone
// gives the same window pixels as over the whole picture.
struct RowBand {
    int first_row{0};  // screen rows to blow up again
    int end_row{0};
    int first_scaled_row{0};  // rows of the blown-up screen to shrink
    int end_scaled_row{0};
    int first_picture_row{0};  // window rows, counted from the picture's top
    int end_picture_row{0};
};

// Only meaningful when the linear step shrinks in both directions.
RowBand row_band(const ScreenGeometry& geometry, int first_row, int end_row);

// How one window pixel of the picture, along one direction, is drawn from the
// screen: the same two steps as above done at once, so no blown-up copy of
// the screen is ever kept. The pixel mixes screen pixel `first` with screen
// pixel `second` by second_weight / SAMPLE_WEIGHT_ONE; it is sharp (second ==
// first, weight 0) everywhere but on the one window pixel an edge may soften.
inline constexpr int SAMPLE_WEIGHT_ONE = 256;
struct AxisSample {
    std::uint16_t first{0};
    std::uint16_t second{0};
    std::uint16_t second_weight{0};
};

// One sample for each of picture_pixels window pixels, across screen_pixels
// screen pixels blown up by factor, the renderer's linear filter sampling at
// pixel centres.
std::vector<AxisSample> sample_axis(int screen_pixels, int factor, int picture_pixels);

// The window pixels [first, end) of the picture that screen pixels
// [first_screen, end_screen) show in, soft edges included; empty (first ==
// end) when they show nowhere.
struct PixelSpan {
    int first{0};
    int end{0};
};
PixelSpan picture_span(const std::vector<AxisSample>& samples, int first_screen, int end_screen);

// The largest whole multiple of 320 x 240 that fits in the given space, at
// most three times, at least once: the window's size when it first opens.
struct WindowSize {
    int w{0};
    int h{0};
};
WindowSize initial_window_size(int usable_w, int usable_h);

// No window side is ever larger than this. At 16384 x 16384 a 32-bit
// framebuffer is 1 GiB; at about 23000 a side SDL's size arithmetic
// overflows its int and the buffer it allocates is too small.
inline constexpr int MOST_WINDOW_SIDE = 16384;

// The largest window worth drawing: the box around every display (a larger
// window only adds black that no one can see), never more than
// MOST_WINDOW_SIDE a side. No displays known: MOST_WINDOW_SIDE a side.
WindowSize largest_window_size(const std::vector<PixelRect>& displays);

}  // namespace coilix
