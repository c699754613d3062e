#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "platform/platform.h"

namespace coilix {

// Reads at most max_bytes from the start of the file in the current directory.
FileReadResult read_whole_file(const std::string& name, std::size_t max_bytes);

// Writes the bytes to a temporary file beside the target, flushes it to disk and
// renames it over the target, so that a failure at any point leaves the old
// file as it was. An existing target without write permission is left alone.
FileWriteResult replace_whole_file(const std::string& name, std::span<const std::uint8_t> bytes);

}  // namespace coilix
