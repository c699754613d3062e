#include "platform/window/memory_warmup.h"

#include <system_error>

#include "platform/os/memory.h"

namespace coilix {

namespace {

// The smallest page size of the systems we run on; where pages are larger,
// some of the touches find a page already there.
constexpr std::size_t PAGE_BYTES = 4096;

void warm(unsigned char* memory, std::size_t bytes) {
    map_pages_for_writing(memory, bytes, PAGE_BYTES);
    // A write to each page, of what is there, leaves the page ready for the
    // drawing thread (on a virtual machine the system may leave part of that
    // work to the first touch) and the contents as they were.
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
