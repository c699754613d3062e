#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "platform/platform.h"

namespace coilix {

// Files in the current directory, which the page has made the folder that the
// browser keeps in its database (IndexedDB): reads come from the copy loaded
// at start, and every replaced file is stored there before the write counts.
// Readies the folder for the game's files, once before the first of them is
// read: see files.cpp.
void prepare_saved_files();

FileReadResult read_saved_file(const std::string& name, std::size_t max_bytes);
FileWriteResult replace_saved_file(const std::string& name, std::span<const std::uint8_t> bytes);
// Replaces the file with what `change` makes of it as the browser keeps it
// now, under the lock that every tab of the page takes for a change: another
// tab may have saved since this one loaded the folder.
FileWriteResult update_saved_file(const std::string& name, std::size_t max_bytes,
                                  const FileChange& change);

}  // namespace coilix
