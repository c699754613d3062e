#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/os/data_folder.h"
#include "platform/platform.h"
#include "platform/replay/key_recorder.h"
#include "platform/replay/key_script.h"
#include "platform/settings/settings.h"

namespace coilix {

struct WindowOptions {
    Settings settings{};
    // A replay: scripted keys enter the buffer at their game time; the real
    // keyboard takes over once the script is used up.
    std::optional<KeyScript> script{};
    // With a script or a recording, the clock reads epoch_s + game seconds,
    // as headless does, so that the replay draws the same random numbers.
    std::int64_t epoch_s{0};
    // Where the game is recorded as it is played; none: not recorded.
    std::shared_ptr<KeyRecorder> recorder{};
    // Where clx.dat and the other saved files live.
    DataFolder data_folder{};
    // Where the window's size and place are kept between runs; none: the
    // window opens as new every time and nothing is written.
    std::optional<DataFolder> window_state_folder{};
    // Given on the command line, these settings win over the window's
    // remembered state (those of the settings file do not).
    bool fullscreen_given{false};
    bool display_given{false};
};

// The window backend: the 320 x 200 screen in a resizable SDL window, the PC
// keyboard from SDL key events, the speaker through SDL audio.
std::unique_ptr<Platform> open_window_platform(const WindowOptions& options, std::string& error);

}  // namespace coilix
