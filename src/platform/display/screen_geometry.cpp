#include "platform/display/screen_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>

#include "platform/frame_buffer.h"

namespace coilix {

namespace {

// 320 x 200 shown at 4:3 by default.
constexpr int ASPECT_W = 4;
constexpr int ASPECT_H = 3;
constexpr int LOGICAL_W = 320;
constexpr int LOGICAL_H = 240;
constexpr int DEFAULT_MULTIPLE = 3;
// A dark line needs a row at least this many window pixels high, or the
// picture is more line than picture.
constexpr int SCANLINE_MIN_ROW_PX = 3;
// At 4:3 in the integer mode, a row height b and column width a are taken
// only while b / a stays within a fifth of 1.2 (the CRT's pixel shape):
// beyond, the picture would be plainly squashed or stretched.
constexpr double CRT_PIXEL_SHAPE = 1.2;
constexpr double MOST_SHAPE_ERROR = 0.2;

// The largest rectangle of the shape aspect_w : aspect_h that fits, centred.
PixelRect fit_shape(int output_w, int output_h, int aspect_w, int aspect_h) {
    PixelRect picture{};
    // Rounded to the nearest pixel; 64-bit so no window size can overflow.
    if (std::int64_t{output_w} * aspect_h <= std::int64_t{output_h} * aspect_w) {
        picture.w = output_w;
        picture.h =
            static_cast<int>((std::int64_t{output_w} * aspect_h * 2 + aspect_w) / (2 * aspect_w));
    } else {
        picture.h = output_h;
        picture.w =
            static_cast<int>((std::int64_t{output_h} * aspect_w * 2 + aspect_h) / (2 * aspect_h));
    }
    picture.w = std::clamp(picture.w, 1, output_w);
    picture.h = std::clamp(picture.h, 1, output_h);
    picture.x = (output_w - picture.w) / 2;
    picture.y = (output_h - picture.h) / 2;
    return picture;
}

// Whole window pixels per screen pixel, across and down.
struct WholeScale {
    int across{0};
    int down{0};
};

// The largest whole scale that fits, nearest the shape; none when the window
// is smaller than the screen.
WholeScale whole_scale(int output_w, int output_h, AspectMode aspect) {
    const int most_across = output_w / FrameBuffer::width;
    const int most_down = output_h / FrameBuffer::height;
    if (most_across < 1 || most_down < 1) {
        return {};
    }
    if (aspect == AspectMode::square) {
        const int both = std::min(most_across, most_down);
        return {both, both};
    }
    for (int down = most_down; down > 1; --down) {
        // The column width nearest down / 1.2, halves going to the wider.
        const int across = std::clamp((5 * down + 3) / 6, 1, most_across);
        const double shape = static_cast<double>(down) / across;
        if (std::abs(shape - CRT_PIXEL_SHAPE) <= CRT_PIXEL_SHAPE * MOST_SHAPE_ERROR) {
            return {across, down};
        }
    }
    return {1, 1};
}

int factor_for(const PixelRect& picture, int max_texture_w, int max_texture_h) {
    // The whole-number step must reach the picture's size in both directions,
    // so that the linear step only ever shrinks: shrinking mixes two source
    // pixels in at most one window pixel.
    int factor = std::max(1, (picture.h + FrameBuffer::height - 1) / FrameBuffer::height);
    factor = std::max(factor, (picture.w + FrameBuffer::width - 1) / FrameBuffer::width);
    if (max_texture_w > 0) {
        factor = std::min(factor, std::max(1, max_texture_w / FrameBuffer::width));
    }
    if (max_texture_h > 0) {
        factor = std::min(factor, std::max(1, max_texture_h / FrameBuffer::height));
    }
    return factor;
}

}  // namespace

ScreenGeometry fit_screen(int output_w, int output_h, int max_texture_w, int max_texture_h,
                          const DisplaySettings& settings) {
    output_w = std::max(output_w, 1);
    output_h = std::max(output_h, 1);
    const bool square = settings.aspect == AspectMode::square;
    ScreenGeometry geometry{};
    const WholeScale whole = settings.scale == ScaleMode::integer
                                 ? whole_scale(output_w, output_h, settings.aspect)
                                 : WholeScale{};
    if (whole.across > 0) {
        // Nearest-neighbour from the screen itself: whole ratios copy pixels.
        geometry.picture.w = FrameBuffer::width * whole.across;
        geometry.picture.h = FrameBuffer::height * whole.down;
        geometry.picture.x = (output_w - geometry.picture.w) / 2;
        geometry.picture.y = (output_h - geometry.picture.h) / 2;
        geometry.scale_factor = 1;
        geometry.linear = false;
    } else {
        // A window smaller than the screen cannot show whole multiples; it
        // is shown as the sharp mode shows it.
        geometry.picture =
            square ? fit_shape(output_w, output_h, FrameBuffer::width, FrameBuffer::height)
                   : fit_shape(output_w, output_h, ASPECT_W, ASPECT_H);
        geometry.scale_factor = settings.scale == ScaleMode::smooth
                                    ? 1
                                    : factor_for(geometry.picture, max_texture_w, max_texture_h);
    }
    geometry.scanlines =
        settings.scanlines && geometry.picture.h >= SCANLINE_MIN_ROW_PX * FrameBuffer::height;
    return geometry;
}

int scanline_y(const ScreenGeometry& geometry, int row) {
    const PixelRect& picture = geometry.picture;
    return picture.y + static_cast<int>(std::int64_t{row + 1} * picture.h / FrameBuffer::height) -
           1;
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

std::vector<AxisSample> sample_axis(int screen_pixels, int factor, int picture_pixels) {
    screen_pixels = std::max(screen_pixels, 1);
    factor = std::max(factor, 1);
    picture_pixels = std::max(picture_pixels, 1);
    const std::int64_t scaled = std::int64_t{screen_pixels} * factor;
    const std::int64_t out = picture_pixels;
    std::vector<AxisSample> samples(static_cast<std::size_t>(picture_pixels));
    for (std::int64_t i = 0; i < out; ++i) {
        // The centre of window pixel i on the blown-up screen, less half a
        // pixel, in units of 1 / (2 * out): u = (i + 0.5) * scaled / out - 0.5.
        const std::int64_t u2 = (2 * i + 1) * scaled - out;
        std::int64_t a = u2 >= 0 ? u2 / (2 * out) : -1;
        std::int64_t fraction = u2 - a * 2 * out;  // 0 .. 2 * out - 1
        if (a < 0) {
            a = 0;
            fraction = 0;
        }
        const std::int64_t b = std::min(a + 1, scaled - 1);
        AxisSample& sample = samples[static_cast<std::size_t>(i)];
        sample.first = static_cast<std::uint16_t>(a / factor);
        sample.second = static_cast<std::uint16_t>(b / factor);
        if (sample.second != sample.first) {
            // Rounded to the nearest step of the weight.
            sample.second_weight =
                static_cast<std::uint16_t>((fraction * SAMPLE_WEIGHT_ONE + out) / (2 * out));
        }
        if (sample.second_weight == 0) {
            sample.second = sample.first;
        } else if (sample.second_weight == SAMPLE_WEIGHT_ONE) {
            sample.first = sample.second;
            sample.second_weight = 0;
        }
    }
    return samples;
}

PixelSpan picture_span(const std::vector<AxisSample>& samples, int first_screen, int end_screen) {
    // Samples never go back, so the pixels that touch a run of screen pixels
    // are one run too.
    const auto touches = [&](const AxisSample& s) {
        return (s.first >= first_screen && s.first < end_screen) ||
               (s.second_weight != 0 && s.second >= first_screen && s.second < end_screen);
    };
    const auto begin = std::find_if(samples.begin(), samples.end(), touches);
    if (begin == samples.end()) {
        return PixelSpan{};
    }
    const auto last = std::find_if(samples.rbegin(), samples.rend(), touches);
    return PixelSpan{static_cast<int>(begin - samples.begin()),
                     static_cast<int>(samples.rend() - last)};
}

WindowSize initial_window_size(int usable_w, int usable_h) {
    int multiple = DEFAULT_MULTIPLE;
    while (multiple > 1 && (LOGICAL_W * multiple > usable_w || LOGICAL_H * multiple > usable_h)) {
        --multiple;
    }
    return WindowSize{LOGICAL_W * multiple, LOGICAL_H * multiple};
}

WindowSize largest_window_size(const std::vector<PixelRect>& displays) {
    if (displays.empty()) {
        return WindowSize{MOST_WINDOW_SIDE, MOST_WINDOW_SIDE};
    }
    int left = displays.front().x;
    int top = displays.front().y;
    int right = left;
    int bottom = top;
    for (const PixelRect& display : displays) {
        left = std::min(left, display.x);
        top = std::min(top, display.y);
        right = std::max(right, display.x + std::max(display.w, 0));
        bottom = std::max(bottom, display.y + std::max(display.h, 0));
    }
    return WindowSize{std::clamp(right - left, LOGICAL_W, MOST_WINDOW_SIDE),
                      std::clamp(bottom - top, LOGICAL_H, MOST_WINDOW_SIDE)};
}

}  // namespace coilix
