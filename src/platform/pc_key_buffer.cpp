/*
 * Hands keys out in the order they came; a push at KEY_BUFFER_CAPACITY leaves the waiting keys as
 * they are, and reading an empty buffer gives no value.
 */
#include "platform/pc_key_buffer.h"

namespace coilix {

bool PcKeyBuffer::push(KeyPress key) {
    if (keys_.size() >= KEY_BUFFER_CAPACITY) {
        return false;
    }
    keys_.push_back(key);
    return true;
}

std::optional<KeyPress> PcKeyBuffer::peek() const {
    if (keys_.empty()) {
        return std::nullopt;
    }
    return keys_.front();
}

std::optional<KeyPress> PcKeyBuffer::pop() {
    std::optional<KeyPress> key = peek();
    if (key) {
        keys_.pop_front();
    }
    return key;
}

}  // namespace coilix
