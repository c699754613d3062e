#pragma once

#include <array>
#include <cstddef>
#include <optional>

#include "platform/platform.h"

namespace coilix {

// The PC's keyboard buffer: keys wait here until the game reads them, and a
// key that arrives while it is full is lost, as with the BIOS. Every backend
// keeps its keys in one, so they all drop the same keys; it never allocates.
class PcKeyBuffer {
  public:
    // False when the buffer was full and the key was dropped.
    bool push(KeyPress key);
    std::optional<KeyPress> peek() const;
    std::optional<KeyPress> pop();
    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }

  private:
    std::array<KeyPress, KEY_BUFFER_CAPACITY> keys_{};
    std::size_t first_{0};
    std::size_t count_{0};
};

}  // namespace coilix
