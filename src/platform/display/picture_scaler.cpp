/*
 * Turns the screen's colour numbers into window pixels through two tables made by set_geometry(),
 * which name for each window column and row the one or two screen pixels it shows and their
 * weights. draw() finds the window rectangle that the changed part touches, scales the screen rows
 * it needs across into two line buffers, then copies or mixes those lines down. The tables and
 * buffers are sized for the geometry, so set_geometry() must come before draw() and again whenever
 * the picture changes size; colours are looked up at each draw.
 */
#include "platform/display/picture_scaler.h"

#include <algorithm>
#include <cstring>

namespace coilix {

namespace {

// Mixes two pixels, each 8-bit channel on its own: two channels at a time in
// the spare bits between them.
std::uint32_t mix(std::uint32_t a, std::uint32_t b, std::uint32_t weight_b) {
    // The weights add up to SAMPLE_WEIGHT_ONE, which must be 256 for the shift by 8 to undo them.
    // 200 and 100 with weight_b 64 give (200 * 192 + 100 * 64) >> 8 = 175. A channel's sum is at
    // most 255 * 256, so it never carries into the next one.
    const std::uint32_t weight_a = std::uint32_t{SAMPLE_WEIGHT_ONE} - weight_b;
    const std::uint32_t even =
        (((a & 0x00FF00FFu) * weight_a + (b & 0x00FF00FFu) * weight_b) >> 8) & 0x00FF00FFu;
    // Shifted down before the multiplication, or the top channel's product would run out of the 32
    // bits.
    const std::uint32_t odd =
        ((((a >> 8) & 0x00FF00FFu) * weight_a + ((b >> 8) & 0x00FF00FFu) * weight_b) >> 8) &
        0x00FF00FFu;
    return even | (odd << 8);
}

}  // namespace

void PictureScaler::set_geometry(const ScreenGeometry& geometry) {
    geometry_ = geometry;
    if (geometry.linear) {
        columns_ = sample_axis(FrameBuffer::width, geometry.scale_factor, geometry.picture.w);
        rows_ = sample_axis(FrameBuffer::height, geometry.scale_factor, geometry.picture.h);
    } else {
        // Whole multiples across and down, each its own: nearest only, no
        // edge is ever mixed.
        columns_ =
            sample_axis(FrameBuffer::width, std::max(1, geometry.picture.w / FrameBuffer::width),
                        geometry.picture.w);
        // A picture of 960 x 800 gives 3 across and 4 down; each window pixel then falls on one
        // blown-up pixel and gets weight 0.
        rows_ =
            sample_axis(FrameBuffer::height, std::max(1, geometry.picture.h / FrameBuffer::height),
                        geometry.picture.h);
    }
    // As wide as the whole picture, so that a partial draw can index them by picture column.
    line_a_.assign(columns_.size(), 0);
    line_b_.assign(columns_.size(), 0);
}

PixelRect PictureScaler::window_rect(int first_row, int end_row, int first_column,
                                     int end_column) const {
    // The spans take in window pixels that only mix in a changed screen pixel, so blended edges
    // are drawn again too.
    const PixelSpan ys = picture_span(rows_, first_row, end_row);
    const PixelSpan xs = picture_span(columns_, first_column, end_column);
    // When the picture is smaller than the screen, a screen row or column may show in no window
    // pixel; draw() takes the zero width as nothing to do.
    if (ys.first == ys.end || xs.first == xs.end) {
        return PixelRect{};
    }
    return PixelRect{geometry_.picture.x + xs.first, geometry_.picture.y + ys.first,
                     xs.end - xs.first, ys.end - ys.first};
}

void PictureScaler::scale_row(const FrameBuffer& screen, int screen_row, int first_x, int end_x,
                              std::vector<std::uint32_t>& line) const {
    const std::uint8_t* row =
        screen.pixels.data() + static_cast<std::size_t>(screen_row) * FrameBuffer::width;
    for (int x = first_x; x < end_x; ++x) {
        const AxisSample& s = columns_[static_cast<std::size_t>(x)];
        // The mask keeps any pixel value within the four colours.
        const std::uint32_t a = colours_[row[s.first] & 3u];
        line[static_cast<std::size_t>(x)] =
            s.second_weight == 0 ? a : mix(a, colours_[row[s.second] & 3u], s.second_weight);
    }
}

PixelRect PictureScaler::draw(const FrameBuffer& screen, int first_row, int end_row,
                              int first_column, int end_column, std::uint32_t* window_pixels,
                              int pitch_pixels) {
    const PixelRect rect = window_rect(first_row, end_row, first_column, end_column);
    if (rect.w == 0) {
        return rect;
    }
    const int first_x = rect.x - geometry_.picture.x;
    const int end_x = first_x + rect.w;
    const int first_y = rect.y - geometry_.picture.y;
    const auto count = static_cast<std::size_t>(rect.w);
    // Reset at each draw: the buffers still hold lines of an earlier frame, perhaps for other
    // columns.
    int row_in_a = -1;
    int row_in_b = -1;
    for (int y = first_y; y < first_y + rect.h; ++y) {
        const AxisSample& s = rows_[static_cast<std::size_t>(y)];
        // Window rows come in order, so each screen row is scaled once.
        if (row_in_a != s.first) {
            // Going from screen rows 4 and 5 to 5 and 6, row 5 is already in b: the swap saves
            // scaling it again, and only 6 is made.
            if (row_in_b == s.first) {
                std::swap(line_a_, line_b_);
                std::swap(row_in_a, row_in_b);
            } else {
                scale_row(screen, s.first, first_x, end_x, line_a_);
                row_in_a = s.first;
            }
        }
        if (s.second_weight != 0 && row_in_b != s.second) {
            scale_row(screen, s.second, first_x, end_x, line_b_);
            row_in_b = s.second;
        }
        // The pitch counts pixels, not bytes. The output starts at the window column, the lines at
        // the picture column.
        std::uint32_t* out = window_pixels +
                             static_cast<std::size_t>(geometry_.picture.y + y) *
                                 static_cast<std::size_t>(pitch_pixels) +
                             static_cast<std::size_t>(rect.x);
        const std::uint32_t* a = line_a_.data() + first_x;
        if (s.second_weight == 0) {
            std::memcpy(out, a, count * sizeof(std::uint32_t));
        } else {
            const std::uint32_t* b = line_b_.data() + first_x;
            for (std::size_t x = 0; x < count; ++x) {
                out[x] = mix(a[x], b[x], s.second_weight);
            }
        }
    }
    return rect;
}

}  // namespace coilix
