// The stored pictures and what the program relies on in each of them.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "screen/image.h"
#include "screen/machine.h"
#include "screen/sprite_set.h"
#include "screen/stored_pictures.h"
#include "support/fake_platform.h"

namespace coilix {
namespace {

// The sprites' pixels, row by row from the top: "." is colour 0.
constexpr std::array<const char*, SPRITE_COUNT> SPRITE_PIXELS{{
    "..2.. 2.2.2 22222 .222. 22.22",  // mongoose
    ".3... 3333. .3333 .3333 33.33",  // rabbit
    "..... ....1 ..111 ..111 .1111",  // bend SE
    "..... 1.... 111.. 111.. 1111.",  // bend SW
    ".1111 ..111 ..111 ....1 .....",  // bend NE
    "1111. 111.. 111.. 1.... .....",  // bend NW
    "..... 11111 11111 11111 .....",  // body H
    ".111. .111. .111. .111. .111.",  // body V
    "..1.. .111. 11111 12121 11111",  // head up
    "111.. 1211. 11111 1211. 111..",  // head right
    "11111 12121 11111 .111. ..1..",  // head down
    "..111 .1121 11111 .1121 ..111",  // head left
    ".111. .111. .111. ..1.. ..1..",  // tail up
    "..... ..111 11111 ..111 .....",  // tail right
    "..1.. ..1.. .111. .111. .111.",  // tail down
    "..... 111.. 11111 111.. .....",  // tail left
    ".222. 22222 22222 22222 .222.",  // hole occupied
    ".333. 33.33 3...3 33.33 .333.",  // hole empty
}};

// A row takes six characters, five pixels and a space, hence 6 * y + x: pixel (2, 1) of the
// mongoose is character 8, a '2'. Both coordinates must stay within 0 to 4, as x = 5 would read
// the space and give a nonsense colour.
std::uint8_t table_pixel(int sprite, int x, int y) {
    const char c = SPRITE_PIXELS[static_cast<std::size_t>(sprite)][6 * y + x];
    return c == '.' ? 0 : static_cast<std::uint8_t>(c - '0');
}

// Width and height are read from the picture's own header, and the byte count must then match
// exactly, so a truncated or padded picture fails too.
TEST(StoredPictures, SizesMatchTheirHeaders) {
    struct Case {
        const char* name;
        ImageView picture;
        int width, height;
    };
    for (const Case& c :
         {Case{"title", TitlePicture, 320, 200}, Case{"sprites", SpriteStrip, 90, 5},
          Case{"frames", FrameStrip, 84, 18}, Case{"victory 0", VictoryPictures[0], 80, 78},
          Case{"victory 1", VictoryPictures[1], 80, 78},
          Case{"victory 2", VictoryPictures[2], 80, 78}}) {
        EXPECT_EQ(image_width(c.picture), c.width) << c.name;
        EXPECT_EQ(image_height(c.picture), c.height) << c.name;
        EXPECT_EQ(c.picture.size(), image_bytes(c.width, c.height)) << c.name;
    }
}

// Sprite n fills columns 5n to 5n + 4, which makes 18 sprites 90 columns wide. The table above is
// the reference: a changed sprite has to be changed in both places.
TEST(StoredPictures, SpriteStripIsThePixelTable) {
    for (int sprite = 0; sprite < SPRITE_COUNT; ++sprite) {
        for (int y = 0; y < 5; ++y) {
            for (int x = 0; x < 5; ++x) {
                EXPECT_EQ(image_pixel(SpriteStrip, 5 * sprite + x, y), table_pixel(sprite, x, y))
                    << "sprite " << sprite << " pixel " << x << "," << y;
            }
        }
    }
    // 23 bytes a row; the last 4 bits of each row are 0.
    for (int y = 0; y < 5; ++y) {
        // Row y starts at byte 4 + 23 * y, after a header of four bytes. Ninety pixels of two bits
        // use 180 of the row's 184 bits, which leaves the low half of the last byte over.
        EXPECT_EQ(SpriteStrip[4 + 23 * y + 22] & 0x0F, 0);
    }
}

// The strips are checked on their own above; this test compares the separate images in the machine
// with them, so build_sprite_set has to run first.
TEST(StoredPictures, SpriteSetIsCutFromTheStrips) {
    testing::FakePlatform platform;
    Machine machine(platform);
    build_sprite_set(machine);
    for (int n = 0; n < SPRITE_COUNT; ++n) {
        const Image& sprite = machine.sprite_set[static_cast<std::size_t>(n)];
        // Stops the test on a wrong size, since the header bytes are read by index next.
        ASSERT_EQ(sprite.size(), 16U);
        // The header holds width and height less one, at bytes 0 and 2: 4 and 4 for a 5x5 sprite,
        // and 27 and 17 for a 28x18 frame below.
        EXPECT_EQ(sprite[0], 4);
        EXPECT_EQ(sprite[2], 4);
        for (int y = 0; y < 5; ++y) {
            for (int x = 0; x < 5; ++x) {
                EXPECT_EQ(image_pixel(sprite, x, y), image_pixel(SpriteStrip, 5 * n + x, y));
            }
        }
    }
    // The frames are cut the same way, 28 columns apart.
    for (int n = 0; n < LEVEL_FRAME_COUNT; ++n) {
        const Image& frame = machine.level_frames[static_cast<std::size_t>(n)];
        ASSERT_EQ(frame.size(), 150U);
        EXPECT_EQ(frame[0], 27);
        EXPECT_EQ(frame[2], 17);
        for (int y = 0; y < 18; ++y) {
            for (int x = 0; x < 28; ++x) {
                EXPECT_EQ(image_pixel(frame, x, y), image_pixel(FrameStrip, 28 * n + x, y));
            }
        }
    }
}

// Relies on heads and tails being numbered up, right, down, left without gaps, since d - 1 has to
// be the direction a quarter turn earlier.
TEST(StoredPictures, TurnedSpritesAreTurnedCopies) {
    // (x, y) of a sprite turned a quarter clockwise comes from (y, 4 - x).
    const auto turned = [](int sprite, int x, int y) { return table_pixel(sprite, y, 4 - x); };
    // For example, pixel (4, 2) of the head facing right comes from (2, 0) of the head facing up:
    // the tip moves from the top middle to the right middle.
    for (int x = 0; x < 5; ++x) {
        for (int y = 0; y < 5; ++y) {
            EXPECT_EQ(table_pixel(SPR_BODY_V, x, y), turned(SPR_BODY_H, x, y));
            for (int d = 1; d < 4; ++d) {
                EXPECT_EQ(table_pixel(SPR_HEAD_UP + d, x, y), turned(SPR_HEAD_UP + d - 1, x, y));
                EXPECT_EQ(table_pixel(SPR_TAIL_UP + d, x, y), turned(SPR_TAIL_UP + d - 1, x, y));
            }
        }
    }
}

// All four bounds are included, so columns 176 to 183 and rows 120 to 127 make 64 pixels.
int count_in(ImageView picture, int left, int top, int right, int bottom, std::uint8_t colour) {
    int count = 0;
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x) {
            count += image_pixel(picture, x, y) == colour ? 1 : 0;
        }
    }
    return count;
}

