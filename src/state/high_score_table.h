#pragma once

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace coilix {

inline constexpr std::size_t HIGH_SCORE_ENTRY_BYTES = 26;
inline constexpr int HIGH_SCORE_PLACES = 10;
inline constexpr int HIGH_SCORE_LEVELS = 5;
inline constexpr std::size_t HIGH_SCORE_TABLE_BYTES =
    HIGH_SCORE_ENTRY_BYTES * HIGH_SCORE_PLACES * HIGH_SCORE_LEVELS;  // 1300, the file clx.dat

// The fields of a HighScoreEntry, by byte offset within the entry.
inline constexpr std::size_t ENTRY_LINE_MAX = 0;     // the line input's room byte, 20
inline constexpr std::size_t ENTRY_NAME_LENGTH = 1;  // characters in the name
inline constexpr std::size_t ENTRY_NAME = 2;         // 20 bytes: the name and its zero
inline constexpr std::size_t ENTRY_NAME_BYTES = 20;
inline constexpr std::size_t ENTRY_SCORE = 22;  // signed 32-bit, little-endian

// The ten best scores of each level, byte for byte as clx.dat holds them.
// An entry (HighScoreEntry) is: line_max, name_length, 20 bytes of name,
// and the score as a signed 32-bit little-endian number.
struct HighScoreTable {
    std::array<std::uint8_t, HIGH_SCORE_TABLE_BYTES> bytes{};
};

using EntryBytes = std::span<std::uint8_t, HIGH_SCORE_ENTRY_BYTES>;
using ConstEntryBytes = std::span<const std::uint8_t, HIGH_SCORE_ENTRY_BYTES>;

// Byte offset of the entry of level (1 to 5) at place (0 to 9).
inline constexpr std::size_t entry_offset(int level, int place) {
    assert(level >= 1 && level <= HIGH_SCORE_LEVELS);
    assert(place >= 0 && place < HIGH_SCORE_PLACES);
    return static_cast<std::size_t>((level - 1) * HIGH_SCORE_PLACES + place) *
           HIGH_SCORE_ENTRY_BYTES;
}

inline EntryBytes entry_bytes(HighScoreTable& table, int level, int place) {
    return EntryBytes(table.bytes.data() + entry_offset(level, place), HIGH_SCORE_ENTRY_BYTES);
}

inline ConstEntryBytes entry_bytes(const HighScoreTable& table, int level, int place) {
    return ConstEntryBytes(table.bytes.data() + entry_offset(level, place), HIGH_SCORE_ENTRY_BYTES);
}

inline std::int32_t entry_score(const HighScoreTable& table, int level, int place) {
    const ConstEntryBytes entry = entry_bytes(table, level, place);
    const std::uint32_t bits = static_cast<std::uint32_t>(entry[ENTRY_SCORE]) |
                               static_cast<std::uint32_t>(entry[ENTRY_SCORE + 1]) << 8 |
                               static_cast<std::uint32_t>(entry[ENTRY_SCORE + 2]) << 16 |
                               static_cast<std::uint32_t>(entry[ENTRY_SCORE + 3]) << 24;
    return static_cast<std::int32_t>(bits);
}

inline void set_entry_score(HighScoreTable& table, int level, int place, std::int32_t score) {
    const EntryBytes entry = entry_bytes(table, level, place);
    const auto bits = static_cast<std::uint32_t>(score);
    for (std::size_t i = 0; i < 4; ++i) {
        entry[ENTRY_SCORE + i] = static_cast<std::uint8_t>(bits >> (8 * i));
    }
}

// The name up to its zero byte. A name from a foreign file that has no zero
// in its 20 bytes ends with the field, so it never runs into the score.
inline std::string_view entry_name(const HighScoreTable& table, int level, int place) {
    const ConstEntryBytes entry = entry_bytes(table, level, place);
    const auto* const name = reinterpret_cast<const char*>(entry.data() + ENTRY_NAME);
    std::size_t length = 0;
    while (length < ENTRY_NAME_BYTES && name[length] != '\0') {
        ++length;
    }
    return {name, length};
}

}  // namespace coilix
