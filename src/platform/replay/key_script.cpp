/*
 * Turns key-script text into timed keys, and a key back into the word that a script uses for it.
 * load_key_script reads the file up to a size limit and passes the text to parse_key_script, which
 * goes line by line and gives up at the first bad one, naming its number and text. key_script_name
 * must stay the counterpart of parse_key: what it writes has to be read back as the same scan and
 * character code, or a recording would replay other keys.
 */
#include "platform/replay/key_script.h"

#include <array>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <new>
#include <optional>
#include <string_view>

#include "platform/os/files.h"
#include "platform/os/quoted_text.h"
#include "platform/pc_keyboard.h"

namespace coilix {

namespace {

struct NamedKey {
    std::string_view name;
    KeyPress key;
};

// One scan code can stand here twice with different characters: 72 is "up" with 0 and "kp8" with
// '8'. A lookup by key therefore has to compare both codes. Names need at least two characters,
// since parse_key takes a single one as the character itself.
constexpr std::array<NamedKey, 35> NAMED_KEYS{{
    {"space", {57, 32}}, {"enter", {28, 13}}, {"esc", {1, 27}},   {"backspace", {14, 8}},
    {"tab", {15, 9}},    {"up", {72, 0}},     {"down", {80, 0}},  {"left", {75, 0}},
    {"right", {77, 0}},  {"home", {71, 0}},   {"end", {79, 0}},   {"pgup", {73, 0}},
    {"pgdn", {81, 0}},   {"ins", {82, 0}},    {"del", {83, 0}},   {"f1", {59, 0}},
    {"f2", {60, 0}},     {"f3", {61, 0}},     {"f4", {62, 0}},    {"f5", {63, 0}},
    {"f6", {64, 0}},     {"f7", {65, 0}},     {"f8", {66, 0}},    {"f9", {67, 0}},
    {"f10", {68, 0}},    {"kp0", {82, '0'}},  {"kp1", {79, '1'}}, {"kp2", {80, '2'}},
    {"kp3", {81, '3'}},  {"kp4", {75, '4'}},  {"kp5", {76, '5'}}, {"kp6", {77, '6'}},
    {"kp7", {71, '7'}},  {"kp8", {72, '8'}},  {"kp9", {73, '9'}},
}};

std::optional<std::int64_t> parse_number(std::string_view text, std::int64_t max) {
    std::int64_t value = 0;
    if (text.empty()) {
        return std::nullopt;
    }
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops quietly at the first character that is no digit, so "12x" would pass as 12
    // without the check of end. A number too large for 64 bits comes back as an error.
    if (error != std::errc{} || end != text.data() + text.size() || value < 0 || value > max) {
        return std::nullopt;
    }
    return value;
}

std::optional<KeyPress> parse_key(std::string_view text) {
    if (text.size() == 1) {
        const char c = text[0];
        // Space is left out because trimming removes it from a line; a script writes it as
        // "space".
        if (c > ' ' && c < 127) {
            return key_for_char(c);
        }
        return std::nullopt;
    }
    for (const NamedKey& named : NAMED_KEYS) {
        if (named.name == text) {
            return named.key;
        }
    }
    // The form for keys without a name: "scan:133:0" gives scan code 133 and character code 0. A
    // third colon ends up in the second number, which is then refused.
    if (text.starts_with("scan:")) {
        const std::string_view rest = text.substr(5);
        const std::size_t colon = rest.find(':');
        if (colon == std::string_view::npos) {
            return std::nullopt;
        }
        const auto scan_code = parse_number(rest.substr(0, colon), 255);
        const auto char_code = parse_number(rest.substr(colon + 1), 255);
        if (!scan_code || !char_code) {
            return std::nullopt;
        }
        return KeyPress{static_cast<std::uint8_t>(*scan_code),
                        static_cast<std::uint8_t>(*char_code)};
    }
    return std::nullopt;
}

struct FileCloser {
    // unique_ptr calls this only for a file that was opened, so fclose gets no null.
    void operator()(std::FILE* file) const { std::fclose(file); }
};

std::string_view trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    // The carriage return goes too, so a script with Windows line ends reads the same.
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
        text.remove_suffix(1);
    }
    return text;
}

