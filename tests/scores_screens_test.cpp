// The high-score screen and the victory screen, drawn on a fake platform:
// what is where in which colour, the pauses, the name entry and the save.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "scores/high_score_file.h"
#include "scores/high_score_screen.h"
#include "scores/victory_screen.h"
#include "scores_fixtures.h"
#include "screen/console.h"
#include "screen/font.h"
#include "screen/graphics.h"
#include "screen/image.h"
#include "screen/sprite_set.h"
#include "screen/stored_pictures.h"
#include "shell/title_screen.h"
#include "state/game.h"

namespace coilix {
namespace {

using testing::FakePlatform;
using testing::glyph_at;
using testing::lit_pixels;
using testing::put_entry;
using testing::text_at;
using testing::written_entry;
using Bytes = std::vector<std::uint8_t>;
using Call = FakePlatform::Call;

constexpr KeyPress KEY_ENTER{28, 13};
constexpr KeyPress KEY_BACKSPACE{14, 8};
constexpr KeyPress KEY_UP{72, 0};

KeyPress key(char c) {
    return KeyPress{0, static_cast<std::uint8_t>(c)};
}

// Keeps the screen as the game handed it over before each wait or key read.
class RecordingPlatform : public FakePlatform {
  public:
    std::vector<FrameBuffer> frames{};
    void present(const FrameBuffer& frame) override {
        FakePlatform::present(frame);
        frames.push_back(frame);
    }
};

// Whether the rectangle of the frame shows the picture, pixel for pixel.
::testing::AssertionResult picture_at(const FrameBuffer& frame, int x, int y, ImageView picture,
                                      int columns) {
    for (int row = 0; row < image_height(picture); ++row) {
        for (int column = 0; column < columns; ++column) {
            if (frame.at(x + column, y + row) != image_pixel(picture, column, row)) {
                return ::testing::AssertionFailure()
                       << "pixel (" << x + column << ", " << y + row << ") differs";
            }
        }
    }
    return ::testing::AssertionSuccess();
}

FrameBuffer filled_screen(std::uint8_t colour) {
    FrameBuffer frame;
    frame.pixels.fill(colour);
    return frame;
}

// ---------------------------------------------------------------- high scores

constexpr int SHOWN_LEVEL = 2;

struct ShownRow {
    Bytes entry{};
    std::string drawn_name{};  // the characters the row shows
    std::string drawn_score{};
};

// Rows of every kind a file may hold, at places 0 to 9 of the shown level.
std::vector<ShownRow> shown_rows() {
    Bytes foreign_unterminated(26, 0);
    for (std::size_t i = 0; i < 20; ++i) {
        foreign_unterminated[2 + i] = static_cast<std::uint8_t>('A' + i);
    }
    // Score bytes that are letters too: they must not show as part of the name.
    foreign_unterminated[22] = 'x';
    foreign_unterminated[23] = 'y';
    foreign_unterminated[24] = 'z';
    foreign_unterminated[25] = 'w';
    Bytes odd_bytes = written_entry("", 5);
    odd_bytes[2] = 1;
    odd_bytes[3] = 200;
    odd_bytes[4] = 'z';
    odd_bytes[5] = 127;
    return {
        {written_entry("Ann", 1234), "Ann", "1234"},
        {written_entry("", 99), "", "99"},
        {written_entry("Cy", -7), "Cy", "-7"},
        {written_entry("ABCDEFGHIJKLMNOPQRS", 2147483647), "ABCDEFGHIJKLMNOPQRS",
         "214748364"},  // the console stops at column 40
        // The score bytes x y z w make 2004515192, cut at column 40.
        {foreign_unterminated, "ABCDEFGHIJKLMNOPQRST", "200451519"},
        {odd_bytes, std::string("\x01\xC8z\x7F", 4), "5"},
        {written_entry("Gus", -2147483647 - 1), "Gus", "-21474836"},
        {written_entry("h", 0), "h", "0"},
        {Bytes(26, 0), "", "0"},
        {written_entry("Last one", 1), "Last one", "1"},
    };
}

class HighScoreScreen : public ::testing::Test {
  protected:
    HighScoreScreen() {
        game.settings.level = SHOWN_LEVEL;
        game.scores.bytes.fill('#');  // the other levels: must not show
        const std::vector<ShownRow> rows = shown_rows();
        for (int place = 0; place < HIGH_SCORE_PLACES; ++place) {
            put_entry(game.scores, SHOWN_LEVEL, place, rows[static_cast<std::size_t>(place)].entry);
        }
        game.machine.graphics.frame = filled_screen(1);
    }

