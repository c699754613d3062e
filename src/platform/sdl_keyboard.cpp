#include "platform/sdl_keyboard.h"

#include <array>
#include <cstdint>

#include "platform/pc_keyboard.h"

namespace coilix {

namespace {

// The keys that type a printable character, by position on a US keyboard.
struct PrintableKey {
    SDL_Scancode position;
    char plain;
    char shifted;
};

constexpr std::array<PrintableKey, 48> PRINTABLE_KEYS{{
    {SDL_SCANCODE_1, '1', '!'},           {SDL_SCANCODE_2, '2', '@'},
    {SDL_SCANCODE_3, '3', '#'},           {SDL_SCANCODE_4, '4', '$'},
    {SDL_SCANCODE_5, '5', '%'},           {SDL_SCANCODE_6, '6', '^'},
    {SDL_SCANCODE_7, '7', '&'},           {SDL_SCANCODE_8, '8', '*'},
    {SDL_SCANCODE_9, '9', '('},           {SDL_SCANCODE_0, '0', ')'},
    {SDL_SCANCODE_MINUS, '-', '_'},       {SDL_SCANCODE_EQUALS, '=', '+'},
    {SDL_SCANCODE_Q, 'q', 'Q'},           {SDL_SCANCODE_W, 'w', 'W'},
    {SDL_SCANCODE_E, 'e', 'E'},           {SDL_SCANCODE_R, 'r', 'R'},
    {SDL_SCANCODE_T, 't', 'T'},           {SDL_SCANCODE_Y, 'y', 'Y'},
    {SDL_SCANCODE_U, 'u', 'U'},           {SDL_SCANCODE_I, 'i', 'I'},
    {SDL_SCANCODE_O, 'o', 'O'},           {SDL_SCANCODE_P, 'p', 'P'},
    {SDL_SCANCODE_LEFTBRACKET, '[', '{'}, {SDL_SCANCODE_RIGHTBRACKET, ']', '}'},
    {SDL_SCANCODE_A, 'a', 'A'},           {SDL_SCANCODE_S, 's', 'S'},
    {SDL_SCANCODE_D, 'd', 'D'},           {SDL_SCANCODE_F, 'f', 'F'},
    {SDL_SCANCODE_G, 'g', 'G'},           {SDL_SCANCODE_H, 'h', 'H'},
    {SDL_SCANCODE_J, 'j', 'J'},           {SDL_SCANCODE_K, 'k', 'K'},
    {SDL_SCANCODE_L, 'l', 'L'},           {SDL_SCANCODE_SEMICOLON, ';', ':'},
    {SDL_SCANCODE_APOSTROPHE, '\'', '"'}, {SDL_SCANCODE_GRAVE, '`', '~'},
    {SDL_SCANCODE_BACKSLASH, '\\', '|'},  {SDL_SCANCODE_Z, 'z', 'Z'},
    {SDL_SCANCODE_X, 'x', 'X'},           {SDL_SCANCODE_C, 'c', 'C'},
    {SDL_SCANCODE_V, 'v', 'V'},           {SDL_SCANCODE_B, 'b', 'B'},
    {SDL_SCANCODE_N, 'n', 'N'},           {SDL_SCANCODE_M, 'm', 'M'},
    {SDL_SCANCODE_COMMA, ',', '<'},       {SDL_SCANCODE_PERIOD, '.', '>'},
    {SDL_SCANCODE_SLASH, '/', '?'},       {SDL_SCANCODE_SPACE, ' ', ' '},
}};

// Keys that give a fixed pair whatever the modifiers (but Ctrl, see below).
struct FixedKey {
    SDL_Scancode position;
    KeyPress key;
};

constexpr std::array<FixedKey, 21> FIXED_KEYS{{
    {SDL_SCANCODE_ESCAPE, {scan::ESC, 27}},
    {SDL_SCANCODE_BACKSPACE, {scan::BACKSPACE, 8}},
    {SDL_SCANCODE_TAB, {scan::TAB, 9}},
    {SDL_SCANCODE_RETURN, {scan::ENTER, 13}},
    {SDL_SCANCODE_KP_ENTER, {scan::ENTER, 13}},
    {SDL_SCANCODE_KP_DIVIDE, {53, '/'}},
    {SDL_SCANCODE_KP_MULTIPLY, {55, '*'}},
    {SDL_SCANCODE_KP_MINUS, {74, '-'}},
    {SDL_SCANCODE_KP_PLUS, {78, '+'}},
    // The grey cursor block has no character, whatever Num Lock says.
    {SDL_SCANCODE_HOME, {scan::HOME, 0}},
    {SDL_SCANCODE_UP, {scan::UP, 0}},
    {SDL_SCANCODE_PAGEUP, {scan::PAGE_UP, 0}},
    {SDL_SCANCODE_LEFT, {scan::LEFT, 0}},
    {SDL_SCANCODE_RIGHT, {scan::RIGHT, 0}},
    {SDL_SCANCODE_END, {scan::END, 0}},
    {SDL_SCANCODE_DOWN, {scan::DOWN, 0}},
    {SDL_SCANCODE_PAGEDOWN, {scan::PAGE_DOWN, 0}},
    {SDL_SCANCODE_INSERT, {scan::INSERT, 0}},
    {SDL_SCANCODE_DELETE, {scan::DELETE, 0}},
    {SDL_SCANCODE_F11, {87, 0}},
    {SDL_SCANCODE_F12, {88, 0}},
}};

// The keypad: a digit (or '.') with Num Lock, the cursor key below it without.
struct KeypadKey {
    SDL_Scancode position;
    std::uint8_t scan_code;
    char with_num_lock;
};

constexpr std::array<KeypadKey, 11> KEYPAD_KEYS{{
    {SDL_SCANCODE_KP_7, scan::HOME, '7'},
    {SDL_SCANCODE_KP_8, scan::UP, '8'},
    {SDL_SCANCODE_KP_9, scan::PAGE_UP, '9'},
    {SDL_SCANCODE_KP_4, scan::LEFT, '4'},
    {SDL_SCANCODE_KP_5, scan::KEYPAD_5, '5'},
    {SDL_SCANCODE_KP_6, scan::RIGHT, '6'},
    {SDL_SCANCODE_KP_1, scan::END, '1'},
    {SDL_SCANCODE_KP_2, scan::DOWN, '2'},
    {SDL_SCANCODE_KP_3, scan::PAGE_DOWN, '3'},
    {SDL_SCANCODE_KP_0, scan::INSERT, '0'},
    {SDL_SCANCODE_KP_PERIOD, scan::DELETE, '.'},
}};

// F1 to F10 move to other scan codes with Shift, Ctrl or Alt held.
constexpr std::uint8_t F1_SHIFTED = 84;
constexpr std::uint8_t F1_WITH_CTRL = 94;
constexpr std::uint8_t F1_WITH_ALT = 104;

KeyPress with_char(std::uint8_t scan_code, char c) {
    return KeyPress{scan_code, static_cast<std::uint8_t>(c)};
}

std::optional<KeyPress> control_character(std::uint8_t scan_code, char plain) {
    if (plain >= 'a' && plain <= 'z') {
        return KeyPress{scan_code, static_cast<std::uint8_t>(plain - 'a' + 1)};
    }
    switch (plain) {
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

std::optional<KeyPress> printable_key(char plain, char shifted, Uint16 mod) {
    const std::optional<KeyPress> position = key_for_char(plain);
    if (!position) {
        return std::nullopt;
    }
    const std::uint8_t scan_code = position->scan_code;
    if ((mod & KMOD_ALT) != 0) {
        return KeyPress{scan_code, 0};
    }
    if ((mod & KMOD_CTRL) != 0) {
        return control_character(scan_code, plain);
    }
    const bool shift = (mod & KMOD_SHIFT) != 0;
    const bool is_letter = plain >= 'a' && plain <= 'z';
    if (is_letter) {
        const bool caps = (mod & KMOD_CAPS) != 0;
        return with_char(scan_code, shift != caps ? shifted : plain);
    }
    return with_char(scan_code, shift ? shifted : plain);
}

std::optional<KeyPress> fixed_key(const FixedKey& fixed, Uint16 mod) {
    KeyPress key = fixed.key;
    const bool ctrl = (mod & KMOD_CTRL) != 0;
    const bool shift = (mod & KMOD_SHIFT) != 0;
    if (ctrl && key.char_code == 13) {
        key.char_code = 10;
    } else if (ctrl && key.char_code == 8) {
        key.char_code = 127;
    } else if (shift && key.char_code == 9) {
        key.char_code = 0;  // back-tab
    }
    return key;
}

std::optional<KeyPress> function_key(int index, Uint16 mod) {
    std::uint8_t base = scan::F1;
    if ((mod & KMOD_ALT) != 0) {
        base = F1_WITH_ALT;
    } else if ((mod & KMOD_CTRL) != 0) {
        base = F1_WITH_CTRL;
    } else if ((mod & KMOD_SHIFT) != 0) {
        base = F1_SHIFTED;
    }
    return KeyPress{static_cast<std::uint8_t>(base + index), 0};
}

}  // namespace

std::optional<KeyPress> pc_key_for(const SDL_Keysym& keysym) {
    const Uint16 mod = keysym.mod;
    // A letter key types the letter the host layout puts on it.
    if (keysym.sym >= SDLK_a && keysym.sym <= SDLK_z) {
        const char letter = static_cast<char>(keysym.sym);
        return printable_key(letter, static_cast<char>(letter - 'a' + 'A'), mod);
    }
    const SDL_Scancode position = keysym.scancode;
    for (const PrintableKey& key : PRINTABLE_KEYS) {
        if (key.position == position) {
            return printable_key(key.plain, key.shifted, mod);
        }
    }
    for (const FixedKey& key : FIXED_KEYS) {
        if (key.position == position) {
            return fixed_key(key, mod);
        }
    }
    for (const KeypadKey& key : KEYPAD_KEYS) {
        if (key.position == position) {
            // Shift turns the keypad the other way, as on the PC.
            const bool digits = ((mod & KMOD_NUM) != 0) != ((mod & KMOD_SHIFT) != 0);
            return digits ? with_char(key.scan_code, key.with_num_lock)
                          : KeyPress{key.scan_code, 0};
        }
    }
    if (position >= SDL_SCANCODE_F1 && position <= SDL_SCANCODE_F10) {
        return function_key(position - SDL_SCANCODE_F1, mod);
    }
    return std::nullopt;
}

bool is_fullscreen_toggle(const SDL_Keysym& keysym) {
    if (keysym.scancode == SDL_SCANCODE_F11) {
        return true;
    }
    const bool enter =
        keysym.scancode == SDL_SCANCODE_RETURN || keysym.scancode == SDL_SCANCODE_KP_ENTER;
    return enter && (keysym.mod & KMOD_ALT) != 0;
}

void type_key(const SDL_KeyboardEvent& event, PcKeyBuffer& buffer) {
    if (event.type != SDL_KEYDOWN) {
        return;
    }
    if (const std::optional<KeyPress> key = pc_key_for(event.keysym)) {
        buffer.push(*key);
    }
}

}  // namespace coilix
