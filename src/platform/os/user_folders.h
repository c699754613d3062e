#pragma once

// Where the player's own files go when the player does not say: the per-user
// data folder and the settings file. One implementation for POSIX systems
// (user_folders_posix.cpp), by the XDG rules, and one for Windows
// (user_folders_windows.cpp); the build takes the one for its system.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace coilix {

// The per-user data folder, without creating it. Empty, with error set to
// why, when the environment does not say where it is.
std::optional<std::filesystem::path> user_data_folder(std::string& error);

// The settings file read when no other is named, as UTF-8; empty when the
// environment does not say where it is.
std::string default_settings_path();

// How --help names the two: the lines of --user-data after its first words,
// and the settings file's path, each ending in a line end.
std::string_view user_data_folder_usage();
std::string_view settings_path_usage();

}  // namespace coilix
