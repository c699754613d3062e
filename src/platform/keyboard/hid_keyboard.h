#pragma once

#include <cstdint>
#include <optional>

#include "platform/keyboard/key_input.h"
#include "platform/platform.h"

namespace coilix {

// Keys are known by their USB HID usage id (keyboard page): the position of
// the key, whatever the host's layout. SDL's scancodes are these ids, and a
// browser's KeyboardEvent.code names map onto them one to one, so every
// backend turns keys into PC keys through this one table.
namespace hid {
inline constexpr int A = 4;
inline constexpr int Z = 29;
inline constexpr int ENTER = 40;
inline constexpr int ESCAPE = 41;
inline constexpr int F1 = 58;
inline constexpr int F10 = 67;
inline constexpr int F11 = 68;
inline constexpr int F12 = 69;
inline constexpr int PAUSE = 72;
inline constexpr int RIGHT = 79;
inline constexpr int LEFT = 80;
inline constexpr int DOWN = 81;
inline constexpr int UP = 82;
inline constexpr int KEYPAD_ENTER = 88;
}  // namespace hid

// The modifier keys held and the lock states in force with a key press.
struct KeyModifiers {
    bool shift{false};
    bool ctrl{false};
    bool alt{false};
    bool caps_lock{false};
    bool num_lock{false};
};

// The (scan code, character) pair that a US PC keyboard gives for the key at
// `usage` with these modifiers. layout_letter is the letter ('a' to 'z') the
// host layout prints on that key, or 0: a letter key types its printed letter,
// so that the letter on the key is the letter it types; every other key goes
// by its position. Empty for keys that type nothing alone (Shift, Ctrl, Alt,
// the locks) and for Ctrl with a digit or a sign.
std::optional<KeyPress> pc_key_for_usage(int usage, const KeyModifiers& mods, char layout_letter);

// Alt+Enter and F11 switch between window and full screen; the game never
// sees them.
bool is_fullscreen_toggle_usage(int usage, const KeyModifiers& mods);

// The Pause key; Ctrl+Pause is Break, which the game ignored.
bool is_pause_usage(int usage, const KeyModifiers& mods);

// What happened to a key: pressed, repeated by the desktop (or the browser)
// while held, or released.
enum class KeyAction { press, repeat, release };

// One event of the real keyboard, the key known by its position.
struct HidKeyEvent {
    int usage{0};
    KeyModifiers mods{};
    char layout_letter{0};  // as for pc_key_for_usage
    KeyAction action{KeyAction::press};
};

// Hands a key event to the keyboard at game time at_ms: presses, the
// desktop's repeats and releases, and the Pause key. Keys are told apart by
// their position, so a release finds its press whatever the modifiers.
void type_key_event(const HidKeyEvent& event, KeyInput& input, double at_ms);

// The real keyboard while a replay hands over its keys: it types nothing, but
// Pause pauses the replay too, and the next key press ends the pause, going
// nowhere else, as every real key in a replay goes nowhere.
void replay_key_event(const HidKeyEvent& event, KeyInput& input);

}  // namespace coilix
