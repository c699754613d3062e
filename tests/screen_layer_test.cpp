// The drawing, text and keyboard operations of the screen layer.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "screen/console.h"
#include "screen/font.h"
#include "screen/graphics.h"
#include "screen/keyboard.h"
#include "screen/layout.h"
#include "screen/random.h"
#include "screen/sprite_set.h"
#include "support/fake_platform.h"

namespace coilix {
namespace {

using testing::FakePlatform;

// Runs the screen layer's operations on a Machine over a FakePlatform and checks what they leave
// in the frame buffer, the console position and the line buffer. The drawing tests work on the
// machine's own Graphics, set or clear its frame, call an operation, then read single pixels or
// compare whole frames with one drawn another way. The keyboard tests queue keys on the platform
// first and read afterwards, since a read with no key left ends the run with ProgramEnd. One test
// needs no machine and pins the number sequences of Random for two seeds.
int count_painted(const Graphics& g) {
    int count = 0;
    for (const std::uint8_t pixel : g.frame.pixels) {
        count += pixel != 0 ? 1 : 0;
    }
    return count;
}

// Both corners belong to the bar, so 0, 0, 15, 7 covers two 8 x 8 cells. The fill style and colour
// stay set in g afterwards.
void fill_rect(Graphics& g, int left, int top, int right, int bottom, int colour) {
    setfillstyle(g, FillStyle::SOLID_FILL, colour);
    bar(g, left, top, right, bottom);
}

class ScreenLayer : public ::testing::Test {
  protected:
    // Declared before machine, which is built from it: members are initialised in the order they
    // are declared.
    FakePlatform platform;
    Machine machine{platform};
    // An alias of the machine's own graphics, so drawing through g and through machine lands in
    // the same frame.
    Graphics& g = machine.graphics;

    // googletest builds a new fixture for each test, so the sprites have to be built each time
    // before a test draws a cell.
    void SetUp() override { build_sprite_set(machine); }

