#include "platform/os/memory.h"

#include <sys/mman.h>

#include <cstdint>

namespace coilix {

void map_pages_for_writing([[maybe_unused]] unsigned char* memory,
                           [[maybe_unused]] std::size_t bytes,
                           [[maybe_unused]] std::size_t page_bytes) {
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
    // A kernel without it (before 5.14) says so, and the caller's writes do it all.
    const auto first = reinterpret_cast<std::uintptr_t>(memory);
    const std::uintptr_t aligned = (first + page_bytes - 1) / page_bytes * page_bytes;
    const std::uintptr_t end = (first + bytes) / page_bytes * page_bytes;
    if (end > aligned) {
        ::madvise(reinterpret_cast<void*>(aligned), end - aligned, MADV_POPULATE_WRITE);
    }
#endif
}

}  // namespace coilix
