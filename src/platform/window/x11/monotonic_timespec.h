#pragma once

#include <time.h>

#include <chrono>

namespace coilix {

// A moment of steady_clock as the system's calls on CLOCK_MONOTONIC take it;
// on Linux steady_clock is that clock, so the value carries over unchanged.
inline timespec monotonic_timespec(std::chrono::steady_clock::time_point at) {
    const auto since_epoch = at.time_since_epoch();
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since_epoch);
    timespec result{};
    result.tv_sec = static_cast<time_t>(seconds.count());
    result.tv_nsec = static_cast<long>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch - seconds).count());
    return result;
}

}  // namespace coilix
