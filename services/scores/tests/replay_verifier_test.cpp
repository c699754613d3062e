// The replay in a child process against the headless runner, and the
// pre-check's refusals, each with its status.
#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "replay_verifier.h"
#include "submission_check.h"
#include "support/headless_run.h"

namespace coilix::scores {
namespace {

// Ten minutes on level 1 with the snake going straight, then the name.
const std::string GAME_KEYS = "0 p\n600000 esc\n610000 A\n610020 l\n610030 enter\n";
// One hour, well past the 610'030 ms of the game above, so that this cap does not cut it short.
constexpr std::int64_t MAX_GAME_MS = 3'600'000;

// AddressSanitizer reserves far more address space than any limit allows.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool ADDRESS_SANITIZED = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// The test for __has_feature is nested, not joined with &&, because a preprocessor that lacks it
// could not parse the call even when defined() is false.
constexpr bool ADDRESS_SANITIZED = true;
#else
constexpr bool ADDRESS_SANITIZED = false;
#endif
#else
constexpr bool ADDRESS_SANITIZED = false;
#endif

// The setup for replays by the real game program. A sanitized build gets a memory limit of 0, as
// its reserved address space would run into a real one before the game began.
ReplaySetup game_setup(std::int64_t max_game_ms = MAX_GAME_MS) {
    ReplaySetup setup;
    setup.game = COILIX_EXE;
    setup.max_game_ms = max_game_ms;
    if (ADDRESS_SANITIZED) {
        setup.limits.memory_mb = 0;
    }
    return setup;
}

// Plays the same keys twice, once by running the game directly and once through replay_recording,
// and compares the tables. The caps differ, 700000 ms and one hour, but the game ends at 610'030
// ms under both.
TEST(ReplayVerifier, GivesTheTableThatTheHeadlessRunnerWrites) {
    // The second epoch is 2^32 - 1, the largest that fits in 32 unsigned bits and past the range
    // of a signed one, so a narrowing on the way to the child would show.
    for (const std::int64_t epoch_s : {1'700'000'000LL, 4'294'967'295LL}) {
        testing::HeadlessRun run;
        const auto runner =
            run.run(GAME_KEYS, {}, {"--epoch", std::to_string(epoch_s), "--max-ms", "700000"});
        ASSERT_TRUE(runner.clx_dat.has_value());

        // The direct run gets its epoch as an option, while a recording carries it in its first
        // line and it is passed again as an argument; all three must agree.
        const auto replayed = replay_recording(
            "# epoch " + std::to_string(epoch_s) + "\n" + GAME_KEYS, epoch_s, game_setup());
        ASSERT_TRUE(std::holds_alternative<ReplayResult>(replayed));
        const ReplayResult& result = std::get<ReplayResult>(replayed);
        EXPECT_EQ(result.table, entries_of(*runner.clx_dat)) << epoch_s;
        ASSERT_EQ(result.table.size(), 1U);
        // The name is typed by the keys themselves: "A" at 610000 and "l" at 610020, closed by
        // enter at 610030, which is also the game's end.
        EXPECT_EQ(result.table[0].name, "Al");
        EXPECT_GT(result.table[0].score, 0);
        EXPECT_EQ(result.game_ms, 610'030);
    }
}

// The replay tells when the first round began, and the holds before it;
// a game without a round played to its end tells no round.
TEST(ReplayVerifier, TellsWhenTheFirstRoundBeganAndTheHoldsBeforeIt) {
    // The round begins with the p at 20000. The hold of 1500 ms at 0 comes before it and the one
    // of 700 ms at 20100 after, so 1'500 ms count before the round and 2'200 ms in all. Holds do
    // not lengthen the game, which ends at its last key, 40020.
    const auto replayed = replay_recording(
        "# epoch 5\n# pause 0 1500\n20000 p\n# pause 20100 700\n30000 esc\n"
        "40000 A\n40020 enter\n",
        5, game_setup());
    ASSERT_TRUE(std::holds_alternative<ReplayResult>(replayed))
        << std::get<ReplayFailure>(replayed).reason;
    const ReplayResult& result = std::get<ReplayResult>(replayed);
    EXPECT_EQ(result.first_round_ms, 20'000);
    EXPECT_EQ(result.paused_before_first_round_ms, 1'500);
    EXPECT_EQ(result.time.paused_ms, 2'200);
    EXPECT_EQ(result.time.game_ms, 40'020);

    // The optional stays empty instead of holding 0, which would mean a round begun at once. The
    // worker skips its check of the start when it is empty.
    const auto no_round = replay_recording("# epoch 5\n0 h\n1000 space\n2000 q\n", 5, game_setup());
    ASSERT_TRUE(std::holds_alternative<ReplayResult>(no_round));
    EXPECT_FALSE(std::get<ReplayResult>(no_round).first_round_ms.has_value());
}

TEST(ReplayVerifier, ARunWithoutAScoreLeavesNoEntries) {
    const auto replayed = replay_recording("# epoch 5\n0 h\n1000 space\n2000 q\n", 5, game_setup());
    ASSERT_TRUE(std::holds_alternative<ReplayResult>(replayed));
    EXPECT_TRUE(std::get<ReplayResult>(replayed).table.empty());
}

// The last key lies at 7'200'000 ms, far past the cap of 60'000. Reaching the cap ends the replay
// with a result, not with a failure.
TEST(ReplayVerifier, StopsAtTheLongestGame) {
    const auto replayed = replay_recording("# epoch 5\n0 p\n7200000 esc\n", 5, game_setup(60'000));
    ASSERT_TRUE(std::holds_alternative<ReplayResult>(replayed));
    EXPECT_LE(std::get<ReplayResult>(replayed).game_ms, 60'000);
}

struct CheckCase {
    const char* what{""};
    std::string body{};
    int status{0};  // 0: accepted
};

// 32 hex digits, the length TOKEN_CHARS asks for.
const std::string TOKEN = "0123456789abcdef0123456789abcdef";

// Pastes its arguments into the JSON without escaping. A recording must therefore be escaped
// already: "\\n" in the source is a backslash and an n in the body, and becomes a line break when
// parsed. The claimed entries are given as raw JSON.
std::string body_with(const std::string& recording, const std::string& claimed = "[]",
                      const std::string& token = TOKEN) {
    return R"({"token":")" + token + R"(","recording":")" + recording + R"(","claimed":)" +
           claimed + "}";
}

TEST(SubmissionCheck, RefusesEachFaultWithItsStatus) {
    const std::string keys = "# epoch 7\\n0 p\\n600000 esc\\n";
    // A body of the wrong shape gets 400; one of the right shape whose contents break a rule gets
    // 422. Several cases stand just past an edge: 450000 + 450001 ms of holds is one over the
    // 900000 that is accepted, 4294967296 is 2^32, and 2147483648 is one past the largest int32.
    // The two times around int64's end separate a number that is too late from one that cannot be
    // held.
    const CheckCase cases[] = {
        {"good", body_with(keys, R"([{"level":1,"place":0,"name":"Al","score":8}])"), 0},
        {"not json", "{", 400},
        {"not an object", "[1]", 400},
        {"deeply nested", std::string(5000, '['), 400},
        {"no token", R"({"recording":"","claimed":[]})", 400},
        {"short token", body_with(keys, "[]", "abc"), 400},
        {"no epoch", body_with("0 p\\n"), 422},
        {"bad key", body_with("# epoch 7\\n0 nokey\\n"), 422},
        {"zero byte", body_with("# epoch 7\\n0 p\\u0000\\n"), 422},
        {"time past the longest game", body_with("# epoch 7\\n0 p\\n10800001 esc\\n"), 422},
        {"time at int64's end", body_with("# epoch 7\\n9223372036854775807 p\\n"), 422},
        {"time past int64", body_with("# epoch 7\\n9223372036854775808 p\\n"), 422},
        {"negative time", body_with("# epoch 7\\n-1 p\\n"), 422},
        {"epoch past 32 bits", body_with("# epoch 4294967296\\n0 p\\n"), 422},
        {"closed past the longest game", body_with("# epoch 7\\n0 p\\n# closed 10800001\\n"), 422},
        {"held a quarter of an hour", body_with("# epoch 7\\n0 p\\n# pause 10 900000\\n"), 0},
        {"held longer in all",
         body_with("# epoch 7\\n0 p\\n# pause 10 450000\\n# pause 20 450001\\n"), 422},
        {"held past int64's end",
         body_with("# epoch 7\\n# pause 0 999999999999\\n# pause 0 999999999999\\n"), 422},
        {"name with HTML", body_with(keys, R"([{"level":1,"place":0,"name":"<b>x","score":8}])"),
         422},
        {"name too long",
         body_with(keys, R"([{"level":1,"place":0,"name":"ABCDEFGHIJKLMNOPQRST","score":8}])"),
         422},
        {"score past int32",
         body_with(keys, R"([{"level":1,"place":0,"name":"A","score":2147483648}])"), 422},
        {"level 6", body_with(keys, R"([{"level":6,"place":0,"name":"A","score":8}])"), 422},
        {"place twice",
         body_with(keys, R"([{"level":1,"place":0,"name":"A","score":8},)"
                         R"({"level":1,"place":0,"name":"B","score":7}])"),
         422},
        {"entry without score", body_with(keys, R"([{"level":1,"place":0,"name":"A"}])"), 400},
    };
    for (const CheckCase& check : cases) {
        // Default limits, so the cases at the edges for time and holds depend on the defaults and
        // must change with them.
        const auto result = check_submission(check.body, Limits{});
        if (check.status == 0) {
            EXPECT_TRUE(std::holds_alternative<Submission>(result)) << check.what;
        } else {
            ASSERT_TRUE(std::holds_alternative<Refusal>(result)) << check.what;
            EXPECT_EQ(std::get<Refusal>(result).status, check.status) << check.what;
            EXPECT_FALSE(std::get<Refusal>(result).reason.empty()) << check.what;
        }
    }
}

// Each refusal has one cause. Three keys make a recording of 22 bytes, under the 40 allowed, so
// the count of keys refuses it with 422. The long line makes 51 bytes and no keys, so its size
// gives 413.
TEST(SubmissionCheck, KeepsTheLimitsOfSizeAndKeys) {
    Limits limits;
    limits.max_keys = 2;
    limits.max_recording_bytes = 40;
    const auto three_keys = check_submission(body_with("# epoch 7\\n0 p\\n1 p\\n2 p\\n"), limits);
    ASSERT_TRUE(std::holds_alternative<Refusal>(three_keys));
    EXPECT_EQ(std::get<Refusal>(three_keys).status, 422);
    const auto large =
        check_submission(body_with("# epoch 7\\n" + std::string(40, '#') + "\\n"), limits);
    ASSERT_TRUE(std::holds_alternative<Refusal>(large));
    EXPECT_EQ(std::get<Refusal>(large).status, 413);
    // Two keys in 18 bytes: the count is exactly at its limit, which shows that the limit itself
    // is allowed.
    const auto good = check_submission(body_with("# epoch 7\\n0 p\\n1 p\\n"), limits);
    ASSERT_TRUE(std::holds_alternative<Submission>(good));
    EXPECT_EQ(std::get<Submission>(good).key_count, 2U);
    EXPECT_EQ(std::get<Submission>(good).epoch_s, 7);
}

}  // namespace
}  // namespace coilix::scores
