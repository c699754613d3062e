#include "platform/os/data_folder.h"

#include <system_error>

#include "platform/os/files.h"

namespace coilix {

namespace {

constexpr char FOLDER_NAME[] = "coilix";

bool is_set(const char* value) {
    return value != nullptr && *value != '\0';
}

}  // namespace

std::string DataFolder::path_of(const std::string& name) const {
    if (is_current_directory()) {
        return name;
    }
    return utf8_of(folder_ / path_from_utf8(name));
}

FileReadResult DataFolder::read(const std::string& name, std::size_t max_bytes) const {
    return read_whole_file(path_of(name), max_bytes);
}

FileWriteResult DataFolder::replace(const std::string& name,
                                    std::span<const std::uint8_t> bytes) const {
    if (!is_current_directory()) {
        std::error_code error;
        std::filesystem::create_directories(folder_, error);
        if (error) {
            return {FileWriteStatus::failed,
                    "cannot create the folder " + utf8_of(folder_) + ": " + error.message()};
        }
    }
    return replace_whole_file(path_of(name), bytes);
}

std::optional<std::filesystem::path> user_data_folder_from(const char* xdg_data_home,
                                                           const char* home, std::string& error) {
    // A relative XDG_DATA_HOME is invalid by the XDG rules and must be ignored.
    if (is_set(xdg_data_home) && std::filesystem::path(xdg_data_home).is_absolute()) {
        return std::filesystem::path(xdg_data_home) / FOLDER_NAME;
    }
    if (is_set(home)) {
        return std::filesystem::path(home) / ".local" / "share" / FOLDER_NAME;
    }
    error = "no per-user data folder: neither XDG_DATA_HOME nor HOME is set";
    return std::nullopt;
}

}  // namespace coilix
