#pragma once

#include <optional>
#include <vector>

#include "platform/keyboard/pc_key_buffer.h"
#include "platform/keyboard/typematic.h"
#include "platform/platform.h"
#include "platform/settings/settings.h"

namespace coilix {

// What the PC's keyboard and BIOS make of key presses and releases before the
// game reads them: the 15-key buffer, the repeat of a held key and the Pause
// key. A backend hands it its key events with the game time they happened at;
// it reads no clock and no device, so it runs the same on a fake clock.
class KeyInput {
  public:
    explicit KeyInput(KeyRepeat repeat = KeyRepeat::pc) : repeat_(repeat) {}

    // A key went down at game time at_ms. key_id tells keys apart for the
    // release; key is what it types, empty for keys that type nothing alone
    // (Shift, Ctrl). repeated: the desktop's own repeat of a held key.
    void key_down(int key_id, std::optional<KeyPress> key, bool repeated, double at_ms);
    void key_up(int key_id, double at_ms);
    // The Pause key: the program stands still until the next key press,
    // which ends the pause and goes nowhere else.
    void pause_key();
    bool paused() const { return paused_; }

    // A key from elsewhere (a replayed script) enters the buffer as it is.
    void enter(KeyPress key);
    // Enters the repeats of the held key due by now_ms.
    void advance_to(double now_ms);
    // When the held key next repeats; empty while nothing repeats.
    std::optional<double> next_repeat_ms() const;
    // The game time the latest typed key (a press or a repeat) entered the
    // buffer at; 0 before any.
    double last_typed_ms() const { return last_typed_ms_; }

    bool empty() const { return buffer_.empty(); }
    std::optional<KeyPress> pop() { return buffer_.pop(); }

    // Every key that entered the buffer since the last call, in order; the
    // dropped ones are not among them.
    std::vector<KeyPress> take_entered();

  private:
    KeyRepeat repeat_{KeyRepeat::pc};
    PcKeyBuffer buffer_{};
    Typematic typematic_{};
    bool paused_{false};
    std::vector<KeyPress> entered_{};
    double last_typed_ms_{0.0};
};

}  // namespace coilix
