#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <variant>

#include "platform/platform.h"

namespace coilix {

// One scripted key press: the key enters the keyboard buffer at time_ms.
struct ScriptedKey {
    std::int64_t time_ms{0};
    KeyPress key{};
};

struct KeyScript {
    std::deque<ScriptedKey> keys{};
};

struct ScriptError {
    std::string message{};  // names the line, ready for standard error
};

// Parses a key script ("<ms> <key>" a line, '#' comments, blank lines).
std::variant<KeyScript, ScriptError> parse_key_script(const std::string& text);

// Reads and parses the script file at path.
std::variant<KeyScript, ScriptError> load_key_script(const std::string& path);

}  // namespace coilix
