// The window's keyboard: SDL key events in, the pairs a US PC keyboard gives
// out, and the 15-key buffer.
#if __has_include(<SDL.h>)

#include "platform/window/sdl_keyboard.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace coilix {
namespace {

// Feeds made-up SDL key events to the window's keyboard code and compares the scan code and
// character pairs that come out. A table of single keys goes through pc_key_for, which looks at
// one keysym alone. The later tests send whole events through type_key into a KeyInput, which adds
// what depends on earlier events: repeats, the pause and the limit of the buffer. Time is a number
// handed in with each event, so no test waits. Pairs are compared as text from show, so a mismatch
// prints both readably.
struct KeyCase {
    const char* name;
    SDL_Scancode position;
    SDL_Keycode sym;
    Uint16 mod;
    std::optional<KeyPress> expected;
};

// The fields of SDL_Keysym that are not set here stay zero.
SDL_Keysym keysym_of(SDL_Scancode position, SDL_Keycode sym, Uint16 mod) {
    SDL_Keysym keysym{};
    keysym.scancode = position;
    keysym.sym = sym;
    keysym.mod = mod;
    return keysym;
}

// Turns a missing key into text too, so "no key" compares and prints like any pair.
std::string show(const std::optional<KeyPress>& key) {
    if (!key) {
        return "nothing";
    }
    return "(" + std::to_string(key->scan_code) + ", " + std::to_string(key->char_code) + ")";
}

// Shift, Ctrl and Alt here mean the left-hand keys; tests that want the right-hand ones use SDL's
// names directly.
constexpr Uint16 NONE = KMOD_NONE;
constexpr Uint16 SHIFT = KMOD_LSHIFT;
constexpr Uint16 CAPS = KMOD_CAPS;
constexpr Uint16 NUM = KMOD_NUM;
constexpr Uint16 CTRL = KMOD_LCTRL;
constexpr Uint16 ALT = KMOD_LALT;

// Takes ints so that the table can mix characters and plain numbers; both must fit in 8 bits.
KeyPress pair(int scan_code, int char_code) {
    return KeyPress{static_cast<std::uint8_t>(scan_code), static_cast<std::uint8_t>(char_code)};
}

// With Ctrl a character keeps its low five bits: c is 99, and 99 - 96 = 3; [ is 91, and 91 - 64 =
// 27. The German z sits at the position of Y but still gives 44, the scan code of the US Z key. F1
// to F10 have ten codes in a row for each modifier, starting at 59 alone, 84 with Shift, 94 with
// Ctrl and 104 with Alt, so Ctrl+F2 is 94 + 1 = 95 and Alt+F10 is 104 + 9 = 113. Some keypad rows
// differ only in the sym, as SDL reports it under Num Lock and Shift.
const KeyCase KEY_CASES[] = {
    // Letters: Shift and Caps Lock each make capitals, together small ones.
    {"a", SDL_SCANCODE_A, SDLK_a, NONE, pair(30, 'a')},
    {"Shift+a", SDL_SCANCODE_A, SDLK_a, SHIFT, pair(30, 'A')},
    {"Caps+a", SDL_SCANCODE_A, SDLK_a, CAPS, pair(30, 'A')},
    {"Shift+Caps+a", SDL_SCANCODE_A, SDLK_a, SHIFT | CAPS, pair(30, 'a')},
    {"Right Shift+q", SDL_SCANCODE_Q, SDLK_q, KMOD_RSHIFT, pair(16, 'Q')},
    {"m", SDL_SCANCODE_M, SDLK_m, NONE, pair(50, 'm')},
    {"l", SDL_SCANCODE_L, SDLK_l, NUM, pair(38, 'l')},
    // The letter on the key counts, wherever the host layout puts it.
    {"z on a German keyboard", SDL_SCANCODE_Y, SDLK_z, NONE, pair(44, 'z')},
    {"Ctrl+c", SDL_SCANCODE_C, SDLK_c, CTRL, pair(46, 3)},
    {"Ctrl+Shift+a", SDL_SCANCODE_A, SDLK_a, CTRL | SHIFT, pair(30, 1)},
    {"Ctrl+[", SDL_SCANCODE_LEFTBRACKET, SDLK_LEFTBRACKET, CTRL, pair(26, 27)},
    {"Ctrl+1 types nothing", SDL_SCANCODE_1, SDLK_1, CTRL, std::nullopt},
    {"Alt+x", SDL_SCANCODE_X, SDLK_x, ALT, pair(45, 0)},
    // Digits and signs: Shift only, Caps Lock leaves them alone.
    {"1", SDL_SCANCODE_1, SDLK_1, NONE, pair(2, '1')},
    {"Shift+1", SDL_SCANCODE_1, SDLK_1, SHIFT, pair(2, '!')},
    {"Caps+1", SDL_SCANCODE_1, SDLK_1, CAPS, pair(2, '1')},
    {"0", SDL_SCANCODE_0, SDLK_0, NONE, pair(11, '0')},
    {"-", SDL_SCANCODE_MINUS, SDLK_MINUS, NONE, pair(12, '-')},
    {"Shift+-", SDL_SCANCODE_MINUS, SDLK_MINUS, SHIFT, pair(12, '_')},
    {"Shift+'", SDL_SCANCODE_APOSTROPHE, SDLK_QUOTE, SHIFT, pair(40, '"')},
    {"Caps+;", SDL_SCANCODE_SEMICOLON, SDLK_SEMICOLON, CAPS, pair(39, ';')},
    {"Shift+/", SDL_SCANCODE_SLASH, SDLK_SLASH, SHIFT, pair(53, '?')},
    {"space", SDL_SCANCODE_SPACE, SDLK_SPACE, NONE, pair(57, ' ')},
    // Keys with a control character.
    {"Esc", SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, NONE, pair(1, 27)},
    {"Enter", SDL_SCANCODE_RETURN, SDLK_RETURN, NONE, pair(28, 13)},
    {"Ctrl+Enter", SDL_SCANCODE_RETURN, SDLK_RETURN, CTRL, pair(28, 10)},
    {"Backspace", SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, NONE, pair(14, 8)},
    {"Tab", SDL_SCANCODE_TAB, SDLK_TAB, NONE, pair(15, 9)},
    {"Shift+Tab", SDL_SCANCODE_TAB, SDLK_TAB, SHIFT, pair(15, 0)},
    // Extended keys have no character, whatever the locks say.
    {"Up", SDL_SCANCODE_UP, SDLK_UP, NONE, pair(72, 0)},
    {"Up with Num Lock", SDL_SCANCODE_UP, SDLK_UP, NUM, pair(72, 0)},
    {"Down", SDL_SCANCODE_DOWN, SDLK_DOWN, NONE, pair(80, 0)},
    {"Left", SDL_SCANCODE_LEFT, SDLK_LEFT, SHIFT, pair(75, 0)},
    {"Right", SDL_SCANCODE_RIGHT, SDLK_RIGHT, NONE, pair(77, 0)},
    {"Home", SDL_SCANCODE_HOME, SDLK_HOME, NONE, pair(71, 0)},
    {"End", SDL_SCANCODE_END, SDLK_END, NONE, pair(79, 0)},
    {"PgUp", SDL_SCANCODE_PAGEUP, SDLK_PAGEUP, NONE, pair(73, 0)},
    {"PgDn", SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN, NONE, pair(81, 0)},
    {"Ins", SDL_SCANCODE_INSERT, SDLK_INSERT, NONE, pair(82, 0)},
    {"Del", SDL_SCANCODE_DELETE, SDLK_DELETE, NONE, pair(83, 0)},
    {"F1", SDL_SCANCODE_F1, SDLK_F1, NONE, pair(59, 0)},
    {"F10", SDL_SCANCODE_F10, SDLK_F10, NONE, pair(68, 0)},
    {"Shift+F1", SDL_SCANCODE_F1, SDLK_F1, SHIFT, pair(84, 0)},
    {"Ctrl+F2", SDL_SCANCODE_F2, SDLK_F2, CTRL, pair(95, 0)},
    {"Alt+F10", SDL_SCANCODE_F10, SDLK_F10, ALT, pair(113, 0)},
    {"F12", SDL_SCANCODE_F12, SDLK_F12, NONE, pair(88, 0)},
    // The keypad: digits with Num Lock, cursor keys without; Shift swaps.
    {"keypad 8, Num Lock on", SDL_SCANCODE_KP_8, SDLK_KP_8, NUM, pair(72, '8')},
    {"keypad 8, Num Lock off", SDL_SCANCODE_KP_8, SDLK_UP, NONE, pair(72, 0)},
    {"Shift+keypad 8, Num Lock on", SDL_SCANCODE_KP_8, SDLK_UP, NUM | SHIFT, pair(72, 0)},
    {"Shift+keypad 8, Num Lock off", SDL_SCANCODE_KP_8, SDLK_KP_8, SHIFT, pair(72, '8')},
    {"keypad 0, Num Lock on", SDL_SCANCODE_KP_0, SDLK_KP_0, NUM, pair(82, '0')},
    {"keypad 1, Num Lock on", SDL_SCANCODE_KP_1, SDLK_KP_1, NUM, pair(79, '1')},
    {"keypad 5, Num Lock on", SDL_SCANCODE_KP_5, SDLK_KP_5, NUM, pair(76, '5')},
    {"keypad 5, Num Lock off", SDL_SCANCODE_KP_5, SDLK_KP_5, NONE, pair(76, 0)},
    {"keypad 9, Num Lock on", SDL_SCANCODE_KP_9, SDLK_KP_9, NUM, pair(73, '9')},
    {"keypad ., Num Lock on", SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, NUM, pair(83, '.')},
    {"keypad ., Num Lock off", SDL_SCANCODE_KP_PERIOD, SDLK_DELETE, NONE, pair(83, 0)},
    {"keypad Enter", SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, NUM, pair(28, 13)},
    {"keypad /", SDL_SCANCODE_KP_DIVIDE, SDLK_KP_DIVIDE, NONE, pair(53, '/')},
    {"keypad *", SDL_SCANCODE_KP_MULTIPLY, SDLK_KP_MULTIPLY, NONE, pair(55, '*')},
    {"keypad -", SDL_SCANCODE_KP_MINUS, SDLK_KP_MINUS, NUM, pair(74, '-')},
    {"keypad +", SDL_SCANCODE_KP_PLUS, SDLK_KP_PLUS, NONE, pair(78, '+')},
    // Keys that type nothing alone.
    {"Left Shift", SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, SHIFT, std::nullopt},
    {"Right Ctrl", SDL_SCANCODE_RCTRL, SDLK_RCTRL, CTRL, std::nullopt},
    {"Alt", SDL_SCANCODE_LALT, SDLK_LALT, ALT, std::nullopt},
    {"Caps Lock", SDL_SCANCODE_CAPSLOCK, SDLK_CAPSLOCK, CAPS, std::nullopt},
    {"Num Lock", SDL_SCANCODE_NUMLOCKCLEAR, SDLK_NUMLOCKCLEAR, NUM, std::nullopt},
    {"Scroll Lock", SDL_SCANCODE_SCROLLLOCK, SDLK_SCROLLLOCK, NONE, std::nullopt},
};

TEST(SdlKeyboard, KeysGiveTheirUsPcPairs) {
    for (const KeyCase& c : KEY_CASES) {
        // A mismatch does not stop the loop, so one run lists every failing key by name.
        const std::optional<KeyPress> got = pc_key_for(keysym_of(c.position, c.sym, c.mod));
        EXPECT_EQ(show(got), show(c.expected)) << c.name;
    }
}

TEST(SdlKeyboard, AltEnterAndF11SwitchFullscreenOnly) {
    EXPECT_TRUE(is_fullscreen_toggle(keysym_of(SDL_SCANCODE_F11, SDLK_F11, NONE)));
    EXPECT_TRUE(is_fullscreen_toggle(keysym_of(SDL_SCANCODE_RETURN, SDLK_RETURN, ALT)));
    EXPECT_TRUE(is_fullscreen_toggle(keysym_of(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_RALT)));
    EXPECT_TRUE(is_fullscreen_toggle(keysym_of(SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, ALT)));
    // Enter without Alt has to stay a key for the game, which gets the pair 28, 13 for it.
    EXPECT_FALSE(is_fullscreen_toggle(keysym_of(SDL_SCANCODE_RETURN, SDLK_RETURN, NONE)));
    // Alt alone is not enough: Alt+F10 has a pair of its own in the table above.
    EXPECT_FALSE(is_fullscreen_toggle(keysym_of(SDL_SCANCODE_F10, SDLK_F10, ALT)));
    EXPECT_FALSE(is_fullscreen_toggle(keysym_of(SDL_SCANCODE_F12, SDLK_F12, NONE)));
}

// The event carries no modifiers, even while a Shift press is pending; a test that needs some sets
// them in the keysym afterwards. The time is not part of the event either but goes to type_key.
SDL_KeyboardEvent key_event(Uint32 type, SDL_Scancode position, SDL_Keycode sym, Uint8 repeat) {
    SDL_KeyboardEvent event{};
    event.type = type;
    event.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.repeat = repeat;
    event.keysym = keysym_of(position, sym, KMOD_NONE);
    return event;
}

// With the desktop's repeat every repeat event types; with the PC's, only
// the press does until the held key's own repeats are due. Releases and
// modifiers type nothing; Pause (but not Ctrl+Pause, Break) pauses.
TEST(SdlKeyboard, PressesRepeatsReleasesModifiersAndPause) {
    for (const KeyRepeat repeat : {KeyRepeat::desktop, KeyRepeat::pc}) {
        // A new input for each repeat mode, so no held key or pause carries over.
        KeyInput input(repeat);
        type_key(key_event(SDL_KEYDOWN, SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, 0), input, 0.0);
        type_key(key_event(SDL_KEYDOWN, SDL_SCANCODE_UP, SDLK_UP, 0), input, 0.0);
        // The last argument 1 marks a repeat made by the desktop. In desktop mode it types another
        // Up; in PC mode it is ignored.
        type_key(key_event(SDL_KEYDOWN, SDL_SCANCODE_UP, SDLK_UP, 1), input, 300.0);
        type_key(key_event(SDL_KEYDOWN, SDL_SCANCODE_UP, SDLK_UP, 1), input, 340.0);
        type_key(key_event(SDL_KEYUP, SDL_SCANCODE_UP, SDLK_UP, 0), input, 350.0);
        type_key(key_event(SDL_KEYUP, SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, 0), input, 360.0);
        // Jumps far past the release at 350. If letting go had not ended the held key, PC mode
        // would add its own repeats here and the buffer would not be empty below.
        input.advance_to(2000.0);
        // The press and the two repeats at 300 and 340 make 3 in desktop mode; in PC mode the
        // press alone counts, as the key is up again before its first own repeat is due.
        const std::size_t typed = repeat == KeyRepeat::desktop ? 3 : 1;
        for (std::size_t i = 0; i < typed; ++i) {
            EXPECT_EQ(show(input.pop()), show(pair(72, 0)));
        }
        EXPECT_TRUE(input.empty());
        // Reading an empty buffer gives no key and does not wait for one.
        EXPECT_EQ(show(input.pop()), "nothing");

        SDL_KeyboardEvent brk = key_event(SDL_KEYDOWN, SDL_SCANCODE_PAUSE, SDLK_PAUSE, 0);
        // With Ctrl held the Pause key means Break, which must leave the input running.
        brk.keysym.mod = KMOD_LCTRL;
        type_key(brk, input, 2000.0);
        EXPECT_FALSE(input.paused());
        type_key(key_event(SDL_KEYDOWN, SDL_SCANCODE_PAUSE, SDLK_PAUSE, 0), input, 2000.0);
        EXPECT_TRUE(input.paused());
        // The key that ends a pause is used up by that: the pause is over, yet no a reaches the
        // buffer.
        type_key(key_event(SDL_KEYDOWN, SDL_SCANCODE_A, SDLK_a, 0), input, 2000.0);
        EXPECT_FALSE(input.paused());
        EXPECT_TRUE(input.empty());
    }
}

TEST(SdlKeyboard, BufferHoldsFifteenKeysAndDropsTheRest) {
    KeyInput buffer;
    const SDL_Scancode digits[] = {SDL_SCANCODE_1, SDL_SCANCODE_2, SDL_SCANCODE_3, SDL_SCANCODE_4,
                                   SDL_SCANCODE_5, SDL_SCANCODE_6, SDL_SCANCODE_7, SDL_SCANCODE_8,
                                   SDL_SCANCODE_9, SDL_SCANCODE_0};
    // Two keys more than fit. The digits start again after ten, so the 11th to 15th keys are 1 to
    // 5.
    for (int i = 0; i < 17; ++i) {
        const SDL_Scancode position = digits[i % 10];
        // With the sym unknown, the pair has to come from the key's position alone.
        type_key(key_event(SDL_KEYDOWN, position, SDLK_UNKNOWN, 0), buffer, 0.0);
        // Each key is let go at the same moment, so none is held and no repeats mix in.
        type_key(key_event(SDL_KEYUP, position, SDLK_UNKNOWN, 0), buffer, 0.0);
    }
    // The list of entered keys leaves out the two that were dropped. Taking it does not empty the
    // buffer, as the reads below still find all fifteen keys.
    ASSERT_EQ(buffer.take_entered().size(), KEY_BUFFER_CAPACITY);
    for (int i = 0; i < 15; ++i) {
        // i = 0 gives digit 1, i = 9 gives 0 and i = 14 gives 5. Scan codes run from 2 for the 1
        // key to 10 for the 9 key, with 0 at 11, hence digit + 1 and the special case. The oldest
        // key comes out first, so it is the latest two that were lost.
        const int digit = (i + 1) % 10;
        EXPECT_EQ(show(buffer.pop()), show(pair(digit == 0 ? 11 : digit + 1, '0' + digit)));
    }
    EXPECT_TRUE(buffer.empty());
    // Room again after reading.
    buffer.enter(pair(57, ' '));
    // Just the space is listed, because the earlier take_entered call already handed over the
    // first fifteen.
    EXPECT_EQ(buffer.take_entered().size(), 1u);
}

}  // namespace
}  // namespace coilix

#endif
