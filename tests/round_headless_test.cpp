// Whole rounds through the headless runner: the pace of the ticks, Esc, a
// rabbit eaten on a planned route, as the screens and the tone log show them.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "round_fixture.h"
#include "support/headless_run.h"

namespace coilix {
namespace {

using testing::Cell;
using testing::HeadlessRun;
using testing::RoundFixture;
using testing::ToneCall;

constexpr int TICK_MS = 120;  // level 1, the level at program start

// The round the runner plays when Enter comes at 0 ms with --epoch 0: the
// same clock, so the same rabbits.
RoundFixture& round_at_time_zero(RoundFixture& f) {
    f.fake.epoch_s = 0;
    f.fake.now_ms = 0;
    f.set_up();
    return f;
}

bool screen_cell_shows(const FrameBuffer& frame, const Game& game, Cell cell, std::uint8_t sprite) {
    const Image& image = game.machine.sprite_set[sprite];
    for (int y = 0; y < SPRITE_SIZE; ++y) {
        for (int x = 0; x < SPRITE_SIZE; ++x) {
            if (frame.at(cell_left(cell.x) + x, cell_top(cell.y) + y) != image_pixel(image, x, y)) {
                return false;
            }
        }
    }
    return true;
}

// The end-of-round animation: one 500 Hz blip a node, 40 ms apart.
std::vector<ToneCall> death_blips(std::int64_t start_ms, int nodes) {
    std::vector<ToneCall> tones;
    for (int i = 0; i < nodes; ++i) {
        tones.push_back({start_ms + 40 * i, 500});
        tones.push_back({start_ms + 40 * i, 0});
    }
    return tones;
}

TEST(RoundHeadless, EscAtTheFirstTickEndsTheRoundWithoutAMove) {
    RoundFixture f;
    HeadlessRun run;
    const auto result = run.run("0 enter\n0 esc\n");
    ASSERT_EQ(result.exit_status, 0) << result.error_text;
    EXPECT_EQ(result.tones, death_blips(0, 6));
    for (int x = 1; x <= 6; ++x) {
        EXPECT_TRUE(screen_cell_shows(result.end_screen, f.game, {x, 1}, SPR_MONGOOSE)) << x;
    }
    EXPECT_EQ(testing::count_colour(result.end_screen, cell_left(7), cell_top(1), cell_left(7) + 4,
                                    cell_top(1) + 4, 0),
              25);
}

TEST(RoundHeadless, TicksComeEveryTickMsAndAKeyWaitsForTheNextTick) {
    RoundFixture f;
    round_at_time_zero(f);
    for (int x = 7; x <= 16; ++x) {
        ASSERT_EQ(f.board().cell(x, 1), CELL_EMPTY) << "the route along row 1 must be free";
    }
    HeadlessRun run;
    // Tick k starts at 120 (k - 1) ms: Esc at 1000 ms is read by the tick of 1080 ms.
    const auto result = run.run("0 enter\n1000 esc\n", {500, 1079});
    ASSERT_EQ(result.exit_status, 0) << result.error_text;
    EXPECT_EQ(result.tones, death_blips(1080, 6));

    // During the pause of tick 5 (480 to 600 ms) the head stands on (11, 1).
    const FrameBuffer& at_500 = result.shots.at(500);
    EXPECT_TRUE(screen_cell_shows(at_500, f.game, {11, 1}, SPR_HEAD_RIGHT));
    for (int x = 7; x <= 10; ++x) {
        EXPECT_TRUE(screen_cell_shows(at_500, f.game, {x, 1}, SPR_BODY_H)) << x;
    }
    EXPECT_TRUE(screen_cell_shows(at_500, f.game, {6, 1}, SPR_TAIL_RIGHT));
    EXPECT_EQ(testing::count_colour(at_500, cell_left(5), cell_top(1), cell_left(5) + 4, 5, 0), 25);
    EXPECT_TRUE(screen_cell_shows(result.shots.at(1079), f.game, {15, 1}, SPR_HEAD_RIGHT));
    for (int x = 10; x <= 15; ++x) {
        EXPECT_TRUE(screen_cell_shows(result.end_screen, f.game, {x, 1}, SPR_MONGOOSE)) << x;
    }
}

TEST(RoundHeadless, ARabbitOnThePlannedRouteIsEatenWithAShortToneAndTheSnakeGrows) {
    RoundFixture f;
    round_at_time_zero(f);
    // A rabbit reached by going right along row 1 and then down its column,
    // with nothing else on the way.
    std::optional<Cell> target;
    for (const RabbitSlot& rabbit : f.round().rabbits) {
        if (rabbit.x <= 6 || rabbit.y <= 1 || target) {
            continue;
        }
        bool clear = true;
        for (int x = 7; x <= rabbit.x; ++x) {
            clear = clear && f.board().cell(x, 1) == CELL_EMPTY;
        }
        for (int y = 2; y < rabbit.y; ++y) {
            clear = clear && f.board().cell(rabbit.x, y) == CELL_EMPTY;
        }
        // It must still be there when the snake arrives.
        const int arrival_tick = (rabbit.x - 6) + (rabbit.y - 1);
        if (clear && rabbit.age + arrival_tick < TUNABLES.rabbit_lifetime) {
            target = Cell{rabbit.x, rabbit.y};
        }
    }
    ASSERT_TRUE(target) << "no rabbit on a free route for this clock";
    const int turn_tick = target->x - 6 + 1;
    const int eat_tick = (target->x - 6) + (target->y - 1);
    const std::int64_t eat_ms = TICK_MS * (eat_tick - 1);
    const std::string script = "0 enter\n" + std::to_string(TICK_MS * (turn_tick - 1)) + " down\n" +
                               std::to_string(eat_ms + TICK_MS) + " esc\n";
    HeadlessRun run;
    const auto result = run.run(script, {eat_ms + 60});
    ASSERT_EQ(result.exit_status, 0) << result.error_text;

    std::vector<ToneCall> expected{{eat_ms, 1300}, {eat_ms, 0}};
    for (const ToneCall& blip : death_blips(eat_ms + TICK_MS, 7)) {
        expected.push_back(blip);
    }
    ASSERT_GE(result.tones.size(), expected.size());
    EXPECT_EQ(std::vector<ToneCall>(result.tones.begin(),
                                    result.tones.begin() + static_cast<long>(expected.size())),
              expected)
        << "the eating tone, then seven nodes in the end-of-round animation";
    const FrameBuffer& eating = result.shots.at(eat_ms + 60);
    EXPECT_TRUE(screen_cell_shows(eating, f.game, *target, SPR_HEAD_DOWN));
    // Above it the neck: the bend where the snake turned down, or a straight piece.
    const std::uint8_t neck = target->y == 2 ? SPR_BEND_SW : SPR_BODY_V;
    EXPECT_TRUE(screen_cell_shows(eating, f.game, {target->x, target->y - 1}, neck));
}

}  // namespace
}  // namespace coilix
