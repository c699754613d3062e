/*
 * Writes text and reads a typed line on the graphics screen through one shared cursor,
 * machine.console, which counts from 1. The printing functions and the echo of read_line both go
 * through put_console_char, which paints straight into the frame and advances the column. Nothing
 * here wraps to a new row, and only read_line presents the frame, so printed text shows at the
 * next present.
 */
#include "screen/console.h"

#include <algorithm>
#include <string>

#include "screen/font.h"
#include "screen/keyboard.h"

namespace coilix {

namespace {

// Paints the character's whole cell at the cursor and moves the cursor on.
// Characters beyond the graphics screen's 40 columns are not drawn.
void put_console_char(Machine& machine, std::uint8_t code) {
    Console& console = machine.console;
    // Column 40 covers pixels 312 to 319 and row 25 covers 192 to 199, the last that fit; the
    // cursor may stand further right, and it still advances there.
    if (console.column <= TEXT_COLUMNS && console.row <= TEXT_ROWS) {
        const Glyph& glyph = glyph_for(code);
        const int left = GLYPH_SIZE * (console.column - 1);
        const int top = GLYPH_SIZE * (console.row - 1);
        for (int row = 0; row < GLYPH_SIZE; ++row) {
            for (int column = 0; column < GLYPH_SIZE; ++column) {
                const bool set = (glyph[static_cast<std::size_t>(row)] & (0x80 >> column)) != 0;
                machine.graphics.frame.at(left + column, top + row) =
                    set ? console.text_colour : std::uint8_t{0};
            }
        }
    }
    ++console.column;
}

}  // namespace

void set_text_cursor(Machine& machine, int column, int row) {
    if (column < 1 || column > CONSOLE_WINDOW_COLUMNS || row < 1 || row > CONSOLE_WINDOW_ROWS) {
        return;
    }
    machine.console.column = column;
    machine.console.row = row;
}

void print_text(Machine& machine, std::string_view format,
                std::initializer_list<std::int64_t> values) {
    const auto* value = values.begin();
    for (std::size_t i = 0; i < format.size(); ++i) {
        // With the values used up, a further %i is printed as it stands.
        if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == 'i' &&
            value != values.end()) {
            for (const char digit : std::to_string(*value)) {
                put_console_char(machine, static_cast<std::uint8_t>(digit));
            }
            ++value;
            // Moves onto the i, which the loop's own step then passes.
            ++i;
        } else {
            put_console_char(machine, static_cast<std::uint8_t>(format[i]));
        }
    }
}

void print_at(Machine& machine, int column, int row, std::string_view format,
              std::initializer_list<std::int64_t> values) {
    set_text_cursor(machine, column, row);
    print_text(machine, format, values);
}

void read_line(Machine& machine, LineBuffer& buffer) {
    // The room byte counts the closing Enter; the buffer's size bounds it too.
    const std::size_t max_chars =
        std::min<std::size_t>(buffer[0] > 0 ? buffer[0] - 1U : 0U, LINE_BUFFER_BYTES - 3);
    std::size_t count = 0;
    const auto erase_last = [&] {
        // With the cursor at column 23, this steps to 22, blanks that cell, which moves it to 23
        // again, and returns to 22 for the next key.
        --count;
        --machine.console.column;
        put_console_char(machine, ' ');
        --machine.console.column;
    };
    // A scan code left over from read_char would otherwise come out as a character at its next
    // call.
    machine.pending_scan_code.reset();
    for (;;) {
        machine.platform.present(machine.graphics.frame);
        const std::optional<KeyPress> key = machine.platform.read_key();
        if (!key) {
            if (machine.platform.quit_requested()) {
                break;  // keep what was typed: the entry it is for is saved
            }
            throw ProgramEnd{};
        }
        const std::uint8_t code = key->char_code;
        if (code == CHAR_ENTER) {
            break;
        }
        if (code == CHAR_BACKSPACE) {
            if (count > 0) {
                erase_last();
            }
        } else if (code == CHAR_ESC) {
            while (count > 0) {
                erase_last();
            }
        } else if (code >= 32 && code < 127 && count < max_chars) {
            // At most 19 characters go to indexes 2 to 20, which leaves index 21 for the closing
            // zero.
            buffer[2 + count] = code;
            ++count;
            put_console_char(machine, code);
        }
    }
    buffer[1] = static_cast<std::uint8_t>(count);
    buffer[2 + count] = 0;
}

}  // namespace coilix