    RecordingPlatform platform{};
    Game game{platform};
};

TEST_F(HighScoreScreen, ShowsTheLevelsNamesAndScoresInTheirColours) {
    platform.keys = {key('x')};
    const HighScoreTable before = game.scores;
    show_high_scores(game.machine, game.settings, game.scores);

    ASSERT_EQ(platform.frames.size(), 1U);
    const FrameBuffer& frame = platform.frames.back();
    const std::uint8_t console = game.machine.console.text_colour;
    EXPECT_TRUE(text_at(frame, 72, 0, "High scores on level 2", console));
    const std::vector<ShownRow> rows = shown_rows();
    for (int place = 0; place < HIGH_SCORE_PLACES; ++place) {
        const ShownRow& row = rows[static_cast<std::size_t>(place)];
        const int top = 24 + 16 * place;
        const std::uint8_t name_colour = place < 3 ? 2 : 1;
        EXPECT_TRUE(text_at(frame, 50, top, row.drawn_name, name_colour)) << "place " << place;
        const int name_end = 50 + 8 * static_cast<int>(row.drawn_name.size());
        EXPECT_EQ(lit_pixels(frame, name_end, top, 247, top + 7), 0) << "place " << place;
        EXPECT_TRUE(text_at(frame, 248, top, row.drawn_score, console)) << "place " << place;
        // Nothing between the rows.
        EXPECT_EQ(lit_pixels(frame, 20, top + 8, 300, std::min(top + 15, 179)), 0)
            << "place " << place;
    }
    EXPECT_EQ(lit_pixels(frame, 20, 20, 49, 179), 0);
    EXPECT_TRUE(text_at(frame, 100, 192, "press any key ...", 3));
    EXPECT_EQ(lit_pixels(frame, 0, 192, 99, 199) + lit_pixels(frame, 236, 192, 319, 199), 0);
    EXPECT_EQ(game.scores.bytes, before.bytes);
}

TEST_F(HighScoreScreen, FramesAThickAndTwoThinRectanglesInBrown) {
    platform.keys = {key('x')};
    show_high_scores(game.machine, game.settings, game.scores);
    const FrameBuffer& frame = game.machine.graphics.frame;

    // Across the top edge at x = 160 and the left edge at y = 100, from the
    // outside in: thick 12-14, gap, thin 17, gap, thin 19, inside.
    const std::vector<std::uint8_t> top_column = {0, 3, 3, 3, 0, 0, 3, 0, 3, 0};
    const std::vector<std::uint8_t> left_row = {0, 0, 3, 3, 3, 0, 0, 3, 0, 3, 0};
    for (std::size_t i = 0; i < top_column.size(); ++i) {
        EXPECT_EQ(frame.at(160, 11 + static_cast<int>(i)), top_column[i]) << "y " << 11 + i;
        EXPECT_EQ(frame.at(160, 188 - static_cast<int>(i)), top_column[i]) << "y " << 188 - i;
    }
    for (std::size_t i = 0; i < left_row.size(); ++i) {
        EXPECT_EQ(frame.at(static_cast<int>(i), 100), left_row[i]) << "x " << i;
        EXPECT_EQ(frame.at(319 - static_cast<int>(i), 100), left_row[i]) << "x " << 319 - i;
    }
    EXPECT_EQ(game.machine.graphics.line_width, LineWidth::NORM_WIDTH);
}

// A key with an extended code ends the wait with its 0 and leaves its scan
// code for the main menu.
TEST_F(HighScoreScreen, AnExtendedKeyLeavesItsScanCodeForTheMenu) {
    platform.keys = {KEY_UP, key('q')};
    show_high_scores(game.machine, game.settings, game.scores);
    EXPECT_EQ(platform.keys.size(), 1U);
    EXPECT_EQ(game.machine.pending_scan_code, std::optional<std::uint8_t>(72));
}

TEST(HighScoreScreenEmpty, ShowsTenScoresOfZeroAndNoNames) {
    FakePlatform platform;
    platform.keys = {key(' ')};
    Game game(platform);
    game.settings.level = 5;
    show_high_scores(game.machine, game.settings, game.scores);
    const FrameBuffer& frame = game.machine.graphics.frame;
    for (int place = 0; place < HIGH_SCORE_PLACES; ++place) {
        const int top = 24 + 16 * place;
        EXPECT_EQ(lit_pixels(frame, 20, top, 247, top + 7), 0);
        EXPECT_TRUE(text_at(frame, 248, top, "0", game.machine.console.text_colour));
    }
    EXPECT_TRUE(text_at(frame, 72, 0, "High scores on level 5", game.machine.console.text_colour));
}

// -------------------------------------------------------------------- victory

constexpr int VICTORY_LEVEL = 4;
constexpr std::int32_t ROUND_SCORE = 42;

// A game as a round leaves it: the title's head saved at start-up, then the
// round's frame, a field full of things and the status line.
class VictoryScreen : public ::testing::Test {
  protected:
    VictoryScreen() {
        build_sprite_set(game.machine);
        draw_title(game.machine, game.settings);
        save_title_area(game.machine.graphics, game.saved_title_area);
        platform.calls.clear();
        platform.frames.clear();

        Graphics& g = game.machine.graphics;
        g.frame = filled_screen(0);
        setcolor(g, 1);
        rectangle(g, 1, 0, 317, 186);
        for (int y = 1; y <= 185; ++y) {
            for (int x = 2; x <= 316; ++x) {
                g.frame.at(x, y) = 2;
            }
        }
        print_at(game.machine, 1, 25, " Level 4  Length 9  Score 42  ");
        game.settings.level = VICTORY_LEVEL;
        game.round.score = ROUND_SCORE;
        for (int place = 0; place < HIGH_SCORE_PLACES; ++place) {
            put_entry(game.scores, VICTORY_LEVEL, place,
                      written_entry("P" + std::to_string(place), 100 - 10 * place));
        }
    }

