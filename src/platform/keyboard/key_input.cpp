#include "platform/keyboard/key_input.h"

#include <utility>

namespace coilix {

void KeyInput::key_down(int key_id, std::optional<KeyPress> key, bool repeated, double at_ms) {
    if (repeated) {
        // The desktop's repeat is used only when asked for, and never ends a
        // pause: the key was held before it began.
        if (repeat_ == KeyRepeat::desktop && key && !paused_) {
            enter(*key);
        }
        return;
    }
    advance_to(at_ms);
    if (!key) {
        // Shift and the like repeat on a PC too, typing nothing, and so end
        // the repeat of the key held before them.
        if (repeat_ == KeyRepeat::pc) {
            typematic_.stop();
        }
        return;
    }
    if (repeat_ == KeyRepeat::pc) {
        typematic_.press(key_id, *key, at_ms);
    }
    if (paused_) {
        paused_ = false;
        return;
    }
    last_typed_ms_ = at_ms;
    enter(*key);
}

void KeyInput::key_up(int key_id, double at_ms) {
    advance_to(at_ms);
    typematic_.release(key_id);
}

void KeyInput::pause_key() {
    // Pause sends no repeat, yet is the last key pressed: the held key stops.
    typematic_.stop();
    paused_ = !paused_;
}

void KeyInput::enter(KeyPress key) {
    if (buffer_.push(key)) {
        entered_.push_back(key);
    }
}

void KeyInput::advance_to(double now_ms) {
    for (std::optional<double> due_ms = typematic_.next_ms(); due_ms && *due_ms <= now_ms;
         due_ms = typematic_.next_ms()) {
        if (const std::optional<KeyPress> key = typematic_.take_due(now_ms)) {
            last_typed_ms_ = *due_ms;
            enter(*key);
        }
    }
}

std::optional<double> KeyInput::next_repeat_ms() const {
    return typematic_.next_ms();
}

std::vector<KeyPress> KeyInput::take_entered() {
    return std::exchange(entered_, {});
}

}  // namespace coilix
