/*
 * Translates SDL key events into the USB HID usages, modifier flags and layout letters that the
 * shared keyboard code works on. The helpers at the top do the translating; the public functions
 * pass the results to that code and keep no state.
 */
#include "platform/window/sdl_keyboard.h"

#include "platform/keyboard/hid_keyboard.h"

namespace coilix {

namespace {

// SDL's scancodes are the USB HID usage ids that the shared table is keyed by.
KeyModifiers modifiers_of(Uint16 mod) {
    KeyModifiers mods;
    // Each mask covers the left and the right key, so either one sets the flag.
    mods.shift = (mod & KMOD_SHIFT) != 0;
    mods.ctrl = (mod & KMOD_CTRL) != 0;
    mods.alt = (mod & KMOD_ALT) != 0;
    mods.caps_lock = (mod & KMOD_CAPS) != 0;
    mods.num_lock = (mod & KMOD_NUM) != 0;
    return mods;
}

// Letters follow the host layout: the letter printed on the key.
char layout_letter_of(const SDL_Keysym& keysym) {
    // SDL's letter keycodes equal lowercase ASCII, with or without Shift, so 'a' is 97; a key
    // labelled é (233) gives '\0'.
    return keysym.sym >= SDLK_a && keysym.sym <= SDLK_z ? static_cast<char>(keysym.sym) : '\0';
}

}  // namespace

std::optional<KeyPress> pc_key_for(const SDL_Keysym& keysym) {
    return pc_key_for_usage(static_cast<int>(keysym.scancode), modifiers_of(keysym.mod),
                            layout_letter_of(keysym));
}

bool is_fullscreen_toggle(const SDL_Keysym& keysym) {
    return is_fullscreen_toggle_usage(static_cast<int>(keysym.scancode), modifiers_of(keysym.mod));
}

bool is_pause_key(const SDL_Keysym& keysym) {
    return is_pause_usage(static_cast<int>(keysym.scancode), modifiers_of(keysym.mod));
}

// Matches whatever modifiers are held.
bool is_print_screen(const SDL_Keysym& keysym) {
    return keysym.scancode == SDL_SCANCODE_PRINTSCREEN;
}

std::optional<HidKeyEvent> hid_event_of(const SDL_KeyboardEvent& event) {
    if (event.type != SDL_KEYDOWN && event.type != SDL_KEYUP) {
        return std::nullopt;
    }
    HidKeyEvent hid_event;
    hid_event.usage = static_cast<int>(event.keysym.scancode);
    hid_event.mods = modifiers_of(event.keysym.mod);
    hid_event.layout_letter = layout_letter_of(event.keysym);
    if (event.type == SDL_KEYUP) {
        hid_event.action = KeyAction::release;
    } else {
        // SDL sends a held key's repeats as further key-down events, told apart only by this
        // field.
        hid_event.action = event.repeat != 0 ? KeyAction::repeat : KeyAction::press;
    }
    return hid_event;
}

void type_key(const SDL_KeyboardEvent& event, KeyInput& input, double at_ms) {
    if (const std::optional<HidKeyEvent> hid_event = hid_event_of(event)) {
        type_key_event(*hid_event, input, at_ms);
    }
}

}  // namespace coilix