    // The first screen handed over while the name is read.
    const FrameBuffer& name_prompt_frame() const { return platform.frames.at(5); }

    RecordingPlatform platform{};
    Game game{platform};
};

TEST_F(VictoryScreen, PlaysTheAnimationThenAsksForTheNameAndSavesTheEntry) {
    platform.keys = {key('B'), key('o'), key('x'), KEY_BACKSPACE, key('b'), KEY_ENTER, key('!')};
    HighScoreTable expected = game.scores;
    for (int place = 9; place > 6; --place) {
        put_entry(expected, VICTORY_LEVEL, place,
                  testing::entry_of(expected, VICTORY_LEVEL, place - 1));
    }
    put_entry(expected, VICTORY_LEVEL, 6, written_entry("Bob", ROUND_SCORE));

    ::testing::internal::CaptureStderr();
    show_victory(game.machine, game.settings, game.saved_title_area, game.scores, game.round.score,
                 6);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");

    EXPECT_EQ(platform.calls, (std::vector<Call>{{Call::Kind::wait, 280},
                                                 {Call::Kind::wait, 75},
                                                 {Call::Kind::wait, 75},
                                                 {Call::Kind::wait, 220},
                                                 {Call::Kind::wait, 600}}));
    EXPECT_EQ(game.scores.bytes, expected.bytes);
    EXPECT_EQ(platform.files.at(HIGH_SCORE_FILE),
              Bytes(expected.bytes.begin(), expected.bytes.end()));
    EXPECT_EQ(platform.keys.size(), 1U) << "the name takes the keys up to Enter";
    const Viewport& viewport = game.machine.graphics.viewport;
    EXPECT_EQ(viewport.left + viewport.top, 0);
    EXPECT_EQ(viewport.right, 319);
    EXPECT_EQ(viewport.bottom, 199);
}

TEST_F(VictoryScreen, TheHeadComesUpInFourFramesAtTheTopRight) {
    platform.keys = {KEY_ENTER};
    show_victory(game.machine, game.settings, game.saved_title_area, game.scores, game.round.score,
                 0);
    ASSERT_GE(platform.frames.size(), 5U);
    const ImageView title_head = game.saved_title_area;
    EXPECT_TRUE(picture_at(platform.frames[0], 236, 1, title_head, 81));
    for (std::size_t i = 0; i < VictoryPictures.size(); ++i) {
        const FrameBuffer& frame = platform.frames[i + 1];
        EXPECT_TRUE(picture_at(frame, 236, 1, VictoryPictures[i], 80)) << "frame " << i + 1;
        // The victory pictures are a column narrower: the title head's last
        // column stays.
        for (int row = 0; row < 78; ++row) {
            EXPECT_EQ(frame.at(316, 1 + row), image_pixel(title_head, 80, row)) << row;
        }
    }
    // Left of the pictures, the field is clear before the circles come.
    EXPECT_EQ(lit_pixels(platform.frames[3], 2, 1, 235, 185), 0);
    EXPECT_EQ(lit_pixels(platform.frames[3], 2, 80, 316, 185), 0);
}

TEST_F(VictoryScreen, CirclesAndVictoryAndThePromptOverTheFrameOfTheRound) {
    platform.keys = {key('J'), KEY_ENTER};
    show_victory(game.machine, game.settings, game.saved_title_area, game.scores, game.round.score,
                 0);
    const FrameBuffer& frame = name_prompt_frame();

    // The four circles: their leftmost, rightmost, top and bottom points.
    struct Ring {
        int x, y, radius, vertical;
    };
    for (const Ring& ring :
         {Ring{245, 70, 4, 3}, Ring{226, 86, 7, 5}, Ring{196, 96, 10, 8}, Ring{120, 90, 50, 41}}) {
        EXPECT_EQ(frame.at(ring.x - ring.radius, ring.y), 3) << ring.radius;
        EXPECT_EQ(frame.at(ring.x + ring.radius, ring.y), 3) << ring.radius;
        EXPECT_EQ(frame.at(ring.x, ring.y - ring.vertical), 3) << ring.radius;
        EXPECT_EQ(frame.at(ring.x, ring.y + ring.vertical), 3) << ring.radius;
        EXPECT_EQ(frame.at(ring.x, ring.y - ring.vertical - 1), 0) << ring.radius;
    }
    EXPECT_TRUE(text_at(frame, 89, 86, "Victory !", 1));
    EXPECT_EQ(lit_pixels(frame, 2, 1, 68, 185), 0);

    // The round's frame stays; the status line gives way to the prompt.
    for (int y = 0; y <= 186; ++y) {
        EXPECT_EQ(frame.at(1, y), 1) << y;
        EXPECT_EQ(frame.at(317, y), 1) << y;
    }
    EXPECT_TRUE(text_at(frame, 2, 192, "What's your name ?", 1));
    EXPECT_EQ(lit_pixels(frame, 146, 192, 319, 199), 0);
    EXPECT_EQ(lit_pixels(frame, 0, 187, 319, 191), 0);

    // The name is echoed right of the prompt, at text cell (20, 25).
    EXPECT_TRUE(glyph_at(platform.frames.back(), 152, 192, 'J', game.machine.console.text_colour));
}

TEST_F(VictoryScreen, TheLongestNameTakesNineteenCharacters) {
    const std::string typed = "ABCDEFGHIJKLMNOPQRSTUV";
    for (const char c : typed) {
        platform.keys.push_back(key(c));
    }
    platform.keys.push_back(KEY_ENTER);
    show_victory(game.machine, game.settings, game.saved_title_area, game.scores, game.round.score,
                 9);
    EXPECT_EQ(testing::entry_of(game.scores, VICTORY_LEVEL, 9),
              written_entry(typed.substr(0, 19), ROUND_SCORE));
    EXPECT_EQ(testing::entry_of(game.scores, VICTORY_LEVEL, 8), written_entry("P8", 20));
}

// Closing the window while typing keeps the name so far: the entry is
// inserted and saved, and the program ends at its next wait for a key.
TEST_F(VictoryScreen, ClosingTheWindowDuringTheNameKeepsTheEntry) {
    platform.keys = {key('A'), key('l')};
    platform.close_when_keys_run_out = true;

    show_victory(game.machine, game.settings, game.saved_title_area, game.scores, game.round.score,
                 2);

    EXPECT_EQ(testing::entry_of(game.scores, VICTORY_LEVEL, 2), written_entry("Al", ROUND_SCORE));
    EXPECT_EQ(platform.files.at(HIGH_SCORE_FILE),
              Bytes(game.scores.bytes.begin(), game.scores.bytes.end()));
    EXPECT_THROW(show_high_scores(game.machine, game.settings, game.scores), ProgramEnd);
}

// A failed save says so and keeps the entry, which the high-score screen
// that follows shows.
TEST_F(VictoryScreen, AFailedSaveKeepsTheEntryOnTheHighScoreScreen) {
    platform.write_failure = FileWriteResult{FileWriteStatus::read_only, "clx.dat is read-only"};
    platform.keys = {key('Z'), KEY_ENTER, key(' ')};

    ::testing::internal::CaptureStderr();
    show_victory(game.machine, game.settings, game.saved_title_area, game.scores, game.round.score,
                 0);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "coilix: cannot save the high scores: clx.dat is read-only\n");
    EXPECT_EQ(platform.files.count(HIGH_SCORE_FILE), 0U);

    show_high_scores(game.machine, game.settings, game.scores);
    EXPECT_TRUE(text_at(game.machine.graphics.frame, 50, 24, "Z", 2));
    EXPECT_TRUE(
        text_at(game.machine.graphics.frame, 248, 24, "42", game.machine.console.text_colour));
    EXPECT_TRUE(text_at(game.machine.graphics.frame, 50, 40, "P0", 2));
}

}  // namespace
}  // namespace coilix
