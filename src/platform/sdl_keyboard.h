#pragma once

#include <SDL.h>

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

// The (scan code, character) pair that a US PC keyboard gives for the key of
// an SDL event, with the Shift, Ctrl, Alt, Caps Lock and Num Lock states of
// `keysym.mod`. Letters follow the host layout's keycode, so the letter printed
// on a key is the letter it types; every other key goes by its position.
// Empty for keys that type nothing alone (Shift, Ctrl, Alt, the locks).
std::optional<KeyPress> pc_key_for(const SDL_Keysym& keysym);

// Alt+Enter and F11 switch between window and full screen; the game never
// sees them.
bool is_fullscreen_toggle(const SDL_Keysym& keysym);

// Puts the key of a key-down event (first press or auto-repeat) into the
// buffer. Key-up events and keys that type nothing leave it alone.
void type_key(const SDL_KeyboardEvent& event, PcKeyBuffer& buffer);

}  // namespace coilix
