// The game time of a moment inside a wait, with the real time the game was
// held (Pause, lack of focus) left out, and the real moment a wait reaches a
// given game time.
#include "platform/realtime/game_timeline.h"

#include <gtest/gtest.h>

#include <limits>

namespace coilix {
namespace {

TEST(GameTimeline, AMomentInsideAWaitIsAsFarIntoItsGameTimeAndNeverOutside) {
    GameTimeline timeline;
    EXPECT_EQ(timeline.game_ms_at(5000.0, 700.0), 700.0) << "between waits: the game's time";
    timeline.begin_wait(1000.0, 700.0, 820.0);  // a tick of 120 ms
    EXPECT_EQ(timeline.game_ms_at(1000.0, 0.0), 700.0);
    EXPECT_EQ(timeline.game_ms_at(1050.5, 0.0), 750.5);
    EXPECT_EQ(timeline.game_ms_at(990.0, 0.0), 700.0) << "an event stamped before the wait";
    EXPECT_EQ(timeline.game_ms_at(1300.0, 0.0), 820.0) << "the wait woke late";
    EXPECT_EQ(timeline.real_ms_at(760.0, 1010.0), 1060.0);
    timeline.end_wait();
    EXPECT_EQ(timeline.game_ms_at(1050.0, 820.0), 820.0);
}

TEST(GameTimeline, HeldTimeCountsForNoGameTime) {
    GameTimeline timeline;
    timeline.begin_hold(0.0);  // a hold before the wait is not the wait's
    timeline.end_hold(400.0);
    timeline.begin_wait(1000.0, 0.0, std::numeric_limits<double>::max());
    timeline.begin_hold(1100.0);
    EXPECT_TRUE(timeline.holding());
    EXPECT_EQ(timeline.game_ms_at(1100.0, 0.0), 100.0);
    EXPECT_EQ(timeline.game_ms_at(3000.0, 0.0), 100.0) << "the game stands still while held";
    EXPECT_EQ(timeline.held_ms(3000.0), 400.0 + 1900.0);
    timeline.end_hold(5100.0);
    EXPECT_FALSE(timeline.holding());
    EXPECT_EQ(timeline.game_ms_at(5150.0, 0.0), 150.0);
    // Game time 500 is 350 ms on from game time 150.
    EXPECT_EQ(timeline.real_ms_at(500.0, 5150.0), 5500.0);
    timeline.end_hold(6000.0);  // no hold in progress: nothing changes
    EXPECT_EQ(timeline.held_ms(6000.0), 4400.0);
}

}  // namespace
}  // namespace coilix
