/*
 * A ring over a fixed array: push writes behind the newest key and pop takes the oldest, both
 * wrapping at the array's size.
 */
#include "platform/keyboard/pc_key_buffer.h"

namespace coilix {

bool PcKeyBuffer::push(KeyPress key) {
    if (count_ >= keys_.size()) {
        return false;
    }
    // With 15 slots, first_ 14 and count_ 2, the key lands in slot 1.
    keys_[(first_ + count_) % keys_.size()] = key;
    ++count_;
    return true;
}

std::optional<KeyPress> PcKeyBuffer::peek() const {
    if (count_ == 0) {
        return std::nullopt;
    }
    return keys_[first_];
}

std::optional<KeyPress> PcKeyBuffer::pop() {
    std::optional<KeyPress> key = peek();
    if (key) {
        first_ = (first_ + 1) % keys_.size();
        --count_;
    }
    return key;
}

}  // namespace coilix
