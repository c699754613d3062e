#include "platform/settings/settings.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>

namespace coilix {

namespace {

constexpr int MOST_VOLUME_PERCENT = 100;
// Below a millisecond SDL's devices cannot keep up; above 200 ms a tone is
// heard noticeably after the snake's bite.
constexpr int FEWEST_AUDIO_BUFFER_MS = 1;
constexpr int MOST_AUDIO_BUFFER_MS = 200;
constexpr int MOST_DISPLAY_INDEX = 63;

std::optional<int> whole_number(std::string_view text, int lowest, int highest) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size() ||
        value < lowest || value > highest) {
        return std::nullopt;
    }
    return value;
}

// A switch takes the two words its own entry shows, and the usual others.
std::optional<bool> switch_value(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    for (const char* word : {"yes", "on", "true", "1"}) {
        if (lower == word) {
            return true;
        }
    }
    for (const char* word : {"no", "off", "false", "0"}) {
        if (lower == word) {
            return false;
        }
    }
    return std::nullopt;
}

struct Setting {
    SettingInfo info{};
    bool (*parse)(Settings&, std::string_view){};
    std::string (*text)(const Settings&){};
};

std::string yes_no(bool value) {
    return value ? "yes" : "no";
}
std::string on_off(bool value) {
    return value ? "on" : "off";
}

