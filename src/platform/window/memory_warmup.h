#pragma once

#include <cstddef>
#include <thread>

namespace coilix {

// Brings fresh memory (say, a window's new pixels, shared with the display)
// into the process on a second thread, so that the thread drawing into it
// later does not stop at every page for the system to map it. On a virtual
// machine that can cost tens of microseconds a page: milliseconds for a
// window's pixels, spent before its first picture can show. The memory keeps
// its contents, and must not be used before finish().
class MemoryWarmup {
  public:
    MemoryWarmup() = default;
    ~MemoryWarmup() { finish(); }
    MemoryWarmup(const MemoryWarmup&) = delete;
    MemoryWarmup& operator=(const MemoryWarmup&) = delete;

    // Finishes any warm-up under way, then starts one of [memory, memory + bytes).
    void start(void* memory, std::size_t bytes);
    // Waits for the warm-up to end; at once when none is under way.
    void finish();

  private:
    std::thread thread_{};
};

}  // namespace coilix
