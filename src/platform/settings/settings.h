#pragma once

#include <span>
#include <string>
#include <string_view>

namespace coilix {

// The player's choices for the window and the sound. None of them touches a
// rule of the game, and every default gives the program as it always was.

enum class ScaleMode {
    sharp,    // whole-number nearest-neighbour, then linear for the rest
    integer,  // whole multiples only, never blended, black bars around
    smooth,   // linear only
};

enum class AspectMode {
    four_to_three,  // the CRT's shape: each pixel 1.2 times as tall as wide
    square,         // square pixels: 8:5
};

struct DisplaySettings {
    ScaleMode scale{ScaleMode::sharp};
    AspectMode aspect{AspectMode::four_to_three};
    bool scanlines{false};
    bool fullscreen{false};
    int display{0};  // which monitor, counted from 0
};

struct SoundSettings {
    int volume_percent{100};
    bool speaker_filter{true};
    int audio_buffer_ms{5};
};

struct FocusSettings {
    bool pause_when_inactive{false};
    bool mute_when_inactive{false};
    bool remember_window{true};
};

// Who repeats a held key: the PC's keyboard controller, at its own rate, or
// the desktop, at whatever rate the player has set there.
enum class KeyRepeat { pc, desktop };

struct InputSettings {
    KeyRepeat key_repeat{KeyRepeat::pc};
    bool gamepad{true};
};

struct Settings {
    DisplaySettings display{};
    SoundSettings sound{};
    FocusSettings focus{};
    InputSettings input{};
};

// One setting as the file and the command line name it.
struct SettingInfo {
    std::string_view name{};
    std::string_view values{};  // what it takes, for --help and messages
    std::string_view help{};
};

std::span<const SettingInfo> setting_infos();

// Sets the named setting from its text. Empty when done; otherwise a message
// ("unknown setting ...", "... must be ...") and the setting is unchanged.
std::string apply_setting(Settings& settings, std::string_view name, std::string_view value);

// The current value of a setting as the file would write it; empty for an
// unknown name.
std::string setting_text(const Settings& settings, std::string_view name);

}  // namespace coilix
