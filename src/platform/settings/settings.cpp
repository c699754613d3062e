/*
 * Turns a setting's text into a field of Settings and back, by way of one table. Each row of
 * SETTINGS joins a name and its help to two functions, one that parses a value into the field and
 * one that prints the field. apply_setting() and setting_text() find the row by name and call its
 * function, so neither knows the type of a field. The player's values stay with the caller, who
 * passes the Settings in.
 */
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
// The limits are written out again in the values texts of SETTINGS, here as "0 to 63", so the two
// have to change together.
constexpr int MOST_DISPLAY_INDEX = 63;

std::optional<int> whole_number(std::string_view text, int lowest, int highest) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character that is no digit, so "12ms" gives 12 with end short
    // of the text's end, and is refused. It skips no leading space and takes no plus sign, so " 5"
    // and "+5" fail too, and a number too big for int comes back as an error.
    if (text.empty() || error != std::errc{} || end != text.data() + text.size() ||
        value < lowest || value > highest) {
        return std::nullopt;
    }
    return value;
}

// A switch takes the two words its own entry shows, and the usual others.
std::optional<bool> switch_value(std::string_view text) {
    std::string lower(text);
    // Lowers ASCII letters only, whatever the locale: 'Y' is 89, and 89 + 32 is 121, 'y'. So "YES"
    // and "Yes" pass, but "yes" with a space after it does not.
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
    // Plain function pointers, which only lambdas without captures convert to. That is why the
    // field, the limits and the word lists reach the lambdas as template arguments. parse returns
    // false for a value it refuses and then leaves the field as it was.
    bool (*parse)(Settings&, std::string_view){};
    std::string (*text)(const Settings&){};
};

// The two words a switch's entry shows.
enum class SwitchWords { yes_no, on_off };

// A setting is a field of one group of Settings: Group and Field are member
// pointers (&Settings::display, &DisplaySettings::scanlines).
template <auto Group, auto Field, SwitchWords Words>
Setting switch_setting(SettingInfo info) {
    return {info,
            [](Settings& s, std::string_view v) {
                // With no value, value_or() writes the field's own value back, so a refused word
                // changes nothing.
                const auto value = switch_value(v);
                (s.*Group).*Field = value.value_or((s.*Group).*Field);
                return value.has_value();
            },
            [](const Settings& s) -> std::string {
                const bool on = (s.*Group).*Field;
                // Either pair of words is one that switch_value() takes, so the printed text can
                // be read back.
                if (Words == SwitchWords::yes_no) {
                    return on ? "yes" : "no";
                }
                return on ? "on" : "off";
            }};
}

template <auto Group, auto Field, int Lowest, int Highest>
Setting number_setting(SettingInfo info) {
    return {info,
            [](Settings& s, std::string_view v) {
                // For volume, "80" is stored, while "150" is above Highest: the field keeps its
                // value and the result is false.
                const auto value = whole_number(v, Lowest, Highest);
                (s.*Group).*Field = value.value_or((s.*Group).*Field);
                return value.has_value();
            },
            [](const Settings& s) { return std::to_string((s.*Group).*Field); }};
}

template <typename Value>
struct Choice {
    std::string_view word{};
    Value value{};
};

// A setting that takes one of a few words, spelt exactly as Words lists them.
template <auto Group, auto Field, const auto& Words>
Setting choice_setting(SettingInfo info) {
    return {info,
            [](Settings& s, std::string_view v) {
                for (const auto& choice : Words) {
                    // Compared as written, so "Sharp" is refused although a switch would take
                    // "YES".
                    if (choice.word == v) {
                        (s.*Group).*Field = choice.value;
                        return true;
                    }
                }
                return false;
            },
            [](const Settings& s) -> std::string {
                for (const auto& choice : Words) {
                    if (choice.value == (s.*Group).*Field) {
                        return std::string(choice.word);
                    }
                }
                // Reached only when the field holds a value that has no row in Words; a new
                // enumerator needs its row there to be set or printed.
                return {};
            }};
}

