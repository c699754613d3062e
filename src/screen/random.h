#pragma once

#include <cstdint>

namespace coilix {

// The pseudo-random generator: a 32-bit linear congruential state whose draws
// are bits 16 to 30, 0 to 32767.
struct Random {
    std::uint32_t state{0};

    void seed(std::uint16_t seed_value) { state = seed_value; }

    int next() {
        state = state * 22695477U + 1U;
        return static_cast<int>((state >> 16) & 0x7FFFU);
    }
};

}  // namespace coilix
