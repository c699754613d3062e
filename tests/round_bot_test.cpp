// Long rounds on every level, in both control modes, steered by a simple
// player that hunts rabbits and dives through holes. After every tick the
// board and the screen must agree with the state of the round, and the ring
// must hold six nodes and one per rabbit eaten.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <optional>
#include <random>

#include "round_fixture.h"
#include "support/bot_player.h"

namespace coilix {
namespace {

using testing::RoundFixture;

using testing::BotPlayer;
using testing::Cell;

struct Totals {
    int ticks{0};
    int rabbits{0};
    int underground_ticks{0};
    int catches{0};
    int mongoose_ticks{0};
};

void play_checked_round(int level, std::uint8_t mode, std::int64_t epoch_s, Totals& totals) {
    SCOPED_TRACE(::testing::Message()
                 << "level " << level << " mode " << int(mode) << " epoch " << epoch_s);
    RoundFixture f(level);
    f.game.settings.control_mode = mode;
    f.fake.epoch_s = epoch_s;
    f.set_up();
    BotPlayer player(static_cast<unsigned>(epoch_s * 7 + level));
    for (int k = 1; k <= 1500; ++k) {
        const std::optional<KeyPress> key = player.choose_key(f.game);
        const std::int32_t score_before = f.round().score;
        const TickOutcome outcome = f.tick(key);
        ASSERT_NE(outcome, TickOutcome::stopped);
        ++totals.ticks;
        totals.underground_ticks += f.round().above_ground == 0 ? 1 : 0;
        totals.mongoose_ticks += f.round().mongoose_count > 0 ? 1 : 0;
        totals.catches += f.round().score - score_before == 5 ? 1 : 0;

        const std::optional<Cell> board = testing::board_mismatch(f.game);
        ASSERT_FALSE(board) << "tick " << k << ": board differs at " << testing::to_string(*board);
        // Above level 1 the holes are redrawn by copying, which may wipe a
        // head sprite standing on one; the hole cells are left out there.
        const std::optional<Cell> screen = testing::field_mismatch(f.game, level > 1);
        ASSERT_FALSE(screen) << "tick " << k << ": screen differs at "
                             << testing::to_string(*screen);
        ASSERT_EQ(f.ring().size(), 6u + static_cast<std::size_t>(f.round().length));
        if (outcome == TickOutcome::died) {
            break;
        }
    }
    totals.rabbits += f.round().length;
}

TEST(RoundBot, LongRoundsKeepBoardScreenAndRingInStepWithTheState) {
    Totals totals;
    for (int level = 1; level <= 5; ++level) {
        for (const std::uint8_t mode : {CONTROL_FOUR_KEYS, CONTROL_TWO_KEYS}) {
            play_checked_round(level, mode, 1000 + level, totals);
            if (::testing::Test::HasFatalFailure()) {
                return;
            }
        }
    }
    // The rounds must have reached what they are meant to check.
    EXPECT_GT(totals.rabbits, 100);
    EXPECT_GT(totals.underground_ticks, 200);
    EXPECT_GT(totals.mongoose_ticks, 500);
    std::printf("ticks %d, rabbits %d, underground %d, with mongooses %d, catches %d\n",
                totals.ticks, totals.rabbits, totals.underground_ticks, totals.mongoose_ticks,
                totals.catches);
}

}  // namespace
}  // namespace coilix
