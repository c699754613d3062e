/*
 * Draws lines, bars, ellipses, text and packed pictures into the frame buffer held in Graphics,
 * with coordinates relative to the viewport's corner. Shapes and glyphs set their pixels through
 * plot, which applies the clipping, while putimage, getimage and clearviewport reach the frame
 * directly with bounds of their own. Colour, fill style, line width and current position stay in
 * Graphics between calls, so they must be set before the drawing that uses them.
 */
#include "screen/graphics.h"

#include <algorithm>

#include "screen/font.h"

namespace coilix {

namespace {

constexpr int MAX_COLOUR = 3;

std::uint8_t clamp_colour(int colour) {
    return static_cast<std::uint8_t>(std::clamp(colour, 0, MAX_COLOUR));
}

bool on_screen(int x, int y) {
    return x >= 0 && x < FrameBuffer::width && y >= 0 && y < FrameBuffer::height;
}

// Plots at viewport-relative (x, y), clipped to the viewport when clipping is on.
void plot(Graphics& g, int x, int y, std::uint8_t colour) {
    const int sx = g.viewport.left + x;
    const int sy = g.viewport.top + y;
    // Both edges of the viewport count as inside. With clipping off, the screen test below still
    // keeps writes within the frame.
    if (g.viewport.clip && (sx < g.viewport.left || sx > g.viewport.right || sy < g.viewport.top ||
                            sy > g.viewport.bottom)) {
        return;
    }
    if (on_screen(sx, sy)) {
        g.frame.at(sx, sy) = colour;
    }
}

// Thick lines grow across their direction, one pixel to each side.
void horizontal_line(Graphics& g, int x1, int x2, int y) {
    // Width 1 gives half 0 and a single row; width 3 gives half 1 and the rows y - 1 to y + 1.
    const int half = static_cast<int>(g.line_width) / 2;
    for (int dy = -half; dy <= half; ++dy) {
        for (int x = std::min(x1, x2); x <= std::max(x1, x2); ++x) {
            plot(g, x, y + dy, g.colour);
        }
    }
}

void vertical_line(Graphics& g, int x, int y1, int y2) {
    const int half = static_cast<int>(g.line_width) / 2;
    for (int dx = -half; dx <= half; ++dx) {
        for (int y = std::min(y1, y2); y <= std::max(y1, y2); ++y) {
            plot(g, x + dx, y, g.colour);
        }
    }
}

void plot_four(Graphics& g, int cx, int cy, int dx, int dy) {
    plot(g, cx + dx, cy + dy, g.colour);
    plot(g, cx - dx, cy + dy, g.colour);
    plot(g, cx + dx, cy - dy, g.colour);
    plot(g, cx - dx, cy - dy, g.colour);
}

void draw_glyph(Graphics& g, int x, int y, std::uint8_t code) {
    const int sx = g.viewport.left + x;
    const int sy = g.viewport.top + y;
    // Two opposite corners are enough to test the whole cell: at screen column 312 it ends at 319
    // and is drawn, at 313 it is dropped. The viewport may still cut single pixels in plot.
    if (!on_screen(sx, sy) || !on_screen(sx + GLYPH_SIZE - 1, sy + GLYPH_SIZE - 1)) {
        return;
    }
    const Glyph& glyph = glyph_for(code);
    for (int row = 0; row < GLYPH_SIZE; ++row) {
        for (int column = 0; column < GLYPH_SIZE; ++column) {
            if ((glyph[static_cast<std::size_t>(row)] & (0x80 >> column)) != 0) {
                plot(g, x + column, y + row, g.colour);
            }
        }
    }
}

}  // namespace

void setcolor(Graphics& g, int colour) {
    g.colour = clamp_colour(colour);
}

void setfillstyle(Graphics& g, FillStyle style, int colour) {
    g.fill_style = style;
    g.fill_colour = clamp_colour(colour);
}

void setlinestyle(Graphics& g, LineWidth width) {
    g.line_width = width;
}

// The corners are screen coordinates, not relative to the earlier viewport. The current position
// returns to the new corner, so moveto has to come after this call.
void setviewport(Graphics& g, int left, int top, int right, int bottom, bool clip) {
    g.viewport = Viewport{left, top, right, bottom, clip};
    g.current_x = 0;
    g.current_y = 0;
}

void clearviewport(Graphics& g) {
    const Viewport& vp = g.viewport;
    for (int y = std::max(vp.top, 0); y <= std::min(vp.bottom, FrameBuffer::height - 1); ++y) {
        for (int x = std::max(vp.left, 0); x <= std::min(vp.right, FrameBuffer::width - 1); ++x) {
            g.frame.at(x, y) = 0;
        }
    }
    g.current_x = 0;
    g.current_y = 0;
}

void moveto(Graphics& g, int x, int y) {
    g.current_x = x;
    g.current_y = y;
}

void putimage(Graphics& g, int x, int y, ImageView picture, PutOp op) {
    if (picture.size() < IMAGE_HEADER_BYTES) {
        return;
    }
    const int width = image_width(picture);
    const int height = image_height(picture);
    // The size comes from the picture's own header, so it is checked against the bytes present
    // before a pixel is read.
    if (picture.size() < image_bytes(width, height)) {
        return;
    }
    const int left = g.viewport.left + x;
    const int top = g.viewport.top + y;
    if (left < 0 || top < 0 || left + width > FrameBuffer::width) {
        return;
    }
    // With top at 196, a picture 8 rows high shows 4; from top 200 on the count is zero or less
    // and nothing is drawn.
    const int rows = std::min(height, FrameBuffer::height - top);
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < width; ++column) {
            std::uint8_t& pixel = g.frame.at(left + column, top + row);
            const std::uint8_t colour = image_pixel(picture, column, row);
            pixel = op == PutOp::XOR_PUT ? static_cast<std::uint8_t>(pixel ^ colour) : colour;
        }
    }
}

