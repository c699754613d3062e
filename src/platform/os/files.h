#pragma once

// The files of the machine the game runs on, named by UTF-8 paths. One
// implementation for POSIX systems (files_posix.cpp) and one for Windows
// (files_windows.cpp); the build takes the one for its system.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <span>
#include <string>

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

// A path given as UTF-8 text (the command line, messages) as the system's
// path type, and back. On POSIX systems the bytes pass unchanged; on Windows,
// whose paths are UTF-16, they are converted, so that no letter is lost to
// the local code page.
std::filesystem::path path_from_utf8(const std::string& text);
std::string utf8_of(const std::filesystem::path& path);

// C's fopen for a UTF-8 path, always in binary mode: the bytes written are
// the bytes on disk on every system (no CR LF, no end of file at 0x1A).
std::FILE* open_file(const std::string& path, const char* mode);

}  // namespace coilix
