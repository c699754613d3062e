// The status line, the mongoose schedule, the catch, the BONUS and the end of
// a round, one operation at a time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "round/bonus.h"
#include "round/end_of_round.h"
#include "round/holes.h"
#include "round/mongoose_schedule.h"
#include "round/mongooses.h"
#include "round/status_line.h"
#include "round_ops_fixture.h"
#include "scores/score_rank.h"
#include "state/high_score_table.h"

namespace coilix {
namespace {

using testing::Call;
using testing::FakePlatform;
using testing::stop;
using testing::tone;
using testing::wait;

// Runs single round operations against a fake platform and a chosen round state, then checks the
// state, the picture and the recorded tones, stops and waits. The names board and round reach the
// same data as game.board and game.round, so a test may set a value through one and pass or read
// it through the other. The helpers build a starting state, and the test calls one operation and
// compares. Loops over several cases reset whatever the next case depends on, since the fixture's
// state lasts for the whole test. The closing tests run end_round, which joins the death
// animation, the ranking and the screens that follow.
class RoundEnd : public testing::RoundOps {
  protected:
    // Compares only pixel rows 192 to 199, where the status line and the message bar are drawn, so
    // nothing on the field above can affect the result.
    bool status_shows(const FrameBuffer& frame, const std::string& text) const {
        return same_rows(frame, status_row_reference(text), 192, 199);
    }

    // A ring of nodes at the given cells, the last one the head.
    void make_ring(const std::vector<std::pair<int, int>>& cells) {
        // Each call adds a new head, so the list runs from tail to head. Nodes are added to
        // whatever the ring already holds, so a test that calls this twice needs the ring emptied
        // in between, as the death animation does.
        for (const auto& [x, y] : cells) {
            round.snake.grow_at_head({static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y),
                                      Direction::DIR_RIGHT, SPR_BODY_H,
                                      static_cast<std::uint8_t>(x % 2)});
        }
    }

    // Puts the same mongoose into the slot, the count, the board cell and the picture, so that the
    // code clearing it starts from a state in which all four agree.
    void put_mongoose_for_bonus() {
        round.mongooses[0] = {5, 5, 3};
        round.mongoose_count = 1;
        board.cell(5, 5) = CELL_MONGOOSE;
        draw_cell(game.machine, 5, 5, SPR_MONGOOSE);
    }

