#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "platform/platform.h"

namespace coilix {

// The folder the program keeps its files in (clx.dat and anything else it
// saves). By default the current directory, as the original did; the player
// may choose another, such as the per-user data folder of a desktop
// installation. The game names its files by bare name only, so where they
// live is the platform's business and changes no rule of the game.
class DataFolder {
  public:
    DataFolder() = default;  // the current directory
    explicit DataFolder(std::filesystem::path folder) : folder_(std::move(folder)) {}

    bool is_current_directory() const { return folder_.empty(); }
    const std::filesystem::path& folder() const { return folder_; }

    // What to open for a bare file name. In the current directory that is the
    // name itself, so that messages name the file as they always did.
    std::string path_of(const std::string& name) const;

    // Reads at most max_bytes of the file; a folder not there yet holds no files.
    FileReadResult read(const std::string& name, std::size_t max_bytes) const;

    // Replaces the file as a whole, creating the folder (and its parents) first
    // if it is not there: a new folder appears only when there is something to
    // keep in it.
    FileWriteResult replace(const std::string& name, std::span<const std::uint8_t> bytes) const;

  private:
    std::filesystem::path folder_{};
};

}  // namespace coilix
