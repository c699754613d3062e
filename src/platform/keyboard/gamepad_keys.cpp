/*
 * Turns gamepad input into USB HID key usages, so the keyboard code can treat it as keys. A
 * button's key comes from a fixed mapping without memory. StickKeys::move compares a stick
 * position with the one direction it holds and reports only the change.
 */
#include "platform/keyboard/gamepad_keys.h"

#include <algorithm>
#include <cstdlib>

#include "platform/keyboard/hid_keyboard.h"

namespace coilix {

namespace {

constexpr int letter_usage(char letter) {
    return hid::A + (letter - 'a');
}

}  // namespace

int key_usage_of(PadButton button) {
    switch (button) {
        case PadButton::a:
        case PadButton::start:
            return hid::ENTER;
        case PadButton::b:
        case PadButton::back:
            return hid::ESCAPE;
        case PadButton::x:
            return letter_usage('l');
        case PadButton::y:
            return letter_usage('s');
        case PadButton::left_shoulder:
            return letter_usage('h');
        case PadButton::right_shoulder:
            return letter_usage('k');
        case PadButton::dpad_up:
            return hid::UP;
        case PadButton::dpad_down:
            return hid::DOWN;
        case PadButton::dpad_left:
            return hid::LEFT;
        case PadButton::dpad_right:
            return hid::RIGHT;
    }
    return hid::ESCAPE;
}

StickKeys::Change StickKeys::move(int x, int y) {
    const int across = std::abs(x);
    const int along = std::abs(y);
    std::optional<int> pushed;
    if (std::max(across, along) >= PRESS_AT) {
        // The larger axis decides and a tie goes sideways: 20000 across and 25000 up gives UP.
        pushed = across >= along ? (x > 0 ? hid::RIGHT : hid::LEFT) : (y > 0 ? hid::DOWN : hid::UP);
    }
    Change change;
    // Between the two limits a held direction stays: after RIGHT, 15000 keeps it and 11000 lets it
    // go. A push past PRESS_AT in another direction releases the old key and presses the new one
    // in a single Change.
    if (held_usage_ && pushed != held_usage_ && (pushed || std::max(across, along) < RELEASE_AT)) {
        change.released_usage = held_usage_;
        held_usage_.reset();
    }
    if (pushed && pushed != held_usage_) {
        change.pressed_usage = pushed;
        held_usage_ = pushed;
    }
    return change;
}

}  // namespace coilix
