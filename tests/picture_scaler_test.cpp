// Drawing the screen straight into the window's pixels: a redraw of only what
// changed leaves the window exactly as a redraw of everything would.
#if __has_include(<SDL.h>)

#include "platform/display/picture_scaler.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace coilix {
namespace {

// A byte of the frame is an index into this table, so frames drawn here may hold only 0 to 3.
constexpr std::array<std::uint32_t, 4> COLOURS{0x000000u, 0x00AA00u, 0xAA0000u, 0xAA5500u};

// Every colour next to every other, with single-pixel lines: all the edges
// the scaler can soften.
FrameBuffer busy_screen() {
    FrameBuffer frame;
    for (int y = 0; y < FrameBuffer::height; ++y) {
        for (int x = 0; x < FrameBuffer::width; ++x) {
            // The product term breaks up what would be regular diagonal stripes. At y = 3, x = 4
            // gives 1 + 1 + 2 = 4, so colour 0, and x = 5 gives 1 + 1 + 0 = 2.
            frame.at(x, y) = static_cast<std::uint8_t>((x / 3 + y / 2 + (x * y) % 5) % 4);
        }
    }
    return frame;
}

// Pixels lie row by row without padding, so w also serves as the row length handed to draw.
struct Window {
    int w{0};
    int h{0};
    std::vector<std::uint32_t> pixels{};
};

// The fill value is none of the COLOURS, so a pixel that draw never wrote can be told from a
// painted one.
Window draw_all(PictureScaler& scaler, const FrameBuffer& frame, int w, int h) {
    Window window{w, h, std::vector<std::uint32_t>(static_cast<std::size_t>(w * h), 0xDEADBEEFu)};
    scaler.draw(frame, 0, FrameBuffer::height, 0, FrameBuffer::width, window.pixels.data(), w);
    return window;
}

// The window is carried from change to change, so an error left by one partial redraw would still
// show in the next comparison.
TEST(PictureScaler, RedrawingWhatChangedEqualsRedrawingEverything) {
    const int sizes[][2] = {{960, 720}, {1920, 1440}, {1366, 768}, {1001, 750}, {320, 240}};
    struct Change {
        int x, y, w, h;
    };
    // A cell in a corner, one pixel, a cell across the middle, a band.
    const Change changes[] = {{2, 1, 5, 5}, {319, 199, 1, 1}, {157, 98, 5, 5}, {0, 60, 320, 7}};
    for (const auto& size : sizes) {
        const std::string at = std::to_string(size[0]) + "x" + std::to_string(size[1]);
        PictureScaler scaler;
        scaler.set_colours(COLOURS);
        scaler.set_geometry(fit_screen(size[0], size[1], 0, 0));
        FrameBuffer frame = busy_screen();
        Window window = draw_all(scaler, frame, size[0], size[1]);
        for (const Change& c : changes) {
            for (int y = c.y; y < c.y + c.h; ++y) {
                for (int x = c.x; x < c.x + c.w; ++x) {
                    // Flipping this bit swaps 0 with 2 and 1 with 3: the pixel surely changes and
                    // stays a valid index.
                    frame.at(x, y) ^= 2;
                }
            }
            // Rows and columns are passed as half-open ranges, the end being one past the last
            // changed pixel.
            const PixelRect drawn =
                scaler.draw(frame, c.y, c.y + c.h, c.x, c.x + c.w, window.pixels.data(), window.w);
            EXPECT_GT(drawn.w * drawn.h, 0) << at;
            // Keeps a scaler that redraws everything from passing. At 960x720 the limit is 172800
            // + 7680 = 180480 of 691200 pixels.
            EXPECT_LT(drawn.w * drawn.h, size[0] * size[1] / 4 + size[0] * 8) << at;
            const Window expected = draw_all(scaler, frame, size[0], size[1]);
            ASSERT_EQ(window.pixels, expected.pixels)
                << at << " after a change at " << c.x << "," << c.y;
        }
    }
}

TEST(PictureScaler, PixelCentresShowTheirColourAndTheBordersStayUntouched) {
    PictureScaler scaler;
    scaler.set_colours(COLOURS);
    const ScreenGeometry g = fit_screen(1920, 1080, 0, 0);  // black bars left and right
    scaler.set_geometry(g);
    const FrameBuffer frame = busy_screen();
    const Window window = draw_all(scaler, frame, 1920, 1080);
    for (int y = 0; y < FrameBuffer::height; y += 7) {
        for (int x = 0; x < FrameBuffer::width; x += 5) {
            // The middle of screen column x, rounded down. With a picture 1440 wide and a screen
            // of 320, column 5 covers 22.5 to 27 and gives 11 * 1440 / 640 = 24. Softening may
            // touch a pixel's edges but not this spot.
            const int wx = g.picture.x + (2 * x + 1) * g.picture.w / (2 * FrameBuffer::width);
            const int wy = g.picture.y + (2 * y + 1) * g.picture.h / (2 * FrameBuffer::height);
            ASSERT_EQ(window.pixels[static_cast<std::size_t>(wy * 1920 + wx)],
                      COLOURS[frame.at(x, y)])
                << x << "," << y;
        }
    }
    // Looks at the window columns just outside the picture on both sides; draw leaves the bars as
    // they were.
    for (int y = 0; y < 1080; y += 97) {
        EXPECT_EQ(window.pixels[static_cast<std::size_t>(y * 1920 + g.picture.x - 1)], 0xDEADBEEFu);
        EXPECT_EQ(window.pixels[static_cast<std::size_t>(y * 1920 + g.picture.x + g.picture.w)],
                  0xDEADBEEFu);
    }
}

}  // namespace
}  // namespace coilix

#endif
