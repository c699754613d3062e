#include "platform/os/user_folders.h"

#include <windows.h>

#include "platform/os/files.h"

namespace coilix {

namespace {

constexpr wchar_t FOLDER_NAME[] = L"coilix";

// An environment variable that holds an absolute path, as Windows sets
// LOCALAPPDATA and APPDATA for every user.
std::optional<std::filesystem::path> folder_in(const wchar_t* variable) {
    const DWORD needed = ::GetEnvironmentVariableW(variable, nullptr, 0);
    if (needed <= 1) {
        return std::nullopt;
    }
    std::wstring value(needed, L'\0');
    const DWORD length = ::GetEnvironmentVariableW(variable, value.data(), needed);
    if (length == 0 || length >= needed) {
        return std::nullopt;
    }
    value.resize(length);
    const std::filesystem::path folder(value);
    if (!folder.is_absolute()) {
        return std::nullopt;
    }
    return folder;
}

}  // namespace

// The local, not the roaming, application data: high scores belong to the
// machine they were played on, as clx.dat beside the game always did.
std::optional<std::filesystem::path> user_data_folder(std::string& error) {
    if (auto folder = folder_in(L"LOCALAPPDATA")) {
        return *folder / FOLDER_NAME;
    }
    error = "no per-user data folder: LOCALAPPDATA is not set";
    return std::nullopt;
}

// Settings are the player's wherever they sign in: the roaming application data.
std::string default_settings_path() {
    if (auto folder = folder_in(L"APPDATA")) {
        return utf8_of(*folder / FOLDER_NAME / L"coilix.ini");
    }
    return {};
}

std::string_view user_data_folder_usage() {
    return "%LOCALAPPDATA%\\coilix;\n";
}

std::string_view settings_path_usage() {
    return "%APPDATA%\\coilix\\coilix.ini\n";
}

}  // namespace coilix
