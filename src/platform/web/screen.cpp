/*
 * Compares each new frame with the last one shown and sends the canvas only the band of rows that
 * differs, converted from palette numbers to RGBA. The last frame and its converted form are kept
 * in step, so a resized canvas can be filled again without a new frame.
 */
#include "platform/web/screen.h"

#include <algorithm>
#include <cstddef>

#include "platform/display/screen_geometry.h"
#include "platform/web/host.h"

namespace coilix {

namespace {
constexpr std::ptrdiff_t ROW_PIXELS = FrameBuffer::width;
}  // namespace

void WebScreen::follow_viewport() {
    int device_w = 0;
    int device_h = 0;
    if (!web::viewport_changed(device_w, device_h)) {
        return;
    }
    // No texture limit: the canvas can be as large as the screen it fills.
    const ScreenGeometry geometry = fit_screen(device_w, device_h, 0, 0);
    web::set_geometry(geometry.scale_factor, geometry.picture.x, geometry.picture.y,
                      geometry.picture.w, geometry.picture.h);
    // A canvas that changes size loses its picture; the converted screen is
    // still at hand.
    if (!everything_stale_) {
        web::draw_rows(rgba_.data(), 0, FrameBuffer::height);
    }
}

void WebScreen::show(const FrameBuffer& frame) {
    // This start is an empty band, so an unchanged frame draws nothing. If only rows 10 and 50
    // change, the band is 10 to 51 and the rows between are drawn too.
    int first_row = FrameBuffer::height;
    int end_row = 0;
    for (int row = 0; row < FrameBuffer::height; ++row) {
        const auto begin = frame.pixels.begin() + row * ROW_PIXELS;
        const auto shown = shown_.pixels.begin() + row * ROW_PIXELS;
        // The first frame skips the comparison, as it could equal the initial contents of shown_
        // and never be drawn.
        if (everything_stale_ || !std::equal(begin, begin + ROW_PIXELS, shown)) {
            std::copy(begin, begin + ROW_PIXELS, shown);
            first_row = std::min(first_row, row);
            end_row = row + 1;
        }
    }
    everything_stale_ = false;
    if (first_row < end_row) {
        draw(first_row, end_row);
    }
}

void WebScreen::draw(int first_row, int end_row) {
    const auto first = static_cast<std::size_t>(first_row * ROW_PIXELS);
    const auto end = static_cast<std::size_t>(end_row * ROW_PIXELS);
    for (std::size_t i = first; i < end; ++i) {
        // The mask keeps the palette index within 0 to 3.
        const Rgb& colour = PALETTE[shown_.pixels[i] & 3U];
        rgba_[4 * i] = colour.r;
        rgba_[4 * i + 1] = colour.g;
        rgba_[4 * i + 2] = colour.b;
        rgba_[4 * i + 3] = 255;
    }
    web::draw_rows(rgba_.data(), first_row, end_row);
}

}  // namespace coilix
