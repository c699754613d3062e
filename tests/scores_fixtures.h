#pragma once

// Shared by the scores tests: a directory of their own for real files, a
// platform that keeps its files there, and entries as the game writes them.

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "platform/frame_buffer.h"
#include "platform/os/files.h"
#include "screen/font.h"
#include "state/high_score_table.h"
#include "support/fake_platform.h"

namespace coilix::testing {

class TempDir {
  public:
    TempDir() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "coilix-scores-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) {
            path_ = pattern;
        }
    }
    ~TempDir() {
        std::error_code ignored;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(path_, ignored)) {
            std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ignored);
        }
        std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_{};
};

inline void write_file(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

inline std::optional<std::vector<std::uint8_t>> file_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

inline std::vector<std::string> names_in(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ignored)) {
        names.push_back(entry.path().filename().string());
    }
    return names;
}

// The fake platform with real files, kept in one directory instead of the
// current one, through the same file operations the program uses.
class DirectoryPlatform : public FakePlatform {
  public:
    explicit DirectoryPlatform(std::filesystem::path dir) : dir_(std::move(dir)) {}

    FileReadResult read_file(const std::string& name, std::size_t max_bytes) override {
        return read_whole_file((dir_ / name).string(), max_bytes);
    }
    FileWriteResult replace_file(const std::string& name,
                                 std::span<const std::uint8_t> bytes) override {
        return replace_whole_file((dir_ / name).string(), bytes);
    }

  private:
    std::filesystem::path dir_;
};

// A pattern without zero bytes, so that a byte left at zero stands out.
inline std::vector<std::uint8_t> patterned_bytes(std::size_t count) {
    std::vector<std::uint8_t> bytes(count);
    for (std::size_t i = 0; i < count; ++i) {
        bytes[i] = static_cast<std::uint8_t>(i * 7 % 255 + 1);
    }
    return bytes;
}

// The 26 bytes of an entry that a victory writes: room byte 20, the count,
// the name with its zero, zeros to the end of the field, the score.
inline std::vector<std::uint8_t> written_entry(std::string_view name, std::int32_t score) {
    std::vector<std::uint8_t> entry(HIGH_SCORE_ENTRY_BYTES, 0);
    entry[ENTRY_LINE_MAX] = 20;
    entry[ENTRY_NAME_LENGTH] = static_cast<std::uint8_t>(name.size());
    for (std::size_t i = 0; i < name.size(); ++i) {
        entry[ENTRY_NAME + i] = static_cast<std::uint8_t>(name[i]);
    }
    const auto bits = static_cast<std::uint32_t>(score);
    for (std::size_t i = 0; i < 4; ++i) {
        entry[ENTRY_SCORE + i] = static_cast<std::uint8_t>(bits >> (8 * i));
    }
    return entry;
}

inline void put_entry(HighScoreTable& table, int level, int place,
                      const std::vector<std::uint8_t>& entry) {
    std::copy(entry.begin(), entry.end(), entry_bytes(table, level, place).begin());
}

inline std::vector<std::uint8_t> entry_of(const HighScoreTable& table, int level, int place) {
    const ConstEntryBytes entry = entry_bytes(table, level, place);
    return {entry.begin(), entry.end()};
}

inline std::vector<std::uint8_t> bytes_of(const HighScoreTable& table) {
    return {table.bytes.begin(), table.bytes.end()};
}

// A whole round on level 1: the snake runs along the top row, eats what
// rabbits come its way there, and Esc ends the round. The name "Al" is typed
// after the victory screen has come up.
inline constexpr const char* VICTORY_SCRIPT =
    "0 p\n"
    "600000 esc\n"
    "610000 A\n"
    "610020 l\n"
    "610030 enter\n"
    "650000 space\n"
    "651000 q\n";

// Level 1: one entry far above any round here, then nine of score 0 that
// every score above 0 beats; the other levels hold a pattern.
inline HighScoreTable victory_table() {
    HighScoreTable table;
    const std::vector<std::uint8_t> pattern = patterned_bytes(HIGH_SCORE_TABLE_BYTES);
    std::copy(pattern.begin(), pattern.end(), table.bytes.begin());
    put_entry(table, 1, 0, written_entry("Top", 1000000));
    for (int place = 1; place < HIGH_SCORE_PLACES; ++place) {
        put_entry(table, 1, place, written_entry("N" + std::to_string(place), 0));
    }
    return table;
}

// The table as it must be after the round: "Al" with the round's score at
// place 1, N1 to N8 one place down, N9 gone.
inline HighScoreTable after_victory(std::int32_t score) {
    HighScoreTable table = victory_table();
    put_entry(table, 1, 1, written_entry("Al", score));
    for (int place = 2; place < HIGH_SCORE_PLACES; ++place) {
        put_entry(table, 1, place, written_entry("N" + std::to_string(place - 1), 0));
    }
    return table;
}

// Compares one 8 x 8 character cell with the glyph of `code`: its pixels in
// `colour`, the other pixels of the cell in colour 0.
inline ::testing::AssertionResult glyph_at(const FrameBuffer& frame, int x, int y,
                                           std::uint8_t code, std::uint8_t colour) {
    const Glyph& glyph = glyph_for(code);
    for (int row = 0; row < GLYPH_SIZE; ++row) {
        for (int column = 0; column < GLYPH_SIZE; ++column) {
            const bool set = (glyph[static_cast<std::size_t>(row)] & (0x80 >> column)) != 0;
            const std::uint8_t want = set ? colour : 0;
            const std::uint8_t have = frame.at(x + column, y + row);
            if (have != want) {
                return ::testing::AssertionFailure()
                       << "character " << int{code} << " at (" << x << ", " << y << "): pixel ("
                       << x + column << ", " << y + row << ") is " << int{have} << ", not "
                       << int{want};
            }
        }
    }
    return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult text_at(const FrameBuffer& frame, int x, int y,
                                          std::string_view text, std::uint8_t colour) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto result = glyph_at(frame, x + 8 * static_cast<int>(i), y,
                               static_cast<std::uint8_t>(text[i]), colour);
        if (!result) {
            return result << " in \"" << text << "\"";
        }
    }
    return ::testing::AssertionSuccess();
}

// Pixels not of colour 0 in the rectangle, both corners included.
inline int lit_pixels(const FrameBuffer& frame, int left, int top, int right, int bottom) {
    int count = 0;
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x) {
            count += frame.at(x, y) != 0 ? 1 : 0;
        }
    }
    return count;
}

}  // namespace coilix::testing
