/*
 * Translates between characters and keys of a US keyboard by searching one table from the top,
 * with no state kept between calls.
 */
#include "platform/pc_keyboard.h"

#include <array>
#include <string_view>

namespace coilix {

namespace {

struct KeyRow {
    std::uint8_t scan_code;
    char plain;
    char shifted;
};

// The size must match the rows: spare ones would be all zero and make key_for_char accept a zero
// character.
constexpr std::array<KeyRow, 48> US_KEYS{{
    {2, '1', '!'},  {3, '2', '@'},   {4, '3', '#'},  {5, '4', '$'},  {6, '5', '%'},
    {7, '6', '^'},  {8, '7', '&'},   {9, '8', '*'},  {10, '9', '('}, {11, '0', ')'},
    {12, '-', '_'}, {13, '=', '+'},  {16, 'q', 'Q'}, {17, 'w', 'W'}, {18, 'e', 'E'},
    {19, 'r', 'R'}, {20, 't', 'T'},  {21, 'y', 'Y'}, {22, 'u', 'U'}, {23, 'i', 'I'},
    {24, 'o', 'O'}, {25, 'p', 'P'},  {26, '[', '{'}, {27, ']', '}'}, {30, 'a', 'A'},
    {31, 's', 'S'}, {32, 'd', 'D'},  {33, 'f', 'F'}, {34, 'g', 'G'}, {35, 'h', 'H'},
    {36, 'j', 'J'}, {37, 'k', 'K'},  {38, 'l', 'L'}, {39, ';', ':'}, {40, '\'', '"'},
    {41, '`', '~'}, {43, '\\', '|'}, {44, 'z', 'Z'}, {45, 'x', 'X'}, {46, 'c', 'C'},
    {47, 'v', 'V'}, {48, 'b', 'B'},  {49, 'n', 'N'}, {50, 'm', 'M'}, {51, ',', '<'},
    {52, '.', '>'}, {53, '/', '?'},  {57, ' ', ' '},
}};

}  // namespace

// Looks in both columns, and the key press carries the character asked for: '1' and '!' both give
// scan code 2, each with its own character.
std::optional<KeyPress> key_for_char(char c) {
    for (const KeyRow& row : US_KEYS) {
        if (row.plain == c || row.shifted == c) {
            return KeyPress{row.scan_code, static_cast<std::uint8_t>(c)};
        }
    }
    return std::nullopt;
}

// Only the plain column is searched: 'a' gives 'A', while 'A' or '!' gives no value.
std::optional<char> shifted_char(char plain) {
    for (const KeyRow& row : US_KEYS) {
        if (row.plain == plain) {
            return row.shifted;
        }
    }
    return std::nullopt;
}

}  // namespace coilix
