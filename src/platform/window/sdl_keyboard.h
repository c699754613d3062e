#pragma once

#include <SDL.h>

#include <cstddef>
#include <optional>

#include "platform/keyboard/hid_keyboard.h"
#include "platform/keyboard/key_input.h"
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

// The Pause key; Ctrl+Pause is Break, which the game ignored.
bool is_pause_key(const SDL_Keysym& keysym);

// Print Screen, which the PC's BIOS handled itself: the game never sees it.
bool is_print_screen(const SDL_Keysym& keysym);

// The key event by the key's position; empty for events that are not of a key.
std::optional<HidKeyEvent> hid_event_of(const SDL_KeyboardEvent& event);

// Hands a key event to the keyboard, at game time at_ms: presses, the
// desktop's repeats and releases, the Pause key (Ctrl+Pause is Break, which
// the game ignored). Keys are told apart by their position.
void type_key(const SDL_KeyboardEvent& event, KeyInput& input, double at_ms);

}  // namespace coilix
