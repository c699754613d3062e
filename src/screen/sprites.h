/*
 * Numbers the sprites and gives the sizes by which the two picture strips are cut, so the
 * constants, the array lengths and the strips have to change together.
 */
#pragma once

#include <array>
#include <cstdint>

#include "screen/image.h"

namespace coilix {

// The eighteen 5 x 5 sprites, numbered by their place in the sprite strip.
// Heads and tails follow the directions: up, right, down, left.
inline constexpr std::uint8_t SPR_MONGOOSE = 0;
inline constexpr std::uint8_t SPR_RABBIT = 1;
inline constexpr std::uint8_t SPR_BEND_SE = 2;
inline constexpr std::uint8_t SPR_BEND_SW = 3;
inline constexpr std::uint8_t SPR_BEND_NE = 4;
inline constexpr std::uint8_t SPR_BEND_NW = 5;
inline constexpr std::uint8_t SPR_BODY_H = 6;
inline constexpr std::uint8_t SPR_BODY_V = 7;
// In the order of Direction's numbers: SPR_HEAD_UP plus 3, the number of DIR_LEFT, is 11,
// SPR_HEAD_LEFT; the tails from 12 work the same way.
inline constexpr std::uint8_t SPR_HEAD_UP = 8;
inline constexpr std::uint8_t SPR_HEAD_RIGHT = 9;
inline constexpr std::uint8_t SPR_HEAD_DOWN = 10;
inline constexpr std::uint8_t SPR_HEAD_LEFT = 11;
inline constexpr std::uint8_t SPR_TAIL_UP = 12;
inline constexpr std::uint8_t SPR_TAIL_RIGHT = 13;
inline constexpr std::uint8_t SPR_TAIL_DOWN = 14;
inline constexpr std::uint8_t SPR_TAIL_LEFT = 15;
inline constexpr std::uint8_t SPR_HOLE_OCCUPIED = 16;
inline constexpr std::uint8_t SPR_HOLE_EMPTY = 17;

// Count times size must match the strip: 18 * 5 gives 90 columns, and for the level frames 3 * 28
// gives 84.
inline constexpr int SPRITE_COUNT = 18;
inline constexpr int SPRITE_SIZE = 5;
inline constexpr int LEVEL_FRAME_COUNT = 3;
inline constexpr int LEVEL_FRAME_WIDTH = 28;
inline constexpr int LEVEL_FRAME_HEIGHT = 18;

using SpriteSet = std::array<Image, SPRITE_COUNT>;
using LevelFrames = std::array<Image, LEVEL_FRAME_COUNT>;

}  // namespace coilix