// The first line of a recording names the clock's start: "# epoch <seconds>".
// Any other comment is a comment.
constexpr std::string_view EPOCH_WORD = "epoch";

bool is_epoch_line(std::string_view line) {
    if (line.empty() || line.front() != '#') {
        return false;
    }
    const std::string_view rest = trim(line.substr(1));
    // "# epochal" stays a comment, but a bare "# epoch" counts, so that the parser reports the
    // missing seconds instead of skipping the line.
    return rest.starts_with(EPOCH_WORD) &&
           (rest.size() == EPOCH_WORD.size() || rest[EPOCH_WORD.size()] == ' ' ||
            rest[EPOCH_WORD.size()] == '\t');
}

// What follows "# <word> " on a comment line that the recorder writes, or
// empty when the line is no such line.
std::optional<std::string_view> marked_comment(std::string_view line, std::string_view word) {
    if (line.empty() || line.front() != '#') {
        return std::nullopt;
    }
    const std::string_view rest = trim(line.substr(1));
    // Here the word alone is no match, unlike the epoch line: "# closed" without a number stays a
    // comment.
    if (!rest.starts_with(word) || rest.size() == word.size() ||
        (rest[word.size()] != ' ' && rest[word.size()] != '\t')) {
        return std::nullopt;
    }
    return trim(rest.substr(word.size()));
}

// "# closed <ms>", the moment a recorded game's window was closed. Only
// exactly this is read so: any other comment stays a comment.
std::optional<std::int64_t> closed_line_ms(std::string_view line, std::int64_t max_ms) {
    const auto ms = marked_comment(line, "closed");
    return ms ? parse_number(*ms, max_ms) : std::nullopt;
}

// "# pause <at_ms> <held_ms>", a hold of a recorded game; as with
// "# closed", only exactly this is read so.
std::optional<ScriptPause> pause_line(std::string_view line, std::int64_t max_ms) {
    const auto numbers = marked_comment(line, "pause");
    // For "120 3000" the gap is at 3, giving at_ms 120 and held_ms 3000. With one number there is
    // no gap, and with three the second part is refused, so both stay comments.
    const std::size_t gap = numbers ? numbers->find_first_of(" \t") : std::string_view::npos;
    if (gap == std::string_view::npos) {
        return std::nullopt;
    }
    const auto at_ms = parse_number(numbers->substr(0, gap), max_ms);
    const auto held_ms = parse_number(trim(numbers->substr(gap)), max_ms);
    if (!at_ms || !held_ms) {
        return std::nullopt;
    }
    return ScriptPause{*at_ms, *held_ms};
}

}  // namespace

std::string key_script_name(KeyPress key) {
    if (key.char_code > ' ' && key.char_code < 127) {
        const char c = static_cast<char>(key.char_code);
        const std::optional<KeyPress> typed = key_for_char(c);
        // The character alone is not enough: the keypad's 5 also types '5', but its scan code is
        // 76. It may be written as "5" only if key_for_char gives back both codes; otherwise the
        // table below names it "kp5".
        if (typed && typed->scan_code == key.scan_code && typed->char_code == key.char_code) {
            return std::string(1, c);
        }
    }
    for (const NamedKey& named : NAMED_KEYS) {
        if (named.key.scan_code == key.scan_code && named.key.char_code == key.char_code) {
            return std::string(named.name);
        }
    }
    return "scan:" + std::to_string(key.scan_code) + ":" + std::to_string(key.char_code);
}

