#pragma once

// The simple player that steers the long rounds of the tests and the round
// benchmark: it hunts the nearest rabbit, now and then dives through the
// nearest hole, and turns away from whatever would kill it. It reads the
// round's state directly and never allocates, so the benchmark can count the
// allocations of the ticks alone.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <random>

#include "round/rabbits.h"
#include "round/snake_movement.h"
#include "state/game.h"

namespace coilix::testing {

struct BotCell {
    int x{0};
    int y{0};
};

inline BotCell bot_step(BotCell from, int dir) {
    const FieldCell next =
        wrapped_step({static_cast<std::uint8_t>(from.x), static_cast<std::uint8_t>(from.y)},
                     static_cast<Direction>(dir));
    return {next.x, next.y};
}

inline int wrapped_distance(BotCell a, BotCell b) {
    const int dx = std::abs(a.x - b.x);
    const int dy = std::abs(a.y - b.y);
    return std::min(dx, FIELD_WIDTH - dx) + std::min(dy, FIELD_HEIGHT - dy);
}

class BotPlayer {
  public:
    explicit BotPlayer(unsigned seed) : random_(seed) {}

    // The direction to take next: towards the target, avoiding what kills
    // above ground and now and then a random but safe choice. Empty: go on.
    std::optional<int> choose(const Game& game) {
        const RoundState& r = game.round;
        const BotCell head{r.head_x, r.head_y};
        const BotCell target = pick_target(game, head);
        const int current = dir_number(r.direction);
        int best = current;
        int best_score = 1 << 30;
        for (const int turn : {0, 1, 3}) {
            const int dir = (current + turn) % 4;
            const BotCell next = bot_step(head, dir);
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

    // The key that takes the snake in `dir` with the run's keys: the key of
    // the direction with four keys, a quarter turn with two.
    std::optional<KeyPress> choose_key(const Game& game) {
        const std::optional<int> dir = choose(game);
        if (!dir) {
            return std::nullopt;
        }
        const GameSettings& settings = game.settings;
        if (settings.control_mode == CONTROL_FOUR_KEYS) {
            const std::array<std::uint8_t, 4> by_direction{settings.key_up, settings.key_right,
                                                           settings.key_down, settings.key_left};
            return KeyPress{by_direction[static_cast<std::size_t>(*dir)], 0};
        }
        const bool right = *dir == (dir_number(game.round.direction) + 1) % 4;
        return KeyPress{right ? settings.key_right : settings.key_left, 0};
    }

  private:
    BotCell pick_target(const Game& game, BotCell head) {
        const RoundState& r = game.round;
        if (r.length != last_length_) {
            last_length_ = r.length;
            dive_ = random_() % 3 == 0;
        }
        const bool to_hole = r.above_ground == 0 || dive_;
        if (r.above_ground == 0) {
            dive_ = false;
        }
        BotCell best{1, 1};
        int best_distance = 1 << 30;
        const auto consider = [&](BotCell c) {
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

}  // namespace coilix::testing
