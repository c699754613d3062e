/*
 * Chooses between an XDG variable and a fallback under HOME by looking at the values alone;
 * neither the environment nor the disk is touched here.
 */
#include "platform/os/xdg_folders.h"

namespace coilix {

namespace {

// settings_path_from spells this name out in its own text, so the two must change together.
constexpr char FOLDER_NAME[] = "coilix";

bool is_set(const char* value) {
    // An empty value counts as not set, so the next choice is tried.
    return value != nullptr && *value != '\0';
}

}  // namespace

std::optional<std::string> xdg_base_folder(const char* value) {
    // is_set goes first, because a path cannot be built from null.
    if (is_set(value) && std::filesystem::path(value).is_absolute()) {
        return std::string(value);
    }
    return std::nullopt;
}

std::optional<std::filesystem::path> user_data_folder_from(const char* xdg_data_home,
                                                           const char* home, std::string& error) {
    if (const auto base = xdg_base_folder(xdg_data_home)) {
        return std::filesystem::path(*base) / FOLDER_NAME;
    }
    if (is_set(home)) {
        return std::filesystem::path(home) / ".local" / "share" / FOLDER_NAME;
    }
    // Set only on this way out; a caller's error is left alone on success.
    error = "no per-user data folder: neither XDG_DATA_HOME nor HOME is set";
    return std::nullopt;
}

std::string settings_path_from(const char* xdg_config_home, const char* home) {
    // Joined as text: the path is shown to the player as the variable gave it.
    if (const auto base = xdg_base_folder(xdg_config_home)) {
        return *base + "/coilix/coilix.ini";
    }
    if (is_set(home)) {
        return std::string(home) + "/.config/coilix/coilix.ini";
    }
    return {};
}

}  // namespace coilix
