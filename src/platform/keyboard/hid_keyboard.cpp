/*
 * Translates a USB HID key usage and the held modifiers into the scan code and character a PC
 * keyboard would give, and passes key events on to KeyInput. pc_key_for_usage tries the layout's
 * letter, the letters by position, three tables and then F1 to F10, and the first match wins.
 * Printable keys go on through printable_key, where Alt beats Ctrl and Ctrl beats Shift.
 * type_key_event handles events that type; replay_key_event lets a key do no more than call
 * pause_key.
 */
#include "platform/keyboard/hid_keyboard.h"

#include <array>

#include "platform/pc_keyboard.h"

namespace coilix {

namespace {

// The keys that type a printable character, by position: the character the
// key types on a US keyboard without Shift. The scan code and the shifted
// character come from the US layout itself.
struct PrintableKey {
    int usage;
    char plain;
};

constexpr std::array<PrintableKey, 22> PRINTABLE_KEYS{{
    {30, '1'}, {31, '2'},  {32, '3'}, {33, '4'}, {34, '5'}, {35, '6'}, {36, '7'}, {37, '8'},
    {38, '9'}, {39, '0'},  {44, ' '}, {45, '-'}, {46, '='}, {47, '['}, {48, ']'}, {49, '\\'},
    {51, ';'}, {52, '\''}, {53, '`'}, {54, ','}, {55, '.'}, {56, '/'},
}};

// Keys that give a fixed pair whatever the modifiers (but Ctrl, see below).
struct FixedKey {
    int usage;
    KeyPress key;
};

// The count must match the rows: with fewer rows the spare entries would be zero and answer to
// usage 0.
constexpr std::array<FixedKey, 21> FIXED_KEYS{{
    {hid::ESCAPE, {scan::ESC, 27}},
    {42, {scan::BACKSPACE, 8}},
    {43, {scan::TAB, 9}},
    {hid::ENTER, {scan::ENTER, 13}},
    {hid::KEYPAD_ENTER, {scan::ENTER, 13}},
    {84, {53, '/'}},
    {85, {55, '*'}},
    {86, {74, '-'}},
    {87, {78, '+'}},
    // The grey cursor block has no character, whatever Num Lock says.
    {74, {scan::HOME, 0}},
    {hid::UP, {scan::UP, 0}},
    {75, {scan::PAGE_UP, 0}},
    {hid::LEFT, {scan::LEFT, 0}},
    {hid::RIGHT, {scan::RIGHT, 0}},
    {77, {scan::END, 0}},
    {hid::DOWN, {scan::DOWN, 0}},
    {78, {scan::PAGE_DOWN, 0}},
    {73, {scan::INSERT, 0}},
    {76, {scan::DELETE, 0}},
    {hid::F11, {87, 0}},
    {hid::F12, {88, 0}},
}};

// The keypad: a digit (or '.') with Num Lock, the cursor key below it without.
struct KeypadKey {
    int usage;
    std::uint8_t scan_code;
    char with_num_lock;
};

constexpr std::array<KeypadKey, 11> KEYPAD_KEYS{{
    {95, scan::HOME, '7'},
    {96, scan::UP, '8'},
    {97, scan::PAGE_UP, '9'},
    {92, scan::LEFT, '4'},
    {93, scan::KEYPAD_5, '5'},
    {94, scan::RIGHT, '6'},
    {89, scan::END, '1'},
    {90, scan::DOWN, '2'},
    {91, scan::PAGE_DOWN, '3'},
    {98, scan::INSERT, '0'},
    {99, scan::DELETE, '.'},
}};

// F1 to F10 move to other scan codes with Shift, Ctrl or Alt held.
constexpr std::uint8_t F1_SHIFTED = 84;
constexpr std::uint8_t F1_WITH_CTRL = 94;
constexpr std::uint8_t F1_WITH_ALT = 104;

KeyPress with_char(std::uint8_t scan_code, char c) {
    return KeyPress{scan_code, static_cast<std::uint8_t>(c)};
}

// plain is the character without Shift, so Shift changes nothing here. Letters count from 1: 'c'
// gives 3.
std::optional<KeyPress> control_character(std::uint8_t scan_code, char plain) {
    if (plain >= 'a' && plain <= 'z') {
        return KeyPress{scan_code, static_cast<std::uint8_t>(plain - 'a' + 1)};
    }
    switch (plain) {
        // The brackets and the backslash give their ASCII code less 64, so '[' (91) gives 27. '-'
        // gives 31, which is the code of its shifted '_' (95) less 64.
        case '[':
            return KeyPress{scan_code, 27};
        case '\\':
            return KeyPress{scan_code, 28};
        case ']':
            return KeyPress{scan_code, 29};
        case '-':
            return KeyPress{scan_code, 31};
        case ' ':
            return KeyPress{scan_code, ' '};
        default:
            return std::nullopt;  // Ctrl with a digit or a sign types nothing
    }
}

std::optional<KeyPress> printable_key(char plain, const KeyModifiers& mods) {
    const std::optional<KeyPress> position = key_for_char(plain);
    const std::optional<char> shifted = shifted_char(plain);
    if (!position || !shifted) {
        return std::nullopt;
    }
    const std::uint8_t scan_code = position->scan_code;
    if (mods.alt) {
        return KeyPress{scan_code, 0};
    }
    if (mods.ctrl) {
        return control_character(scan_code, plain);
    }
    const bool is_letter = plain >= 'a' && plain <= 'z';
    if (is_letter) {
        // Shift and Caps Lock cancel out on letters; the digits and signs below ignore Caps Lock.
        return with_char(scan_code, mods.shift != mods.caps_lock ? *shifted : plain);
    }
    return with_char(scan_code, mods.shift ? *shifted : plain);
}

KeyPress fixed_key(const FixedKey& fixed, const KeyModifiers& mods) {
    KeyPress key = fixed.key;
    // Testing the character rather than the usage covers both Enter keys at once.
    if (mods.ctrl && key.char_code == 13) {
        key.char_code = 10;
    } else if (mods.ctrl && key.char_code == 8) {
        key.char_code = 127;
    } else if (mods.shift && key.char_code == 9) {
        key.char_code = 0;  // back-tab
    }
    return key;
}

// index is 0 for F1 to 9 for F10. Ctrl+F3 gives 94 + 2 = 96; with several modifiers held Alt comes
// first, then Ctrl.
KeyPress function_key(int index, const KeyModifiers& mods) {
    std::uint8_t base = scan::F1;
    if (mods.alt) {
        base = F1_WITH_ALT;
    } else if (mods.ctrl) {
        base = F1_WITH_CTRL;
    } else if (mods.shift) {
        base = F1_SHIFTED;
    }
    return KeyPress{static_cast<std::uint8_t>(base + index), 0};
}

}  // namespace

std::optional<KeyPress> pc_key_for_usage(int usage, const KeyModifiers& mods, char layout_letter) {
    // A letter from the player's layout wins over the key's position: 'z' on the key of the US Y
    // types z. Any other value falls through to the position.
    if (layout_letter >= 'a' && layout_letter <= 'z') {
        return printable_key(layout_letter, mods);
    }
    if (usage >= hid::A && usage <= hid::Z) {
        return printable_key(static_cast<char>('a' + (usage - hid::A)), mods);
    }
    for (const PrintableKey& key : PRINTABLE_KEYS) {
        if (key.usage == usage) {
            return printable_key(key.plain, mods);
        }
    }
    for (const FixedKey& key : FIXED_KEYS) {
        if (key.usage == usage) {
            return fixed_key(key, mods);
        }
    }
    for (const KeypadKey& key : KEYPAD_KEYS) {
        if (key.usage == usage) {
            // Shift turns the keypad the other way, as on the PC.
            const bool digits = mods.num_lock != mods.shift;
            // With Num Lock, usage 95 gives HOME and '7'; with Shift as well it gives HOME and 0.
            return digits ? with_char(key.scan_code, key.with_num_lock)
                          : KeyPress{key.scan_code, 0};
        }
    }
    if (usage >= hid::F1 && usage <= hid::F10) {
        return function_key(usage - hid::F1, mods);
    }
    return std::nullopt;
}

bool is_fullscreen_toggle_usage(int usage, const KeyModifiers& mods) {
    if (usage == hid::F11) {
        return true;
    }
    return (usage == hid::ENTER || usage == hid::KEYPAD_ENTER) && mods.alt;
}

bool is_pause_usage(int usage, const KeyModifiers& mods) {
    return usage == hid::PAUSE && !mods.ctrl;
}

void type_key_event(const HidKeyEvent& event, KeyInput& input, double at_ms) {
    // The release goes by usage alone, so it still matches its press when the modifiers have
    // changed in between.
    if (event.action == KeyAction::release) {
        input.key_up(event.usage, at_ms);
        return;
    }
    // Pause never reaches key_down. Its repeats are dropped, so holding it calls pause_key once,
    // and pressing Ctrl+Pause does nothing here.
    if (event.usage == hid::PAUSE) {
        if (event.action == KeyAction::press && is_pause_usage(event.usage, event.mods)) {
            input.pause_key();
        }
        return;
    }
    // A key that types nothing is still passed on, with an empty pair.
    input.key_down(event.usage, pc_key_for_usage(event.usage, event.mods, event.layout_letter),
                   event.action == KeyAction::repeat, at_ms);
}

void replay_key_event(const HidKeyEvent& event, KeyInput& input) {
    if (event.action != KeyAction::press) {
        return;
    }
    // While paused, a press that gives a PC key counts like Pause; a bare Shift gives none and is
    // ignored.
    if (is_pause_usage(event.usage, event.mods) ||
        (input.paused() && pc_key_for_usage(event.usage, event.mods, event.layout_letter))) {
        input.pause_key();
    }
}

}  // namespace coilix
