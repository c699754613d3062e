#pragma once

// The XDG base directory rules, on given values of the environment (null: the
// variable is not set), so that every folder the program finds by them
// follows the same rule. Portable: a Windows player may set them too.

#include <filesystem>
#include <optional>
#include <string>

namespace coilix {

// The folder an XDG variable names: its value when that is an absolute path.
// The rules say a relative value is invalid and to be ignored.
std::optional<std::string> xdg_base_folder(const char* value);

// The per-user data folder, without creating it: $XDG_DATA_HOME/coilix, else
// $HOME/.local/share/coilix. Empty, with error set to why, when neither says
// where it is.
std::optional<std::filesystem::path> user_data_folder_from(const char* xdg_data_home,
                                                           const char* home, std::string& error);

// The settings file: $XDG_CONFIG_HOME/coilix/coilix.ini, else
// $HOME/.config/coilix/coilix.ini; empty when neither says where it is.
std::string settings_path_from(const char* xdg_config_home, const char* home);

}  // namespace coilix
