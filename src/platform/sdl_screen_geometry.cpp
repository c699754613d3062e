#include "platform/sdl_screen_geometry.h"

#include <algorithm>
#include <cstdint>
#include <numeric>

#include "platform/frame_buffer.h"

namespace coilix {

namespace {

// 320 x 200 shown at 4:3.
constexpr int ASPECT_W = 4;
constexpr int ASPECT_H = 3;
constexpr int LOGICAL_W = 320;
constexpr int LOGICAL_H = 240;
constexpr int DEFAULT_MULTIPLE = 3;

}  // namespace

ScreenGeometry fit_screen(int output_w, int output_h, int max_texture_w, int max_texture_h) {
    output_w = std::max(output_w, 1);
    output_h = std::max(output_h, 1);
    PixelRect picture{};
    // Rounded to the nearest pixel; 64-bit so no window size can overflow.
    if (std::int64_t{output_w} * ASPECT_H <= std::int64_t{output_h} * ASPECT_W) {
        picture.w = output_w;
        picture.h =
            static_cast<int>((std::int64_t{output_w} * ASPECT_H * 2 + ASPECT_W) / (2 * ASPECT_W));
    } else {
        picture.h = output_h;
        picture.w =
            static_cast<int>((std::int64_t{output_h} * ASPECT_W * 2 + ASPECT_H) / (2 * ASPECT_H));
    }
    picture.w = std::clamp(picture.w, 1, output_w);
    picture.h = std::clamp(picture.h, 1, output_h);
    picture.x = (output_w - picture.w) / 2;
    picture.y = (output_h - picture.h) / 2;

    // The whole-number step must reach the picture's size in both directions,
    // so that the linear step only ever shrinks: shrinking mixes two source
    // pixels in at most one window pixel. Rows are stretched 1.2 times more
    // than columns, so the height decides.
    int factor = std::max(1, (picture.h + FrameBuffer::height - 1) / FrameBuffer::height);
    factor = std::max(factor, (picture.w + FrameBuffer::width - 1) / FrameBuffer::width);
    if (max_texture_w > 0) {
        factor = std::min(factor, std::max(1, max_texture_w / FrameBuffer::width));
    }
    if (max_texture_h > 0) {
        factor = std::min(factor, std::max(1, max_texture_h / FrameBuffer::height));
    }
    return ScreenGeometry{factor, picture};
}

RowBand row_band(const ScreenGeometry& geometry, int first_row, int end_row) {
    const int factor = geometry.scale_factor;
    const int scaled_h = FrameBuffer::height * factor;
    const int picture_h = geometry.picture.h;
    // Every `period` scaled rows the two grids line up, after `picture_period`
    // window rows.
    const int common = std::gcd(scaled_h, picture_h);
    const int period = scaled_h / common;
    const int picture_period = picture_h / common;
    first_row = std::clamp(first_row, 0, FrameBuffer::height);
    end_row = std::clamp(end_row, first_row, FrameBuffer::height);

    RowBand band{};
    const int first_period = first_row * factor / period;
    const int end_period = (end_row * factor + period - 1) / period;
    band.first_scaled_row = first_period * period;
    band.end_scaled_row = end_period * period;
    band.first_picture_row = first_period * picture_period;
    band.end_picture_row = end_period * picture_period;
    band.first_row = band.first_scaled_row / factor;
    band.end_row = (band.end_scaled_row + factor - 1) / factor;
    return band;
}

WindowSize initial_window_size(int usable_w, int usable_h) {
    int multiple = DEFAULT_MULTIPLE;
    while (multiple > 1 && (LOGICAL_W * multiple > usable_w || LOGICAL_H * multiple > usable_h)) {
        --multiple;
    }
    return WindowSize{LOGICAL_W * multiple, LOGICAL_H * multiple};
}

}  // namespace coilix
