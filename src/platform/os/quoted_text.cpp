/*
 * Builds the quoted form in one pass over the first bytes of the text; the limit counts bytes
 * read, so escapes can make the result longer than 80.
 */
#include "platform/os/quoted_text.h"

#include <cstddef>

namespace coilix {

std::string quoted_text(std::string_view text) {
    constexpr std::size_t MAX_QUOTED_CHARS = 80;
    constexpr std::string_view HEX = "0123456789ABCDEF";
    std::string quoted = "\"";
    for (const char c : text.substr(0, MAX_QUOTED_CHARS)) {
        // Where char is signed, bytes from 0x80 up would be negative and index outside HEX.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte >= 0x7F) {
            quoted += "\\x";
            // High half first: 0x1B becomes \x1B.
            quoted += HEX[byte >> 4];
            quoted += HEX[byte & 0xFU];
        } else {
            // Escaped so that a backslash in the text cannot pass for the start of an escape.
            if (c == '"' || c == '\\') {
                quoted += '\\';
            }
            quoted += c;
        }
    }
    quoted += '"';
    if (text.size() > MAX_QUOTED_CHARS) {
        quoted += " (" + std::to_string(text.size()) + " characters)";
    }
    return quoted;
}

}  // namespace coilix
