// The help screen as the player meets it: opened from the title menu of the
// real program, run headless from a key script.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "screen/graphics.h"
#include "screen/image.h"
#include "screen/layout.h"
#include "screen/sprite_set.h"
#include "screen/sprites.h"
#include "support/fake_platform.h"
#include "support/headless_run.h"

namespace coilix {
namespace {

using testing::FakePlatform;
using testing::HeadlessResult;
using testing::HeadlessRun;

// The sprites as the program builds them, to compare the pictures with.
SpriteSet program_sprites() {
    FakePlatform platform;
    Machine machine{platform};
    build_sprite_set(machine);
    return machine.sprite_set;
}

struct Picture {
    int x{0};
    int y{0};
    std::uint8_t sprite{0};
};

// Where the pictures of the help page belong.
const std::vector<Picture> HELP_PICTURES{
    {200, 28, SPR_TAIL_RIGHT},    {205, 28, SPR_BODY_H},   {210, 28, SPR_BODY_H},
    {215, 28, SPR_BODY_H},        {220, 28, SPR_BODY_H},   {225, 28, SPR_HEAD_RIGHT},
    {137, 40, SPR_RABBIT},        {288, 52, SPR_MONGOOSE}, {21, 76, SPR_HOLE_EMPTY},
    {174, 88, SPR_HOLE_OCCUPIED},
};

struct Line {
    int y{0};
    std::uint8_t colour{0};
    std::string_view text{};
};

// The lines of the help page, all starting at x = 5.
const std::vector<Line> HELP_LINES{
    {3, 1, "Using two ( control mode 2 )  or  four"},
    {15, 1, "( control mode 4 ) keys you may direct"},
    {27, 1, "the  voracious  COILIX        . Having"},
    {39, 1, "eaten a rabbit      Coilix is growing."},
    {51, 1, "It is dangerous to meet a mongoose   ."},
    {63, 1, "Coilix can creep  in  the  empty holes"},
    {75, 1, "     of mongooses. It is better not to"},
    {87, 1, "creep into the  hole   where the owner"},
    {99, 1, "is present."},
    {118, 1, "         Successful hunting !"},
    {140, 3, "   mode            default keys"},
    {152, 3, "    4         '2' '4' '6' '8' (num)"},
    {164, 3, "    2             '1'  '2' (num)"},
};

bool inside_picture(int x, int y) {
    for (const Picture& p : HELP_PICTURES) {
        if (x >= p.x && x < p.x + SPRITE_SIZE && y >= p.y && y < p.y + SPRITE_SIZE) {
            return true;
        }
    }
    return false;
}

// The help page as it should look: each line in its colour, the pictures,
// and the message bar; drawn here line by line, independently of the program.
FrameBuffer expected_help_page(std::string_view message, int message_x) {
    FakePlatform platform;
    Machine machine{platform};
    build_sprite_set(machine);
    Graphics& g = machine.graphics;
    clearviewport(g);
    for (const Line& line : HELP_LINES) {
        setcolor(g, line.colour);
        outtextxy(g, 5, line.y, line.text);
    }
    for (const Picture& p : HELP_PICTURES) {
        putimage(g, p.x, p.y, machine.sprite_set[p.sprite], PutOp::COPY_PUT);
    }
    show_message(machine, message_x, 1, message);
    return g.frame;
}

int differing_pixels(const FrameBuffer& a, const FrameBuffer& b, int top, int bottom) {
    int count = 0;
    for (int y = top; y <= bottom; ++y) {
        for (int x = 0; x < FrameBuffer::width; ++x) {
            count += a.at(x, y) != b.at(x, y) ? 1 : 0;
        }
    }
    return count;
}

std::string script(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line + "\n";
    }
    return text;
}

// The title screen as the program shows it at start-up, with no key pressed.
FrameBuffer title_screen() {
    HeadlessRun run;
    return run.run("").end_screen;
}

TEST(HelpHeadless, PageAfterKShowsTextAndPicturesInPlace) {
    HeadlessRun run;
    const HeadlessResult result = run.run(script({"0 k"}));
    ASSERT_EQ(result.exit_status, 0) << result.error_text;
    const FrameBuffer& screen = result.end_screen;

    // Each picture is copied whole to its place.
    const SpriteSet sprites = program_sprites();
    for (const Picture& p : HELP_PICTURES) {
        for (int dy = 0; dy < SPRITE_SIZE; ++dy) {
            for (int dx = 0; dx < SPRITE_SIZE; ++dx) {
                ASSERT_EQ(screen.at(p.x + dx, p.y + dy), image_pixel(sprites[p.sprite], dx, dy))
                    << "sprite " << int(p.sprite) << " at (" << p.x << ", " << p.y << ")";
            }
        }
    }

    // Each text row holds glyph pixels of its own colour and no other.
    for (const Line& line : HELP_LINES) {
        int own = 0;
        int other = 0;
        for (int y = line.y; y < line.y + 8; ++y) {
            for (int x = 0; x < FrameBuffer::width; ++x) {
                if (inside_picture(x, y)) {
                    continue;
                }
                const std::uint8_t pixel = screen.at(x, y);
                own += pixel == line.colour ? 1 : 0;
                other += pixel != 0 && pixel != line.colour ? 1 : 0;
            }
        }
        EXPECT_GT(own, 10 * static_cast<int>(line.text.size() / 2)) << line.text;
        EXPECT_EQ(other, 0) << line.text;
    }

    // And to the pixel: the whole screen, text, pictures, empty rows and the
    // mode prompt in the message bar.
    const FrameBuffer expected = expected_help_page("Select control mode, please", 40);
    EXPECT_EQ(differing_pixels(screen, expected, 0, FrameBuffer::height - 1), 0);
}

struct PromptCase {
    std::string_view name{};
    std::vector<std::string> keys{};          // after "0 k"
    std::vector<std::string_view> prompts{};  // one at each key read, from the mode prompt on
};

TEST(HelpHeadless, PromptsComeInTurnAndTheMenuReturnsAfterTheLast) {
    const std::vector<PromptCase> cases{
        {"four keys",
         {"100 4", "200 a", "300 z", "400 x", "500 j"},
         {"Select control mode, please", "Press key for GO LEFT", "Press key for GO UP",
          "Press key for GO RIGHT", "Press key for GO DOWN"}},
        {"two keys",
         {"100 2", "200 esc", "300 esc"},
         {"Select control mode, please", "Press key for TURN LEFT", "Press key for TURN RIGHT"}},
    };
    const FrameBuffer title = title_screen();
    for (const PromptCase& c : cases) {
        SCOPED_TRACE(std::string(c.name));
        std::vector<std::string> lines{"0 k"};
        lines.insert(lines.end(), c.keys.begin(), c.keys.end());
        // Each prompt waits from one key to the next: shoot half-way.
        std::vector<std::int64_t> shots;
        for (std::size_t i = 0; i < c.prompts.size(); ++i) {
            shots.push_back(50 + 100 * static_cast<std::int64_t>(i));
        }
        HeadlessRun run;
        const HeadlessResult result = run.run(script(lines), shots);
        ASSERT_EQ(result.exit_status, 0) << result.error_text;
        for (std::size_t i = 0; i < c.prompts.size(); ++i) {
            const int x = i == 0 ? 40 : 3;
            const FrameBuffer expected = expected_help_page(c.prompts[i], x);
            EXPECT_EQ(
                differing_pixels(result.shots.at(shots[i]), expected, 0, FrameBuffer::height - 1),
                0)
                << "at prompt \"" << c.prompts[i] << "\"";
        }
        // After the last key the help screen returns without waiting, and the
        // menu shows the title again.
        EXPECT_EQ(differing_pixels(result.end_screen, title, 0, FrameBuffer::height - 1), 0);
    }
}

TEST(HelpHeadless, OtherCharacterAtModePromptGoesBackToTheMenu) {
    const FrameBuffer title = title_screen();
    for (const std::string key : {"x", "esc", "enter", "3", "right"}) {
        SCOPED_TRACE(key);
        HeadlessRun run;
        const HeadlessResult result = run.run(script({"0 k", "100 " + key}), {50});
        ASSERT_EQ(result.exit_status, 0) << result.error_text;
        EXPECT_EQ(differing_pixels(result.shots.at(50),
                                   expected_help_page("Select control mode, please", 40), 0,
                                   FrameBuffer::height - 1),
                  0);
        // Esc leaves the help screen, not the program: the menu is back.
        EXPECT_EQ(differing_pixels(result.end_screen, title, 0, FrameBuffer::height - 1), 0);
    }
}

TEST(HelpHeadless, LeftCursorKeyAtModePromptOpensHelpAgain) {
    // Left gives 0, which ends the help screen, and then its scan code 75,
    // which the menu reads as "K". The run ends at the second mode prompt.
    HeadlessRun run;
    const HeadlessResult result = run.run(script({"0 k", "100 left"}), {50});
    ASSERT_EQ(result.exit_status, 0) << result.error_text;
    const FrameBuffer help = expected_help_page("Select control mode, please", 40);
    EXPECT_EQ(differing_pixels(result.shots.at(50), help, 0, FrameBuffer::height - 1), 0);
    EXPECT_EQ(differing_pixels(result.end_screen, help, 0, FrameBuffer::height - 1), 0);

    // The second help screen works like the first: "s" there is not the
    // sound key, so the title comes back with the sound still on.
    HeadlessRun again;
    const HeadlessResult after = again.run(script({"0 k", "100 left", "200 s"}));
    ASSERT_EQ(after.exit_status, 0) << after.error_text;
    EXPECT_EQ(differing_pixels(after.end_screen, title_screen(), 0, FrameBuffer::height - 1), 0);
}

}  // namespace
}  // namespace coilix
