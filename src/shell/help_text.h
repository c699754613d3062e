#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "screen/sprites.h"

namespace coilix {

// One line of the help text with where and in which colour it is written.
struct HelpLine {
    int x{0};
    int y{0};
    int colour{0};
    std::string_view text{};
};

// HelpText: the spaces inside the lines are gaps that the pictures fill, so
// they are part of the text. With 8-pixel characters, column c of a line
// begins at pixel x = 5 + 8c.
inline constexpr int HELP_TEXT_X = 5;
inline constexpr std::array<HelpLine, 13> HelpText{{
    {HELP_TEXT_X, 3, 1, "Using two ( control mode 2 )  or  four"},
    {HELP_TEXT_X, 15, 1, "( control mode 4 ) keys you may direct"},
    {HELP_TEXT_X, 27, 1, "the  voracious  COILIX        . Having"},
    {HELP_TEXT_X, 39, 1, "eaten a rabbit      Coilix is growing."},
    {HELP_TEXT_X, 51, 1, "It is dangerous to meet a mongoose   ."},
    {HELP_TEXT_X, 63, 1, "Coilix can creep  in  the  empty holes"},
    {HELP_TEXT_X, 75, 1, "     of mongooses. It is better not to"},
    {HELP_TEXT_X, 87, 1, "creep into the  hole   where the owner"},
    {HELP_TEXT_X, 99, 1, "is present."},
    {HELP_TEXT_X, 118, 1, "         Successful hunting !"},
    // The table of the modes and their default keys, set off in colour 3.
    {HELP_TEXT_X, 140, 3, "   mode            default keys"},
    {HELP_TEXT_X, 152, 3, "    4         '2' '4' '6' '8' (num)"},
    {HELP_TEXT_X, 164, 3, "    2             '1'  '2' (num)"},
}};

// One sprite put into a gap of the help text, its top-left pixel at (x, y).
struct HelpPicture {
    std::int16_t x{0};
    std::int16_t y{0};
    std::int16_t sprite{0};
};

// HelpPictures, put in this order.
inline constexpr std::array<HelpPicture, 10> HelpPictures{{
    // A six-cell snake moving right, after the name on line 2.
    {200, 28, SPR_TAIL_RIGHT},
    {205, 28, SPR_BODY_H},
    {210, 28, SPR_BODY_H},
    {215, 28, SPR_BODY_H},
    {220, 28, SPR_BODY_H},
    {225, 28, SPR_HEAD_RIGHT},
    // A rabbit after "a rabbit" on line 3.
    {137, 40, SPR_RABBIT},
    // A mongoose after "a mongoose" on line 4.
    {288, 52, SPR_MONGOOSE},
    // An empty hole in the leading spaces of line 6, which goes on from
    // "empty holes" at the end of line 5.
    {21, 76, SPR_HOLE_EMPTY},
    // A hole with its owner after "hole" on line 7.
    {174, 88, SPR_HOLE_OCCUPIED},
}};

}  // namespace coilix