    // A 2 x 1 picture of the given two colours.
    static Image two_pixels(std::uint8_t left, std::uint8_t right) {
        // Four header bytes hold width - 1 and height - 1, low byte first. The pixels follow at
        // two bits each, the leftmost in the top bits: two_pixels(2, 1) gives 0x80 | 0x10 = 0x90.
        return Image{1, 0, 0, 0, static_cast<std::uint8_t>((left << 6) | (right << 4))};
    }
};

TEST_F(ScreenLayer, XorTwiceRestoresAndMixesColours) {
    putimage(g, 10, 10, two_pixels(2, 1), PutOp::COPY_PUT);
    const FrameBuffer before = g.frame;
    // The left pixel becomes 2 ^ 1 = 3 and the right one 1 ^ 1 = 0. The same picture once more
    // gives 3 ^ 1 = 2 and 0 ^ 1 = 1, the pixels from before.
    putimage(g, 10, 10, two_pixels(1, 1), PutOp::XOR_PUT);
    EXPECT_EQ(g.frame.at(10, 10), 3);  // green on red shows brown
    EXPECT_EQ(g.frame.at(11, 10), 0);
    putimage(g, 10, 10, two_pixels(1, 1), PutOp::XOR_PUT);
    EXPECT_EQ(g.frame.pixels, before.pixels);

    // The frame is not reset between sprites, so a sprite that left a trace would fail the later
    // rounds too.
    for (std::uint8_t sprite = 0; sprite < SPRITE_COUNT; ++sprite) {
        draw_cell(machine, 30, 20, sprite);
        draw_cell(machine, 30, 20, sprite);
        EXPECT_EQ(g.frame.pixels, before.pixels) << "sprite " << int(sprite);
    }
}

TEST_F(ScreenLayer, CornerCellsCoverTheirPixels) {
    struct Case {
        int x, y, left, top;
    };
    // Cells count from 1 and are 5 pixels apart, so left = 5 * x - 3 and top = 5 * y - 4. Cell 63,
    // 37 gives 312 and 181.
    for (const Case c :
         {Case{1, 1, 2, 1}, Case{63, 37, 312, 181}, Case{63, 1, 312, 1}, Case{1, 37, 2, 181}}) {
        g.frame = {};
        paint_cell(machine, c.x, c.y, SPR_HOLE_OCCUPIED);  // a 5 x 5 disc with corners 0
        int painted = 0;
        for (int y = 0; y < FrameBuffer::height; ++y) {
            for (int x = 0; x < FrameBuffer::width; ++x) {
                if (g.frame.at(x, y) != 0) {
                    ++painted;
                    EXPECT_TRUE(x >= c.left && x <= c.left + 4 && y >= c.top && y <= c.top + 4)
                        << "cell " << c.x << "," << c.y << " painted " << x << "," << y;
                }
            }
        }
        // 5 x 5 = 25 pixels less the four corners.
        EXPECT_EQ(painted, 21);
        // The middle of the disc's first and last rows, which shows that it fills the full height
        // of the cell.
        EXPECT_EQ(g.frame.at(c.left + 2, c.top), 2);
        EXPECT_EQ(g.frame.at(c.left + 2, c.top + 4), 2);
    }
}

TEST_F(ScreenLayer, ImageSizeFollowsTheDriversFormula) {
    // The sizes fit two bytes for every started group of eight pixels in a row, times the rows,
    // plus 6. Here 2 * 5 + 6 = 16; 28 x 18 gives 8 * 18 + 6 = 150; 81 x 78 gives 22 * 78 + 6 =
    // 1722.
    EXPECT_EQ(imagesize(0, 0, 4, 4), 16U);
    EXPECT_EQ(imagesize(0, 0, 27, 17), 150U);
    EXPECT_EQ(imagesize(204, 50, 284, 127), 1722U);
}

TEST_F(ScreenLayer, GetImageTakesBackWhatPutImagePut) {
    for (int x = 0; x < 9; ++x) {
        for (int y = 0; y < 4; ++y) {
            // All four colours occur and neighbours always differ, so a shift by one column or row
            // would show.
            g.frame.at(40 + x, 30 + y) = static_cast<std::uint8_t>((x + y) % 4);
        }
    }
    // The image needs its full size beforehand, because getimage writes into it.
    Image cut(imagesize(40, 30, 48, 33));
    getimage(g, 40, 30, 48, 33, cut);
    EXPECT_EQ(image_width(cut), 9);
    EXPECT_EQ(image_height(cut), 4);
    // Nine pixels fill two bytes and the top two bits of a third. That third byte is cut[6], after
    // the four header bytes, and 0x3F selects its unused bits.
    EXPECT_EQ(cut[4 + 2] & 0x3F, 0) << "bits after the last pixel of a row are 0";
    // A separate blank screen, so that the pixels found there can only come from the cut image.
    Graphics other;
    putimage(other, 100, 100, cut, PutOp::COPY_PUT);
    for (int x = 0; x < 9; ++x) {
        for (int y = 0; y < 4; ++y) {
            EXPECT_EQ(other.frame.at(100 + x, 100 + y), (x + y) % 4);
        }
    }
}

TEST_F(ScreenLayer, PutImageEdgeRule) {
    const Image sprite = machine.sprite_set[SPR_HOLE_OCCUPIED];
    struct Case {
        int x, y;
        // The disc's rows hold 3, 5, 5, 5 and 3 pixels. From y = 197 three rows fit, 3 + 5 + 5 =
        // 13; from y = 199 only the first, 3. At x = 315 the last column is 319 and all 21 show,
        // while 316 would need column 320.
        int expected_pixels;
    };
    // Crossing the right edge, starting left of or above the screen: nothing.
    // Crossing the bottom: cut off at row 199.
    for (const Case c : {Case{316, 10, 0}, Case{-1, 10, 0}, Case{10, -1, 0}, Case{315, 10, 21},
                         Case{10, 197, 13}, Case{10, 199, 3}}) {
        g.frame = {};
        putimage(g, c.x, c.y, sprite, PutOp::COPY_PUT);
        EXPECT_EQ(count_painted(g), c.expected_pixels) << c.x << "," << c.y;
    }
}

TEST_F(ScreenLayer, ColoursAboveThreeDrawAsThree) {
    setcolor(g, 4);
    moveto(g, 175, 140);
    outtext(g, "On");
    int brown = 0;
    for (int y = 140; y < 148; ++y) {
        // Two characters of 8 pixels each: 175 + 16 = 191 is the first column past the text.
        for (int x = 175; x < 191; ++x) {
            EXPECT_TRUE(g.frame.at(x, y) == 0 || g.frame.at(x, y) == 3);
            brown += g.frame.at(x, y) == 3 ? 1 : 0;
        }
    }
    // Without this bound a blank area would pass, since the loop accepts 0 as well.
    EXPECT_GT(brown, 10);
    EXPECT_EQ(g.current_x, 191) << "outtext moves the current position past the text";
}

TEST_F(ScreenLayer, LibraryTextPaintsOnlyGlyphPixelsAndConsoleTextWholeCells) {
    fill_rect(g, 0, 0, 15, 7, 2);  // a red background under two cells
    setcolor(g, 1);
    outtextxy(g, 0, 0, "I");
    EXPECT_EQ(g.frame.at(7, 0), 2) << "library text leaves the rest of the cell";

    // Column 2 of row 1 counts from 1, so the cell covers x 8 to 15 and y 0 to 7, inside the red
    // background.
    print_at(machine, 2, 1, "I");
    for (int y = 0; y < 8; ++y) {
        for (int x = 8; x < 16; ++x) {
            // Bit 0x80 of a glyph row is its leftmost pixel: x = 8 tests 0x80 and x = 15 tests
            // 0x01. Where the bit is clear the red must have turned to 0.
            const bool set = (glyph_for('I')[static_cast<std::size_t>(y)] & (0x80 >> (x - 8))) != 0;
            EXPECT_EQ(g.frame.at(x, y), set ? machine.console.text_colour : 0);
        }
    }
}

TEST_F(ScreenLayer, ANumberPrintedOverALongerOneLeavesOnlyItsCells) {
    g.frame = {};
    print_at(machine, 23, 16, "%i", {5});
    print_at(machine, 23, 16, "%i", {1});
    // Its screen starts blank and gets only the final text, so equal frames mean that nothing of
    // the earlier text is left.
    Machine fresh_machine{platform};
    print_at(fresh_machine, 23, 16, "%i", {1});
    EXPECT_EQ(g.frame.pixels, fresh_machine.graphics.frame.pixels);

    // The score is the largest 32-bit int and prints with all ten digits; the -40000 below does
    // not fit in 16 bits either.
    print_at(machine, 1, 25, " Level %i  Length %i  Score %i  ", {5, 12, 2147483647});
    print_at(fresh_machine, 1, 25, " Level 5  Length 12  Score 2147483647  ");
    EXPECT_EQ(g.frame.pixels, fresh_machine.graphics.frame.pixels);
    print_at(machine, 1, 1, "%i", {-40000});
    print_at(fresh_machine, 1, 1, "-40000");
    EXPECT_EQ(g.frame.pixels, fresh_machine.graphics.frame.pixels);
}

TEST_F(ScreenLayer, TextCursorIgnoresPositionsOutsideTheWindow) {
    // A valid position first. Each bad call after it pairs one bad coordinate with a 1, so taking
    // over even half of it would change the 5 or the 6.
    set_text_cursor(machine, 5, 6);
    set_text_cursor(machine, 0, 1);
    set_text_cursor(machine, 81, 1);
    set_text_cursor(machine, 1, 26);
    EXPECT_EQ(machine.console.column, 5);
    EXPECT_EQ(machine.console.row, 6);
}

TEST_F(ScreenLayer, CircleRadiiFollowTheAspectRatio) {
    struct Case {
        int radius, vertical;
    };
    // The pairs fit radius * 5 / 6 rounded down: 50 * 5 / 6 is 41.67, which gives 41.
    for (const Case c : {Case{4, 3}, Case{7, 5}, Case{10, 8}, Case{50, 41}}) {
        g.frame = {};
        setcolor(g, 3);
        circle(g, 120, 90, c.radius);
        // The limits start outside the screen and the wrong way round, so a circle that painted
        // nothing fails the comparisons below.
        int top = 200, bottom = -1, left = 320, right = -1;
        for (int y = 0; y < FrameBuffer::height; ++y) {
            for (int x = 0; x < FrameBuffer::width; ++x) {
                if (g.frame.at(x, y) == 3) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
            }
        }
        EXPECT_EQ(circle_vertical_radius(c.radius), c.vertical);
        EXPECT_EQ(top, 90 - c.vertical) << c.radius;
        EXPECT_EQ(bottom, 90 + c.vertical) << c.radius;
        EXPECT_EQ(left, 120 - c.radius) << c.radius;
        EXPECT_EQ(right, 120 + c.radius) << c.radius;
        EXPECT_EQ(g.frame.at(120, 90), 0) << "an outline, not a disc";
    }
}

TEST_F(ScreenLayer, RectanglesInNormalAndThickWidth) {
    setcolor(g, 3);
    rectangle(g, 7, 17, 312, 182);
    EXPECT_EQ(g.frame.at(7, 17), 3);
    EXPECT_EQ(g.frame.at(312, 100), 3);
    EXPECT_EQ(g.frame.at(8, 18), 0);
    EXPECT_EQ(g.frame.at(6, 100), 0);

    g.frame = {};
    setlinestyle(g, LineWidth::THICK_WIDTH);
    rectangle(g, 3, 13, 316, 186);
    // A thick line is three pixels wide and centred on its coordinate: 3 covers 2 to 4, and 316
    // covers 315 to 317.
    for (const int x : {2, 3, 4, 315, 316, 317}) {
        EXPECT_EQ(g.frame.at(x, 100), 3) << x;
    }
    for (const int y : {12, 13, 14, 185, 186, 187}) {
        EXPECT_EQ(g.frame.at(100, y), 3) << y;
    }
    EXPECT_EQ(g.frame.at(5, 100), 0);
    EXPECT_EQ(g.frame.at(100, 15), 0);
}

TEST_F(ScreenLayer, ViewportClearsAndClips) {
    fill_rect(g, 0, 0, 319, 199, 1);
    setviewport(g, 2, 1, 316, 185, true);
    clearviewport(g);
    // The viewport's corners belong to it and are cleared; the pixels diagonally outside them keep
    // colour 1.
    EXPECT_EQ(g.frame.at(2, 1), 0);
    EXPECT_EQ(g.frame.at(316, 185), 0);
    EXPECT_EQ(g.frame.at(1, 0), 1);
    EXPECT_EQ(g.frame.at(317, 186), 1);
    setcolor(g, 2);
    rectangle(g, -5, -5, 400, 400);  // all outside the viewport: clipped away
    EXPECT_EQ(g.frame.at(1, 0), 1);
    setviewport(g, 0, 0, 319, 199, true);
    EXPECT_EQ(g.viewport.right, 319);
}

TEST_F(ScreenLayer, ShowMessageClearsTheBarFirst) {
    print_at(machine, 1, 25, " Level 1  Length 0  Score 0  ");
    show_message(machine, 142, 1, "BONUS");
    // A copy of the whole frame, which the next message does not change.
    const FrameBuffer green = g.frame;
    show_message(machine, 142, 2, "BONUS");
    int red = 0;
    // Text row 25 covers pixel rows 24 * 8 = 192 to 199.
    for (int y = 192; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            const std::uint8_t pixel = g.frame.at(x, y);
            EXPECT_TRUE(pixel == 0 || pixel == 2);
            red += pixel == 2 ? 1 : 0;
            // Red must stand exactly where green stood, so neither the status line nor the first
            // message may shine through.
            EXPECT_EQ(pixel == 2, green.at(x, y) == 1);
        }
    }
    EXPECT_GT(red, 20);
    // The message leaves its fill style and colour set in g, and both count as part of the
    // expected result.
    EXPECT_EQ(g.fill_style, FillStyle::EMPTY_FILL);
    EXPECT_EQ(g.colour, 2);
}

TEST(RandomGenerator, KnownSequences) {
    Random random;
    random.seed(0);
    std::vector<int> drawn;
    for (int i = 0; i < 5; ++i) {
        drawn.push_back(random.next());
    }
    EXPECT_EQ(drawn, (std::vector<int>{0, 346, 130, 10982, 1090}));
    // Seed 1 gives the sequence of seed 0 from its second number on, so the two lists overlap in
    // four values.
    random.seed(1);
    drawn.clear();
    for (int i = 0; i < 5; ++i) {
        drawn.push_back(random.next());
    }
    EXPECT_EQ(drawn, (std::vector<int>{346, 130, 10982, 1090, 11656}));
}

class LineInput : public ScreenLayer {
  protected:
    LineBuffer buffer{};

