#pragma once

#include <string>
#include <vector>

#include "platform/settings/settings.h"

namespace coilix {

enum class SettingsFileState {
    read,
    missing,     // no such file: the defaults hold, and nothing is said
    unreadable,  // there, but not a file that can be read
};

struct SettingsFileResult {
    SettingsFileState state{SettingsFileState::missing};
    // One line each, ready for standard error, naming the file and the line:
    // the settings of those lines keep their defaults.
    std::vector<std::string> warnings{};
};

// Reads "name = value" lines into settings, with '#' and ';' comments.
// A setting given twice keeps its first value.
SettingsFileResult read_settings_file(const std::string& path, Settings& settings);

}  // namespace coilix
