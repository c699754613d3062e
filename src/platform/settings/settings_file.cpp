#include "platform/settings/settings_file.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <system_error>

#include "platform/os/files.h"
#include "platform/settings/ini_reader.h"

namespace coilix {

namespace {

// The longest line read, its end of line included; a longer one is skipped
// whole, and said so.
constexpr int MAX_LINE_CHARS = 199;

struct Reading {
    const std::string* path{nullptr};
    Settings* settings{nullptr};
    SettingsFileResult* result{nullptr};
    int line{0};
    bool in_section{false};
    std::string section{};
    std::map<std::string, int> lines_seen{};  // setting name, line it was set on

    void warn(const std::string& message) {
        result->warnings.push_back(*path + ":" + std::to_string(line) + ": " + message);
    }
};

// The next line of file into text, end of line included; false at the end.
// True with an empty text for a line too long, after reading past it.
bool next_line(std::FILE* file, std::string& text, bool& too_long) {
    std::array<char, MAX_LINE_CHARS + 1> buffer{};
    if (std::fgets(buffer.data(), static_cast<int>(buffer.size()), file) == nullptr) {
        return false;
    }
    text = buffer.data();
    too_long = !text.empty() && text.back() != '\n' && std::feof(file) == 0;
    if (too_long) {
        int c = 0;
        while ((c = std::fgetc(file)) != EOF && c != '\n') {
        }
        text.clear();
    }
    return true;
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
        reading.warn("settings go before any [section]; \"" + name + "\" under [" +
                     reading.section + "] is ignored");
        return;
    }
    const auto seen = reading.lines_seen.find(name);
    if (seen != reading.lines_seen.end()) {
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
    std::FILE* file = open_file(path, "rb");
    if (file == nullptr) {
        result.state = SettingsFileState::unreadable;
        result.warnings.push_back(path + ": cannot read: " + std::strerror(errno));
        return result;
    }
    Reading reading{&path, &settings, &result};
    result.state = SettingsFileState::read;
    std::string text;
    bool too_long = false;
    while (next_line(file, text, too_long)) {
        ++reading.line;
        if (too_long) {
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
    if (std::ferror(file) != 0) {
        result.warnings.push_back(path + ": cannot read to the end: " + std::strerror(errno));
    }
    std::fclose(file);
    return result;
}

}  // namespace coilix