// Every setting, in the order the example file lists them.
const std::array<Setting, 13> SETTINGS{{
    {{"scale", "sharp | integer | smooth",
      "sharp: crisp, even pixels; integer: whole multiples only, never blended, "
      "black bars; smooth: soft"},
     [](Settings& s, std::string_view v) {
         if (v == "sharp" || v == "integer" || v == "smooth") {
             s.display.scale = v == "sharp"     ? ScaleMode::sharp
                               : v == "integer" ? ScaleMode::integer
                                                : ScaleMode::smooth;
             return true;
         }
         return false;
     },
     [](const Settings& s) -> std::string {
         return s.display.scale == ScaleMode::sharp     ? "sharp"
                : s.display.scale == ScaleMode::integer ? "integer"
                                                        : "smooth";
     }},
    {{"aspect", "4:3 | square",
      "4:3: the shape of the screen it was made for; square: square pixels, 8:5"},
     [](Settings& s, std::string_view v) {
         if (v == "4:3" || v == "square") {
             s.display.aspect = v == "4:3" ? AspectMode::four_to_three : AspectMode::square;
             return true;
         }
         return false;
     },
     [](const Settings& s) -> std::string {
         return s.display.aspect == AspectMode::four_to_three ? "4:3" : "square";
     }},
    {{"scanlines", "off | on",
      "a dark line between the screen's rows, when each is 3 or more pixels high"},
     [](Settings& s, std::string_view v) {
         const auto value = switch_value(v);
         s.display.scanlines = value.value_or(s.display.scanlines);
         return value.has_value();
     },
     [](const Settings& s) { return on_off(s.display.scanlines); }},
    {{"fullscreen", "no | yes", "start in fullscreen (Alt+Enter or F11 toggles it)"},
     [](Settings& s, std::string_view v) {
         const auto value = switch_value(v);
         s.display.fullscreen = value.value_or(s.display.fullscreen);
         return value.has_value();
     },
     [](const Settings& s) { return yes_no(s.display.fullscreen); }},
    {{"display", "0 to 63", "the monitor to open on, counted from 0"},
     [](Settings& s, std::string_view v) {
         const auto value = whole_number(v, 0, MOST_DISPLAY_INDEX);
         s.display.display = value.value_or(s.display.display);
         return value.has_value();
     },
     [](const Settings& s) { return std::to_string(s.display.display); }},
    {{"volume", "0 to 100", "the speaker's loudness, in percent"},
     [](Settings& s, std::string_view v) {
         const auto value = whole_number(v, 0, MOST_VOLUME_PERCENT);
         s.sound.volume_percent = value.value_or(s.sound.volume_percent);
         return value.has_value();
     },
     [](const Settings& s) { return std::to_string(s.sound.volume_percent); }},
    {{"speaker_filter", "on | off", "the small speaker's muffled sound; off: the bare square wave"},
     [](Settings& s, std::string_view v) {
         const auto value = switch_value(v);
         s.sound.speaker_filter = value.value_or(s.sound.speaker_filter);
         return value.has_value();
     },
     [](const Settings& s) { return on_off(s.sound.speaker_filter); }},
    {{"audio_buffer_ms", "1 to 200", "the sound device's buffer; raise it if the sound crackles"},
     [](Settings& s, std::string_view v) {
         const auto value = whole_number(v, FEWEST_AUDIO_BUFFER_MS, MOST_AUDIO_BUFFER_MS);
         s.sound.audio_buffer_ms = value.value_or(s.sound.audio_buffer_ms);
         return value.has_value();
     },
     [](const Settings& s) { return std::to_string(s.sound.audio_buffer_ms); }},
    {{"pause_when_inactive", "no | yes",
      "freeze the game, as the Pause key does, while another window has the focus"},
     [](Settings& s, std::string_view v) {
         const auto value = switch_value(v);
         s.focus.pause_when_inactive = value.value_or(s.focus.pause_when_inactive);
         return value.has_value();
     },
     [](const Settings& s) { return yes_no(s.focus.pause_when_inactive); }},
    {{"mute_when_inactive", "no | yes", "silence the speaker while another window has the focus"},
     [](Settings& s, std::string_view v) {
         const auto value = switch_value(v);
         s.focus.mute_when_inactive = value.value_or(s.focus.mute_when_inactive);
         return value.has_value();
     },
     [](const Settings& s) { return yes_no(s.focus.mute_when_inactive); }},
    {{"remember_window", "yes | no", "open the window where and as it was left"},
     [](Settings& s, std::string_view v) {
         const auto value = switch_value(v);
         s.focus.remember_window = value.value_or(s.focus.remember_window);
         return value.has_value();
     },
     [](const Settings& s) { return yes_no(s.focus.remember_window); }},
    {{"key_repeat", "pc | desktop",
      "pc: a held key repeats as on the PC, 10.9 a second after half a second; "
      "desktop: at the desktop's own rate"},
     [](Settings& s, std::string_view v) {
         if (v == "pc" || v == "desktop") {
             s.input.key_repeat = v == "pc" ? KeyRepeat::pc : KeyRepeat::desktop;
             return true;
         }
         return false;
     },
     [](const Settings& s) -> std::string {
         return s.input.key_repeat == KeyRepeat::pc ? "pc" : "desktop";
     }},
    {{"gamepad", "yes | no", "play with a gamepad: d-pad or left stick, A, B, X, Y, shoulders"},
     [](Settings& s, std::string_view v) {
         const auto value = switch_value(v);
         s.input.gamepad = value.value_or(s.input.gamepad);
         return value.has_value();
     },
     [](const Settings& s) { return yes_no(s.input.gamepad); }},
}};

const std::array<SettingInfo, SETTINGS.size()> INFOS = [] {
    std::array<SettingInfo, SETTINGS.size()> infos{};
    for (std::size_t i = 0; i < SETTINGS.size(); ++i) {
        infos[i] = SETTINGS[i].info;
    }
    return infos;
}();

const Setting* find(std::string_view name) {
    for (const Setting& setting : SETTINGS) {
        if (setting.info.name == name) {
            return &setting;
        }
    }
    return nullptr;
}

}  // namespace

std::span<const SettingInfo> setting_infos() {
    return INFOS;
}

std::string apply_setting(Settings& settings, std::string_view name, std::string_view value) {
    const Setting* setting = find(name);
    if (setting == nullptr) {
        return "unknown setting \"" + std::string(name) + "\"";
    }
    if (!setting->parse(settings, value)) {
        return std::string(name) + " must be " + std::string(setting->info.values) + ", not \"" +
               std::string(value) + "\"";
    }
    return {};
}

std::string setting_text(const Settings& settings, std::string_view name) {
    const Setting* setting = find(name);
    return setting != nullptr ? setting->text(settings) : std::string();
}

}  // namespace coilix
