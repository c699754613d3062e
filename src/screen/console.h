#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "screen/machine.h"

namespace coilix {

inline constexpr int TEXT_COLUMNS = 40;  // the text grid of the graphics screen
inline constexpr int TEXT_ROWS = 25;
// The console's text window, that of the text mode the program started in.
inline constexpr int CONSOLE_WINDOW_COLUMNS = 80;
inline constexpr int CONSOLE_WINDOW_ROWS = 25;

// Moves the text cursor; a position outside the console's window is ignored.
void set_text_cursor(Machine& machine, int column, int row);

// Prints at the cursor: literal characters, and each "%i" replaced by the next
// value in decimal. Each character replaces its whole 8 x 8 cell.
void print_text(Machine& machine, std::string_view format,
                std::initializer_list<std::int64_t> values = {});

void print_at(Machine& machine, int column, int row, std::string_view format,
              std::initializer_list<std::int64_t> values = {});

// The console line input's buffer: byte 0 the room for the characters and
// the closing Enter, byte 1 the count, then the characters and a zero byte.
inline constexpr std::size_t LINE_BUFFER_BYTES = 22;
inline constexpr std::uint8_t LINE_ROOM = 20;
using LineBuffer = std::array<std::uint8_t, LINE_BUFFER_BYTES>;

// Reads a line with echo at the cursor: Backspace takes back the last
// character, Esc the whole line, Enter ends it; once 19 characters are in,
// every other key is refused. If the player closes the window meanwhile, the
// line typed so far is taken as if Enter had been pressed.
void read_line(Machine& machine, LineBuffer& buffer);

}  // namespace coilix
