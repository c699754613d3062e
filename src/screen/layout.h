#pragma once

#include <cstdint>
#include <string_view>

#include "screen/machine.h"

namespace coilix {

// Regions of the round screen.
struct ScreenRect {
    int left{0};
    int top{0};
    int right{0};
    int bottom{0};
};
inline constexpr ScreenRect FieldArea{2, 1, 316, 185};
inline constexpr ScreenRect MessageBar{0, 192, 319, 199};
inline constexpr int StatusLineRow = 25;  // text row of the status line, from column 1

// Top-left pixel of field cell (x, y): cells are 5 x 5 and touch without gaps.
inline constexpr int cell_left(int x) {
    return 5 * x - 3;
}
inline constexpr int cell_top(int y) {
    return 5 * y - 4;
}

// Puts a sprite on a field cell by XOR; a second call erases it again.
void draw_cell(Machine& machine, int x, int y, std::uint8_t sprite);

// Puts a sprite on a field cell by copying, whatever the cell showed.
void paint_cell(Machine& machine, int x, int y, std::uint8_t sprite);

// Clears the message bar and writes the text in it at pixel column x.
void show_message(Machine& machine, int x, int colour, std::string_view text);

}  // namespace coilix
