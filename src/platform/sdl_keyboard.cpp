/*
 * Translates SDL key events into calls on the game's key input. The scancode identifies a key for
 * both press and release, while the keycode only supplies the letter it types.
 */
#include "platform/sdl_keyboard.h"

#include "platform/hid_keyboard.h"

namespace coilix {

namespace {

// SDL's scancodes are the USB HID usage ids that the shared table is keyed by.
KeyModifiers modifiers_of(Uint16 mod) {
    KeyModifiers mods;
    mods.shift = (mod & KMOD_SHIFT) != 0;
    mods.ctrl = (mod & KMOD_CTRL) != 0;
    mods.alt = (mod & KMOD_ALT) != 0;
    mods.caps_lock = (mod & KMOD_CAPS) != 0;
    mods.num_lock = (mod & KMOD_NUM) != 0;
    return mods;
}

}  // namespace

std::optional<KeyPress> pc_key_for(const SDL_Keysym& keysym) {
    // With a French layout, the key in the US Q position reports SDLK_a, so the letter is 'a'
    // although the scancode is still that of Q.
    const char letter =
        keysym.sym >= SDLK_a && keysym.sym <= SDLK_z ? static_cast<char>(keysym.sym) : '\0';
    return pc_key_for_usage(static_cast<int>(keysym.scancode), modifiers_of(keysym.mod), letter);
}

bool is_fullscreen_toggle(const SDL_Keysym& keysym) {
    return is_fullscreen_toggle_usage(static_cast<int>(keysym.scancode), modifiers_of(keysym.mod));
}

bool is_pause_key(const SDL_Keysym& keysym) {
    return keysym.scancode == SDL_SCANCODE_PAUSE && (keysym.mod & KMOD_CTRL) == 0;
}

bool is_print_screen(const SDL_Keysym& keysym) {
    return keysym.scancode == SDL_SCANCODE_PRINTSCREEN;
}

void type_key(const SDL_KeyboardEvent& event, KeyInput& input, double at_ms) {
    const int key_id = static_cast<int>(event.keysym.scancode);
    if (event.type == SDL_KEYUP) {
        input.key_up(key_id, at_ms);
        return;
    }
    if (event.type != SDL_KEYDOWN) {
        return;
    }
    // Pause presses never reach key_down: auto-repeats and Ctrl+Pause are dropped here, so holding
    // the key calls pause_key once.
    if (event.keysym.scancode == SDL_SCANCODE_PAUSE) {
        if (event.repeat == 0 && is_pause_key(event.keysym)) {
            input.pause_key();
        }
        return;
    }
    input.key_down(key_id, pc_key_for(event.keysym), event.repeat != 0, at_ms);
}

}  // namespace coilix
