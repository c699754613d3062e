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
    bool push(KeyPress key) {
        if (keys_.size() >= KEY_BUFFER_CAPACITY) {
            return false;
        }
        keys_.push_back(key);
        return true;
    }
    std::optional<KeyPress> peek() const {
        if (keys_.empty()) {
            return std::nullopt;
        }
        return keys_.front();
    }
    std::optional<KeyPress> pop() {
        std::optional<KeyPress> key = peek();
        if (key) {
            keys_.pop_front();
        }
        return key;
    }
    std::size_t size() const { return keys_.size(); }
    bool empty() const { return keys_.empty(); }

  private:
    std::deque<KeyPress> keys_{};
};

}  // namespace coilix
