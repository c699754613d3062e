#pragma once

// The game's own files, named by UTF-8 paths: read whole and replaced whole
// so that no failure loses what was there. Written once (files.cpp) over the
// system's calls (file_system.h).

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "platform/os/file_system.h"
#include "platform/platform.h"

namespace coilix {

// Reads at most max_bytes from the start of the file. Only a regular file is
// read, opened without blocking (a FIFO or a device at that name must not
// hang the game); anything else at the name, or a file that exists but cannot
// be opened, comes back as `unreadable`. A link is followed. Temporary files
// that an interrupted save of this file left beside it are cleared away.
FileReadResult read_whole_file(const std::string& name, std::size_t max_bytes);

// Writes the bytes to a temporary file beside the target, flushes it to disk and
// renames it over the target, so that a failure at any point leaves the old
// file as it was. The new file keeps the old one's mode (on Windows its
// attributes), and its owner and group where the process may set them; a link
// is followed and its target replaced in its own folder. An existing target
// without write permission (on Windows: marked read-only), one that cannot be
// read, and anything that is not a regular file are left alone. When no file
// can be made beside a writable target, the bytes are written over it in place.
FileWriteResult replace_whole_file(const std::string& name, std::span<const std::uint8_t> bytes);

}  // namespace coilix