// The size has to match the rows: a spare entry would have an empty word, which an empty value
// would match.
constexpr std::array<Choice<ScaleMode>, 3> SCALE_WORDS{{
    {"sharp", ScaleMode::sharp},
    {"integer", ScaleMode::integer},
    {"smooth", ScaleMode::smooth},
}};
constexpr std::array<Choice<AspectMode>, 2> ASPECT_WORDS{{
    {"4:3", AspectMode::four_to_three},
    {"square", AspectMode::square},
}};
constexpr std::array<Choice<KeyRepeat>, 2> KEY_REPEAT_WORDS{{
    {"pc", KeyRepeat::pc},
    {"desktop", KeyRepeat::desktop},
}};

using enum SwitchWords;
using D = DisplaySettings;
using S = SoundSettings;
using F = FocusSettings;
using I = InputSettings;

// Every setting, in the order the example file lists them.
const std::array<Setting, 13> SETTINGS{{
    choice_setting<&Settings::display, &D::scale, SCALE_WORDS>(
        {"scale", "sharp | integer | smooth",
         "sharp: crisp, even pixels; integer: whole multiples only, never blended, "
         "black bars; smooth: soft"}),
    choice_setting<&Settings::display, &D::aspect, ASPECT_WORDS>(
        {"aspect", "4:3 | square",
         "4:3: the shape of the screen it was made for; square: square pixels, 8:5"}),
    switch_setting<&Settings::display, &D::scanlines, on_off>(
        {"scanlines", "off | on",
         "a dark line between the screen's rows, when each is 3 or more pixels high"}),
    switch_setting<&Settings::display, &D::fullscreen, yes_no>(
        {"fullscreen", "no | yes", "start in fullscreen (Alt+Enter or F11 toggles it)"}),
    number_setting<&Settings::display, &D::display, 0, MOST_DISPLAY_INDEX>(
        {"display", "0 to 63", "the monitor to open on, counted from 0"}),
    number_setting<&Settings::sound, &S::volume_percent, 0, MOST_VOLUME_PERCENT>(
        {"volume", "0 to 100", "the speaker's loudness, in percent"}),
    switch_setting<&Settings::sound, &S::speaker_filter, on_off>(
        {"speaker_filter", "on | off",
         "the small speaker's muffled sound; off: the bare square wave"}),
    number_setting<&Settings::sound, &S::audio_buffer_ms, FEWEST_AUDIO_BUFFER_MS,
                   MOST_AUDIO_BUFFER_MS>(
        {"audio_buffer_ms", "1 to 200",
         "the sound device's buffer; raise it if the sound crackles"}),
    switch_setting<&Settings::focus, &F::pause_when_inactive, yes_no>(
        {"pause_when_inactive", "no | yes",
         "freeze the game, as the Pause key does, while another window has the focus"}),
    switch_setting<&Settings::focus, &F::mute_when_inactive, yes_no>(
        {"mute_when_inactive", "no | yes",
         "silence the speaker while another window has the focus"}),
    switch_setting<&Settings::focus, &F::remember_window, yes_no>(
        {"remember_window", "yes | no", "open the window where and as it was left"}),
    choice_setting<&Settings::input, &I::key_repeat, KEY_REPEAT_WORDS>(
        {"key_repeat", "pc | desktop",
         "pc: a held key repeats as on the PC, 10.9 a second after half a second; "
         "desktop: at the desktop's own rate"}),
    switch_setting<&Settings::input, &I::gamepad, yes_no>(
        {"gamepad", "yes | no", "play with a gamepad: d-pad or left stick, A, B, X, Y, shoulders"}),
}};

// A copy of the info parts alone, so that callers can list the settings without seeing the parse
// and text functions. It has to stand after SETTINGS, as objects in one file are initialised in
// the order of their definitions.
const std::array<SettingInfo, SETTINGS.size()> INFOS = [] {
    std::array<SettingInfo, SETTINGS.size()> infos{};
    for (std::size_t i = 0; i < SETTINGS.size(); ++i) {
        infos[i] = SETTINGS[i].info;
    }
    return infos;
}();

// Names match exactly, case included, and the first match wins, so names in SETTINGS must differ.
// The pointer leads into SETTINGS and is null for an unknown name.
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
    // The span owns nothing; it views INFOS, which lasts as long as the program.
    return INFOS;
}

std::string apply_setting(Settings& settings, std::string_view name, std::string_view value) {
    const Setting* setting = find(name);
    if (setting == nullptr) {
        return "unknown setting \"" + std::string(name) + "\"";
    }
    // parse both checks and stores, so nothing is left to do on success. A refusal reads, for
    // example: volume must be 0 to 100, not "150".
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
