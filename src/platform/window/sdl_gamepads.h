#pragma once

#include <SDL.h>

#include <map>
#include <memory>
#include <string>

#include "platform/keyboard/gamepad_keys.h"
#include "platform/keyboard/key_input.h"
#include "platform/os/data_folder.h"

namespace coilix {

// Gamepads through SDL's GameController API, plugged in before or during
// play, acting as keys of the keyboard (see gamepad_keys.h).
class SdlGamepads {
  public:
    // Mappings for gamepads SDL does not know, in SDL's own format, that the
    // player may put beside clx.dat.
    static constexpr char MAPPINGS_FILE[] = "gamecontrollerdb.txt";
    // SDL's own database of every known pad is a few hundred kilobytes; a
    // larger file is no list of mappings, and would cost the start its time.
    static constexpr std::size_t MOST_MAPPINGS_BYTES = std::size_t{1} << 20;

    // Starts SDL's game controller subsystem and adds the mappings of the
    // folder's MAPPINGS_FILE, if it holds one; one that is not a regular file
    // or is too large is named on standard error and left out. Empty, with
    // error set, when the subsystem cannot start.
    static std::unique_ptr<SdlGamepads> open(const DataFolder& folder, std::string& error);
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
