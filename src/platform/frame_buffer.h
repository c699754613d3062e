#pragma once

#include <array>
#include <cstdint>

namespace coilix {

// The CGA screen in its four-colour mode: one colour number (0 to 3) a pixel.
struct FrameBuffer {
    static constexpr int width = 320;
    static constexpr int height = 200;

    std::array<std::uint8_t, width * height> pixels{};

    std::uint8_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
    std::uint8_t& at(int x, int y) { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

// The RGB values the four colour numbers show as (CGA palette 0, low intensity).
struct Rgb {
    std::uint8_t r{0};
    std::uint8_t g{0};
    std::uint8_t b{0};
};

inline constexpr std::array<Rgb, 4> PALETTE{{{0, 0, 0}, {0, 170, 0}, {170, 0, 0}, {170, 85, 0}}};

}  // namespace coilix
