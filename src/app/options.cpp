/*
 * Turns argument lists into checked option structs, one parser for the command line and one for
 * the page. Each walks its list by index, and an option with a value moves the index past it, so a
 * value is not read as an option. The first bad argument ends the parse with an OptionError. Rules
 * between options wait until the whole list is read, which makes the order of the arguments
 * irrelevant to them. Both parsers take epochs and times through the same helpers, so the two
 * accept the same numbers.
 */
#include "app/options.h"

#include <algorithm>
#include <charconv>
#include <string_view>

#include "platform/replay/key_script.h"
#include "platform/settings/settings.h"

namespace coilix {

namespace {

// Takes the text only if from_chars used all of it: "12" gives 12, while "12s", " 12", "+12", an
// empty text and a number too big for 64 bits give nothing. A minus sign passes here, so the
// callers must refuse negatives themselves.
std::optional<std::int64_t> parse_int(std::string_view text) {
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// The rules of the values that the command line and the page share: empty
// when the value is refused.
std::optional<std::int64_t> parse_epoch_s(std::string_view text) {
    // Both ends of the range are allowed: 0 and MAX_EPOCH_S pass, -1 and MAX_EPOCH_S + 1 do not.
    const auto seconds = parse_int(text);
    if (!seconds || *seconds < 0 || *seconds > MAX_EPOCH_S) {
        return std::nullopt;
    }
    return seconds;
}

// Time 0 is valid, and the only upper limit is what 64 bits can hold.
std::optional<std::int64_t> parse_time_ms(std::string_view text) {
    const auto time_ms = parse_int(text);
    if (!time_ms || *time_ms < 0) {
        return std::nullopt;
    }
    return time_ms;
}

// Shared by both parsers and built from the constant that parse_epoch_s checks, so the message
// cannot drift from the rule.
std::string bad_epoch_message() {
    return "--epoch needs a whole number of seconds from 0 to " + std::to_string(MAX_EPOCH_S);
}

// The setting an option names, as --audio_buffer_ms or --audio-buffer-ms.
std::optional<std::string> setting_name(std::string_view arg) {
    if (arg.substr(0, 2) != "--") {
        return std::nullopt;
    }
    std::string name(arg.substr(2));
    // Setting names are compared with underscores, so "--audio-buffer-ms" becomes
    // "audio_buffer_ms" before the search. The caller gets this form back, the one apply_setting
    // is given.
    std::replace(name.begin(), name.end(), '-', '_');
    for (const SettingInfo& info : setting_infos()) {
        if (info.name == name) {
            return name;
        }
    }
    return std::nullopt;
}

}  // namespace

std::variant<Options, OptionError> parse_options(const std::vector<std::string>& arguments) {
    Options options;
    const auto refuse = [](std::string message) { return OptionError{std::move(message)}; };
    // These views point into arguments, so whatever is kept in options must be copied into a
    // string of its own.
    const std::vector<std::string_view> args(arguments.begin(), arguments.end());
    // Noted during the loop and judged after it, because --headless may come later than the
    // options that need it or rule it out.
    bool window_only = false;
    bool headless_only = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        // Steps i onto the value, so the loop goes on after it. It must be called just once for an
        // option; at the end of the list it returns nothing and leaves i alone.
        const auto value = [&]() -> std::optional<std::string_view> {
            if (i + 1 >= args.size()) {
                return std::nullopt;
            }
            return args[++i];
        };
        // A bare --fullscreen has to be tested before setting_name, which would take the next
        // argument as its value. In "--fullscreen --record a" it is a switch; in "--fullscreen no"
        // it falls through to the settings branch, which reads "no".
        if (arg == "--headless") {
            options.headless = true;
        } else if (arg == "--fullscreen" &&
                   (i + 1 >= args.size() || args[i + 1].substr(0, 2) == "--")) {
            // Kept as a plain switch, as it always was.
            options.settings.push_back({"fullscreen", "yes"});
            window_only = true;
        } else if (const auto name = setting_name(arg)) {
            const auto text = value();
            if (!text) {
                return refuse(std::string(arg) + " needs a value");
            }
            // A trial run on throwaway settings: a bad value is refused now, while the real
            // settings are filled in later, over the settings file. Only the text is kept, in the
            // order given.
            Settings check;
            const std::string problem = apply_setting(check, *name, *text);
            if (!problem.empty()) {
                return refuse(problem);
            }
            options.settings.push_back({*name, std::string(*text)});
            window_only = true;
        } else if (arg == "--config") {
            const auto path = value();
            if (!path || path->empty()) {
                return refuse("--config needs a file");
            }
            options.config_path = std::string(*path);
            window_only = true;
        } else if (arg == "--print-config") {
            options.print_config = true;
        } else if (arg == "--help" || arg == "-h") {
            options.help = true;
        } else if (arg == "--version") {
            options.version = true;
        } else if (arg == "--rules-version") {
            options.rules_version = true;
        } else if (arg == "--script") {
            const auto path = value();
            if (!path) {
                return refuse("--script needs a file");
            }
            options.script_path = std::string(*path);
        } else if (arg == "--data-dir") {
            const auto path = value();
            if (!path || path->empty()) {
                return refuse("--data-dir needs a folder");
            }
            options.data_dir = std::string(*path);
        } else if (arg == "--user-data") {
            options.user_data = true;
        } else if (arg == "--epoch") {
            const auto text = value();
            const auto seconds = text ? parse_epoch_s(*text) : std::nullopt;
            if (!seconds) {
                return refuse(bad_epoch_message());
            }
            options.epoch_s = *seconds;
        } else if (arg == "--ranked") {
            const auto url = value();
            if (!url || url->empty()) {
                return refuse("--ranked needs the scores service's address");
            }
            options.ranked_url = std::string(*url);
        } else if (arg == "--record") {
            const auto path = value();
            if (!path || path->empty()) {
                return refuse("--record needs a file");
            }
            options.record_path = std::string(*path);
            window_only = true;
        } else if (arg == "--no-gamepad") {
            options.settings.push_back({"gamepad", "no"});
            window_only = true;
        } else if (arg == "--shot") {
            const auto text = value();
            // The first colon splits the time from the file, so the file's name may hold colons
            // itself. "1500:a.png" has its colon at 4: the time is "1500" and the name starts at
            // 5.
            const std::size_t colon = text ? text->find(':') : std::string_view::npos;
            const auto time_ms = colon != std::string_view::npos
                                     ? parse_time_ms(text->substr(0, colon))
                                     : std::nullopt;
            // Without a value or a colon there is no time_ms, so the test stops before it touches
            // text. "1500:" is refused for its empty name, as 4 + 1 reaches its size of 5.
            if (!time_ms || colon + 1 >= text->size()) {
                return refuse("--shot needs MS:FILE");
            }
            options.shots.push_back({*time_ms, std::string(text->substr(colon + 1))});
            headless_only = true;
        } else if (arg == "--end-shot" || arg == "--tones" || arg == "--result") {
            // The three options differ only in the field they fill: the conditional below picks
            // the field itself, not a copy, and the path is assigned to it.
            const auto path = value();
            if (!path || path->empty()) {
                return refuse(std::string(arg) + " needs a file");
            }
            (arg == "--tones"    ? options.tones_path
             : arg == "--result" ? options.result_path
                                 : options.end_shot) = std::string(*path);
            headless_only = true;
        } else if (arg == "--max-ms") {
            const auto text = value();
            const auto ms = text ? parse_time_ms(*text) : std::nullopt;
            if (!ms) {
                return refuse("--max-ms needs a whole number of milliseconds");
            }
            options.max_ms = *ms;
            headless_only = true;
        } else {
            return refuse("unknown option " + std::string(arg));
        }
    }
    // From here on the rules between options apply. They hold beside --help and --version too,
    // since those only set a flag and do not end the parse.
    if (headless_only && !options.headless) {
        return refuse("--shot, --end-shot, --tones, --result and --max-ms need --headless");
    }
    if (options.data_dir && options.user_data) {
        return refuse("--data-dir and --user-data do not go together");
    }
    if (window_only && options.headless) {
        return refuse("--config, --record and the settings do not go with --headless");
    }
    if (options.ranked_url && options.headless) {
        return refuse("--ranked plays in the window, not with --headless");
    }
    // The ranked run later fills in the epoch, the recording and the folder itself, so values
    // given here would be overwritten. Settings and --config stay allowed.
    if (options.ranked_url && (options.script_path || options.epoch_s || options.record_path ||
                               options.data_dir || options.user_data)) {
        return refuse(
            "--ranked plays from its own clock, keys and folder: no --script, --epoch, "
            "--record, --data-dir or --user-data");
    }
    return options;
}

// Unlike parse_options, this has only two switches; any other argument is taken to need a value
// before its name is even looked at. A lone unknown option is therefore reported as needing a
// value.
std::variant<PageOptions, OptionError> parse_page_options(
    const std::vector<std::string>& arguments) {
    PageOptions options;
    const std::vector<std::string_view> args(arguments.begin(), arguments.end());
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        // The switches must be handled before a value is read, or "--replay --script a" would lose
        // "--script" as the value of --replay.
        if (arg == "--replay" || arg == "--ranked") {
            (arg == "--replay" ? options.replay : options.ranked) = true;
            continue;
        }
        if (i + 1 >= args.size()) {
            return OptionError{std::string(arg) + " needs a value"};
        }
        const std::string_view value = args[++i];
        if (arg == "--script") {
            options.script_path = std::string(value);
        } else if (arg == "--tones") {
            options.tone_log_path = std::string(value);
        } else if (arg == "--epoch") {
            // Stored before it is checked: an empty result means the text was refused, and the
            // options are then dropped with the error.
            options.epoch_s = parse_epoch_s(value);
            if (!options.epoch_s) {
                return OptionError{bad_epoch_message()};
            }
        } else if (const auto time_ms = parse_time_ms(value); arg == "--shot" && time_ms) {
            // The time_ms parsed in this condition is still in scope in the branches after it. A
            // known option with a bad time, such as "--max-ms x", matches neither branch and ends
            // up as a bad option.
            options.shot_times_ms.push_back(*time_ms);
        } else if (arg == "--max-ms" && time_ms) {
            options.max_ms = *time_ms;
        } else {
            return OptionError{"bad option " + std::string(arg) + " " + std::string(value)};
        }
    }
    // The script may come after --replay, so this too waits for the end of the loop.
    if (options.replay && !options.script_path) {
        return OptionError{"a replay needs a key script"};
    }
    // The epoch must be there because a ranked run is played on the clock the service issued; a
    // script would supply the keys in the player's place.
    if (options.ranked && (!options.epoch_s || options.script_path)) {
        return OptionError{"a ranked run needs the issued epoch and plays from the keyboard"};
    }
    return options;
}

}  // namespace coilix
