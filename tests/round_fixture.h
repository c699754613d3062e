#pragma once

// A round on a fake platform for tests at the level of the round's own
// operations: a set-up game, keys pressed tick by tick, the rabbits moved out
// of the way, and a picture of what the field must show, built from the state.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "round/play_round.h"
#include "round/rabbits.h"
#include "round/round_setup.h"
#include "screen/graphics.h"
#include "screen/layout.h"
#include "screen/sprite_set.h"
#include "state/game.h"
#include "support/fake_platform.h"

namespace coilix::testing {

// Keys as the keyboard service delivers them (scan code, character).
inline constexpr KeyPress PRESS_UP{72, 0};
inline constexpr KeyPress PRESS_DOWN{80, 0};
inline constexpr KeyPress PRESS_LEFT{75, 0};
inline constexpr KeyPress PRESS_RIGHT{77, 0};
inline constexpr KeyPress PRESS_ESC{1, 27};

struct Cell {
    int x{0};
    int y{0};
    bool operator==(const Cell&) const = default;
};

inline std::string to_string(Cell cell) {
    return "(" + std::to_string(cell.x) + ", " + std::to_string(cell.y) + ")";
}

class RoundFixture {
  public:
    explicit RoundFixture(int level = 1, bool sound_on = false) : game(fake) {
        build_sprite_set(game.machine);
        game.settings.level = static_cast<std::uint8_t>(level);
        game.settings.sound_on = sound_on ? 1 : 0;
    }

    FakePlatform fake{};
    Game game;

    RoundState& round() { return game.round; }
    Board& board() { return game.board; }

    void set_up() {
        set_up_round(game.machine, game.settings, game.board, game.round);
        game.round.score = 0;
    }

    // One tick, with a key pressed just before it if given.
    TickOutcome tick(std::optional<KeyPress> key = std::nullopt) {
        if (key) {
            fake.keys.push_back(*key);
        }
        return play_tick(game.machine, game.settings, game.board, game.round);
    }

    // Ticks n times; the key (if any) goes in before the first. Stops early
    // when a tick ends the round and returns how that tick ended.
    TickOutcome ticks(int n, std::optional<KeyPress> key = std::nullopt) {
        TickOutcome outcome = TickOutcome::go_on;
        for (int i = 0; i < n && outcome == TickOutcome::go_on; ++i) {
            outcome = tick(i == 0 ? key : std::nullopt);
        }
        return outcome;
    }

    // Puts rabbit `slot` on (x, y) with age 0, its old picture and mark removed.
    void move_rabbit(int slot, Cell to) {
        RabbitSlot& rabbit = game.round.rabbits[static_cast<std::size_t>(slot)];
        if (rabbit_on_field(rabbit)) {
            draw_cell(game.machine, rabbit.x, rabbit.y, SPR_RABBIT);
            game.board.cell(rabbit.x, rabbit.y) = CELL_EMPTY;
        }
        rabbit = {static_cast<std::uint8_t>(to.x), static_cast<std::uint8_t>(to.y), 0};
        game.board.cell(to.x, to.y) = CELL_RABBIT;
        draw_cell(game.machine, to.x, to.y, SPR_RABBIT);
    }

    // The five rabbits in a row at the bottom right, far from every route of
    // the tests, young enough to stay there for 80 ticks.
    void park_rabbits() {
        for (int i = 0; i < RABBIT_COUNT; ++i) {
            move_rabbit(i, {50 + 2 * i, 35});
        }
    }

    // A mongoose out of a hole, drawn and marked, that will not step for `age_left` ticks.
    void add_mongoose(Cell at, int age_left = 20) {
        MongooseSlot& slot = game.round.mongooses[game.round.mongoose_count];
        slot = {static_cast<std::uint8_t>(at.x), static_cast<std::uint8_t>(at.y),
                static_cast<std::uint8_t>(TUNABLES.mongoose_step_period - age_left)};
        ++game.round.mongoose_count;
        game.board.cell(at.x, at.y) = CELL_MONGOOSE;
        draw_cell(game.machine, at.x, at.y, SPR_MONGOOSE);
    }

    Cell head_cell() const { return {game.round.head_x, game.round.head_y}; }

    // The ring from the oldest node to the head; with `grew` set the oldest is
    // the spare, which is not part of the drawn snake.
    std::vector<const SnakeNode*> ring() const {
        std::vector<const SnakeNode*> nodes;
        const SnakeNode* node = game.round.snake.head()->next;
        do {
            nodes.push_back(node);
            node = node->next;
        } while (node != game.round.snake.head()->next && nodes.size() < 10000);
        return nodes;
    }

    // The tail as the screen shows it: the oldest node, or the one after the spare.
    Cell tail_cell() const {
        const SnakeNode* tail = game.round.snake.head()->next;
        if (game.round.grew != 0) {
            tail = tail->next;
        }
        return {tail->x, tail->y};
    }

