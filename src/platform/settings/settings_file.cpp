#include "platform/settings/settings_file.h"

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <system_error>

#include "platform/os/files.h"
#include "platform/os/quoted_text.h"
#include "platform/settings/ini_reader.h"

namespace coilix {

namespace {

// The longest line read, its end of line included; a longer one is skipped
// whole, and said so.
constexpr int MAX_LINE_CHARS = 199;
// The example file, every setting explained, is a few kilobytes; a file
// many times that is not a settings file, and reading it would hold up the
// window's start.
constexpr std::uintmax_t MOST_SETTINGS_BYTES = 64 * 1024;
// Bad lines beyond this many are counted, not named one by one.
constexpr std::size_t MOST_NAMED_LINES = 20;

struct Reading {
    const std::string* path{nullptr};
    Settings* settings{nullptr};
    SettingsFileResult* result{nullptr};
    int line{0};
    bool in_section{false};
    std::string section{};
    std::map<std::string, int> lines_seen{};  // setting name, line it was set on
    std::size_t unnamed_lines{0};

    void warn(const std::string& message) {
        if (result->warnings.size() >= MOST_NAMED_LINES) {
            ++unnamed_lines;
            return;
        }
        result->warnings.push_back(*path + ":" + std::to_string(line) + ": " + message);
    }
};

// What stands in the way of reading a line.
enum class LineProblem { none, too_long, nul_byte };

// The next line of file into text, end of line included; false at the end.
// A line too long is read past; one with a NUL byte, which would end the
// text there, is read whole; problem says which, with an empty text.
bool next_line(std::FILE* file, std::string& text, LineProblem& problem) {
    text.clear();
    problem = LineProblem::none;
    int c = EOF;
    bool any = false;
    while ((c = std::fgetc(file)) != EOF) {
        any = true;
        if (c == '\0') {
            problem = LineProblem::nul_byte;
        } else if (text.size() == MAX_LINE_CHARS && problem == LineProblem::none) {
            problem = LineProblem::too_long;
        }
        if (problem == LineProblem::none) {
            text.push_back(static_cast<char>(c));
        }
        if (c == '\n') {
            break;
        }
    }
    if (problem != LineProblem::none) {
        text.clear();
    }
    return any;
}

// A ';' after a space or tab ends the line's text, so that a comment may
// follow a setting on its line.
void cut_trailing_comment(std::string& text) {
    for (std::size_t at = 1; at < text.size(); ++at) {
        if (text[at] == ';' && (text[at - 1] == ' ' || text[at - 1] == '\t')) {
            text.resize(at);
            return;
        }
    }
}

bool blank_or_comment(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t\r\n\v\f");
    return first == std::string::npos || text[first] == '#' || text[first] == ';';
}

void take_setting(Reading& reading, const std::string& name, const std::string& value) {
    if (reading.in_section && !reading.section.empty()) {
        reading.warn("settings go before any [section]; " + quoted_text(name) + " under " +
                     quoted_text("[" + reading.section + "]") + " is ignored");
        return;
    }
    const auto seen = reading.lines_seen.find(name);
    if (seen != reading.lines_seen.end()) {
        // Only a known setting is remembered, so the name is one of ours.
        reading.warn(name + " is already set on line " + std::to_string(seen->second) +
                     "; this line is ignored");
        return;
    }
    const std::string problem = apply_setting(*reading.settings, name, value);
    if (!problem.empty()) {
        const std::string default_text = setting_text(Settings{}, name);
        reading.warn(problem + (default_text.empty() ? "; the line is ignored"
                                                     : "; keeping the default, " + default_text));
        return;
    }
    reading.lines_seen.emplace(name, reading.line);
}

// One line through the library, as a file of its own: a setting, a
// [section], or neither.
void read_line(Reading& reading, std::string text) {
    cut_trailing_comment(text);
    if (blank_or_comment(text)) {
        return;
    }
    // Names as written (the settings tell "Volume" from "volume"), one
    // value a name, no value over several lines, quotes kept.
    CSimpleIniCaseA ini(true, false, false);
    if (ini.LoadData(text) < 0) {
        reading.warn("not a setting (name = value); the line is ignored");
        return;
    }
    CSimpleIniCaseA::TNamesDepend sections;
    ini.GetAllSections(sections);
    for (const CSimpleIniCaseA::Entry& section : sections) {
        CSimpleIniCaseA::TNamesDepend names;
        ini.GetAllKeys(section.pItem, names);
        if (names.empty()) {
            reading.in_section = true;
            reading.section = section.pItem;
            return;
        }
        const char* name = names.front().pItem;
        take_setting(reading, name, ini.GetValue(section.pItem, name, ""));
        return;
    }
    reading.warn("not a setting (name = value); the line is ignored");
}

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
    Reading reading{&path, &settings, &result};
    result.state = SettingsFileState::read;
    std::string text;
    LineProblem problem = LineProblem::none;
    while (next_line(file, text, problem)) {
        ++reading.line;
        if (problem == LineProblem::nul_byte) {
            reading.warn("holds a NUL byte; the line is ignored");
            continue;
        }
        if (problem == LineProblem::too_long) {
            reading.warn("longer than " + std::to_string(MAX_LINE_CHARS - 1) +
                         " characters; the line is ignored");
            continue;
        }
        // A UTF-8 mark that an editor may put first is no part of the text.
        if (reading.line == 1 && text.starts_with("\xEF\xBB\xBF")) {
            text.erase(0, 3);
        }
        read_line(reading, text);
    }
    if (reading.unnamed_lines > 0) {
        result.warnings.push_back(path + ": " + std::to_string(reading.unnamed_lines) +
                                  " more lines are ignored, not named here");
    }
    if (std::ferror(file) != 0) {
        result.warnings.push_back(path + ": cannot read to the end: " + std::strerror(errno));
    }
    std::fclose(file);
    return result;
}

}  // namespace coilix
