#pragma once

#include <SDL.h>

#include <cstddef>
#include <optional>

#include "platform/pc_key_buffer.h"
#include "platform/platform.h"

namespace coilix {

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
