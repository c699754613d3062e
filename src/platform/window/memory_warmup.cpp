#include "platform/window/memory_warmup.h"

#ifdef __linux__
#include <sys/mman.h>
#endif

#include <cstdint>
#include <system_error>

namespace coilix {

namespace {

// The smallest page size of the systems we run on; where pages are larger,
// some of the touches find a page already there.
constexpr std::size_t PAGE_BYTES = 4096;

void warm(unsigned char* memory, std::size_t bytes) {
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
    // One call maps all the pages that fit wholly in the range, at a fraction
    // of a fault each; a kernel without it (before 5.14) says so and the
    // touches below do it all.
    const auto first = reinterpret_cast<std::uintptr_t>(memory);
    const std::uintptr_t aligned = (first + PAGE_BYTES - 1) / PAGE_BYTES * PAGE_BYTES;
    const std::uintptr_t end = (first + bytes) / PAGE_BYTES * PAGE_BYTES;
    if (end > aligned) {
        ::madvise(reinterpret_cast<void*>(aligned), end - aligned, MADV_POPULATE_WRITE);
    }
#endif
    // A write to each page, of what is there, leaves the page ready for the
    // drawing thread (on a virtual machine the call above may leave part of
    // that work to the first touch) and the contents as they were.
    volatile unsigned char* const bytes_of = memory;
    for (std::size_t offset = 0; offset < bytes; offset += PAGE_BYTES) {
        bytes_of[offset] = bytes_of[offset];
    }
    if (bytes > 0) {
        bytes_of[bytes - 1] = bytes_of[bytes - 1];
    }
}

}  // namespace

void MemoryWarmup::start(void* memory, std::size_t bytes) {
    finish();
    try {
        thread_ = std::thread(warm, static_cast<unsigned char*>(memory), bytes);
    } catch (const std::system_error&) {
        // No thread to spare: the drawing maps the pages itself, as it would.
    }
}

void MemoryWarmup::finish() {
    if (thread_.joinable()) {
        thread_.join();
    }
}

}  // namespace coilix
