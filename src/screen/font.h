#pragma once
#include <array>
#include <cstdint>
namespace coilix {
// One character of the 8x8 font: eight rows from the top, bit 7 the leftmost pixel.
using Glyph = std::array<std::uint8_t, 8>;
inline constexpr int GLYPH_SIZE = 8;
// The glyph of a byte; bytes outside printable ASCII get the placeholder glyph.
const Glyph& glyph_for(std::uint8_t code);
}  // namespace coilix
