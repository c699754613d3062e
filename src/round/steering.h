#pragma once

#include <array>
#include <cstdint>

#include "screen/machine.h"
#include "screen/sprites.h"
#include "state/game_settings.h"
#include "state/snake_ring.h"

namespace coilix {

// The class of a steering key; 0 to 3 equal the Direction of its four-key meaning.
enum class KeyIndex : std::uint8_t {
    KEY_UP = 0,
    KEY_RIGHT = 1,
    KEY_DOWN = 2,
    KEY_LEFT = 3,
    KEY_ESC = 4,
    KEY_OTHER = 5
};

using DirectionRow = std::array<Direction, 4>;
using PieceRow = std::array<std::uint8_t, 4>;
using TurnDirectionRow = std::array<Direction, 2>;
using TurnPieceRow = std::array<std::uint8_t, 2>;

// Four-key mode, [current direction][key]. The key of the opposite direction
// stops the round: the snake cannot turn back on itself.
inline constexpr std::array<DirectionRow, 4> FourKeyDirection{{
    {Direction::DIR_UP, Direction::DIR_RIGHT, Direction::DIR_STOP, Direction::DIR_LEFT},
    {Direction::DIR_UP, Direction::DIR_RIGHT, Direction::DIR_DOWN, Direction::DIR_STOP},
    {Direction::DIR_STOP, Direction::DIR_RIGHT, Direction::DIR_DOWN, Direction::DIR_LEFT},
    {Direction::DIR_UP, Direction::DIR_STOP, Direction::DIR_DOWN, Direction::DIR_LEFT},
}};

// The neck piece joins the side the snake came in by with the side of the new
// direction. Where the key stops the round no piece is used; 0 stands there.
inline constexpr std::array<PieceRow, 4> FourKeyPiece{{
    {SPR_BODY_V, SPR_BEND_SE, 0, SPR_BEND_SW},
    {SPR_BEND_NW, SPR_BODY_H, SPR_BEND_SW, 0},
    {0, SPR_BEND_NE, SPR_BODY_V, SPR_BEND_NW},
    {SPR_BEND_NE, 0, SPR_BEND_SE, SPR_BODY_H},
}};

// Two-key mode, [current direction][turn: 0 left, 1 right], a quarter turn
// to the snake's own left or right.
inline constexpr std::array<TurnDirectionRow, 4> TwoKeyDirection{{
    {Direction::DIR_LEFT, Direction::DIR_RIGHT},
    {Direction::DIR_UP, Direction::DIR_DOWN},
    {Direction::DIR_RIGHT, Direction::DIR_LEFT},
    {Direction::DIR_DOWN, Direction::DIR_UP},
}};

inline constexpr std::array<TurnPieceRow, 4> TwoKeyPiece{{
    {SPR_BEND_SW, SPR_BEND_SE},
    {SPR_BEND_NW, SPR_BEND_SW},
    {SPR_BEND_NE, SPR_BEND_NW},
    {SPR_BEND_SE, SPR_BEND_NE},
}};

// Waits for the next key from the keyboard service and returns its scan code.
std::uint8_t read_scan_code(Machine& machine);

// Classifies a scan code against the configured keys (up, right, down, left,
// then Esc, which also sets the direction to DIR_STOP).
KeyIndex key_index(const GameSettings& settings, Direction& direction, std::uint8_t scan_code);

// Reads one key and returns the body piece for the neck; may change direction.
std::uint8_t steer(Machine& machine, const GameSettings& settings, Direction& direction,
                   std::uint8_t piece);

}  // namespace coilix
