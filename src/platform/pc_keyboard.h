#pragma once

#include <cstdint>
#include <optional>

#include "platform/platform.h"

namespace coilix {

// Scan codes of the US PC keyboard that the game knows by number.
namespace scan {
inline constexpr std::uint8_t ESC = 1;
inline constexpr std::uint8_t BACKSPACE = 14;
inline constexpr std::uint8_t TAB = 15;
inline constexpr std::uint8_t ENTER = 28;
inline constexpr std::uint8_t SPACE = 57;
inline constexpr std::uint8_t F1 = 59;
inline constexpr std::uint8_t HOME = 71;
inline constexpr std::uint8_t UP = 72;
inline constexpr std::uint8_t PAGE_UP = 73;
inline constexpr std::uint8_t LEFT = 75;
inline constexpr std::uint8_t KEYPAD_5 = 76;
inline constexpr std::uint8_t RIGHT = 77;
inline constexpr std::uint8_t END = 79;
inline constexpr std::uint8_t DOWN = 80;
inline constexpr std::uint8_t PAGE_DOWN = 81;
inline constexpr std::uint8_t INSERT = 82;
inline constexpr std::uint8_t DELETE = 83;
}  // namespace scan

// The key of a US keyboard that types the printable ASCII character c
// (space included), with Shift implied where the character needs it.
std::optional<KeyPress> key_for_char(char c);

// The character that Shift gives on the US key whose plain character is
// `plain`; empty when no key types `plain` without Shift.
std::optional<char> shifted_char(char plain);

}  // namespace coilix
