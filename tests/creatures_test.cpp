// Rabbits, mongooses, holes and the creatures' sounds, one operation at a time.
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "round/creature_sounds.h"
#include "round/holes.h"
#include "round/mongooses.h"
#include "round/rabbits.h"
#include "round/random_target.h"
#include "round_ops_fixture.h"

namespace coilix {
namespace {

using testing::Call;
using testing::stop;
using testing::tone;
using testing::wait;

class Creatures : public testing::RoundOps {
  protected:
    // Puts rabbit 0 on (x, y), marked and drawn as place_rabbit leaves it.
    void put_rabbit(int x, int y) {
        round.rabbits[0] = {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 79};
        board.cell(x, y) = CELL_RABBIT;
        draw_cell(game.machine, x, y, SPR_RABBIT);
    }
    // Puts mongoose `slot` on (x, y), marked and drawn.
    void put_mongoose(int slot, int x, int y, std::uint8_t age = 20) {
        round.mongooses[static_cast<std::size_t>(slot)] = {static_cast<std::uint8_t>(x),
                                                           static_cast<std::uint8_t>(y), age};
        board.cell(x, y) = CELL_MONGOOSE;
        draw_cell(game.machine, x, y, SPR_MONGOOSE);
    }
    std::vector<Call> bite_calls() const {
        std::vector<Call> calls{tone(350), wait(60)};
        for (int freq_hz = 200; freq_hz >= 101; --freq_hz) {
            calls.push_back(tone(freq_hz));
            calls.push_back(wait(6));
        }
        calls.push_back(stop());
        return calls;
    }
};

// ---- place_rabbit -----------------------------------------------------------

TEST_F(Creatures, RabbitTakesTheFirstDrawnEmptyCellAndDrawsXThenY) {
    // Block the first three cells the generator will draw, whatever they are.
    Random replay = game.machine.random;
    std::vector<std::pair<int, int>> drawn;
    for (int i = 0; i < 4; ++i) {
        const int x = 1 + replay.next() % 63;
        const int y = 1 + replay.next() % 37;
        drawn.emplace_back(x, y);
    }
    const std::uint8_t blockers[] = {CELL_SNAKE, CELL_HOLE, CELL_MONGOOSE};
    for (int i = 0; i < 3; ++i) {
        board.cell(drawn[static_cast<std::size_t>(i)].first,
                   drawn[static_cast<std::size_t>(i)].second) = blockers[i];
    }
    ASSERT_EQ(board.cell(drawn[3].first, drawn[3].second), CELL_EMPTY);

    place_rabbit(game.machine, board, round.rabbits[0], false);

    EXPECT_EQ(round.rabbits[0].x, drawn[3].first);
    EXPECT_EQ(round.rabbits[0].y, drawn[3].second);
    EXPECT_EQ(round.rabbits[0].age, 0);
    EXPECT_EQ(board.cell(drawn[3].first, drawn[3].second), CELL_RABBIT);
    EXPECT_TRUE(cell_shows(drawn[3].first, drawn[3].second, SPR_RABBIT));
    EXPECT_EQ(game.machine.random.state, replay.state) << "exactly eight draws";
    EXPECT_TRUE(platform.calls.empty());
}

TEST_F(Creatures, RabbitNeverLandsOnAnOccupiedCell) {
    // Every code but empty, on all cells except a scattered few.
    for (const std::uint8_t code : {CELL_SNAKE, CELL_MONGOOSE, CELL_RABBIT, CELL_HOLE}) {
        fill_field(code);
        const std::set<std::pair<int, int>> free_cells{{1, 1}, {63, 37}, {32, 19}, {7, 30}};
        for (const auto& [x, y] : free_cells) {
            board.cell(x, y) = CELL_EMPTY;
        }
        for (int slot = 0; slot < RABBIT_COUNT; ++slot) {
            RabbitSlot& rabbit = round.rabbits[static_cast<std::size_t>(slot)];
            place_rabbit(game.machine, board, rabbit, false);
            if (slot < 4) {
                EXPECT_TRUE(free_cells.contains({rabbit.x, rabbit.y}))
                    << "code " << int(code) << " at " << int(rabbit.x) << "," << int(rabbit.y);
                EXPECT_EQ(board.cell(rabbit.x, rabbit.y), CELL_RABBIT);
            } else {
                // The four free cells are taken: the fifth rabbit waits off the field.
                EXPECT_FALSE(rabbit_on_field(rabbit));
            }
        }
    }
}

TEST_F(Creatures, RabbitOnBoardLeavesItsCellEmptyAndErased) {
    put_rabbit(10, 10);
    place_rabbit(game.machine, board, round.rabbits[0], true);
    const RabbitSlot& rabbit = round.rabbits[0];
    ASSERT_FALSE(rabbit.x == 10 && rabbit.y == 10) << "seed chosen so that it moves";
    EXPECT_EQ(board.cell(10, 10), CELL_EMPTY);
    EXPECT_TRUE(cell_blank(10, 10));
    EXPECT_EQ(board.cell(rabbit.x, rabbit.y), CELL_RABBIT);
    EXPECT_TRUE(cell_shows(rabbit.x, rabbit.y, SPR_RABBIT));
    EXPECT_EQ(rabbit.age, 0);
}

TEST_F(Creatures, RabbitCanComeBackToTheCellItLeft) {
    // Its own cell is the only one free once it has left it.
    fill_field(CELL_SNAKE);
    put_rabbit(40, 20);
    place_rabbit(game.machine, board, round.rabbits[0], true);
    EXPECT_EQ(round.rabbits[0].x, 40);
    EXPECT_EQ(round.rabbits[0].y, 20);
    EXPECT_EQ(board.cell(40, 20), CELL_RABBIT);
    EXPECT_TRUE(cell_shows(40, 20, SPR_RABBIT)) << "erased and drawn again";
}

TEST_F(Creatures, RabbitWaitsOffAFullFieldAndComesBackWhenACellFrees) {
    fill_field(CELL_SNAKE);
    const Random before = game.machine.random;
    const Board board_before = board;

    place_rabbit(game.machine, board, round.rabbits[2], false);
    const RabbitSlot& rabbit = round.rabbits[2];
    EXPECT_FALSE(rabbit_on_field(rabbit));
    EXPECT_EQ(rabbit.age, 0) << "due again after a full lifetime";
    EXPECT_EQ(game.machine.random.state, before.state) << "no draws on a full field";
    EXPECT_EQ(board.cells, board_before.cells);
    EXPECT_EQ(screen().pixels, FrameBuffer{}.pixels);

    // Due again while the field is still full: nothing to take off, nothing to put.
    place_rabbit(game.machine, board, round.rabbits[2], true);
    EXPECT_FALSE(rabbit_on_field(rabbit));
    EXPECT_EQ(board.cells, board_before.cells);
    EXPECT_EQ(board.cell(0, 0), CELL_EMPTY);
    EXPECT_EQ(screen().pixels, FrameBuffer{}.pixels);

    board.cell(5, 33) = CELL_EMPTY;
    place_rabbit(game.machine, board, round.rabbits[2], true);
    EXPECT_EQ(rabbit.x, 5);
    EXPECT_EQ(rabbit.y, 33);
    EXPECT_EQ(board.cell(5, 33), CELL_RABBIT);
    EXPECT_TRUE(cell_shows(5, 33, SPR_RABBIT));
}

// The search falls back on a scan from a random start when the draws keep
// missing; tested with a small bound and draws that never hit.
TEST(RandomTarget, ScansFromARandomStartAfterTheBound) {
    struct Case {
        std::uint16_t seed;
        std::vector<int> acceptable;
    };
    const Case cases[] = {{1, {3}}, {2, {0, 6}}, {77, {8}}, {500, {1, 2, 3, 4, 5, 6, 7}}};
    for (const Case& c : cases) {
        Random random;
        random.seed(c.seed);
        Random replay = random;
        int draws = 0;
        const auto miss = [&draws](Random& r) {
            ++draws;
            r.next();
            return CellTarget{-1, -1};
        };
        const auto accept = [&c](CellTarget t) {
            for (const int i : c.acceptable) {
                if (t.x == i) {
                    return true;
                }
            }
            return false;
        };
        const auto candidate = [](int i) { return CellTarget{i, 0}; };
        const std::optional<CellTarget> found = draw_target(random, 5, 9, miss, accept, candidate);
        for (int i = 0; i < 5; ++i) {
            replay.next();
        }
        const int start = replay.next() % 9;
        int expected = -1;
        for (int i = 0; i < 9 && expected < 0; ++i) {
            if (accept(candidate((start + i) % 9))) {
                expected = (start + i) % 9;
            }
        }
        ASSERT_TRUE(found.has_value());
        EXPECT_EQ(found->x, expected) << "seed " << c.seed;
        EXPECT_EQ(draws, 5);
        EXPECT_EQ(random.state, replay.state);
    }
}

TEST(RandomTarget, NothingAcceptableMeansNoDraws) {
    Random random;
    random.seed(9);
    int draws = 0;
    const auto found = draw_target(
        random, RANDOM_DRAW_LIMIT, 9,
        [&draws](Random& r) {
            ++draws;
            r.next();
            return CellTarget{};
        },
        [](CellTarget) { return false; },
        [](int i) {
            return CellTarget{i, 0};
        });
    EXPECT_FALSE(found.has_value());
    EXPECT_EQ(draws, 0);
    EXPECT_EQ(random.state, 9U);
}

// ---- step_mongoose ----------------------------------------------------------

TEST_F(Creatures, MongooseStepsByItsDrawOrStaysAtTheEdge) {
    struct Case {
        int x, y, dx, dy;
        int end_x, end_y;
    };
    const Case cases[] = {
        {30, 20, 1, 1, 31, 21}, {30, 20, -1, 0, 29, 20}, {30, 20, 0, 0, 30, 20},
        {63, 20, 1, 0, 63, 20}, {63, 20, 1, -1, 63, 20}, {63, 20, -1, 0, 62, 20},
        {1, 20, -1, 0, 1, 20},  {1, 20, -1, 1, 1, 20},   {30, 1, 0, -1, 30, 1},
        {30, 1, 1, -1, 30, 1},  {30, 37, 0, 1, 30, 37},  {30, 37, -1, 1, 30, 37},
        {63, 37, 1, 1, 63, 37}, {1, 1, -1, -1, 1, 1},    {1, 1, 1, 1, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x << "," << c.y << " draws " << c.dx << "," << c.dy);
        board = Board{};
        game.machine.graphics.frame = FrameBuffer{};
        put_mongoose(0, c.x, c.y, 20);
        game.machine.random.seed(seed_for_step(c.dx, c.dy));
        step_mongoose(game.machine, game.settings, board, round, 0, true);
        const MongooseSlot& mongoose = round.mongooses[0];
        EXPECT_EQ(mongoose.x, c.end_x);
        EXPECT_EQ(mongoose.y, c.end_y);
        EXPECT_EQ(mongoose.age, 0);
        EXPECT_EQ(board.cell(c.end_x, c.end_y), CELL_MONGOOSE);
        EXPECT_TRUE(cell_shows(c.end_x, c.end_y, SPR_MONGOOSE));
        if (c.end_x != c.x || c.end_y != c.y) {
            EXPECT_EQ(board.cell(c.x, c.y), CELL_EMPTY);
            EXPECT_TRUE(cell_blank(c.x, c.y));
        }
        EXPECT_EQ(board.cell(0, c.y), CELL_EMPTY);
        EXPECT_EQ(board.cell(c.x, 0), CELL_EMPTY);
        EXPECT_TRUE(platform.calls.empty());
    }
}

TEST_F(Creatures, MongooseNeverStepsOntoAHoleARabbitOrAMongoose) {
    // Around (30, 20): every kind of obstacle, one empty cell at (31, 21).
    const std::uint8_t ring[] = {CELL_HOLE,   CELL_RABBIT,   CELL_MONGOOSE, CELL_HOLE,
                                 CELL_RABBIT, CELL_MONGOOSE, CELL_HOLE};
    const std::pair<int, int> around[] = {{29, 19}, {30, 19}, {31, 19}, {29, 20},
                                          {31, 20}, {29, 21}, {30, 21}};
    std::set<std::pair<int, int>> ends;
    for (std::uint16_t seed = 1; seed <= 60; ++seed) {
        board = Board{};
        for (std::size_t i = 0; i < 7; ++i) {
            board.cell(around[i].first, around[i].second) = ring[i];
        }
        put_mongoose(0, 30, 20, 20);
        game.machine.random.seed(seed);
        step_mongoose(game.machine, game.settings, board, round, 0, true);
        const MongooseSlot& mongoose = round.mongooses[0];
        ends.insert({mongoose.x, mongoose.y});
        for (std::size_t i = 0; i < 7; ++i) {
            EXPECT_EQ(board.cell(around[i].first, around[i].second), ring[i]);
        }
    }
    const std::set<std::pair<int, int>> allowed{{30, 20}, {31, 21}};
    EXPECT_EQ(ends, allowed) << "both the stay and the one free cell occur, nothing else";
}

TEST_F(Creatures, MongooseSteppingOntoTheSnakeBites) {
    // A body piece of the snake at (31, 20).
    board.cell(31, 20) = CELL_SNAKE;
    draw_cell(game.machine, 31, 20, SPR_BODY_H);
    put_mongoose(0, 30, 20, 20);
    round.alive = 1;
    game.machine.random.seed(seed_for_step(1, 0));

    step_mongoose(game.machine, game.settings, board, round, 0, true);

    EXPECT_EQ(round.alive, 0);
    EXPECT_EQ(round.mongooses[0].x, 31);
    EXPECT_EQ(board.cell(31, 20), CELL_MONGOOSE);
    EXPECT_EQ(platform.calls, bite_calls());
    // Drawn by XOR over the snake's piece.
    const Image& body = game.machine.sprite_set[SPR_BODY_H];
    const Image& mongoose = game.machine.sprite_set[SPR_MONGOOSE];
    for (int row = 0; row < 5; ++row) {
        for (int column = 0; column < 5; ++column) {
            EXPECT_EQ(screen().at(cell_left(31) + column, cell_top(20) + row),
                      image_pixel(body, column, row) ^ image_pixel(mongoose, column, row));
        }
    }
}

TEST_F(Creatures, MongooseComesOutOfItsHoleOntoANeighbour) {
    round.selected_hole = 0;
    draw_holes(game.machine, game.board, game.round.selected_hole);
    const Hole hole = HOLES[0];
    std::set<std::pair<int, int>> ends;
    for (std::uint16_t seed = 1; seed <= 40; ++seed) {
        for (int x = 15; x <= 17; ++x) {
            for (int y = 10; y <= 12; ++y) {
                if (x != hole.x || y != hole.y) {
                    board.cell(x, y) = CELL_EMPTY;
                }
            }
        }
        game.machine.graphics.frame = FrameBuffer{};
        paint_cell(game.machine, hole.x, hole.y, SPR_HOLE_OCCUPIED);
        round.mongooses[3] = {hole.x, hole.y, 7};
        game.machine.random.seed(seed);
        step_mongoose(game.machine, game.settings, board, round, 3, false);
        const MongooseSlot& mongoose = round.mongooses[3];
        EXPECT_LE(std::abs(mongoose.x - hole.x), 1);
        EXPECT_LE(std::abs(mongoose.y - hole.y), 1);
        EXPECT_FALSE(mongoose.x == hole.x && mongoose.y == hole.y);
        EXPECT_EQ(mongoose.age, 7) << "the first step keeps the random age";
        EXPECT_EQ(board.cell(hole.x, hole.y), CELL_HOLE);
        EXPECT_TRUE(cell_shows(hole.x, hole.y, SPR_HOLE_OCCUPIED)) << "nothing erased";
        EXPECT_EQ(board.cell(mongoose.x, mongoose.y), CELL_MONGOOSE);
        EXPECT_TRUE(cell_shows(mongoose.x, mongoose.y, SPR_MONGOOSE));
        ends.insert({mongoose.x, mongoose.y});
    }
    EXPECT_GT(ends.size(), 3U);
}

TEST_F(Creatures, WalledInMongooseStaysInItsHoleWithoutDrawing) {
    round.selected_hole = 1;
    draw_holes(game.machine, game.board, game.round.selected_hole);
    const Hole hole = HOLES[1];
    const std::uint8_t walls[] = {CELL_RABBIT, CELL_MONGOOSE, CELL_HOLE};
    int i = 0;
    for (int x = hole.x - 1; x <= hole.x + 1; ++x) {
        for (int y = hole.y - 1; y <= hole.y + 1; ++y) {
            if (x != hole.x || y != hole.y) {
                board.cell(x, y) = walls[i++ % 3];
            }
        }
    }
    EXPECT_FALSE(mongoose_can_step(board, hole.x, hole.y));
    const Board board_before = board;
    const FrameBuffer screen_before = screen();
    const Random random_before = game.machine.random;
    round.mongooses[0] = {hole.x, hole.y, 3};

    step_mongoose(game.machine, game.settings, board, round, 0, false);

    EXPECT_EQ(board.cells, board_before.cells);
    EXPECT_EQ(screen().pixels, screen_before.pixels);
    EXPECT_EQ(game.machine.random.state, random_before.state);
    EXPECT_EQ(round.alive, 1);
}

// ---- draw_holes -------------------------------------------------------------

TEST_F(Creatures, HolesAreCopiedOverWhateverTheCellsShowed) {
    for (int selected = 0; selected <= HOLE_NONE; ++selected) {
        SCOPED_TRACE(selected);
        for (const Hole& hole : HOLES) {
            draw_cell(game.machine, hole.x, hole.y, SPR_RABBIT);  // stray pixels
            board.cell(hole.x, hole.y) = CELL_EMPTY;
        }
        round.selected_hole = static_cast<std::uint8_t>(selected);
        draw_holes(game.machine, game.board, game.round.selected_hole);
        for (int h = 0; h < HOLE_COUNT; ++h) {
            const Hole& hole = HOLES[static_cast<std::size_t>(h)];
            EXPECT_TRUE(
                cell_shows(hole.x, hole.y, h == selected ? SPR_HOLE_OCCUPIED : SPR_HOLE_EMPTY));
            EXPECT_EQ(board.cell(hole.x, hole.y), CELL_HOLE);
        }
    }
    EXPECT_EQ(cell_left(HOLES[3].x), 237);
    EXPECT_EQ(cell_top(HOLES[3].y), 131);
}

// ---- clear_mongooses --------------------------------------------------------

TEST_F(Creatures, ClearingMongoosesDoesNothingOnLevelOne) {
    game.settings.level = 1;
    put_mongoose(0, 5, 5);
    round.mongoose_count = 1;
    round.spawn_counter = 160;
    round.spawn_interval = 180;
    round.selected_hole = 2;
    const Board board_before = board;
    const FrameBuffer screen_before = screen();

    clear_mongooses(game.machine, game.settings, board, round);

    EXPECT_TRUE(platform.calls.empty());
    EXPECT_EQ(board.cells, board_before.cells);
    EXPECT_EQ(screen().pixels, screen_before.pixels);
    EXPECT_EQ(round.mongoose_count, 1);
    EXPECT_EQ(round.spawn_counter, 160);
    EXPECT_EQ(round.spawn_interval, 180);
    EXPECT_EQ(round.selected_hole, 2);
}

TEST_F(Creatures, ClearingMongoosesRemovesEachWithSweepAndPause) {
    struct Case {
        int mongooses;
        bool sound;
    };
    for (const Case c : {Case{0, true}, Case{3, true}, Case{3, false}, Case{1, true}}) {
        SCOPED_TRACE(::testing::Message() << c.mongooses << " sound " << c.sound);
        platform.calls.clear();
        board = Board{};
        game.machine.graphics.frame = FrameBuffer{};
        game.settings.sound_on = c.sound ? 1 : 0;
        const std::pair<int, int> at[] = {{5, 5}, {63, 37}, {20, 30}};
        for (int i = 0; i < c.mongooses; ++i) {
            put_mongoose(i, at[i].first, at[i].second);
        }
        round.mongoose_count = static_cast<std::uint8_t>(c.mongooses);
        round.spawn_counter = 170;
        round.spawn_interval = 186;
        round.selected_hole = 3;
        paint_cell(game.machine, HOLES[3].x, HOLES[3].y, SPR_HOLE_OCCUPIED);

        clear_mongooses(game.machine, game.settings, board, round);

        std::vector<Call> expected;
        for (int i = 0; i < c.mongooses; ++i) {
            if (c.sound) {
                for (int j = 1; j <= 1499; ++j) {
                    expected.push_back(tone(2000 + j));
                }
            }
            expected.push_back(stop());
            expected.push_back(wait(120));
        }
        EXPECT_EQ(platform.calls, expected);
        EXPECT_EQ(platform.waited_ms(), 120 * c.mongooses);
        for (int i = 0; i < c.mongooses; ++i) {
            EXPECT_EQ(board.cell(at[i].first, at[i].second), CELL_EMPTY);
            EXPECT_TRUE(cell_blank(at[i].first, at[i].second));
        }
        EXPECT_EQ(round.mongoose_count, 0);
        EXPECT_EQ(round.spawn_counter, 0);
        EXPECT_EQ(round.spawn_interval, 220);
        EXPECT_EQ(round.selected_hole, HOLE_NONE);
        for (const Hole& hole : HOLES) {
            EXPECT_TRUE(cell_shows(hole.x, hole.y, SPR_HOLE_EMPTY));
            EXPECT_EQ(board.cell(hole.x, hole.y), CELL_HOLE);
        }
    }
}

// ---- sounds -----------------------------------------------------------------

TEST_F(Creatures, BiteSoundFallsAndIsSilentWithSoundOff) {
    bite_sound(game.machine, game.settings.sound_on);
    EXPECT_EQ(platform.calls, bite_calls());
    EXPECT_EQ(platform.waited_ms(), 660);

    platform.calls.clear();
    game.settings.sound_on = 0;
    bite_sound(game.machine, game.settings.sound_on);
    EXPECT_TRUE(platform.calls.empty());
}

TEST_F(Creatures, CatchSoundChirpsFiveRandomNotes) {
    Random replay = game.machine.random;
    catch_sound(game.machine, game.settings.sound_on);
    std::vector<Call> expected;
    for (int i = 0; i < 5; ++i) {
        const int freq_hz = 400 + replay.next() % 300;
        ASSERT_GE(freq_hz, 400);
        ASSERT_LE(freq_hz, 699);
        expected.insert(expected.end(), {tone(freq_hz), wait(60), stop(), wait(10)});
    }
    expected.push_back(stop());
    EXPECT_EQ(platform.calls, expected);
    EXPECT_EQ(game.machine.random.state, replay.state);

    // Without sound: no draw and no wait, only the closing stop.
    platform.calls.clear();
    game.settings.sound_on = 0;
    catch_sound(game.machine, game.settings.sound_on);
    EXPECT_EQ(platform.calls, std::vector<Call>{stop()});
    EXPECT_EQ(game.machine.random.state, replay.state);
}

}  // namespace
}  // namespace coilix
