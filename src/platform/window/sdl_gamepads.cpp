/*
 * Opens game controllers as SDL reports them and turns their buttons and left stick into key
 * presses and releases on the caller's KeyInput. open() starts the subsystem and adds the player's
 * mappings but opens no pad; that waits for the added events, which have to be passed to handle().
 * Open pads live in a map keyed by SDL's instance id, and button or axis events from an id outside
 * it press nothing. Removal lets go of a pad's keys before closing it, and the destructor closes
 * the remaining pads before it stops the subsystem.
 */
#include "platform/window/sdl_gamepads.h"

#include <cstdio>
#include <optional>
#include <string>

#include "platform/keyboard/hid_keyboard.h"

namespace coilix {

namespace {

// Empty for buttons that have no key here, such as the stick clicks and the guide button; handle()
// takes their events without pressing anything.
std::optional<PadButton> pad_button(Uint8 button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_A:
            return PadButton::a;
        case SDL_CONTROLLER_BUTTON_B:
            return PadButton::b;
        case SDL_CONTROLLER_BUTTON_X:
            return PadButton::x;
        case SDL_CONTROLLER_BUTTON_Y:
            return PadButton::y;
        case SDL_CONTROLLER_BUTTON_BACK:
            return PadButton::back;
        case SDL_CONTROLLER_BUTTON_START:
            return PadButton::start;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
            return PadButton::left_shoulder;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
            return PadButton::right_shoulder;
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            return PadButton::dpad_up;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            return PadButton::dpad_down;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            return PadButton::dpad_left;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return PadButton::dpad_right;
        default:
            return std::nullopt;
    }
}

// A gamepad's key goes to the keyboard as the key itself, untouched by the
// keyboard's Shift or Caps Lock.
void press(KeyInput& input, int usage, double at_ms) {
    input.key_down(usage, pc_key_for_usage(usage, KeyModifiers{}, '\0'), false, at_ms);
}

// Adds the mappings that the folder's file holds. Read through the game's own
// file layer, which opens it without blocking and only as a regular file:
// SDL would wait forever on a FIFO at the name, and read a file of any size.
void add_mappings(const DataFolder& folder) {
    const std::string path = folder.path_of(SdlGamepads::MAPPINGS_FILE);
    // One byte past the limit is asked for, so that a file of exactly 1048576 bytes passes and a
    // result of 1048577 shows one that is too long.
    const FileReadResult file =
        folder.read(SdlGamepads::MAPPINGS_FILE, SdlGamepads::MOST_MAPPINGS_BYTES + 1);
    std::string why;
    switch (file.status) {
        case FileReadStatus::cannot_open:
            return;  // none: SDL's own mappings serve
        case FileReadStatus::unreadable:
        case FileReadStatus::read_error:
            why = file.error;
            break;
        case FileReadStatus::ok:
            // SDL refuses to wrap zero bytes, so without this an empty file would be reported as
            // an error.
            if (file.bytes.empty()) {
                return;
            }
            // The size is checked first, which keeps the cast to int below in range. The last
            // argument has SDL free its reader, while the bytes stay owned by `file`, which
            // outlives the call. SDL returns how many mappings it added, so zero is no failure.
            if (file.bytes.size() > SdlGamepads::MOST_MAPPINGS_BYTES) {
                why = "it is larger than " +
                      std::to_string(SdlGamepads::MOST_MAPPINGS_BYTES >> 20) + " MiB";
            } else if (SDL_GameControllerAddMappingsFromRW(
                           SDL_RWFromConstMem(file.bytes.data(),
                                              static_cast<int>(file.bytes.size())),
                           1) < 0) {
                why = SDL_GetError();
            }
            break;
    }
    // A bad file costs only its own mappings: the message is printed and open() still succeeds.
    if (!why.empty()) {
        std::fprintf(stderr, "coilix: the gamepad mappings in %s are not used: %s\n", path.c_str(),
                     why.c_str());
    }
}

}  // namespace

std::unique_ptr<SdlGamepads> SdlGamepads::open(const DataFolder& folder, std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        error = std::string("gamepads are not available: ") + SDL_GetError();
        return nullptr;
    }
    // Made right after the subsystem starts, so that from here on the destructor balances the
    // start. The constructor is private, which rules out std::make_unique.
    std::unique_ptr<SdlGamepads> pads(new SdlGamepads());
    add_mappings(folder);
    // The pads already plugged in come as SDL_CONTROLLERDEVICEADDED events.
    return pads;
}

SdlGamepads::~SdlGamepads() {
    for (auto& [id, pad] : pads_) {
        SDL_GameControllerClose(pad.controller);
    }
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

// SDL numbers a device by its index only in the added event; later events carry the instance id,
// so the map is keyed by that.
void SdlGamepads::add(int device_index) {
    SDL_GameController* controller = SDL_GameControllerOpen(device_index);
    if (controller == nullptr) {
        return;
    }
    const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
    if (pads_.count(id) != 0) {
        SDL_GameControllerClose(controller);  // already open: SDL counts the opens
        return;
    }
    pads_[id].controller = controller;
}

void SdlGamepads::remove(SDL_JoystickID id, KeyInput& input, double at_ms) {
    const auto found = pads_.find(id);
    if (found == pads_.end()) {
        return;
    }
    // Whatever it held is let go: a pad pulled out keeps no key repeating.
    for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b) {
        // No record is kept of which buttons are down, so a release goes out for each mapped
        // button, held or not.
        if (const std::optional<PadButton> button = pad_button(static_cast<Uint8>(b))) {
            input.key_up(key_usage_of(*button), at_ms);
        }
    }
    // Centring the stick yields the key it still held, if any; this has to come before the pad is
    // erased.
    if (const auto released = found->second.stick.move(0, 0).released_usage) {
        input.key_up(*released, at_ms);
    }
    SDL_GameControllerClose(found->second.controller);
    pads_.erase(found);
}

bool SdlGamepads::handle(const SDL_Event& event, KeyInput& input, double at_ms) {
    switch (event.type) {
        case SDL_CONTROLLERDEVICEADDED:
            add(event.cdevice.which);
            return true;
        case SDL_CONTROLLERDEVICEREMOVED:
            remove(event.cdevice.which, input, at_ms);
            return true;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            const std::optional<PadButton> button = pad_button(event.cbutton.button);
            // A press from a pad that is not open is dropped, since no removal would later release
            // its key.
            if (button && pads_.count(event.cbutton.which) != 0) {
                const int usage = key_usage_of(*button);
                if (event.type == SDL_CONTROLLERBUTTONDOWN) {
                    press(input, usage, at_ms);
                } else {
                    input.key_up(usage, at_ms);
                }
            }
            return true;
        }
        case SDL_CONTROLLERAXISMOTION: {
            const auto found = pads_.find(event.caxis.which);
            if (found == pads_.end()) {
                return true;
            }
            // An event carries one axis only, so both positions are remembered: x at 20000
            // followed by y at -5000 gives move(20000, -5000).
            Pad& pad = found->second;
            if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) {
                pad.stick_x = event.caxis.value;
            } else if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) {
                pad.stick_y = event.caxis.value;
            } else {
                return true;
            }
            const StickKeys::Change change = pad.stick.move(pad.stick_x, pad.stick_y);
            // The old direction is released before the new one is pressed, so rolling the stick
            // from one to the other does not hold both keys.
            if (change.released_usage) {
                input.key_up(*change.released_usage, at_ms);
            }
            if (change.pressed_usage) {
                press(input, *change.pressed_usage, at_ms);
            }
            return true;
        }
        default:
            return false;
    }
}

}  // namespace coilix
