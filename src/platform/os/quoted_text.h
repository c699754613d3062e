#pragma once

#include <string>
#include <string_view>

namespace coilix {

// Text from a file as it may be shown on a terminal, in double quotes: at
// most 80 characters of it, every byte outside printable ASCII written as
// \xNN, so that a line from a damaged or hostile file can neither flood nor
// drive the terminal (retitle it, clear it). A longer text is followed by
// its length.
std::string quoted_text(std::string_view text);

}  // namespace coilix
