// Long rounds on every level, in both control modes, steered by a simple
// player that hunts rabbits and dives through holes. After every tick the
// board and the screen must agree with the state of the round, and the ring
// must hold six nodes and one per rabbit eaten.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <optional>
#include <random>

#include "round/snake_movement.h"
#include "round_fixture.h"

namespace coilix {
namespace {

using testing::Cell;
using testing::RoundFixture;

constexpr std::array<std::uint8_t, 4> FOUR_KEY_SCANS{72, 77, 80, 75};  // by direction
constexpr std::uint8_t TURN_LEFT_SCAN = 75;
constexpr std::uint8_t TURN_RIGHT_SCAN = 77;

Cell step(Cell from, int dir) {
    const FieldCell next =
        wrapped_step({static_cast<std::uint8_t>(from.x), static_cast<std::uint8_t>(from.y)},
                     static_cast<Direction>(dir));
    return {next.x, next.y};
}

int wrapped_distance(Cell a, Cell b) {
    const int dx = std::abs(a.x - b.x);
    const int dy = std::abs(a.y - b.y);
    return std::min(dx, FIELD_WIDTH - dx) + std::min(dy, FIELD_HEIGHT - dy);
}

class Player {
  public:
    explicit Player(unsigned seed) : random_(seed) {}

    // The direction to take next: towards the target, avoiding what kills
    // above ground and now and then a random but safe choice.
    std::optional<int> choose(const Game& game) {
        const RoundState& r = game.round;
        const Cell head{r.head_x, r.head_y};
        const Cell target = pick_target(game, head);
        const int current = dir_number(r.direction);
        int best = current;
        int best_score = 1 << 30;
        for (const int turn : {0, 1, 3}) {
            const int dir = (current + turn) % 4;
            const Cell next = step(head, dir);
            const std::uint8_t cell = game.board.cell(next.x, next.y);
            const bool fatal = cell == CELL_MONGOOSE || (cell == CELL_SNAKE && r.above_ground);
            const int score = (fatal ? 100000 : 0) + wrapped_distance(next, target) * 4 +
                              static_cast<int>(random_() % 6);
            if (score < best_score) {
                best_score = score;
                best = dir;
            }
        }
        if (best == current) {
            return std::nullopt;
        }
        return best;
    }

  private:
    Cell pick_target(const Game& game, Cell head) {
        const RoundState& r = game.round;
        if (r.length != last_length_) {
            last_length_ = r.length;
            dive_ = random_() % 3 == 0;
        }
        const bool to_hole = r.above_ground == 0 || dive_;
        if (r.above_ground == 0) {
            dive_ = false;
        }
        Cell best{1, 1};
        int best_distance = 1 << 30;
        const auto consider = [&](Cell c) {
            const int d = wrapped_distance(head, c);
            if (d > 0 && d < best_distance) {
                best_distance = d;
                best = c;
            }
        };
        if (to_hole) {
            for (const Hole& hole : HOLES) {
                consider({hole.x, hole.y});
            }
        } else {
            for (const RabbitSlot& rabbit : r.rabbits) {
                if (rabbit_on_field(rabbit)) {
                    consider({rabbit.x, rabbit.y});
                }
            }
        }
        return best;
    }

    std::mt19937 random_;
    int last_length_{0};
    bool dive_{false};
};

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
    Player player(static_cast<unsigned>(epoch_s * 7 + level));
    for (int k = 1; k <= 1500; ++k) {
        std::optional<KeyPress> key;
        if (const std::optional<int> dir = player.choose(f.game)) {
            if (mode == CONTROL_FOUR_KEYS) {
                key = KeyPress{FOUR_KEY_SCANS[static_cast<std::size_t>(*dir)], 0};
            } else {
                const bool right = *dir == (dir_number(f.round().direction) + 1) % 4;
                key = KeyPress{right ? TURN_RIGHT_SCAN : TURN_LEFT_SCAN, 0};
            }
        }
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
