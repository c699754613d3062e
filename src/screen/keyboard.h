#pragma once

#include <cstdint>

#include "platform/platform.h"
#include "screen/machine.h"

namespace coilix {

inline constexpr std::uint8_t CHAR_ENTER = 13;
inline constexpr std::uint8_t CHAR_ESC = 27;
inline constexpr std::uint8_t CHAR_BACKSPACE = 8;

// Reads one character without echo, waiting for a key. A key without a
// character (cursor and function keys) gives 0 first and its scan code at the
// next call.
std::uint8_t read_char(Machine& machine);

// Waits for the next key from the keyboard service and removes it.
KeyPress read_bios_key(Machine& machine);

// read_char on a screen that does not ask for the key, with the backend
// saying outside the picture that the game waits for one.
std::uint8_t read_char_waiting_silently(Machine& machine);

// True while a key waits; does not remove it.
bool key_waiting(Machine& machine);

}  // namespace coilix
