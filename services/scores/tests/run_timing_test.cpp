// The time a recording accounts for: its game, its holds, and when its first
// round began after its run was issued.
#include "run_timing.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

namespace coilix::scores {
namespace {

// Parses a script that is meant to be valid. A failure is recorded with EXPECT, since gtest's
// ASSERT cannot be used in a function that returns a value, and an empty script is returned so
// that the test goes on.
KeyScript script_of(const std::string& text) {
    auto parsed = parse_key_script(text);
    EXPECT_TRUE(std::holds_alternative<KeyScript>(parsed)) << text;
    return std::holds_alternative<KeyScript>(parsed) ? std::get<KeyScript>(parsed) : KeyScript{};
}

TEST(RunTiming, TheGameEndsAtItsLastKeyOrItsClosingAndHoldsAddUp) {
    struct Case {
        const char* recording;
        std::int64_t game_ms;
        std::int64_t paused_ms;
    };
    constexpr std::int64_t CAP_MS = 900'000;
    // A closing at 7000 outlasts the last key at 5000 and so ends the game. Holds are summed apart
    // from the game's time: 2000 + 3000 gives 5000 paused while the game stays at 5000. The capped
    // sum stops at 900'001, enough to show that the cap was passed and with no risk of overflow.
    const std::vector<Case> cases{
        {"# epoch 1\n", 0, 0},
        {"# epoch 1\n0 p\n5000 esc\n", 5000, 0},
        {"# epoch 1\n0 p\n5000 esc\n# closed 7000\n", 7000, 0},
        {"# epoch 1\n0 p\n# pause 100 2000\n5000 esc\n# pause 6000 3000\n", 5000, 5000},
        // Past the cap the sum stops counting, whatever the numbers.
        {"# epoch 1\n# pause 0 999999999999\n# pause 0 999999999999\n0 p\n", 0, CAP_MS + 1},
    };
    for (const Case& c : cases) {
        const RecordingTime time = recording_time(script_of(c.recording), CAP_MS);
        EXPECT_EQ(time.game_ms, c.game_ms) << c.recording;
        EXPECT_EQ(time.paused_ms, c.paused_ms) << c.recording;
    }
    const KeyScript held = script_of("# pause 0 10\n# pause 400 20\n# pause 401 40\n");
    // The bound is inclusive: asked at 400, the holds at 0 and 400 add up to 10 + 20, and the one
    // at 401 is left out.
    EXPECT_EQ(paused_before_ms(held, 400, CAP_MS), 30) << "a hold at the round's start counts";
    EXPECT_EQ(paused_before_ms(held, 399, CAP_MS), 10);
}

TEST(RunTiming, TheFirstRoundCountsFromTheRunsIssue) {
    struct Case {
        const char* what;
        std::int64_t elapsed_ms;
        RecordingTime time;
        std::int64_t first_round_ms;
        std::int64_t paused_before_ms;
        std::int64_t expected_ms;
    };
    // The expected time is what the game and its holds leave of the elapsed time, but at least 0,
    // plus the round's start and the holds before it. Played at once: 601'000 - 600'000 leaves
    // 1'000, and 2'000 more gives 3'000. With holds longer than the time, the remainder would be
    // -300'000; it counts as 0, so only the 1'000 is left.
    const std::vector<Case> cases{
        {"played at once", 601'000, {600'000, 0}, 2'000, 0, 3'000},
        {"a minute before starting the game", 660'000, {600'000, 0}, 0, 0, 60'000},
        {"a minute on the title", 660'000, {660'000, 0}, 60'000, 0, 60'000},
        {"held before the first round", 900'000, {600'000, 300'000}, 1'000, 300'000, 301'000},
        {"held during the game only", 900'000, {600'000, 300'000}, 1'000, 0, 1'000},
        // A hold claimed and never taken hides no time before the start.
        {"holds longer than the time", 600'000, {600'000, 300'000}, 1'000, 0, 1'000},
        {"a game a little longer than its run's time", 595'000, {600'000, 0}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(
            first_round_after_issue_ms(c.elapsed_ms, c.time, c.first_round_ms, c.paused_before_ms),
            c.expected_ms)
            << c.what;
    }
}

}  // namespace
}  // namespace coilix::scores
