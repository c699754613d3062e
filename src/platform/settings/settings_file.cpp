#include "platform/settings/settings_file.h"

#ifdef COILIX_HAS_INIH
#include <ini.h>
#endif
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string_view>
#include <system_error>

#include "platform/os/files.h"
#include "platform/os/quoted_text.h"

namespace coilix {

namespace {

// The example file, every setting explained, is a few kilobytes; a file
// many times that is not a settings file, and reading it would hold up the
// window's start.
constexpr std::uintmax_t MOST_SETTINGS_BYTES = 64 * 1024;
// Bad lines beyond this many are counted, not named one by one.
constexpr std::size_t MOST_NAMED_LINES = 20;

#ifdef COILIX_HAS_INIH
struct Reading {
    std::FILE* file{nullptr};
    const std::string* path{nullptr};
    Settings* settings{nullptr};
    SettingsFileResult* result{nullptr};
    int line{0};
    std::map<std::string, int> lines_seen{};  // setting name, line it was set on
    std::size_t unnamed_lines{0};

    void warn(int at_line, const std::string& message) {
        if (result->warnings.size() >= MOST_NAMED_LINES) {
            ++unnamed_lines;
            return;
        }
        result->warnings.push_back(*path + ":" + std::to_string(at_line) + ": " + message);
    }
};

// A blank line, a comment, a [section] or a "name = value" (or "name: value")
// line: what the library takes without an error.
bool holds_a_setting_or_nothing(std::string_view line) {
    const std::size_t first = line.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) {
        return true;
    }
    const char lead = line[first];
    return lead == '#' || lead == ';' || lead == '[' ||
           line.find_first_of("=:") != std::string_view::npos;
}

// The library reads through this, one line a call, so that every setting it
// hands over can be told by its line. A line longer than the library's buffer
// would reach it in pieces, the rest read as lines of their own, and one with
// a NUL byte would reach it cut at that byte; such a line is skipped whole,
// and said so.
char* read_line(char* text, int size, void* stream) {
    auto* reading = static_cast<Reading*>(stream);
    const auto room = static_cast<std::size_t>(size - 1);
    std::size_t length = 0;
    bool too_long = false;
    bool has_nul = false;
    int c = EOF;
    while ((c = std::getc(reading->file)) != EOF) {
        if (length == room) {
            too_long = true;
        } else {
            text[length++] = static_cast<char>(c);
        }
        has_nul = has_nul || c == '\0';
        if (c == '\n') {
            break;
        }
    }
    if (length == 0) {
        return nullptr;
    }
    ++reading->line;
    text[length] = '\0';
    std::string problem;
    if (has_nul) {
        problem = "holds a NUL byte";
    } else if (too_long) {
        problem = "longer than " + std::to_string(size - 2) + " characters";
    } else if (!holds_a_setting_or_nothing(std::string_view(text, length))) {
        // The library names only the first such line; each is named here.
        problem = "not a setting (name = value)";
    }
    if (!problem.empty()) {
        reading->warn(reading->line, problem + "; the line is ignored");
        text[0] = '\n';
        text[1] = '\0';
    }
    return text;
}

int take_setting(void* user, const char* section, const char* name, const char* value) {
    auto* reading = static_cast<Reading*>(user);
    const int line = reading->line;
    if (section != nullptr && section[0] != '\0') {
        reading->warn(line, "settings go before any [section]; " + quoted_text(name) + " under " +
                                quoted_text("[" + std::string(section) + "]") + " is ignored");
        return 1;
    }
    const auto seen = reading->lines_seen.find(name);
    if (seen != reading->lines_seen.end()) {
        // Only a known setting is remembered, so the name is one of ours.
        reading->warn(line, std::string(name) + " is already set on line " +
                                std::to_string(seen->second) + "; this line is ignored");
        return 1;
    }
    const std::string problem = apply_setting(*reading->settings, name, value);
    if (!problem.empty()) {
        const std::string default_text = setting_text(Settings{}, name);
        reading->warn(line,
                      problem + (default_text.empty() ? "; the line is ignored"
                                                      : "; keeping the default, " + default_text));
        return 1;
    }
    reading->lines_seen.emplace(name, line);
    return 1;
}
#endif

}  // namespace

SettingsFileResult read_settings_file(const std::string& path, Settings& settings) {
    SettingsFileResult result;
    std::error_code error;
    const std::filesystem::file_status status =
        std::filesystem::status(path_from_utf8(path), error);
    // Also a folder on the way that is missing or a file.
    if (status.type() == std::filesystem::file_type::not_found) {
        result.state = SettingsFileState::missing;
        return result;
    }
    if (error) {
        result.state = SettingsFileState::unreadable;
        result.warnings.push_back(path + ": cannot read: " + error.message());
        return result;
    }
    if (status.type() != std::filesystem::file_type::regular) {
        result.state = SettingsFileState::unreadable;
        result.warnings.push_back(path + ": cannot read: not a file");
        return result;
    }
    const std::uintmax_t size_bytes = std::filesystem::file_size(path_from_utf8(path), error);
    if (!error && size_bytes > MOST_SETTINGS_BYTES) {
        result.state = SettingsFileState::unreadable;
        result.warnings.push_back(path + ": cannot read: larger than " +
                                  std::to_string(MOST_SETTINGS_BYTES / 1024) +
                                  " KiB, so not a settings file");
        return result;
    }
    std::FILE* file = open_file(path, "rb");
    if (file == nullptr) {
        result.state = SettingsFileState::unreadable;
        result.warnings.push_back(path + ": cannot read: " + std::strerror(errno));
        return result;
    }
#ifdef COILIX_HAS_INIH
    Reading reading{file, &path, &settings, &result};
    result.state = SettingsFileState::read;
    // An indented line is a line of its own, not the continuation of the one
    // before: a player who lines the values up should not lose a setting.
    ini_allow_multiline = false;
    const int first_bad_line = ini_parse_stream(read_line, &reading, take_setting, &reading);
    if (first_bad_line > 0) {
        reading.warn(first_bad_line, "not a setting (name = value); the line is ignored");
    }
    if (reading.unnamed_lines > 0) {
        result.warnings.push_back(path + ": " + std::to_string(reading.unnamed_lines) +
                                  " more lines are ignored, not named here");
    }
#else
    (void)settings;
    result.state = SettingsFileState::unreadable;
    result.warnings.push_back(path + ": this build of Coilix reads no settings file");
#endif
    if (std::ferror(file) != 0) {
        result.warnings.push_back(path + ": cannot read to the end: " + std::strerror(errno));
    }
    std::fclose(file);
    return result;
}

}  // namespace coilix