std::size_t imagesize(int left, int top, int right, int bottom) {
    const int width = right - left + 1;
    const int height = bottom - top + 1;
    // For a rectangle of positive size this is more than image_bytes, which getimage checks: 5 x 5
    // pixels give 16 here and 14 there.
    return static_cast<std::size_t>(((width + 7) / 8) * 2 * height + 6);
}

void getimage(const Graphics& g, int left, int top, int right, int bottom,
              std::span<std::uint8_t> buffer) {
    const int width = right - left + 1;
    const int height = bottom - top + 1;
    if (width <= 0 || height <= 0 || buffer.size() < image_bytes(width, height)) {
        return;
    }
    // The pixels are merged in by OR below, so old bits must be gone first.
    std::fill(buffer.begin(),
              buffer.begin() + static_cast<std::ptrdiff_t>(image_bytes(width, height)),
              std::uint8_t{0});
    buffer[0] = static_cast<std::uint8_t>((width - 1) & 0xFF);
    buffer[1] = static_cast<std::uint8_t>((width - 1) >> 8);
    buffer[2] = static_cast<std::uint8_t>((height - 1) & 0xFF);
    buffer[3] = static_cast<std::uint8_t>((height - 1) >> 8);
    const int row_bytes = image_row_bytes(width);
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            const int sx = g.viewport.left + left + column;
            const int sy = g.viewport.top + top + row;
            const std::uint8_t colour = on_screen(sx, sy) ? g.frame.at(sx, sy) : 0;
            std::uint8_t& byte =
                buffer[IMAGE_HEADER_BYTES + static_cast<std::size_t>(row * row_bytes + column / 4)];
            // Column 5 lands in byte 1 of its row, shifted left by 4.
            byte = static_cast<std::uint8_t>(byte | (colour << (6 - 2 * (column % 4))));
        }
    }
}

void bar(Graphics& g, int left, int top, int right, int bottom) {
    const std::uint8_t colour = g.fill_style == FillStyle::EMPTY_FILL ? 0 : g.fill_colour;
    for (int y = std::min(top, bottom); y <= std::max(top, bottom); ++y) {
        for (int x = std::min(left, right); x <= std::max(left, right); ++x) {
            plot(g, x, y, colour);
        }
    }
}

void rectangle(Graphics& g, int left, int top, int right, int bottom) {
    horizontal_line(g, left, right, top);
    horizontal_line(g, left, right, bottom);
    vertical_line(g, left, top, bottom);
    vertical_line(g, right, top, bottom);
}

int circle_vertical_radius(int radius) {
    // Integer division rounds down: radius 50 gives 41, and radius 1 gives 0, for which circle
    // plots only the centre.
    return radius * 8333 / 10000;
}

void circle(Graphics& g, int x, int y, int radius) {
    // Midpoint ellipse: step along the flatter region first, then the steeper.
    const long long a = radius;
    const long long b = circle_vertical_radius(radius);
    if (a <= 0 || b <= 0) {
        plot(g, x, y, g.colour);
        return;
    }
    const long long a2 = a * a;
    const long long b2 = b * b;
    long long dx = 0;
    long long dy = b;
    // Four times the ellipse equation at the midpoint (1, b - 1/2), which keeps the half pixel in
    // whole numbers. For radius 4, b is 3 and the value is 36 - 192 + 16 = -140: negative means
    // the midpoint lies inside, so dy stays.
    long long decision = 4 * b2 - 4 * a2 * b + a2;
    while (b2 * dx <= a2 * dy) {
        plot_four(g, x, y, static_cast<int>(dx), static_cast<int>(dy));
        if (decision >= 0) {
            decision += 8 * b2 * dx + 12 * b2 - 8 * a2 * dy + 8 * a2;
            --dy;
        } else {
            decision += 8 * b2 * dx + 12 * b2;
        }
        ++dx;
    }
    // The steep part starts afresh at the side point with the axes swapped and climbs towards the
    // first part; radius 4 adds (4, 0) and (4, 1) to (0, 3), (1, 3), (2, 3) and (3, 2).
    dx = a;
    dy = 0;
    decision = 4 * a2 - 4 * b2 * a + b2;
    while (a2 * dy <= b2 * dx) {
        plot_four(g, x, y, static_cast<int>(dx), static_cast<int>(dy));
        if (decision >= 0) {
            decision += 8 * a2 * dy + 12 * a2 - 8 * b2 * dx + 8 * b2;
            --dx;
        } else {
            decision += 8 * a2 * dy + 12 * a2;
        }
        ++dy;
    }
}

void outtextxy(Graphics& g, int x, int y, std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        draw_glyph(g, x + static_cast<int>(i) * GLYPH_SIZE, y, static_cast<std::uint8_t>(text[i]));
    }
}

void outtext(Graphics& g, std::string_view text) {
    outtextxy(g, g.current_x, g.current_y, text);
    // The position moves by the full width even when characters were left out; 9 characters move
    // it 72 pixels.
    g.current_x += static_cast<int>(text.size()) * GLYPH_SIZE;
}

}  // namespace coilix
