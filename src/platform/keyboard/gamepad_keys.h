#pragma once

#include <optional>

namespace coilix {

// The buttons of a gamepad that play the game, as SDL's GameController and
// the browser's standard gamepad both name them.
enum class PadButton {
    a,
    b,
    x,
    y,
    back,
    start,
    left_shoulder,
    right_shoulder,
    dpad_up,
    dpad_down,
    dpad_left,
    dpad_right,
};

// The keyboard key (its USB HID usage) a button stands for: the d-pad for the
// cursor keys, A and Start for Enter, B and Back for Esc, and X, Y and the
// shoulders for the title's L, S, H and K. A button and its key are one key
// to the keyboard, so the button repeats when held, as the key does.
int key_usage_of(PadButton button);

// The left stick as four more cursor keys: a direction is pressed when the
// stick is pushed well over to it, and let go only when the stick comes back
// near the middle, so that a stick resting near the edge does not chatter.
class StickKeys {
  public:
    // How far (of 32767) the stick must be pushed to press a direction, and
    // how near the middle it must come back to let it go.
    static constexpr int PRESS_AT = 20000;
    static constexpr int RELEASE_AT = 12000;

    struct Change {
        std::optional<int> released_usage{};
        std::optional<int> pressed_usage{};
    };

    // The stick's new position, each axis -32768 to 32767, down and right
    // positive.
    Change move(int x, int y);

  private:
    std::optional<int> held_usage_{};
};

}  // namespace coilix
