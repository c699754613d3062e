#include "platform/settings/settings_file.h"

#ifdef COILIX_HAS_INIH
#include <ini.h>
#endif
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <system_error>

#include "platform/os/files.h"

namespace coilix {

namespace {

#ifdef COILIX_HAS_INIH
struct Reading {
    std::FILE* file{nullptr};
    const std::string* path{nullptr};
    Settings* settings{nullptr};
    SettingsFileResult* result{nullptr};
    int line{0};
    std::map<std::string, int> lines_seen{};  // setting name, line it was set on

    void warn(int at_line, const std::string& message) {
        result->warnings.push_back(*path + ":" + std::to_string(at_line) + ": " + message);
    }
};

// The library reads through this, one line a call, so that every setting it
// hands over can be told by its line. A line longer than the library's buffer
// would reach it in pieces, the rest read as lines of their own; such a line
// is skipped whole, and said so.
char* read_line(char* text, int size, void* stream) {
    auto* reading = static_cast<Reading*>(stream);
    char* piece = std::fgets(text, size, reading->file);
    if (piece == nullptr) {
        return nullptr;
    }
    ++reading->line;
    const std::size_t length = std::strlen(piece);
    if ((length == 0 || piece[length - 1] != '\n') && std::feof(reading->file) == 0) {
        int c = 0;
        while ((c = std::fgetc(reading->file)) != EOF && c != '\n') {
        }
        reading->warn(reading->line, "longer than " + std::to_string(size - 2) +
                                         " characters; the line is ignored");
        piece[0] = '\n';
        piece[1] = '\0';
    }
    return piece;
}

int take_setting(void* user, const char* section, const char* name, const char* value) {
    auto* reading = static_cast<Reading*>(user);
    const int line = reading->line;
    if (section != nullptr && section[0] != '\0') {
        reading->warn(line, "settings go before any [section]; \"" + std::string(name) +
                                "\" under [" + section + "] is ignored");
        return 1;
    }
    const auto seen = reading->lines_seen.find(name);
    if (seen != reading->lines_seen.end()) {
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
