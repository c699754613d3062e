#include "platform/os/user_folders.h"

#include <cstdlib>

#include "platform/os/data_folder.h"

namespace coilix {

std::optional<std::filesystem::path> user_data_folder(std::string& error) {
    return user_data_folder_from(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"), error);
}

std::string default_settings_path() {
    const char* config_home = std::getenv("XDG_CONFIG_HOME");
    // The base directory standard says a relative value is to be ignored.
    if (config_home != nullptr && config_home[0] == '/') {
        return std::string(config_home) + "/coilix/coilix.ini";
    }
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] != '\0') {
        return std::string(home) + "/.config/coilix/coilix.ini";
    }
    return {};
}

std::string_view user_data_folder_usage() {
    return "$XDG_DATA_HOME/coilix\n"
           "                    (normally ~/.local/share/coilix), as the desktop menu does;\n";
}

std::string_view settings_path_usage() {
    return "~/.config/coilix/coilix.ini\n";
}

}  // namespace coilix
