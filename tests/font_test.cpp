#include "screen/font.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace coilix {
namespace {

constexpr int FIRST_PRINTABLE = 32;
constexpr int LAST_PRINTABLE = 126;
constexpr std::uint8_t COLUMN_7 = 0x01;
constexpr int BOTTOM_ROW = 7;
// The only characters allowed to hang below the baseline into the bottom row.
constexpr std::string_view DESCENDERS = "gjpqy_";

bool is_printable(int code) {
    return code >= FIRST_PRINTABLE && code <= LAST_PRINTABLE;
}

bool is_blank(const Glyph& glyph) {
    for (const std::uint8_t row : glyph) {
        if (row != 0) {
            return false;
        }
    }
    return true;
}

const Glyph& glyph_of(int code) {
    return glyph_for(static_cast<std::uint8_t>(code));
}

std::string describe(int code) {
    std::string text = "code " + std::to_string(code);
    if (is_printable(code)) {
        text += " '" + std::string(1, static_cast<char>(code)) + "'";
    }
    return text;
}

// The placeholder is whatever a control byte draws; every non-printable byte must match it.
const Glyph& placeholder() {
    return glyph_of(0);
}

TEST(Font, SpaceIsBlank) {
    EXPECT_TRUE(is_blank(glyph_of(' ')));
}

TEST(Font, EveryOtherPrintableCharacterIsVisible) {
    for (int code = FIRST_PRINTABLE + 1; code <= LAST_PRINTABLE; ++code) {
        EXPECT_FALSE(is_blank(glyph_of(code))) << describe(code);
    }
}

TEST(Font, PrintableCharactersAreAllDifferent) {
    for (int a = FIRST_PRINTABLE; a <= LAST_PRINTABLE; ++a) {
        for (int b = a + 1; b <= LAST_PRINTABLE; ++b) {
            EXPECT_NE(glyph_of(a), glyph_of(b)) << describe(a) << " and " << describe(b);
        }
    }
}

TEST(Font, PlaceholderIsVisibleAndUnlikeAnyPrintableCharacter) {
    EXPECT_FALSE(is_blank(placeholder()));
    for (int code = FIRST_PRINTABLE; code <= LAST_PRINTABLE; ++code) {
        EXPECT_NE(glyph_of(code), placeholder()) << describe(code);
    }
}

TEST(Font, EveryNonPrintableByteDrawsThePlaceholder) {
    for (int code = 0; code <= 255; ++code) {
        if (!is_printable(code)) {
            EXPECT_EQ(&glyph_of(code), &placeholder()) << describe(code);
        }
    }
}

TEST(Font, RightmostColumnStaysBlankToSeparateCharacters) {
    for (int code = 0; code <= 255; ++code) {
        for (int row = 0; row < GLYPH_SIZE; ++row) {
            EXPECT_EQ(glyph_of(code)[static_cast<std::size_t>(row)] & COLUMN_7, 0)
                << describe(code) << " row " << row;
        }
    }
}

TEST(Font, OnlyDescendersReachTheBottomRow) {
    for (int code = 0; code <= 255; ++code) {
        const bool descends = is_printable(code) &&
                              DESCENDERS.find(static_cast<char>(code)) != std::string_view::npos;
        const bool uses_bottom_row = glyph_of(code)[BOTTOM_ROW] != 0;
        EXPECT_EQ(uses_bottom_row, descends) << describe(code);
    }
}

// Capitals and digits stand on the same baseline with the same height, so a line of them
// does not wobble.
TEST(Font, CapitalsAndDigitsFillRowsZeroToSix) {
    std::string tall;
    for (char c = 'A'; c <= 'Z'; ++c) {
        tall += c;
    }
    for (char c = '0'; c <= '9'; ++c) {
        tall += c;
    }
    for (const char c : tall) {
        const Glyph& glyph = glyph_of(c);
        EXPECT_NE(glyph[0], 0) << describe(c) << " does not reach the cap height";
        EXPECT_NE(glyph[6], 0) << describe(c) << " does not reach the baseline";
    }
}

TEST(Font, LowerCaseWithoutAscendersKeepsToTheXHeight) {
    for (const char c : std::string_view("acegmnopqrsuvwxyz")) {
        const Glyph& glyph = glyph_of(c);
        EXPECT_EQ(glyph[0], 0) << describe(c);
        EXPECT_EQ(glyph[1], 0) << describe(c);
        EXPECT_NE(glyph[2], 0) << describe(c) << " does not reach the x-height";
    }
    for (const char c : std::string_view("bdfhklt")) {
        EXPECT_NE(glyph_of(c)[0], 0) << describe(c) << " has no ascender";
    }
}

TEST(Font, LeftmostPixelIsTheHighBit) {
    // 'L' has its stem on the left and its foot along the baseline.
    const Glyph& glyph = glyph_of('L');
    EXPECT_EQ(glyph[0] & 0x80, 0x80);
    EXPECT_EQ(glyph[0] & 0x0F, 0);
    EXPECT_EQ(glyph[6] & 0x80, 0x80);
    EXPECT_NE(glyph[6] & 0x0C, 0);
}

}  // namespace
}  // namespace coilix
