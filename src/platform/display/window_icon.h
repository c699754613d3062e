#pragma once

#include <cstdint>

namespace coilix {

// The side of the icon the window hands to the window manager, which scales
// it to what its task bar and switcher show: large enough to keep the coils,
// the scales and the eyes of the snake.
inline constexpr int ICON_SIZE = 64;

// The program's icon, the coiled snake, converted from assets/icons/64.png at
// build time into the stored pictures' format: four 2-bit colour numbers a
// byte after a 4-byte header; and its opacity, one bit a pixel, set where the
// snake is and clear where the desktop shows through. Desktops get the icon
// from the installed PNG files; the window backend sets it on its window.
extern const std::uint8_t IconPicture[4 + ICON_SIZE * ICON_SIZE / 4];
extern const std::uint8_t IconPictureOpacity[ICON_SIZE * ICON_SIZE / 8];

// The colour number (0 to 3) of the icon's pixel at x, y.
inline std::uint8_t icon_colour(int x, int y) {
    constexpr int header_bytes = 4;
    constexpr int row_bytes = ICON_SIZE / 4;
    const std::uint8_t byte = IconPicture[header_bytes + y * row_bytes + x / 4];
    return static_cast<std::uint8_t>((byte >> (6 - 2 * (x % 4))) & 3);
}

// Whether the icon's pixel at x, y shows, rather than the desktop behind it.
inline bool icon_opaque(int x, int y) {
    constexpr int row_bytes = ICON_SIZE / 8;
    return ((IconPictureOpacity[y * row_bytes + x / 8] >> (7 - x % 8)) & 1) != 0;
}

}  // namespace coilix
