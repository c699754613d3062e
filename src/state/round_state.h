#pragma once

#include <array>
#include <cstdint>

#include "state/snake_ring.h"

namespace coilix {

// The fixed numbers of the game.
struct Tunables {
    std::uint8_t rabbit_lifetime{80};       // ticks before a rabbit moves elsewhere
    std::uint8_t mongoose_step_period{20};  // ticks between two steps of a mongoose
    std::int16_t warning_tick{150};         // countdown value that marks the next hole
    std::int16_t spawn_interval_max{220};   // countdown length at the start and its ceiling
};
inline constexpr Tunables TUNABLES{};

struct LevelRow {
    std::int16_t max_mongooses{0};
    std::int16_t tick_delay_ms{0};
    std::int16_t rabbits_per_bonus{0};
};

inline constexpr int LEVEL_COUNT = 5;
// Row L - 1 holds level L.
inline constexpr std::array<LevelRow, LEVEL_COUNT> LevelTable{{
    {0, 120, 100},
    {4, 90, 80},
    {6, 70, 70},
    {8, 60, 60},
    {10, 50, 50},
}};

inline const LevelRow& level_row(int level) {
    return LevelTable[static_cast<std::size_t>(level - 1)];
}

// Cell codes of the board.
inline constexpr std::uint8_t CELL_EMPTY = 0;
inline constexpr std::uint8_t CELL_SNAKE = 1;
inline constexpr std::uint8_t CELL_MONGOOSE = 2;
inline constexpr std::uint8_t CELL_RABBIT = 3;
inline constexpr std::uint8_t CELL_HOLE = 4;

inline constexpr int FIELD_WIDTH = 63;   // columns 1 to 63
inline constexpr int FIELD_HEIGHT = 37;  // rows 1 to 37

// The field, column by column: cell (x, y) is element 38 x + y. Column 0 and
// row 0 lie outside the field and stay empty.
struct Board {
    static constexpr int columns = FIELD_WIDTH + 1;
    static constexpr int rows = FIELD_HEIGHT + 1;
    std::array<std::uint8_t, columns * rows> cells{};

    std::uint8_t& cell(int x, int y) { return cells[static_cast<std::size_t>(rows * x + y)]; }
    std::uint8_t cell(int x, int y) const { return cells[static_cast<std::size_t>(rows * x + y)]; }
};

struct RabbitSlot {
    std::uint8_t x{0};
    std::uint8_t y{0};
    std::uint8_t age{0};
};

struct MongooseSlot {
    std::uint8_t x{0};
    std::uint8_t y{0};
    std::uint8_t age{0};
};

struct Hole {
    std::uint8_t x{0};
    std::uint8_t y{0};
};

inline constexpr int HOLE_COUNT = 4;
inline constexpr std::array<Hole, HOLE_COUNT> HOLES{{{16, 11}, {48, 11}, {16, 27}, {48, 27}}};
inline constexpr std::uint8_t HOLE_NONE = 4;

inline constexpr int RABBIT_COUNT = 5;
inline constexpr int MONGOOSE_SLOTS = 10;

// The round in play.
struct RoundState {
    SnakeRing snake{};
    std::uint8_t head_x{0};
    std::uint8_t head_y{0};
    Direction direction{Direction::DIR_RIGHT};
    std::uint8_t pending_piece{0};
    std::uint8_t grew{0};
    std::uint8_t above_ground{1};
    std::uint8_t alive{1};
    std::int32_t score{0};
    std::int16_t length{0};
    std::int16_t rabbits_since_bonus{0};
    std::array<RabbitSlot, RABBIT_COUNT> rabbits{};
    std::array<MongooseSlot, MONGOOSE_SLOTS> mongooses{};
    std::uint8_t mongoose_count{0};
    std::uint8_t mongoose_limit{0};
    std::int16_t spawn_counter{0};
    std::int16_t spawn_interval{0};
    std::uint8_t selected_hole{HOLE_NONE};
    std::uint16_t tick_ms{0};
};

}  // namespace coilix