std::variant<KeyScript, ScriptError> parse_key_script(const std::string& text) {
    KeyScript script;
    int line_number = 0;
    std::int64_t last_ms = 0;
    constexpr std::int64_t MAX_MS = 1'000'000'000'000;
    std::string_view unread = text;
    while (!unread.empty()) {
        const std::size_t end = unread.find('\n');
        // On a last line without a newline end is npos: substr then takes all that is left, and
        // the next line empties unread, which ends the loop.
        const std::string_view raw_line = unread.substr(0, end);
        unread.remove_prefix(end == std::string_view::npos ? unread.size() : end + 1);
        ++line_number;
        const std::string_view line = trim(raw_line);
        const auto fail = [&](std::string_view why) {
            return ScriptError{"script line " + std::to_string(line_number) + ": " +
                               std::string(why) + ": " + quoted_text(line)};
        };
        // Only the first line can set the epoch; the same words further down are a comment.
        if (line_number == 1 && is_epoch_line(line)) {
            const std::string_view rest = trim(line.substr(1));
            const std::string_view seconds = trim(rest.substr(EPOCH_WORD.size()));
            if (seconds.empty()) {
                return fail("the epoch has no seconds");
            }
            script.epoch_s = parse_number(seconds, MAX_EPOCH_S);
            if (!script.epoch_s) {
                return fail("the epoch must be a whole number of seconds from 0 to " +
                            std::to_string(MAX_EPOCH_S));
            }
            continue;
        }
        // This and the pause check must come before the general comment check, which would skip
        // both kinds of line. If there are several closed lines, the last one counts.
        if (const auto closed_ms = closed_line_ms(line, MAX_MS)) {
            script.closed_ms = closed_ms;
            // Keeps the line's place among the keys, which the time alone cannot tell when a key
            // has the same millisecond.
            script.keys_before_closed = script.keys.size();
            continue;
        }
        if (const auto pause = pause_line(line, MAX_MS)) {
            script.pauses.push_back(*pause);
            continue;
        }
        if (line.empty() || line.front() == '#') {
            continue;
        }
        const std::size_t gap = line.find_first_of(" \t");
        if (gap == std::string_view::npos) {
            return fail("expected \"<ms> <key>\"");
        }
        const auto time_ms = parse_number(line.substr(0, gap), MAX_MS);
        if (!time_ms) {
            return fail("bad time");
        }
        // Equal times are allowed, and such keys keep their order in the file. Falling times are
        // refused because LivePlay::feed_script looks only at the front key, so an early key
        // behind a later one would come late. Closed and pause lines are not held to this order.
        if (*time_ms < last_ms) {
            return fail("time goes backwards");
        }
        const auto key = parse_key(trim(line.substr(gap)));
        if (!key) {
            return fail("unknown key");
        }
        last_ms = *time_ms;
        script.keys.push_back(ScriptedKey{*time_ms, *key});
    }
    return script;
}

std::variant<KeyScript, ScriptError> load_key_script(const std::string& path) {
    std::error_code ignored;
    const std::filesystem::path file_path = path_from_utf8(path);
    if (std::filesystem::is_directory(file_path, ignored)) {
        return ScriptError{"cannot read script " + path + ": it is a directory"};
    }
    const std::unique_ptr<std::FILE, FileCloser> file(open_file(path, "rb"));
    if (!file) {
        return ScriptError{"cannot read script " + path};
    }
    try {
        // Read in pieces up to the limit, so that an endless source (a
        // device, a pipe that never closes its end) is refused at the limit
        // instead of filling the memory.
        std::string content;
        std::array<char, 65536> piece{};
        std::size_t got = 0;
        while ((got = std::fread(piece.data(), 1, piece.size(), file.get())) > 0) {
            // Checked before appending, so content never grows past the limit; a script of exactly
            // MAX_SCRIPT_BYTES is accepted.
            if (content.size() + got > MAX_SCRIPT_BYTES) {
                return ScriptError{"script " + path + " is larger than " +
                                   std::to_string(MAX_SCRIPT_BYTES >> 20) + " MiB"};
            }
            content.append(piece.data(), got);
        }
        // fread returns 0 at the end of the file and on an error alike; without this a half-read
        // script could pass for a whole one.
        if (std::ferror(file.get()) != 0) {
            return ScriptError{"cannot read script " + path};
        }
        // Parsed inside the try, so running out of memory while the keys are stored is also
        // reported as an error.
        return parse_key_script(content);
    } catch (const std::bad_alloc&) {
        return ScriptError{"not enough memory for script " + path};
    }
}

}  // namespace coilix
