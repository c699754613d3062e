#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/frame_buffer.h"
#include "screen/image.h"

namespace coilix {

// The drawing operations of the graphics library that the game uses, with
// the library's semantics, over a 320 x 200 four-colour frame buffer.

enum class PutOp { COPY_PUT, XOR_PUT };
enum class FillStyle { EMPTY_FILL, SOLID_FILL };
enum class LineWidth { NORM_WIDTH = 1, THICK_WIDTH = 3 };

struct Viewport {
    int left{0};
    int top{0};
    int right{FrameBuffer::width - 1};
    int bottom{FrameBuffer::height - 1};
    bool clip{true};
};

// The graphics library's state, as it stands after entering graphics mode.
struct Graphics {
    FrameBuffer frame{};
    std::uint8_t colour{3};
    FillStyle fill_style{FillStyle::SOLID_FILL};
    std::uint8_t fill_colour{3};
    LineWidth line_width{LineWidth::NORM_WIDTH};
    Viewport viewport{};
    int current_x{0};
    int current_y{0};
};

// Colours above 3 draw as 3, as the CGA driver does.
void setcolor(Graphics& g, int colour);
void setfillstyle(Graphics& g, FillStyle style, int colour);
void setlinestyle(Graphics& g, LineWidth width);
void setviewport(Graphics& g, int left, int top, int right, int bottom, bool clip);
// Paints the viewport with colour 0 and moves the current position to its corner.
void clearviewport(Graphics& g);
void moveto(Graphics& g, int x, int y);

// Puts the picture's top-left pixel at (x, y) of the viewport. Draws nothing
// when the picture would start left of or above the screen or cross its
// right edge; cuts it off at the bottom row.
void putimage(Graphics& g, int x, int y, ImageView picture, PutOp op);
// Bytes of a getimage buffer for the rectangle, both corners included.
std::size_t imagesize(int left, int top, int right, int bottom);
// Takes the rectangle, both corners included, into buffer (imagesize bytes).
void getimage(const Graphics& g, int left, int top, int right, int bottom,
              std::span<std::uint8_t> buffer);

// Fills the rectangle, both corners included, in the fill style.
void bar(Graphics& g, int left, int top, int right, int bottom);
void rectangle(Graphics& g, int left, int top, int right, int bottom);
// The full ellipse with horizontal radius r and vertical radius r * 8333 / 10000.
void circle(Graphics& g, int x, int y, int radius);
int circle_vertical_radius(int radius);

// Library text in the 8 x 8 font: paints only the pixels of the characters
// and leaves out a character that would not fit on the screen whole.
void outtextxy(Graphics& g, int x, int y, std::string_view text);
// Writes at the current position and moves it past the text.
void outtext(Graphics& g, std::string_view text);

}  // namespace coilix
