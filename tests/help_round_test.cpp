// The control set-up of the help screen at work: a round played after it,
// headless, with the snake's head followed tick by tick on the screen.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

constexpr int FIELD_WIDTH = 63;
constexpr int FIELD_HEIGHT = 37;
constexpr std::int64_t KEY_GAP_MS = 100;  // between the keys before the round
constexpr std::int64_t TICK_MS = 120;     // level 1

SpriteSet program_sprites() {
    FakePlatform platform;
    Machine machine{platform};
    build_sprite_set(machine);
    return machine.sprite_set;
}

bool cell_shows(const FrameBuffer& frame, const Image& sprite, int x, int y) {
    for (int dy = 0; dy < SPRITE_SIZE; ++dy) {
        for (int dx = 0; dx < SPRITE_SIZE; ++dx) {
            if (frame.at(cell_left(x) + dx, cell_top(y) + dy) != image_pixel(sprite, dx, dy)) {
                return false;
            }
        }
    }
    return true;
}

struct Head {
    int x{0};
    int y{0};
    char direction{'?'};  // U, R, D or L, from the head's sprite
};

// The one field cell that shows a head sprite.
std::optional<Head> find_head(const FrameBuffer& frame, const SpriteSet& sprites) {
    constexpr std::string_view DIRECTIONS = "URDL";
    for (int y = 1; y <= FIELD_HEIGHT; ++y) {
        for (int x = 1; x <= FIELD_WIDTH; ++x) {
            for (int d = 0; d < 4; ++d) {
                if (cell_shows(frame, sprites[static_cast<std::size_t>(SPR_HEAD_UP + d)], x, y)) {
                    return Head{x, y, DIRECTIONS[static_cast<std::size_t>(d)]};
                }
            }
        }
    }
    return std::nullopt;
}

// The cell one step from (x, y) in the direction, across the joined edges.
Head step(const Head& from, char direction) {
    Head to{from.x, from.y, direction};
    switch (direction) {
        case 'U':
            to.y = from.y == 1 ? FIELD_HEIGHT : from.y - 1;
            break;
        case 'D':
            to.y = from.y == FIELD_HEIGHT ? 1 : from.y + 1;
            break;
        case 'L':
            to.x = from.x == 1 ? FIELD_WIDTH : from.x - 1;
            break;
        default:
            to.x = from.x == FIELD_WIDTH ? 1 : from.x + 1;
            break;
    }
    return to;
}

// The body piece left where the snake turned: it joins the side the snake
// came in by with the side it leaves by.
std::uint8_t bend(char from, char to) {
    const std::string pair{from, to};
    if (pair == "UR" || pair == "LD")
        return SPR_BEND_SE;
    if (pair == "UL" || pair == "RD")
        return SPR_BEND_SW;
    if (pair == "DR" || pair == "LU")
        return SPR_BEND_NE;
    return SPR_BEND_NW;  // RU, DL
}

struct RoundKey {
    int tick{0};  // pressed during the pause before this tick (2 or later)
    std::string key{};
};

struct RoundCase {
    std::string_view name{};
    std::vector<std::string> menu_keys{};  // from the title, one every 100 ms
    std::vector<RoundKey> round_keys{};
    std::string_view directions{};  // of the head after each tick from the first
};

// The round starts with "p" after the menu keys; its tick n begins at
// start + 120 (n - 1) and the head it moved is on show until the next tick.
TEST(HelpRound, RoundsSteerWithTheKeysOfTheHelpScreen) {
    const std::vector<RoundCase> cases{
        {"two keys z and x: quarter turns; Up (key_up) does nothing; two quick "
         "presses take two ticks",
         {"k", "2", "z", "x"},
         {{5, "z"}, {8, "x"}, {10, "up"}, {11, "x"}, {14, "z"}, {14, "z"}},
         "RRRRUUURRRDDDRUU"},
        {"a TURN LEFT key equal to key_up does nothing; TURN RIGHT turns",
         {"k", "2", "up", "x"},
         {{3, "up"}, {5, "x"}, {7, "up"}, {9, "x"}},
         "RRRRDDDDLL"},
        {"Esc at both two-key prompts gives keypad 1 and 2 (End and Down), "
         "whatever was set before; Down turns although it equals key_down",
         {"k", "2", "z", "x", "k", "2", "esc", "esc"},
         {{4, "end"}, {6, "down"}, {8, "kp1"}, {10, "z"}, {11, "x"}, {12, "kp2"}},
         "RRRUURRUUUURR"},
        {"Esc at all four-key prompts gives the cursor keys back",
         {"k", "4", "a", "w", "d", "s", "k", "4", "esc", "esc", "esc", "esc"},
         {{3, "down"}, {8, "right"}, {12, "a"}, {13, "up"}, {18, "left"}},
         "RRDDDDDRRRRRUUUUULL"},
        {"a character other than 2 or 4 keeps the two-key set-up",
         {"k", "2", "z", "x", "k", "9"},
         {{3, "z"}, {5, "right"}, {7, "x"}},
         "RRUUUURR"},
        {"the left cursor key at the mode prompt opens the help screen again",
         {"k", "left", "2", "z", "x"},
         {{3, "z"}, {6, "x"}},
         "RRUUURR"},
    };
    const SpriteSet sprites = program_sprites();
    for (const RoundCase& c : cases) {
        SCOPED_TRACE(std::string(c.name));
        std::string script;
        std::int64_t at_ms = 0;
        for (const std::string& key : c.menu_keys) {
            script += std::to_string(at_ms) + " " + key + "\n";
            at_ms += KEY_GAP_MS;
        }
        const std::int64_t start_ms = at_ms;
        script += std::to_string(start_ms) + " p\n";
        for (const RoundKey& key : c.round_keys) {
            const std::int64_t tick_ms = start_ms + TICK_MS * (key.tick - 1);
            script += std::to_string(tick_ms - TICK_MS / 2) + " " + key.key + "\n";
        }
        std::vector<std::int64_t> shots;
        for (std::size_t n = 1; n <= c.directions.size(); ++n) {
            shots.push_back(start_ms + TICK_MS * static_cast<std::int64_t>(n - 1) + TICK_MS / 2);
        }
        HeadlessRun run;
        const HeadlessResult result =
            run.run(script, shots, {"--max-ms", std::to_string(shots.back() + TICK_MS / 2)});
        ASSERT_EQ(result.exit_status, 0) << result.error_text;

        Head expected{6, 1, 'R'};  // the head as the round sets it up
        for (std::size_t i = 0; i < c.directions.size(); ++i) {
            SCOPED_TRACE("tick " + std::to_string(i + 1));
            const Head before = expected;
            expected = step(before, c.directions[i]);
            const FrameBuffer& frame = result.shots.at(shots[i]);
            const std::optional<Head> head = find_head(frame, sprites);
            ASSERT_TRUE(head.has_value()) << "no head on the field";
            ASSERT_EQ(head->direction, expected.direction);
            ASSERT_EQ(head->x, expected.x);
            ASSERT_EQ(head->y, expected.y);
            if (before.direction != expected.direction) {
                EXPECT_TRUE(cell_shows(frame, sprites[bend(before.direction, expected.direction)],
                                       before.x, before.y))
                    << "no bend where the snake turned";
            }
        }
    }
}

}  // namespace
}  // namespace coilix