    // Writes all the places of one level: those beyond the given list get 0, so nothing is left
    // from an earlier case. The list is expected in falling order, as the ranking reads it from
    // the top.
    void set_scores(int level, const std::vector<std::int32_t>& scores) {
        for (int place = 0; place < HIGH_SCORE_PLACES; ++place) {
            set_entry_score(game.scores, level, place,
                            place < static_cast<int>(scores.size())
                                ? scores[static_cast<std::size_t>(place)]
                                : 0);
        }
    }
};

// ---- status line ------------------------------------------------------------

TEST_F(RoundEnd, StatusLineShowsLevelLengthAndTheWholeScore) {
    struct Case {
        int level;
        int length;
        std::int32_t score;
        std::string text;
    };
    // The extremes matter here: 32767 is the largest length a 16-bit field holds, and the scores
    // reach both ends of 32 bits. The lowest score is written as a subtraction because 2147483648
    // does not fit an int before the minus sign is applied.
    const Case cases[] = {
        {1, 0, 0, " Level 1  Length 0  Score 0  "},
        {2, 7, 40000, " Level 2  Length 7  Score 40000  "},
        {5, 32767, 2147483647, " Level 5  Length 32767  Score 2147483647  "},
        {3, 12, -5, " Level 3  Length 12  Score -5  "},
        {4, 1, -2147483647 - 1, " Level 4  Length 1  Score -2147483648  "},
    };
    for (const Case& c : cases) {
        // A blank frame for each case, so a longer line from the case before cannot leave
        // characters behind or make a missing redraw pass.
        game.machine.graphics.frame = FrameBuffer{};
        game.settings.level = static_cast<std::uint8_t>(c.level);
        round.length = static_cast<std::int16_t>(c.length);
        round.score = c.score;
        show_status(game.machine, game.settings.level, game.round);
        EXPECT_TRUE(status_shows(screen(), c.text)) << c.text;
    }
}

// ---- the mongoose schedule --------------------------------------------------

TEST_F(RoundEnd, NoCountdownOnLevelOneOrBeforeTheFirstRabbit) {
    struct Case {
        int level;
        int length;
    };
    // Level 1 is tried both with and without rabbits eaten, since the level alone must stop the
    // countdown there. On levels 2 and 5 it is the length of 0 that must stop it.
    for (const Case c : {Case{1, 0}, Case{1, 30}, Case{2, 0}, Case{5, 0}}) {
        game.settings.level = static_cast<std::uint8_t>(c.level);
        round.length = static_cast<std::int16_t>(c.length);
        round.mongoose_limit = static_cast<std::uint8_t>(level_row(c.level).max_mongooses);
        // A thousand ticks is more than four times 220, the longest interval used in these tests,
        // so a countdown that wrongly ran would have had time to mark a hole and let a mongoose
        // out.
        for (int tick = 0; tick < 1000; ++tick) {
            advance_spawn(game.machine, game.settings, board, round);
        }
        EXPECT_EQ(round.spawn_counter, 0);
        EXPECT_EQ(round.mongoose_count, 0);
        EXPECT_EQ(round.selected_hole, HOLE_NONE);
    }
}

TEST_F(RoundEnd, HoleMarkedAtTick150AndMongooseOutAtTheInterval) {
    // 220 is the interval a bonus restores and 156 the shortest one the catch test reaches. At 156
    // only six ticks lie between marking the hole and the mongoose coming out.
    for (const int interval : {156, 188, 220}) {
        SCOPED_TRACE(interval);
        board = Board{};
        round.selected_hole = HOLE_NONE;
        draw_holes(game.machine, game.board, game.round.selected_hole);
        round.mongoose_count = 0;
        round.spawn_counter = 0;
        round.spawn_interval = static_cast<std::int16_t>(interval);
        round.length = 1;
        // A copy of the generator taken before the first tick, used to predict the draws. The
        // first must choose the hole and the second the mongoose's age, so an added draw or a
        // changed order in the schedule fails this test.
        Random replay = game.machine.random;

        // Runs ticks 1 to 149, one short of the mark. The single call after the checks is tick
        // 150, which pins the moment the hole is chosen.
        for (int tick = 1; tick < 150; ++tick) {
            advance_spawn(game.machine, game.settings, board, round);
        }
        EXPECT_EQ(round.spawn_counter, 149);
        EXPECT_EQ(round.selected_hole, HOLE_NONE);

        advance_spawn(game.machine, game.settings, board, round);
        const int hole = replay.next() % 4;
        EXPECT_EQ(round.selected_hole, hole);
        const Hole at = HOLES[static_cast<std::size_t>(hole)];
        EXPECT_TRUE(cell_shows(at.x, at.y, SPR_HOLE_OCCUPIED));

        // Stops one tick before the interval: for 156 it runs ticks 151 to 155, and the separate
        // call below is tick 156, which lets the mongoose out.
        for (int tick = 151; tick < interval; ++tick) {
            advance_spawn(game.machine, game.settings, board, round);
        }
        EXPECT_EQ(round.mongoose_count, 0);
        advance_spawn(game.machine, game.settings, board, round);
        EXPECT_EQ(round.mongoose_count, 1);
        EXPECT_EQ(round.spawn_counter, 0);
        EXPECT_EQ(round.selected_hole, HOLE_NONE);
        EXPECT_TRUE(cell_shows(at.x, at.y, SPR_HOLE_EMPTY));
        const MongooseSlot& mongoose = round.mongooses[0];
        EXPECT_EQ(mongoose.age, replay.next() % 20);
        // The mongoose starts on a cell touching its hole, so each coordinate differs by at most
        // one. The exact cell is left open here.
        EXPECT_LE(std::abs(mongoose.x - at.x), 1);
        EXPECT_LE(std::abs(mongoose.y - at.y), 1);
        EXPECT_EQ(board.cell(mongoose.x, mongoose.y), CELL_MONGOOSE);

        // The next countdown starts in the next tick.
        advance_spawn(game.machine, game.settings, board, round);
        EXPECT_EQ(round.spawn_counter, 1);
        // Clear the mongoose for the next case.
        clear_mongooses(game.machine, game.settings, board, round);
    }
}

// The countdown depends on the count being below the limit, so both are set by hand and the
// mongoose slots are left alone.
TEST_F(RoundEnd, CounterRestsAtZeroWhileTheLevelsMongoosesAreOut) {
    game.settings.level = 2;
    round.length = 3;
    round.mongoose_limit = 4;
    round.mongoose_count = 4;
    for (int tick = 0; tick < 500; ++tick) {
        advance_spawn(game.machine, game.settings, board, round);
        ASSERT_EQ(round.spawn_counter, 0);
    }
    EXPECT_EQ(round.mongoose_count, 4);

    // With one place free the countdown fills it and then rests again.
    round.mongoose_count = 3;
    round.spawn_interval = 156;
    // Counting starts from 0, so the 156th tick reaches the interval and brings the count from 3
    // back to the limit of 4. Any tick after that must leave the counter at 0.
    for (int tick = 0; tick < 156; ++tick) {
        advance_spawn(game.machine, game.settings, board, round);
    }
    EXPECT_EQ(round.mongoose_count, 4);
    for (int tick = 0; tick < 300; ++tick) {
        advance_spawn(game.machine, game.settings, board, round);
        ASSERT_EQ(round.spawn_counter, 0);
    }
}

TEST_F(RoundEnd, WalledInHoleLetsNoMongooseOut) {
    round.length = 1;
    round.mongoose_count = 2;
    // One tick short of the interval, so the next call tries to let a mongoose out. The counter is
    // already past 150, where a hole is normally chosen, which is why the hole is set by hand.
    round.spawn_counter = 199;
    round.spawn_interval = 200;
    round.selected_hole = 2;
    draw_holes(game.machine, game.board, game.round.selected_hole);
    const Hole hole = HOLES[2];
    // Fills the eight cells around the hole and leaves the hole's own cell alone, so the mongoose
    // has nowhere to step out.
    for (int x = hole.x - 1; x <= hole.x + 1; ++x) {
        for (int y = hole.y - 1; y <= hole.y + 1; ++y) {
            if (x != hole.x || y != hole.y) {
                board.cell(x, y) = CELL_RABBIT;
            }
        }
    }
    // Kept to show that a failed attempt draws no random number. A draw here would shift all later
    // random choices in the round.
    const Random before = game.machine.random;

    advance_spawn(game.machine, game.settings, board, round);

    EXPECT_EQ(round.mongoose_count, 2);
    // A failed attempt still uses up the countdown: the hole is released and the counter returns
    // to 0, so there is no retry on the next tick.
    EXPECT_EQ(round.spawn_counter, 0);
    EXPECT_EQ(round.selected_hole, HOLE_NONE);
    EXPECT_TRUE(cell_shows(hole.x, hole.y, SPR_HOLE_EMPTY));
    EXPECT_EQ(board.cell(hole.x, hole.y), CELL_HOLE);
    EXPECT_EQ(game.machine.random.state, before.state);
    advance_spawn(game.machine, game.settings, board, round);
    EXPECT_EQ(round.spawn_counter, 1) << "the countdown starts again";
}

// ---- catching a mongoose at its hole ----------------------------------------

TEST_F(RoundEnd, CatchGivesFivePointsAndShortensTheInterval) {
    struct Case {
        std::int16_t interval_before;
        std::int16_t interval_after;
    };
    // A catch takes 10 off the interval, but not when that would go below 156. So 166 becomes 156,
    // while 164 would become 154 and is left as it is.
    for (const Case c :
         {Case{220, 210}, Case{176, 166}, Case{166, 156}, Case{164, 164}, Case{156, 156}}) {
        SCOPED_TRACE(c.interval_before);
        platform.calls.clear();
        game.machine.graphics.frame = FrameBuffer{};
        round.spawn_interval = c.interval_before;
        round.spawn_counter = 170;
        round.selected_hole = 1;
        round.mongoose_count = 2;
        // Five more points make 32771, past the 16-bit limit of 32767, so this also checks that
        // the score is added and shown in a wider type.
        round.score = 32766;
        round.length = 9;
        paint_cell(game.machine, HOLES[1].x, HOLES[1].y, SPR_HOLE_OCCUPIED);

        catch_mongoose(game.machine, game.settings, board, round);

        EXPECT_EQ(round.spawn_interval, c.interval_after);
        EXPECT_EQ(round.spawn_counter, 0);
        EXPECT_EQ(round.score, 32771);
        // The caught mongoose had not come out yet and was never part of the count, so the catch
        // must not lower it.
        EXPECT_EQ(round.mongoose_count, 2);
        EXPECT_EQ(round.selected_hole, HOLE_NONE);
        EXPECT_TRUE(cell_shows(HOLES[1].x, HOLES[1].y, SPR_HOLE_EMPTY));
        EXPECT_TRUE(status_shows(screen(), " Level 2  Length 9  Score 32771  "));
        ASSERT_EQ(platform.calls.size(), 21U) << "the catch sound: five chirps and a stop";
        EXPECT_EQ(platform.waited_ms(), 350);
    }
}

// ---- the BONUS --------------------------------------------------------------

TEST_F(RoundEnd, BonusFlashesNineTimesWithTwoNotes) {
    round.score = 7;
    award_bonus(game.machine, game.settings.sound_on, game.round.score, 10);
    EXPECT_EQ(round.score, 17);
    // Nine flashes of two 50 ms notes make 18 waits and 900 ms, with one stop at the end to
    // silence the last note.
    std::vector<Call> expected;
    for (int i = 0; i < 9; ++i) {
        expected.insert(expected.end(), {tone(650), wait(50), tone(550), wait(50)});
    }
    expected.push_back(stop());
    EXPECT_EQ(platform.calls, expected);

    // The word alternates green and red at x = 142 of the message bar.
    const FrameBuffer green = [] {
        FakePlatform other;
        Machine machine{other};
        show_message(machine, 142, 1, "BONUS");
        return machine.graphics.frame;
    }();
    const FrameBuffer red = [] {
        FakePlatform other;
        Machine machine{other};
        show_message(machine, 142, 2, "BONUS");
        return machine.graphics.frame;
    }();
    ASSERT_EQ(platform.screens_at_waits.size(), 18U);
    for (std::size_t i = 0; i < 18; ++i) {
        EXPECT_TRUE(same_rows(platform.screens_at_waits[i], i % 2 == 0 ? green : red, 192, 199))
            << "wait " << i;
    }

    platform.calls.clear();
    // Without sound the tones disappear but the 18 waits stay, so the flashing takes equally long.
    // The closing stop is sent either way.
    game.settings.sound_on = 0;
    award_bonus(game.machine, game.settings.sound_on, game.round.score, 10);
    std::vector<Call> silent(18, wait(50));
    silent.push_back(stop());
    EXPECT_EQ(platform.calls, silent);
    EXPECT_EQ(round.score, 27);
}

TEST_F(RoundEnd, BonusComesEveryRabbitsPerBonusOnEachLevel) {
    for (int level = 1; level <= 5; ++level) {
        SCOPED_TRACE(level);
        const int per_bonus = level_row(level).rabbits_per_bonus;
        game.settings.level = static_cast<std::uint8_t>(level);
        game.settings.sound_on = 0;
        game.machine.graphics.frame = FrameBuffer{};
        board = Board{};
        round.score = 100;
        round.length = 55;
        round.mongoose_count = 0;
        round.spawn_counter = 40;
        round.spawn_interval = 190;

        // One rabbit short of the bonus must change nothing: no points and no platform calls. The
        // same state with one more rabbit then has to give the bonus.
        round.rabbits_since_bonus = static_cast<std::int16_t>(per_bonus - 1);
        platform.calls.clear();
        check_bonus(game.machine, game.settings, board, round);
        EXPECT_EQ(round.score, 100);
        EXPECT_TRUE(platform.calls.empty());

        round.rabbits_since_bonus = static_cast<std::int16_t>(per_bonus);
        if (level > 1) {
            put_mongoose_for_bonus();
        }
        check_bonus(game.machine, game.settings, board, round);
        EXPECT_EQ(round.score, 110);
        EXPECT_EQ(round.rabbits_since_bonus, 0);
        EXPECT_TRUE(
            status_shows(screen(), " Level " + std::to_string(level) + "  Length 55  Score 110  "));
        if (level == 1) {
            EXPECT_EQ(round.spawn_counter, 40) << "nothing to clear on level 1";
            EXPECT_EQ(round.spawn_interval, 190);
            EXPECT_EQ(platform.waited_ms(), 900);
        } else {
            EXPECT_EQ(round.mongoose_count, 0);
            EXPECT_EQ(round.spawn_counter, 0);
            EXPECT_EQ(round.spawn_interval, 220);
            // The 900 ms of flashing plus 120 ms for clearing the one mongoose placed above. Level
            // 1 clears nothing and so waits only the 900 ms.
            EXPECT_EQ(platform.waited_ms(), 900 + 120);
        }
    }
}

// ---- the death animation ----------------------------------------------------

TEST_F(RoundEnd, DeathAnimationPaintsAndReleasesEveryNodeHeadFirst) {
    // Both passes expect a stop and a 40 ms wait for each node, and only the tone depends on the
    // setting. The second pass can build its ring afresh only because the first leaves it empty.
    for (const bool sound : {true, false}) {
        SCOPED_TRACE(sound);
        platform.calls.clear();
        platform.screens_at_waits.clear();
        game.settings.sound_on = sound ? 1 : 0;
        game.machine.graphics.frame = FrameBuffer{};
        // Tail first, head last; two nodes share a cell, as after an underground crossing.
        const std::vector<std::pair<int, int>> cells{{1, 1}, {2, 1},   {3, 1},  {3, 2},
                                                     {2, 1}, {63, 37}, {30, 20}};
        make_ring(cells);
        draw_cell(game.machine, 31, 20, SPR_HEAD_RIGHT);  // the cell it ran into

        play_death_animation(game.machine, game.settings, round.snake);

        EXPECT_TRUE(round.snake.empty());
        std::vector<Call> expected;
        for (std::size_t i = 0; i < cells.size(); ++i) {
            if (sound) {
                expected.push_back(tone(500));
            }
            expected.push_back(stop());
            expected.push_back(wait(40));
        }
        EXPECT_EQ(platform.calls, expected);
        EXPECT_EQ(platform.waited_ms(), 40 * static_cast<int>(cells.size()));
        for (const auto& [x, y] : cells) {
            EXPECT_TRUE(cell_shows(x, y, SPR_MONGOOSE));
        }
        // The animation paints the cells of the ring's nodes and no others, so the head drawn in
        // the cell it ran into stays visible.
        EXPECT_TRUE(cell_shows(31, 20, SPR_HEAD_RIGHT));
        // The head goes first, then the tail and on round the ring.
        ASSERT_EQ(platform.screens_at_waits.size(), cells.size());
        EXPECT_TRUE(cell_shows(platform.screens_at_waits[0], 30, 20, SPR_MONGOOSE));
        EXPECT_TRUE(cell_blank(platform.screens_at_waits[0], 1, 1));
        EXPECT_TRUE(cell_shows(platform.screens_at_waits[1], 1, 1, SPR_MONGOOSE));
        EXPECT_TRUE(cell_blank(platform.screens_at_waits[1], 2, 1));
        // The node next to the head in the list comes last. With seven nodes the head is in
        // picture 0, the tail in picture 1, and (63, 37) appears only in picture 6.
        EXPECT_TRUE(cell_blank(platform.screens_at_waits[5], 63, 37));
        EXPECT_TRUE(cell_shows(platform.screens_at_waits[6], 63, 37, SPR_MONGOOSE));
    }
}

TEST_F(RoundEnd, DeathAnimationOfASingleNodeAndOfNoRing) {
    // Here the head is also the tail, and it must be shown and released once: one wait of 40 ms.
    // The second call finds an empty ring and must add no time.
    make_ring({{10, 10}});
    play_death_animation(game.machine, game.settings, round.snake);
    EXPECT_TRUE(round.snake.empty());
    EXPECT_EQ(platform.waited_ms(), 40);
    play_death_animation(game.machine, game.settings, round.snake);  // nothing left to release
    EXPECT_EQ(platform.waited_ms(), 40);
}

TEST_F(RoundEnd, RunEndingDuringTheAnimationLeavesTheRestReleasable) {
    make_ring({{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}});
    // Two waits return and the third throws. By then the head and the nodes at (1, 1) and (2, 1)
    // are gone, which leaves (3, 1) and (4, 1).
    platform.last_wait = 2;
    EXPECT_THROW(play_death_animation(game.machine, game.settings, round.snake), ProgramEnd);
    ASSERT_FALSE(round.snake.empty());
    // The run ended in the third wait: the ring still holds the two nodes not
    // yet shown and frees them with the game; the sanitizer build would report
    // a leak or a second release.
    int left = 0;
    // The ring is closed, so the walk starts at the tail and ends on returning to it. The left ==
    // 0 test lets the first step through, and the ring must not be empty, which is asserted above.
    for (const SnakeNode* node = round.snake.tail(); left == 0 || node != round.snake.tail();
         node = node->next) {
        ++left;
    }
    EXPECT_EQ(left, 2);
}

// ---- the place in the table -------------------------------------------------

TEST_F(RoundEnd, ScoreRankFindsTheFirstStrictlyLowerEntry) {
    struct Case {
        std::vector<std::int32_t> table;
        std::int32_t score;
        int place;
    };
    // The place counts from 0, and 10 means no place. An equal score ranks below those already
    // there: 40 against 50, 40, 40, 30 passes three entries and gets place 3. Places not listed
    // hold 0, so a score of 0 or less finds nothing lower in an empty table.
    const Case cases[] = {
        {{}, 0, 10},
        {{}, 1, 0},
        {{}, -3, 10},
        {{50, 40, 40, 30}, 40, 3},
        {{50, 40, 40, 30}, 41, 1},
        {{50, 40, 40, 30}, 50, 1},
        {{50, 40, 40, 30}, 51, 0},
        {{50, 40, 40, 30}, 1, 4},
        {{7, 7, 7, 7, 7, 7, 7, 7, 7, 7}, 7, 10},
        {{7, 7, 7, 7, 7, 7, 7, 7, 7, 7}, 8, 0},
        {{9, 8, 7, 6, 5, 4, 3, 2, 1, 1}, 1, 10},
        {{9, 8, 7, 6, 5, 4, 3, 2, 1, 0}, 1, 9},
        {{100000, 40000, -1, -1, -1, -1, -1, -1, -1, -1}, 0, 2},
        {{100000, 40000}, 70000, 1},
    };
    for (const Case& c : cases) {
        for (int level : {1, 4}) {
            game.scores = HighScoreTable{};
            set_scores(level, c.table);
            // Fills a neighbouring level with scores above any tried here: the level after 1 and
            // the level before 4. Reading the wrong row in either direction would then give 10
            // where a better place is expected.
            set_scores(level == 1 ? 2 : 3, std::vector<std::int32_t>(10, 1'000'000));
            game.settings.level = static_cast<std::uint8_t>(level);
            round.score = c.score;
            EXPECT_EQ(score_rank(game.scores, game.settings.level, game.round.score), c.place)
                << "score " << c.score << " level " << level;
        }
    }
}

// ---- the end of a round -----------------------------------------------------

TEST_F(RoundEnd, RoundWithoutAPlaceWaitsForOneCharacter) {
    // Ten entries equal to the score leave no place, since a tie does not rank. This sends
    // end_round down the path without a name entry or a save.
    set_scores(2, std::vector<std::int32_t>(10, 50));
    round.score = 50;
    make_ring({{1, 1}, {2, 1}, {3, 1}});
    platform.press(0x48, 0);  // an extended key: 0 now, its scan code later
    platform.press('x');

    end_round(game);

    EXPECT_TRUE(round.snake.empty());
    std::vector<Call> expected;
    for (int i = 0; i < 3; ++i) {
        expected.insert(expected.end(), {tone(500), stop(), wait(40)});
    }
    expected.push_back(wait(100));
    EXPECT_EQ(platform.calls, expected);
    EXPECT_EQ(platform.keys.size(), 1U) << "one key taken";
    ASSERT_TRUE(game.machine.pending_scan_code.has_value()) << "its scan code is left";
    EXPECT_EQ(*game.machine.pending_scan_code, 0x48);
    EXPECT_TRUE(platform.files.empty());
    // Said outside the picture from before the key is read until it is.
    const std::vector<FakePlatform::WaitingShown> waiting{{true, 2}, {false, 1}};
    EXPECT_EQ(platform.waiting_shown, waiting);
}

TEST_F(RoundEnd, RoundWithAPlaceGoesToTheVictoryAndTheTable) {
    // 75 falls between 80 and 70, so it takes place 2 and moves 70 down to place 3.
    set_scores(2, {90, 80, 70});
    round.score = 75;
    make_ring({{1, 1}, {2, 1}});
    // All keys are queued before the call because end_round does not return until its screens have
    // read them. The name, its Return and the space are five keys, and the empty queue checked
    // below shows that each was used.
    for (const char c : std::string("Ann\r")) {
        platform.press(c);
    }
    platform.press(' ');  // leaves the high-score screen

    end_round(game);

    EXPECT_TRUE(round.snake.empty());
    EXPECT_EQ(entry_score(game.scores, 2, 2), 75);
    EXPECT_EQ(entry_score(game.scores, 2, 3), 70);
    EXPECT_EQ(entry_name(game.scores, 2, 2), "Ann");
    EXPECT_EQ(platform.files.count("clx.dat"), 1U);
    EXPECT_TRUE(platform.keys.empty());
    EXPECT_TRUE(platform.waiting_shown.empty()) << "these screens ask for their keys";
}

}  // namespace
}  // namespace coilix