TEST(TitlePicture, SpotsForTheLiveValuesAreBlack) {
    const int cells = 8 * 8;
    // The count must equal the full area, so a single coloured pixel in the spot fails the test.
    EXPECT_EQ(count_in(TitlePicture, 176, 120, 183, 127, 0), cells) << "level digit";
    EXPECT_EQ(count_in(TitlePicture, 175, 140, 199, 147, 0), 25 * 8) << "sound word";
}

TEST(TitlePicture, MenuLinesStandWhereTheyShould) {
    struct Line {
        const char* text;
        // A right of 0 skips the exact check of the last column; the common limit of 205 still
        // holds.
        int top, bottom, right;  // right: last column, or 0 where only the range is given
    };
    const std::array<Line, 6> lines{{{"P-play", 109, 117, 0},
                                     {"L-level", 120, 126, 156},
                                     {"Q-quit", 130, 138, 0},
                                     {"S-sound", 140, 146, 162},
                                     {"K-key", 149, 157, 0},
                                     {"H-high scores", 159, 167, 205}}};
    for (const Line& line : lines) {
        // These start beyond the picture on the opposite side, so the first coloured pixel
        // replaces all four. If none is found they keep impossible values and the checks fail.
        int first_x = 320, last_x = -1, first_y = 200, last_y = -1;
        // The search reaches one row above and below the line and four columns past 112 and 205,
        // so text that strays a little is found and reported, not cut off.
        for (int y = line.top - 1; y <= line.bottom + 1; ++y) {
            for (int x = 108; x <= 209; ++x) {
                const std::uint8_t pixel = image_pixel(TitlePicture, x, y);
                // Only the text's red and brown count; green or black pixels in the searched area
                // do not move the bounds.
                if (pixel == 2 || pixel == 3) {
                    first_x = std::min(first_x, x);
                    last_x = std::max(last_x, x);
                    first_y = std::min(first_y, y);
                    last_y = std::max(last_y, y);
                }
            }
        }
        EXPECT_EQ(first_x, 112) << line.text;
        EXPECT_LE(last_x, 205) << line.text;
        if (line.right != 0) {
            EXPECT_EQ(last_x, line.right) << line.text;
        }
        EXPECT_EQ(first_y, line.top) << line.text;
        EXPECT_EQ(last_y, line.bottom) << line.text;
        // The key letter is red, the rest brown.
        EXPECT_GT(count_in(TitlePicture, 112, line.top, 117, line.top + 6, 2), 8) << line.text;
        EXPECT_EQ(count_in(TitlePicture, 112, line.top, 117, line.top + 6, 3), 0) << line.text;
        // Columns 130 to 150 lie to the right of the key letter, so red here would mean the
        // letter's colour had spread into the word.
        EXPECT_GT(count_in(TitlePicture, 130, line.top, 150, line.bottom, 3), 8) << line.text;
        EXPECT_EQ(count_in(TitlePicture, 130, line.top, 150, line.bottom, 2), 0) << line.text;
    }
}

