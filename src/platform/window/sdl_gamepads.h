#pragma once

#include <SDL.h>

#include <map>
#include <memory>
#include <string>

#include "platform/keyboard/gamepad_keys.h"
#include "platform/keyboard/key_input.h"

namespace coilix {

// Gamepads through SDL's GameController API, plugged in before or during
// play, acting as keys of the keyboard (see gamepad_keys.h).
class SdlGamepads {
  public:
    // Starts SDL's game controller subsystem; mappings_path: a
    // gamecontrollerdb.txt to add mappings from, if it is there. Empty, with
    // error set, when the subsystem cannot start.
    static std::unique_ptr<SdlGamepads> open(const std::string& mappings_path, std::string& error);
    ~SdlGamepads();
    SdlGamepads(const SdlGamepads&) = delete;
    SdlGamepads& operator=(const SdlGamepads&) = delete;

    // Takes the events of game controllers (true), turning buttons and the
    // left stick into key presses and releases at game time at_ms.
    bool handle(const SDL_Event& event, KeyInput& input, double at_ms);
    // True while SDL sees a joystick of any kind: its events come from the
    // device, not the display, and SDL looks for them every millisecond of a wait.
    static bool any_plugged_in() { return SDL_NumJoysticks() > 0; }

  private:
    SdlGamepads() = default;
    struct Pad {
        SDL_GameController* controller{nullptr};
        StickKeys stick{};
        int stick_x{0};
        int stick_y{0};
    };
    void add(int device_index);
    void remove(SDL_JoystickID id, KeyInput& input, double at_ms);

    std::map<SDL_JoystickID, Pad> pads_{};
};

}  // namespace coilix
