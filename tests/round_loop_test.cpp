// The round's set-up and its tick loop at the level of the round's own
// operations: routes of the snake driven key by key, with the board and the
// screen checked against the state after every tick.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "round/enter_cell.h"
#include "round/holes.h"
#include "round/snake_movement.h"
#include "round_fixture.h"
#include "support/headless_run.h"

namespace coilix {
namespace {

using testing::Cell;
using testing::PRESS_DOWN;
using testing::PRESS_ESC;
using testing::PRESS_LEFT;
using testing::PRESS_RIGHT;
using testing::PRESS_UP;
using testing::RoundFixture;

using Tones = std::vector<std::pair<std::int64_t, int>>;

// Board and screen agree with the state of the round.
void expect_consistent(const RoundFixture& f, bool skip_holes = false) {
    // gtest evaluates a streamed message only when the expectation fails, so the dereference runs
    // just when a mismatch was returned. Both checks are non-fatal: a wrong board still lets the
    // screen be compared, and one tick can report both.
    const std::optional<Cell> board = testing::board_mismatch(f.game);
    EXPECT_FALSE(board) << "board differs at " << testing::to_string(*board);
    const std::optional<Cell> screen = testing::field_mismatch(f.game, skip_holes);
    EXPECT_FALSE(screen) << "screen differs at " << testing::to_string(*screen);
}

// Drives the snake: keys[k] is pressed before tick k (1-based). After each
// tick the board and screen are checked and `after` sees the fixture.
template <typename After>
TickOutcome drive(RoundFixture& f, int ticks, const std::map<int, KeyPress>& keys, After after) {
    // Starting from go_on lets the loop begin and is also the result for zero ticks. The tick that
    // ends the round is the last one played, so a key planned for a later tick is not pressed.
    TickOutcome outcome = TickOutcome::go_on;
    for (int k = 1; k <= ticks && outcome == TickOutcome::go_on; ++k) {
        const auto key = keys.find(k);
        outcome = f.tick(key == keys.end() ? std::nullopt : std::optional<KeyPress>(key->second));
        SCOPED_TRACE(::testing::Message() << "tick " << k);
        // The checks also run after the tick in which the snake dies; first_drawn_node allows for
        // a head node that stayed behind. A key that stops the round does not belong in `keys`: it
        // sets direction to DIR_STOP, and expected_field picks the head sprite from direction.
        expect_consistent(f);
        after(k, outcome);
    }
    return outcome;
}

// For routes where only the agreement of board, screen and state matters from tick to tick; an
// empty callback stands in for `after`.
TickOutcome drive(RoundFixture& f, int ticks, const std::map<int, KeyPress>& keys) {
    return drive(f, ticks, keys, [](int, TickOutcome) {});
}

// From the start, right along row 1 to column 16 (10 ticks), then down
// column 16: tick 20 enters hole 0 at (16, 11), tick 36 hole 2 at (16, 27).
const std::map<int, KeyPress> DOWN_COLUMN_16{{11, PRESS_DOWN}};

// What set-up must derive from a level: level 3, for instance, gives a mongoose_limit of 6 and
// ticks of 70 ms.
struct LevelCase {
    int level;
    std::uint8_t mongoose_limit;
    std::uint16_t tick_ms;
};

TEST(RoundSetUp, BuildsTheSnakeBoardHolesAndRabbitsOnAClearedFramedScreen) {
    for (const LevelCase c : {LevelCase{1, 0, 120}, LevelCase{2, 4, 90}, LevelCase{3, 6, 70},
                              LevelCase{4, 8, 60}, LevelCase{5, 10, 50}}) {
        SCOPED_TRACE(::testing::Message() << "level " << c.level);
        RoundFixture f(c.level);
        // Leftovers of an earlier round that set-up must not keep.
        f.board().cells.fill(CELL_MONGOOSE);
        // Colour 3 is neither the cleared 0 nor the frame's 1 expected below, so a pixel that
        // set-up left alone fails a check.
        f.game.machine.graphics.frame.pixels.fill(3);
        // Each value set here differs from the one expected after set-up, such as length 9 against
        // 0 or alive 0 against 1. A field that set-up forgot therefore fails its own expectation.
        f.round().spawn_counter = 77;
        f.round().grew = 1;
        f.round().above_ground = 0;
        f.round().alive = 0;
        f.round().length = 9;
        f.round().rabbits_since_bonus = 9;
        f.round().mongoose_count = 3;
        f.round().selected_hole = 2;
        f.set_up();

        const RoundState& r = f.round();
        const std::vector<const SnakeNode*> ring = f.ring();
        // The size is asserted because fixed indexes up to 4 follow. ring() starts at the oldest
        // node, so node i lies on column i + 1 and the last one, on column 6, is the head.
        ASSERT_EQ(ring.size(), 6u);
        for (std::size_t i = 0; i < ring.size(); ++i) {
            EXPECT_EQ(ring[i]->x, i + 1);
            EXPECT_EQ(ring[i]->y, 1);
            EXPECT_EQ(ring[i]->dir, Direction::DIR_RIGHT);
            EXPECT_EQ(ring[i]->visible, 1);
        }
        EXPECT_EQ(ring.front()->piece, SPR_TAIL_RIGHT);
        EXPECT_EQ(ring[1]->piece, SPR_BODY_H);
        EXPECT_EQ(ring[4]->piece, SPR_BODY_H);
        EXPECT_EQ(r.snake.head(), ring.back());
        EXPECT_EQ(r.head_x, 6);
        EXPECT_EQ(r.head_y, 1);
        EXPECT_EQ(r.direction, Direction::DIR_RIGHT);
        EXPECT_EQ(r.pending_piece, SPR_BODY_H);
        EXPECT_EQ(r.grew, 0);
        EXPECT_EQ(r.above_ground, 1);
        EXPECT_EQ(r.alive, 1);
        EXPECT_EQ(r.length, 0);
        EXPECT_EQ(r.rabbits_since_bonus, 0);
        EXPECT_EQ(r.mongoose_count, 0);
        EXPECT_EQ(r.mongoose_limit, c.mongoose_limit);
        EXPECT_EQ(r.tick_ms, c.tick_ms);
        EXPECT_EQ(r.spawn_counter, 0);
        EXPECT_EQ(r.spawn_interval, 220);
        EXPECT_EQ(r.selected_hole, HOLE_NONE);
        // The ages are staggered by 15, giving 0, 15, 30, 45 and 60, so that the rabbits do not
        // all reach the end of their lifetime in the same tick.
        for (int i = 0; i < RABBIT_COUNT; ++i) {
            EXPECT_EQ(r.rabbits[static_cast<std::size_t>(i)].age, 15 * i);
        }
        for (int x = 1; x <= 6; ++x) {
            EXPECT_EQ(f.board().cell(x, 1), CELL_SNAKE);
        }
        // Snake, holes and rabbits marked, everything else (column 0 and row 0
        // included) empty; the field shows exactly them.
        expect_consistent(f);

        // The frame lies one pixel outside the 63 by 37 cells of 5 pixels. Cell column 1 starts at
        // x 2 and column 63 ends at 316; row 1 starts at y 1 and row 37 ends at 185.
        const FrameBuffer& screen = f.game.machine.graphics.frame;
        for (int x = 1; x <= 317; ++x) {
            EXPECT_EQ(screen.at(x, 0), 1);
            EXPECT_EQ(screen.at(x, 186), 1);
        }
        for (int y = 0; y <= 186; ++y) {
            EXPECT_EQ(screen.at(1, y), 1);
            EXPECT_EQ(screen.at(317, y), 1);
        }
        // Outside the frame the screen is cleared; set-up draws no status line.
        EXPECT_EQ(testing::count_colour(screen, 0, 0, 0, 199, 0), 200);
        EXPECT_EQ(testing::count_colour(screen, 318, 0, 319, 199, 0), 2 * 200);
        EXPECT_EQ(testing::count_colour(screen, 0, 187, 319, 199, 0), 320 * 13);
    }
}

// The cells stay in slot order and leave the ages out, so two rounds compare equal only if each
// slot got the same place.
std::vector<std::pair<int, int>> rabbit_cells(const RoundState& round) {
    std::vector<std::pair<int, int>> cells;
    for (const RabbitSlot& rabbit : round.rabbits) {
        cells.emplace_back(rabbit.x, rabbit.y);
    }
    return cells;
}

TEST(RoundSetUp, RabbitsDependOnTheLow16BitsOfTheClockInSeconds) {
    // A new fixture for each call leaves the clock as the only difference between two results.
    const auto rabbits_at = [](std::int64_t epoch_s, std::int64_t now_ms) {
        RoundFixture f;
        f.fake.epoch_s = epoch_s;
        f.fake.now_ms = now_ms;
        f.set_up();
        return rabbit_cells(f.round());
    };
    EXPECT_EQ(rabbits_at(1000, 0), rabbits_at(1000, 999)) << "same second, same rabbits";
    // 1000 ms of running time carry the clock into second 1001, while 999 ms stay within second
    // 1000. In the last comparison 65536 + 5 and 5 have the same low 16 bits.
    EXPECT_NE(rabbits_at(1000, 0), rabbits_at(1000, 1000));
    EXPECT_EQ(rabbits_at(5, 0), rabbits_at(65536 + 5, 0));
}

TEST(RoundLoop, UntouchedRabbitsMoveFirstAtTicks20To80AndEveryTickWaitsTickMs) {
    for (const LevelCase c : {LevelCase{1, 0, 120}, LevelCase{5, 10, 50}}) {
        RoundFixture f(c.level);
        f.set_up();
        // Keep row 1 free so that the snake, moving right, eats nothing.
        for (int i = 0; i < RABBIT_COUNT; ++i) {
            const RabbitSlot& rabbit = f.round().rabbits[static_cast<std::size_t>(i)];
            if (rabbit.y == 1 || rabbit.y == 2) {
                // move_rabbit sets the age to 0, which would put off the first move to tick 80.
                // The old age is put back so that a rabbit taken out of the way keeps its place in
                // the timetable.
                const std::uint8_t age = rabbit.age;
                f.move_rabbit(i, {10 + i, 20});
                f.round().rabbits[static_cast<std::size_t>(i)].age = age;
            }
        }
        std::map<int, int> first_move;  // rabbit -> tick
        drive(f, 80, {}, [&](int k, TickOutcome) {
            for (int i = 0; i < RABBIT_COUNT; ++i) {
                // The age is read after the tick, when a rabbit that has not moved is at least 1.
                // Zero therefore marks a new placement, even for slot 0, which starts at 0 but is
                // already 1 after tick 1.
                if (f.round().rabbits[static_cast<std::size_t>(i)].age == 0 &&
                    !first_move.contains(i)) {
                    first_move[i] = k;
                }
            }
        });
        // A rabbit moves when its age reaches 80, so slot 4, starting at 60, goes at tick 20, and
        // slot 3, starting at 45, at tick 35. Slot 0 needs the whole 80 ticks.
        EXPECT_EQ(first_move, (std::map<int, int>{{4, 20}, {3, 35}, {2, 50}, {1, 65}, {0, 80}}));
        EXPECT_EQ(f.round().length, 0);
        // One call a tick means that the pause is the only thing asked of the platform: no tone,
        // and no second wait.
        EXPECT_EQ(f.fake.calls.size(), 80u);
        for (const auto& call : f.fake.calls) {
            EXPECT_EQ(call, (testing::FakePlatform::Call{testing::FakePlatform::Call::Kind::wait,
                                                         c.tick_ms}));
        }
    }
}

TEST(RoundLoop, EscOrAReversingKeyEndsTheRoundBeforeTheSnakeMoves) {
    struct StopCase {
        const char* name;
        std::uint8_t mode;
        Direction direction;
        KeyPress key;
    };
    for (const StopCase c :
         {StopCase{"Esc, four keys", CONTROL_FOUR_KEYS, Direction::DIR_RIGHT, PRESS_ESC},
          StopCase{"Esc, two keys", CONTROL_TWO_KEYS, Direction::DIR_DOWN, PRESS_ESC},
          StopCase{"left while moving right", CONTROL_FOUR_KEYS, Direction::DIR_RIGHT, PRESS_LEFT},
          StopCase{"up while moving down", CONTROL_FOUR_KEYS, Direction::DIR_DOWN, PRESS_UP}}) {
        SCOPED_TRACE(c.name);
        RoundFixture f;
        f.game.settings.control_mode = c.mode;
        f.set_up();
        // A few ticks first, the snake turned down where the case needs it.
        const std::map<int, KeyPress> keys = c.direction == Direction::DIR_DOWN
                                                 ? std::map<int, KeyPress>{{3, PRESS_DOWN}}
                                                 : std::map<int, KeyPress>{};
        // The DOWN key at tick 3 makes the last two ticks run downwards. In the two-key case the
        // key is consumed without a turn, so the direction has to be set by hand below.
        drive(f, 4, keys);
        if (c.mode == CONTROL_TWO_KEYS) {
            f.round().direction = c.direction;  // the two-key route has no DOWN key
        }
        // The state before the stop is kept and compared as a whole. expect_consistent would not
        // do here, because the picture it builds depends on direction, which the stop overwrites
        // and the two-key case has already changed without redrawing the head.
        const Board board = f.board();
        const FrameBuffer screen = f.game.machine.graphics.frame;
        const Cell head = f.head_cell();
        const std::size_t calls = f.fake.calls.size();
        const std::uint8_t pending = f.round().pending_piece;

        EXPECT_EQ(f.tick(c.key), TickOutcome::stopped);
        EXPECT_EQ(f.round().direction, Direction::DIR_STOP);
        // Stopping is not dying: alive stays 1, and only the outcome and DIR_STOP tell that the
        // round is over.
        EXPECT_EQ(f.round().alive, 1);
        EXPECT_EQ(f.head_cell(), head);
        EXPECT_EQ(f.round().pending_piece, pending);
        EXPECT_EQ(f.board().cells, board.cells);
        EXPECT_EQ(f.game.machine.graphics.frame.pixels, screen.pixels);
        EXPECT_EQ(f.fake.calls.size(), calls) << "no pause, no tone";
    }
}

// Keys faster than the ticks wait in the buffer: one a tick, in order. Two
// quick TURN LEFTs send the snake back along the row above.
TEST(RoundLoop, OneKeyATickAndTheRestWaitInTheBuffer) {
    RoundFixture f;
    f.game.settings.control_mode = CONTROL_TWO_KEYS;
    f.set_up();
    f.park_rabbits();
    // TURN RIGHT, on, TURN LEFT: the snake on row 3, heading right.
    drive(f, 4, {{1, PRESS_RIGHT}, {3, PRESS_LEFT}});
    // Tick 1 turns down to (6, 2), tick 2 goes on to (6, 3), tick 3 turns back to the right onto
    // (7, 3), and tick 4 reaches (8, 3).
    ASSERT_EQ(f.head_cell(), (Cell{8, 3}));
    // Both keys go in before a single tick. The first turns the snake from right to up, the second
    // from up to left; read in one tick, they would together be a reversal.
    f.fake.keys.push_back(PRESS_LEFT);
    f.fake.keys.push_back(PRESS_LEFT);
    EXPECT_EQ(f.tick(), TickOutcome::go_on);
    EXPECT_EQ(f.head_cell(), (Cell{8, 2}));
    EXPECT_EQ(f.fake.keys.size(), 1u);
    EXPECT_EQ(f.tick(), TickOutcome::go_on);
    EXPECT_EQ(f.head_cell(), (Cell{7, 2}));
    EXPECT_EQ(f.round().direction, Direction::DIR_LEFT);
    // The snake entered (8, 3) from the west and left it to the north, so the piece left there
    // joins those two sides.
    EXPECT_TRUE(testing::cell_shows(f.game, {8, 3}, SPR_BEND_NW));
    expect_consistent(f);
}

TEST(RoundLoop, TheHeadWrapsAtAllFourEdges) {
    struct WrapCase {
        Direction direction;
        Cell from;
        Cell to;
    };
    // Columns run from 1 to 63 and rows from 1 to 37. The last two cases end on an edge cell
    // without crossing it, which catches a wrap that comes one step too early.
    for (const WrapCase c : {WrapCase{Direction::DIR_UP, {20, 1}, {20, 37}},
                             WrapCase{Direction::DIR_RIGHT, {63, 9}, {1, 9}},
                             WrapCase{Direction::DIR_DOWN, {63, 37}, {63, 1}},
                             WrapCase{Direction::DIR_LEFT, {1, 37}, {63, 37}},
                             WrapCase{Direction::DIR_LEFT, {2, 37}, {1, 37}},
                             WrapCase{Direction::DIR_DOWN, {5, 36}, {5, 37}}}) {
        // move_head is tried on a bare state: direction and the head's cell are all that is filled
        // in, with no snake or board behind it.
        RoundState round;
        round.direction = c.direction;
        round.head_x = static_cast<std::uint8_t>(c.from.x);
        round.head_y = static_cast<std::uint8_t>(c.from.y);
        move_head(round);
        EXPECT_EQ((Cell{round.head_x, round.head_y}), c.to) << testing::to_string(c.from);
    }

    // A whole route across the four edges: up out of row 1, left out of
    // column 1, down out of row 37, right out of column 63.
    RoundFixture f;
    f.set_up();
    f.park_rabbits();
    const std::map<int, KeyPress> keys{
        {1, PRESS_UP}, {2, PRESS_LEFT}, {8, PRESS_DOWN}, {9, PRESS_RIGHT}};
    const std::map<int, Cell> heads{{1, {6, 37}},  {2, {5, 37}}, {6, {1, 37}},
                                    {7, {63, 37}}, {8, {63, 1}}, {9, {1, 1}}};
    const TickOutcome outcome = drive(f, 9, keys, [&](int k, TickOutcome) {
        if (heads.contains(k)) {
            EXPECT_EQ(f.head_cell(), heads.at(k)) << "tick " << k;
        }
    });
    EXPECT_EQ(outcome, TickOutcome::go_on);
    // Six nodes hold the last six head cells: (3, 37), (2, 37), (1, 37), (63, 37), (63, 1) and (1,
    // 1). The oldest of them is the tail, so the body follows across the edges.
    EXPECT_EQ(f.tail_cell(), (Cell{3, 37}));
}

TEST(RoundLoop, EatingGrowsTheSnakeAndTheTailStandsStillOneTickPerRabbit) {
    RoundFixture f(1, true);
    f.set_up();
    f.park_rabbits();
    f.move_rabbit(0, {7, 1});
    f.move_rabbit(1, {8, 1});
    f.move_rabbit(2, {9, 1});
    // Starting at 216 shows both the step of 2 for each rabbit and the ceiling: 218, then 220,
    // then still 220.
    f.round().spawn_interval = 216;
    // The tail still moves in tick 1, since growth takes effect one tick after the rabbit is
    // eaten. Rabbits in ticks 1, 2 and 3 hold it on (2, 1) through ticks 2, 3 and 4, and it moves
    // on in tick 5.
    const std::map<int, Cell> tails{{1, {2, 1}}, {2, {2, 1}}, {3, {2, 1}},
                                    {4, {2, 1}}, {5, {3, 1}}, {6, {4, 1}}};
    const std::map<int, std::int16_t> intervals{{1, 218}, {2, 220}, {3, 220}};
    drive(f, 6, {}, [&](int k, TickOutcome) {
        EXPECT_EQ(f.tail_cell(), tails.at(k)) << "tick " << k;
        if (intervals.contains(k)) {
            EXPECT_EQ(f.round().spawn_interval, intervals.at(k)) << "tick " << k;
        }
    });
    EXPECT_EQ(f.head_cell(), (Cell{12, 1}));
    // Six nodes plus three rabbits. By now no spare is left in the ring, and the nine nodes cover
    // columns 4 to 12.
    EXPECT_EQ(f.ring().size(), 9u);
    EXPECT_EQ(f.round().length, 3);
    EXPECT_EQ(f.round().score, 3);
    EXPECT_EQ(f.round().rabbits_since_bonus, 3);
    for (int i = 0; i < 3; ++i) {
        const RabbitSlot& rabbit = f.round().rabbits[static_cast<std::size_t>(i)];
        // A rabbit eaten in tick 1 is placed with age 0 and still ages in that same tick, so after
        // tick 6 slot 0 is 6 old, slot 1 is 5 and slot 2 is 4.
        EXPECT_EQ(rabbit.age, 6 - i) << "placed afresh when eaten";
        EXPECT_EQ(f.board().cell(rabbit.x, rabbit.y), CELL_RABBIT);
    }
    // The eating tone sounds only while the snake grows: no wait inside it.
    EXPECT_EQ(f.tones(), (Tones{{0, 1300}, {0, 0}, {120, 1300}, {120, 0}, {240, 1300}, {240, 0}}));
}

// Down, left, left, up: the head comes back to row 1 on the cell the tail
// leaves in that very tick. With a rabbit eaten just before, the tail stands
// still and the same move is fatal.
TEST(RoundLoop, TheHeadMayEnterTheTailsCellUnlessTheTailStandsStill) {
    for (const bool rabbit_before : {false, true}) {
        SCOPED_TRACE(rabbit_before ? "rabbit eaten the tick before" : "no rabbit");
        RoundFixture f(1, true);
        f.set_up();
        f.park_rabbits();
        if (rabbit_before) {
            // The head reaches (4, 2) in tick 3, so the tail stands still in tick 4, just when the
            // head turns up into it.
            f.move_rabbit(0, {4, 2});
        }
        const std::map<int, KeyPress> keys{{1, PRESS_DOWN}, {2, PRESS_LEFT}, {4, PRESS_UP}};
        drive(f, 3, keys);
        // The tail is on (4, 1) in both cases, because the rabbit of tick 3 delays it only from
        // the next tick. The fourth tick is played by hand below so that state can be set up
        // before it.
        EXPECT_EQ(f.tail_cell(), (Cell{4, 1}));
        // The BONUS check still runs in the tick of death.
        f.round().rabbits_since_bonus = 100;
        // Slots 1 and 2 are watched because slot 0 was placed afresh when it was eaten.
        const std::vector<std::uint8_t> ages{f.round().rabbits[1].age, f.round().rabbits[2].age};
        const std::size_t tones_before = f.tones().size();

        const TickOutcome outcome = f.tick(PRESS_UP);
        expect_consistent(f);
        EXPECT_EQ(f.head_cell(), (Cell{4, 1}));
        if (!rabbit_before) {
            EXPECT_EQ(outcome, TickOutcome::go_on);
            EXPECT_EQ(f.round().snake.head()->x, 4);
            EXPECT_EQ(f.round().snake.head()->y, 1);
            // The tail's mark has to be cleared before the head looks at the cell and marks it. In
            // the other order the head would find CELL_SNAKE there, or its own new mark would be
            // wiped.
            EXPECT_EQ(f.board().cell(4, 1), CELL_SNAKE);
            continue;
        }
        EXPECT_EQ(outcome, TickOutcome::died);
        EXPECT_EQ(f.round().alive, 0);
        EXPECT_EQ(f.round().snake.head()->x, 4) << "the head node stays where it was";
        EXPECT_EQ(f.round().snake.head()->y, 2);
        // The rest of the tick ran: the rabbits aged, the BONUS came, the pause passed.
        EXPECT_EQ(f.round().rabbits[1].age, ages[0] + 1);
        EXPECT_EQ(f.round().rabbits[2].age, ages[1] + 1);
        // One point for the rabbit of tick 3 and ten for the BONUS.
        EXPECT_EQ(f.round().score, 11);
        EXPECT_EQ(f.round().rabbits_since_bonus, 0);
        const Tones tones = f.tones();
        ASSERT_GT(tones.size(), tones_before);
        // Three ticks of 120 ms have passed before the fatal one. The index skips the eating tone
        // already logged in tick 3.
        EXPECT_EQ(tones[tones_before], (std::pair<std::int64_t, int>{360, 650}))
            << "running into the body is silent: the first tone is the BONUS";
        EXPECT_EQ(f.fake.calls.back(),
                  (testing::FakePlatform::Call{testing::FakePlatform::Call::Kind::wait, 120}));
    }
}

// Down column 16 into hole 0, a U-turn underground under the body's last
// visible cell, under a rabbit, and up through hole 2.
TEST(RoundLoop, UndergroundTheSnakePassesUnderItsBodyAndRabbitsAndComesUpThroughAnotherHole) {
    RoundFixture f;
    f.set_up();
    f.park_rabbits();
    f.move_rabbit(0, {17, 12});
    // With a lifetime of 80 ticks, age 0 keeps the rabbits in place for the 50 ticks of the route,
    // so the one on (17, 12) is still there at tick 26.
    for (RabbitSlot& rabbit : f.round().rabbits) {
        rabbit.age = 0;
    }
    const std::map<int, KeyPress> keys{{11, PRESS_DOWN},  {21, PRESS_LEFT}, {22, PRESS_UP},
                                       {23, PRESS_RIGHT}, {25, PRESS_DOWN}, {41, PRESS_LEFT},
                                       {42, PRESS_DOWN}};
    const TickOutcome outcome = drive(f, 50, keys, [&](int k, TickOutcome) {
        const RoundState& r = f.round();
        // Going into hole 0 at tick 20 and coming up through hole 2 at tick 42 each switch the
        // flag within that same tick.
        EXPECT_EQ(r.above_ground, k >= 20 && k < 42 ? 0 : 1) << "tick " << k;
        // The head node's visibility follows one tick later on the way up: the nodes lying on both
        // hole cells are hidden, so the first visible one is that of tick 43 on (16, 28).
        EXPECT_EQ(r.snake.head()->visible, k >= 20 && k <= 42 ? 0 : 1) << "tick " << k;
        if (k == 23) {
            EXPECT_EQ(f.head_cell(), (Cell{16, 10}));
            EXPECT_EQ(f.board().cell(16, 10), CELL_SNAKE) << "the body above stays";
        }
        if (k == 26) {
            EXPECT_EQ(f.head_cell(), (Cell{17, 12}));
            EXPECT_EQ(f.board().cell(17, 12), CELL_RABBIT) << "the rabbit above stays";
            EXPECT_EQ(r.rabbits[0].x, 17);
            EXPECT_EQ(r.rabbits[0].y, 12);
        }
        if (k == 42) {
            EXPECT_EQ(f.head_cell(), (Cell{16, 27}));
            EXPECT_EQ(f.board().cell(16, 27), CELL_HOLE);
        }
        if (k == 43) {
            EXPECT_EQ(f.board().cell(16, 28), CELL_SNAKE) << "above ground again";
        }
    });
    EXPECT_EQ(outcome, TickOutcome::go_on);
    EXPECT_EQ(f.round().length, 0);
    EXPECT_EQ(f.round().score, 0);
    // The whole body has passed through hole 0 by now, and neither the head's entry nor the tail's
    // exit has replaced its code.
    EXPECT_EQ(f.board().cell(16, 11), CELL_HOLE);
}

TEST(RoundLoop, ComingUpThroughTheMarkedHoleCatchesItsMongoose) {
    struct CatchCase {
        std::int16_t interval_before;
        std::int16_t interval_after;
    };
    // A catch takes 10 off the interval while it is long enough: 166 still drops to 156, but 164
    // stays as it is.
    for (const CatchCase c : {CatchCase{220, 210}, CatchCase{166, 156}, CatchCase{164, 164}}) {
        SCOPED_TRACE(::testing::Message() << "spawn_interval " << c.interval_before);
        RoundFixture f(1, true);
        f.set_up();
        f.park_rabbits();
        f.round().selected_hole = 2;
        // The hole was marked behind the game's back, so the holes are redrawn; otherwise the
        // first screen check would miss the occupied sprite on hole 2.
        draw_holes(f.game.machine, f.game.board, f.game.round.selected_hole);
        f.round().spawn_interval = c.interval_before;
        // A count well above 0 makes the reset by the catch visible.
        f.round().spawn_counter = 170;
        drive(f, 35, DOWN_COLUMN_16);
        EXPECT_EQ(f.round().above_ground, 0);
        EXPECT_EQ(f.round().score, 0) << "going down through hole 0 catches nothing";

        EXPECT_EQ(f.tick(), TickOutcome::go_on);
        expect_consistent(f);
        EXPECT_EQ(f.head_cell(), (Cell{16, 27}));
        EXPECT_EQ(f.round().above_ground, 1);
        EXPECT_EQ(f.round().score, 5);
        EXPECT_EQ(f.round().spawn_interval, c.interval_after);
        EXPECT_EQ(f.round().spawn_counter, 0);
        EXPECT_EQ(f.round().selected_hole, HOLE_NONE);
        EXPECT_EQ(f.round().mongoose_count, 0);
        // The catch sound: five chirps of 60 ms with 10 ms between, from 4200 ms.
        const Tones tones = f.tones();
        // Five chirps log a tone and a silence each, and one closing silence follows at 4200 + 5 *
        // 70 = 4550 ms. The start is the 35 pauses of 120 ms before tick 36.
        ASSERT_EQ(tones.size(), 11u);
        for (int i = 0; i < 5; ++i) {
            const auto chirp = tones[static_cast<std::size_t>(2 * i)];
            EXPECT_EQ(chirp.first, 4200 + 70 * i);
            EXPECT_GE(chirp.second, 400);
            EXPECT_LE(chirp.second, 699);
            EXPECT_EQ(tones[static_cast<std::size_t>(2 * i + 1)],
                      (std::pair<std::int64_t, int>{4260 + 70 * i, 0}));
        }
        EXPECT_EQ(tones.back(), (std::pair<std::int64_t, int>{4550, 0}));
    }
}

// The sound of a bite: 350 Hz for 60 ms, then a fall from 200 to 101 Hz in steps of 1 Hz every 6
// ms. The 100 steps take 600 ms, so silence comes 660 ms after the start.
std::vector<std::pair<std::int64_t, int>> bite_tones(std::int64_t start_ms) {
    Tones tones{{start_ms, 350}};
    for (int hz = 200; hz >= 101; --hz) {
        tones.emplace_back(start_ms + 60 + 6 * (200 - hz), hz);
    }
    tones.emplace_back(start_ms + 660, 0);
    return tones;
}

TEST(RoundLoop, CreepingIntoTheMarkedHoleIsABiteAndDeath) {
    RoundFixture f(1, true);
    f.set_up();
    f.park_rabbits();
    f.round().selected_hole = 0;
    draw_holes(f.game.machine, f.game.board, f.game.round.selected_hole);
    // The snake dies at tick 20, on entering hole 0, so the route stops before the 25 ticks asked
    // for. That leaves 19 full pauses before the bite.
    EXPECT_EQ(drive(f, 25, DOWN_COLUMN_16), TickOutcome::died);
    EXPECT_EQ(f.head_cell(), (Cell{16, 11}));
    EXPECT_EQ(f.round().snake.head()->x, 16) << "the head went in";
    // Unlike a collision with a body or a mongoose in the open, the head node moves along with
    // head_x and head_y here, so head_collided is false and the usual picture applies.
    EXPECT_EQ(f.round().snake.head()->y, 11);
    EXPECT_EQ(f.round().above_ground, 0);
    EXPECT_EQ(f.round().alive, 0);
    EXPECT_EQ(f.round().score, 0);
    EXPECT_EQ(f.tones(), bite_tones(19 * 120));
    EXPECT_EQ(f.fake.waited_ms(), 19 * 120 + 660 + 120) << "the tick's pause follows the bite";
}

TEST(RoundLoop, AMongooseInTheWayIsFatalAboveAndBelowGround) {
    for (const bool underground : {false, true}) {
        SCOPED_TRACE(underground ? "underground" : "above ground");
        RoundFixture f(1, true);
        f.set_up();
        f.park_rabbits();
        // Met at tick 22 either way: on row 1 at column 28, or under (16, 13).
        const Cell mongoose = underground ? Cell{16, 13} : Cell{28, 1};
        // With 50 ticks left before its first step the mongoose is still on its cell at tick 22.
        // Column 28 is 22 steps from column 6, and (16, 13) is two ticks beyond hole 0.
        f.add_mongoose(mongoose, 50);
        const std::map<int, KeyPress> keys =
            underground ? DOWN_COLUMN_16 : std::map<int, KeyPress>{};
        EXPECT_EQ(drive(f, 30, keys), TickOutcome::died);
        EXPECT_EQ(f.head_cell(), mongoose);
        EXPECT_EQ(f.round().above_ground, underground ? 0 : 1);
        // The fatal cell keeps the mongoose's code: the head is drawn there but leaves no mark on
        // the board.
        EXPECT_EQ(f.board().cell(mongoose.x, mongoose.y), CELL_MONGOOSE);
        EXPECT_EQ(f.round().snake.head()->x, underground ? 16 : 27)
            << "the head node did not move on";
        EXPECT_EQ(f.tones(), bite_tones(21 * 120));
    }
}

// The tail step for each kind of cell under the oldest node, seen or not.
TEST(RoundLoop, TheTailClearsOnlyTheSnakeMarkOfAVisibleTail) {
    // Visibility of the oldest node, and the board code under it before and after the step. The
    // first case alone changes the board.
    struct TailCase {
        std::uint8_t visible;
        std::uint8_t cell_before;
        std::uint8_t cell_after;
    };
    for (const TailCase c :
         {TailCase{1, CELL_SNAKE, CELL_EMPTY}, TailCase{1, CELL_HOLE, CELL_HOLE},
          TailCase{1, CELL_RABBIT, CELL_RABBIT},
          // Underground tail: the mark belongs to a visible body
          // crossing the same cell later, and stays with it.
          TailCase{0, CELL_SNAKE, CELL_SNAKE}, TailCase{0, CELL_RABBIT, CELL_RABBIT},
          TailCase{0, CELL_EMPTY, CELL_EMPTY}}) {
        SCOPED_TRACE(::testing::Message()
                     << "visible " << int(c.visible) << " cell " << int(c.cell_before));
        RoundFixture f;
        f.set_up();
        SnakeNode& tail = *f.round().snake.head()->next;
        if (c.visible == 0) {
            // Drawing is by XOR, so putting the same tail sprite a second time removes it and
            // leaves the cell black.
            draw_cell(f.game.machine, 1, 1, SPR_TAIL_RIGHT);  // an underground node shows nothing
            tail.visible = 0;
        }
        f.board().cell(1, 1) = c.cell_before;
        // The copy is taken after the tail has been hidden, so the pixels counted below are
        // changed by tail_step alone.
        const FrameBuffer before = f.game.machine.graphics.frame;
        tail_step(f.game.machine, f.board(), f.round());
        EXPECT_EQ(f.board().cell(1, 1), c.cell_after);
        const FrameBuffer& after = f.game.machine.graphics.frame;
        int changed_at_tail = 0;
        for (int y = cell_top(1); y < cell_top(1) + SPRITE_SIZE; ++y) {
            for (int x = cell_left(1); x < cell_left(1) + SPRITE_SIZE; ++x) {
                changed_at_tail += before.at(x, y) != after.at(x, y) ? 1 : 0;
            }
        }
        EXPECT_EQ(changed_at_tail > 0, c.visible == 1) << "only a visible tail is erased";
        // The step also turns the next node's body piece into a tail sprite, whether or not the
        // old tail was visible. An exact match shows that the piece was erased first, since XOR
        // would otherwise mix the two.
        EXPECT_TRUE(testing::cell_shows(f.game, {2, 1}, SPR_TAIL_RIGHT)) << "the new tail";
    }
}

}  // namespace
}  // namespace coilix
