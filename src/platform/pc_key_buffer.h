#pragma once

#include <cstddef>
#include <deque>
#include <optional>

#include "platform/platform.h"

namespace coilix {

// The PC's keyboard buffer: keys wait here until the game reads them, and a
// key that arrives while it is full is lost, as with the BIOS.
class PcKeyBuffer {
  public:
    // False when the buffer was full and the key was dropped.
    bool push(KeyPress key);
    std::optional<KeyPress> peek() const;
    std::optional<KeyPress> pop();
    std::size_t size() const { return keys_.size(); }
    bool empty() const { return keys_.empty(); }

  private:
    std::deque<KeyPress> keys_{};
};

}  // namespace coilix