    // Virtual time passed in waits, and the speaker calls with their times.
    std::vector<std::pair<std::int64_t, int>> tones() const {
        std::vector<std::pair<std::int64_t, int>> log;
        std::int64_t now = 0;
        for (const FakePlatform::Call& call : fake.calls) {
            if (call.kind == FakePlatform::Call::Kind::wait) {
                now += call.value;
            } else {
                log.emplace_back(now, call.kind == FakePlatform::Call::Kind::tone ? call.value : 0);
            }
        }
        return log;
    }
};

// True after a tick in which the head ran into its body or a mongoose: the
// head node stayed on the cell before.
inline bool head_collided(const RoundState& round) {
    return round.snake.head()->x != round.head_x || round.snake.head()->y != round.head_y;
}

// The oldest node that the screen shows. The oldest node of the ring is not
// drawn when it is the spare after a rabbit, or when the head ran into
// something and did not take over the tail that this tick erased.
inline const SnakeNode* first_drawn_node(const RoundState& round) {
    const SnakeNode* const oldest = round.snake.head()->next;
    return round.grew != 0 || head_collided(round) ? oldest->next : oldest;
}

// What the field must show for the state as it stands: the holes copied,
// then by XOR the rabbits, the mongooses, every visible node of the snake
// (tail sprite, body pieces) and the head sprite at head_x, head_y. After a
// collision the head node still lies on the cell before, showing its neck piece.
inline FrameBuffer expected_field(const Game& game) {
    Graphics g{};
    const SpriteSet& sprites = game.machine.sprite_set;
    const RoundState& round = game.round;
    const auto put = [&](int x, int y, std::uint8_t sprite, PutOp op) {
        putimage(g, cell_left(x), cell_top(y), sprites[sprite], op);
    };
    for (int hole = 0; hole < HOLE_COUNT; ++hole) {
        const Hole& at = HOLES[static_cast<std::size_t>(hole)];
        put(at.x, at.y, hole == round.selected_hole ? SPR_HOLE_OCCUPIED : SPR_HOLE_EMPTY,
            PutOp::COPY_PUT);
    }
    for (const RabbitSlot& rabbit : round.rabbits) {
        if (rabbit_on_field(rabbit)) {
            put(rabbit.x, rabbit.y, SPR_RABBIT, PutOp::XOR_PUT);
        }
    }
    for (int i = 0; i < round.mongoose_count; ++i) {
        const MongooseSlot& mongoose = round.mongooses[static_cast<std::size_t>(i)];
        put(mongoose.x, mongoose.y, SPR_MONGOOSE, PutOp::XOR_PUT);
    }
    const SnakeNode* const head = round.snake.head();
    const SnakeNode* node = first_drawn_node(round);
    const SnakeNode* const tail = node;
    for (; node != head; node = node->next) {
        if (node->visible != 0) {
            put(node->x, node->y,
                node == tail ? static_cast<std::uint8_t>(SPR_TAIL_UP + dir_number(node->dir))
                             : node->piece,
                PutOp::XOR_PUT);
        }
    }
    if (head_collided(round) && head->visible != 0) {
        put(head->x, head->y, head->piece, PutOp::XOR_PUT);
    }
    put(round.head_x, round.head_y,
        static_cast<std::uint8_t>(SPR_HEAD_UP + dir_number(round.direction)), PutOp::XOR_PUT);
    return g.frame;
}

inline bool is_hole_pixel(int x, int y) {
    for (const Hole& hole : HOLES) {
        if (x >= cell_left(hole.x) && x < cell_left(hole.x) + SPRITE_SIZE &&
            y >= cell_top(hole.y) && y < cell_top(hole.y) + SPRITE_SIZE) {
            return true;
        }
    }
    return false;
}

// The first field pixel where the screen differs from the state's picture,
// or nothing. skip_holes: leave the hole cells out (a hole redrawn by copying
// wipes a head sprite that stands on it, and the next XOR leaves a mark there
// until the holes are redrawn again).
inline std::optional<Cell> field_mismatch(const Game& game, bool skip_holes) {
    const FrameBuffer expected = expected_field(game);
    const FrameBuffer& actual = game.machine.graphics.frame;
    for (int y = FieldArea.top; y <= FieldArea.bottom; ++y) {
        for (int x = FieldArea.left; x <= FieldArea.right; ++x) {
            if (skip_holes && is_hole_pixel(x, y)) {
                continue;
            }
            if (expected.at(x, y) != actual.at(x, y)) {
                return Cell{(x + 3) / 5, (y + 4) / 5};
            }
        }
    }
    return std::nullopt;
}

// The first cell whose board code differs from what the state says it must
// hold: CELL_SNAKE under each visible node of the drawn snake, the rabbits,
// the mongooses and the holes, CELL_EMPTY elsewhere (column 0 and row 0 too).
inline std::optional<Cell> board_mismatch(const Game& game) {
    Board expected{};
    const RoundState& round = game.round;
    const SnakeNode* const head = round.snake.head();
    const SnakeNode* node = first_drawn_node(round);
    do {
        if (node->visible != 0) {
            expected.cell(node->x, node->y) = CELL_SNAKE;
        }
        node = node->next;
    } while (node != head->next);
    for (const RabbitSlot& rabbit : round.rabbits) {
        if (rabbit_on_field(rabbit)) {
            expected.cell(rabbit.x, rabbit.y) = CELL_RABBIT;
        }
    }
    for (int i = 0; i < round.mongoose_count; ++i) {
        const MongooseSlot& mongoose = round.mongooses[static_cast<std::size_t>(i)];
        expected.cell(mongoose.x, mongoose.y) = CELL_MONGOOSE;
    }
    for (const Hole& hole : HOLES) {
        expected.cell(hole.x, hole.y) = CELL_HOLE;
    }
    for (int x = 0; x < Board::columns; ++x) {
        for (int y = 0; y < Board::rows; ++y) {
            if (expected.cell(x, y) != game.board.cell(x, y)) {
                return Cell{x, y};
            }
        }
    }
    return std::nullopt;
}

}  // namespace coilix::testing

namespace coilix::testing {

// True when the field cell shows exactly the sprite on black.
inline bool cell_shows(const Game& game, Cell cell, std::uint8_t sprite) {
    const Image& image = game.machine.sprite_set[sprite];
    const FrameBuffer& frame = game.machine.graphics.frame;
    for (int y = 0; y < SPRITE_SIZE; ++y) {
        for (int x = 0; x < SPRITE_SIZE; ++x) {
            if (frame.at(cell_left(cell.x) + x, cell_top(cell.y) + y) != image_pixel(image, x, y)) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace coilix::testing
