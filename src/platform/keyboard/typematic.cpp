/*
 * Keeps one held key and the number of repeats given, from which each due time is worked out
 * afresh.
 */
#include "platform/keyboard/typematic.h"

namespace coilix {

void Typematic::press(int key_id, KeyPress key, double at_ms) {
    held_id_ = key_id;
    key_ = key;
    pressed_ms_ = at_ms;
    repeats_ = 0;
}

void Typematic::release(int key_id) {
    if (held_id_ == key_id) {
        held_id_.reset();
    }
}

std::optional<double> Typematic::next_ms() const {
    if (!held_id_) {
        return std::nullopt;
    }
    // A press at 1000 ms falls due at 1500, then about 1591.7, then 1683.5.
    return pressed_ms_ + TYPEMATIC_DELAY_MS + static_cast<double>(repeats_) * TYPEMATIC_PERIOD_MS;
}

std::optional<KeyPress> Typematic::take_due(double now_ms) {
    const std::optional<double> due_ms = next_ms();
    if (!due_ms || *due_ms > now_ms) {
        return std::nullopt;
    }
    // One repeat a call: a caller that woke late loops until nothing is due.
    ++repeats_;
    return key_;
}

}  // namespace coilix
