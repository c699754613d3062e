#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace coilix {

inline constexpr std::size_t HIGH_SCORE_ENTRY_BYTES = 26;
inline constexpr int HIGH_SCORE_PLACES = 10;
inline constexpr int HIGH_SCORE_LEVELS = 5;
inline constexpr std::size_t HIGH_SCORE_TABLE_BYTES =
    HIGH_SCORE_ENTRY_BYTES * HIGH_SCORE_PLACES * HIGH_SCORE_LEVELS;  // 1300, the file clx.dat

// The ten best scores of each level, byte for byte as clx.dat holds them.
// An entry (HighScoreEntry) is: line_max, name_length, 20 bytes of name,
// and the score as a signed 32-bit little-endian number.
struct HighScoreTable {
    std::array<std::uint8_t, HIGH_SCORE_TABLE_BYTES> bytes{};
};

}  // namespace coilix
