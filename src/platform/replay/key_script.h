#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/platform.h"

namespace coilix {

// One scripted key press: the key enters the keyboard buffer at time_ms.
struct ScriptedKey {
    std::int64_t time_ms{0};
    KeyPress key{};
};

// A stretch of real time a recorded game stood still, from a line
// "# pause <at_ms> <held_ms>": no game time passes in it, so a replay does
// not need it; the world scores service does.
struct ScriptPause {
    std::int64_t at_ms{0};    // the game time the hold began at
    std::int64_t held_ms{0};  // the real time it lasted
    bool operator==(const ScriptPause&) const = default;
};

struct KeyScript {
    std::deque<ScriptedKey> keys{};
    // What the clock read when the recorded game began, from a first line
    // "# epoch <seconds>"; a replay reads its clock from there.
    std::optional<std::int64_t> epoch_s{};
    // When the recorded game's window was closed, from a line
    // "# closed <ms>" after the keys that came before it: a replay ends there
    // as the game did, keeping a name being typed.
    std::optional<std::int64_t> closed_ms{};
    std::size_t keys_before_closed{0};
    std::vector<ScriptPause> pauses{};
};

// The clock in seconds is a 32-bit count on every system the game ran on;
// a wider value would only overflow where the clock is read.
inline constexpr std::int64_t MAX_EPOCH_S = 4'294'967'295;

struct ScriptError {
    std::string message{};  // names the line, ready for standard error
};

// Parses a key script ("<ms> <key>" a line, '#' comments, blank lines,
// "# epoch <seconds>" as the first line, "# closed <ms>" and
// "# pause <at_ms> <held_ms>"; any other comment, or one of these not
// exactly so, is a comment).
std::variant<KeyScript, ScriptError> parse_key_script(const std::string& text);

// The script's name for a key, which parse_key_script reads back as the
// same key: a name from the table, a printable character, else "scan:S:C".
std::string key_script_name(KeyPress key);

// The largest script read: far beyond any recorded game (a key every
// millisecond for an hour is about 35 MiB), small enough to hold in memory.
inline constexpr std::size_t MAX_SCRIPT_BYTES = std::size_t{64} << 20;

// Reads and parses the script file at path (also a pipe such as /dev/stdin).
// A directory, a file beyond MAX_SCRIPT_BYTES or one that cannot be read
// gives an error naming it.
std::variant<KeyScript, ScriptError> load_key_script(const std::string& path);

}  // namespace coilix
