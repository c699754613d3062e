#pragma once

// Memory as the system hands it out. One implementation for POSIX systems
// (memory_posix.cpp) and one for Windows (memory_windows.cpp).

#include <cstddef>

namespace coilix {

// Asks the system to map, ready for writing, the whole pages of page_bytes
// inside [memory, memory + bytes) in one call, at a fraction of a fault each.
// Where the system cannot (an older kernel, another system) nothing happens:
// the caller's own writes map the pages, as they would anyway.
void map_pages_for_writing(unsigned char* memory, std::size_t bytes, std::size_t page_bytes);

}  // namespace coilix