    // Only queues the keys. This has to happen before read(), which takes them until Enter or the
    // end of the run.
    void type(std::string_view text) {
        for (const char c : text) {
            platform.press(c);
        }
    }
    void read() {
        g.frame = {};
        // A filler other than 0, so that a 0 found later at the end of the line was written by
        // read_line.
        buffer.fill(0xEE);
        // Byte 0 tells read_line the room, byte 1 receives the count, and the characters start at
        // byte 2 with a 0 after them.
        buffer[0] = LINE_ROOM;
        set_text_cursor(machine, 20, 25);
        read_line(machine, buffer);
    }
};

TEST_F(LineInput, EnterAloneGivesAnEmptyLine) {
    platform.press(CHAR_ENTER);
    read();
    EXPECT_EQ(buffer[0], 20);
    EXPECT_EQ(buffer[1], 0);
    EXPECT_EQ(buffer[2], 0);
}

TEST_F(LineInput, BackspaceTakesBackAndErasesTheEcho) {
    type("Ab");
    platform.press(CHAR_BACKSPACE);
    type("c");
    platform.press(CHAR_ENTER);
    read();
    EXPECT_EQ(buffer[1], 2);
    EXPECT_EQ(buffer[2], 'A');
    EXPECT_EQ(buffer[3], 'c');
    EXPECT_EQ(buffer[4], 0);
    // Prints the final text directly at the same place, so a leftover of the erased b or a mark
    // left by Enter would show.
    Machine expected{platform};
    print_at(expected, 20, 25, "Ac");
    EXPECT_EQ(g.frame.pixels, expected.graphics.frame.pixels);
}

TEST_F(LineInput, NineteenCharactersAtMost) {
    type("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    platform.press(CHAR_ENTER);
    read();
    EXPECT_EQ(buffer[1], 19);
    // The room of 20 includes the closing 0, which leaves 19 characters. S is the 19th letter and
    // lands at 2 + 18 = 20, and the column moves from 20 to 39.
    EXPECT_EQ(buffer[20], 'S');
    EXPECT_EQ(buffer[21], 0);
    EXPECT_EQ(machine.console.column, 39);
}

TEST_F(LineInput, ExtendedKeysAreIgnored) {
    // The scan code 72 is also the character H, so a reader that skipped only the leading 0 would
    // type an H.
    platform.press(72, 0);
    type("x");
    platform.press(CHAR_ENTER);
    read();
    EXPECT_EQ(buffer[1], 1);
    EXPECT_EQ(buffer[2], 'x');
}

TEST_F(LineInput, ClosingTheWindowKeepsWhatWasTyped) {
    type("Kim");
    // The closed window ends read_line with the characters so far instead of an exception; the
    // next wait is what throws ProgramEnd.
    platform.close_when_keys_run_out = true;
    read();
    EXPECT_EQ(buffer[1], 3);
    EXPECT_EQ(buffer[4], 'm');
    EXPECT_EQ(buffer[5], 0);
    EXPECT_THROW(wait_ms(machine, 10), ProgramEnd);
}

TEST_F(ScreenLayer, ExtendedKeyReadsAsZeroThenItsScanCode) {
    platform.press(72, 0);
    // Two presses are needed: read_char spends the first over two calls, and read_bios_key takes
    // the second whole.
    platform.press(72, 0);
    EXPECT_EQ(read_char(machine), 0);
    EXPECT_EQ(read_char(machine), 72);
    EXPECT_EQ(read_bios_key(machine).scan_code, 72) << "the keyboard service gives it at once";
    EXPECT_THROW(read_char(machine), ProgramEnd) << "no key left: the run is over";
}

}  // namespace
}  // namespace coilix
