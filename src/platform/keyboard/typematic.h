#pragma once

#include <optional>

#include "platform/platform.h"

namespace coilix {

// The rate the PC's keyboard controller repeats a held key at from power-on,
// which the game was made for: the first repeat half a second after the
// press, then 10.9 a second.
inline constexpr double TYPEMATIC_DELAY_MS = 500.0;
inline constexpr double TYPEMATIC_PERIOD_MS = 1000.0 / 10.9;

// A held key repeating as the PC's keyboard repeated it: only the last key
// pressed repeats, until it is released or another key is pressed. Times are
// the game's milliseconds, passed in, so that a replay repeats identically.
class Typematic {
  public:
    // key_id tells keys apart for the release; key is what each repeat types.
    void press(int key_id, KeyPress key, double at_ms);
    // A release of any other key changes nothing.
    void release(int key_id);
    // A key that does not repeat (Pause, Shift) was pressed: nothing repeats.
    void stop() { held_id_.reset(); }

    // When the next repeat is due; empty while nothing repeats.
    std::optional<double> next_ms() const;
    // The next repeat if it is due at or before now_ms, moving on to the one
    // after it. Each is counted from the press, so waking late drifts nothing.
    std::optional<KeyPress> take_due(double now_ms);

  private:
    std::optional<int> held_id_{};
    KeyPress key_{};
    double pressed_ms_{0.0};
    long repeats_{0};  // repeats already given since the press
};

}  // namespace coilix