// The large areas are tested by share, more than half of the band and more than a quarter of the
// head, while the thin edges must be complete.
TEST(TitlePicture, BandEdgesAndHead) {
    // The green band at the top, the one-pixel green edges of the field below.
    EXPECT_GT(count_in(TitlePicture, 0, 0, 319, 43, 1), 320 * 44 / 2);
    // Rows 44 to 199 make 156 pixels, so neither side edge may have a gap.
    EXPECT_EQ(count_in(TitlePicture, 0, 44, 0, 199, 1), 156);
    EXPECT_EQ(count_in(TitlePicture, 319, 44, 319, 199, 1), 156);
    EXPECT_EQ(count_in(TitlePicture, 0, 199, 319, 199, 1), 320);
    // The head fills its rectangle, and the eye sits inside it.
    EXPECT_GT(count_in(TitlePicture, 204, 50, 284, 127, 1), 81 * 78 / 4);
    // This is the same 28x18 rectangle, starting at (238, 61), that the first level frame is
    // compared with below.
    EXPECT_GT(count_in(TitlePicture, 238, 61, 265, 78, 3), 10) << "a brown eye";
}

// If the eye in the title is redrawn, the first frame of the strip must be redrawn with it, pixel
// for pixel.
TEST(LevelFrames, FirstFrameIsTheTitlesOwnEye) {
    for (int y = 0; y < 18; ++y) {
        for (int x = 0; x < 28; ++x) {
            EXPECT_EQ(image_pixel(FrameStrip, x, y), image_pixel(TitlePicture, 238 + x, 61 + y));
        }
    }
    // The lid comes down: each later frame differs from the one before.
    int changed_1 = 0, changed_2 = 0;
    for (int y = 0; y < 18; ++y) {
        for (int x = 0; x < 28; ++x) {
            // The comparison adds 1 for a pixel that differs and 0 otherwise. Columns 0, 28 and 56
            // are where the three frames start.
            changed_1 += image_pixel(FrameStrip, x, y) != image_pixel(FrameStrip, 28 + x, y);
            changed_2 += image_pixel(FrameStrip, 28 + x, y) != image_pixel(FrameStrip, 56 + x, y);
        }
    }
    // A low threshold: it proves that the frames are not copies of one another, not which way the
    // lid moves.
    EXPECT_GT(changed_1, 5);
    EXPECT_GT(changed_2, 5);
}

}  // namespace
}  // namespace coilix
