/*
 * Feeds the environment's current values to the rules in xdg_folders, where getenv's null stands
 * for a variable that is not set; the texts for --help are fixed and do not look at the
 * environment.
 */
#include "platform/os/user_folders.h"

#include <cstdlib>

#include "platform/os/xdg_folders.h"

namespace coilix {

std::optional<std::filesystem::path> user_data_folder(std::string& error) {
    return user_data_folder_from(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"), error);
}

std::string default_settings_path() {
    return settings_path_from(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
}

std::string_view user_data_folder_usage() {
    return "$XDG_DATA_HOME/coilix\n"
           "                    (normally ~/.local/share/coilix), as the desktop menu does;\n";
}

std::string_view settings_path_usage() {
    return "~/.config/coilix/coilix.ini\n";
}

}  // namespace coilix
