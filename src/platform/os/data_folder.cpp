/*
 * Turns bare file names into paths in the chosen folder and leaves the reading and replacing to
 * the whole-file calls.
 */
#include "platform/os/data_folder.h"

#include <system_error>

#include "platform/os/files.h"

namespace coilix {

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
    // folder_ is empty for the current directory, which leaves nothing to create.
    if (!is_current_directory()) {
        std::error_code error;
        std::filesystem::create_directories(folder_, error);
        // A folder that already exists sets no error, so every save can take this way.
        if (error) {
            return {FileWriteStatus::failed,
                    "cannot create the folder " + utf8_of(folder_) + ": " + error.message()};
        }
    }
    return replace_whole_file(path_of(name), bytes);
}

}  // namespace coilix
