#pragma once

#include <cstdint>

namespace coilix {

// The program's icon, the snake's face, converted from assets/icon.png at
// build time into the stored pictures' format: 16 x 16, four 2-bit colour
// numbers a byte after a 4-byte header. Desktops get it from the installed
// PNG files; the window backend sets it on its window.
extern const std::uint8_t IconPicture[68];

inline constexpr int ICON_SIZE = 16;

// The colour number (0 to 3) of the icon's pixel at x, y.
inline std::uint8_t icon_colour(int x, int y) {
    constexpr int header_bytes = 4;
    constexpr int row_bytes = ICON_SIZE / 4;
    const std::uint8_t byte = IconPicture[header_bytes + y * row_bytes + x / 4];
    return static_cast<std::uint8_t>((byte >> (6 - 2 * (x % 4))) & 3);
}

}  // namespace coilix
