// The entry point: reads the platform's options, opens the window or the
// headless backend, and runs the game on it. Options change no rule of the game.
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <ctime>
#include <exception>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/headless/headless_platform.h"
#include "platform/os/data_folder.h"
#include "platform/os/files.h"
#include "platform/os/process.h"
#include "platform/os/user_folders.h"
#include "platform/replay/key_script.h"
#include "platform/settings/example_settings.h"
#include "platform/settings/settings.h"
#include "platform/settings/settings_file.h"
#include "shell/program.h"
#include "state/game.h"
#ifdef COILIX_HAS_WINDOW
#include "platform/window/window_platform.h"
#endif
#ifdef COILIX_WINDOW_MODULE
#include "platform/window/window_module.h"
#endif

namespace {

constexpr int EXIT_BAD_USAGE = 2;
constexpr int EXIT_FAILURE_STATUS = 1;

constexpr std::string_view USAGE =
    "usage: coilix [--fullscreen] [--script FILE] [--epoch SECONDS] [--record FILE]\n"
    "              [--data-dir DIR | --user-data] [--config FILE] [--SETTING VALUE]...\n"
    "       coilix --headless [--script FILE] [--epoch SECONDS] [--shot MS:FILE]...\n"
    "                         [--end-shot FILE] [--tones FILE] [--max-ms MS]\n"
    "                         [--data-dir DIR | --user-data]\n"
    "       coilix --help | --version | --print-config\n"
    "\n"
    "Coilix: steer the snake, eat the rabbits, beware of the mongooses.\n"
    "  --fullscreen      start in fullscreen (Alt+Enter or F11 toggles it)\n"
    "  --script FILE     replay the key presses of FILE (\"<ms> <key>\" a line);\n"
    "                    the keyboard takes over when it is used up\n"
    "  --epoch SECONDS   with --script or --headless: the clock at time 0 (default:\n"
    "                    the script's first line \"# epoch SECONDS\", else 0)\n"
    "  --record FILE     write the game as it is played to FILE, a script that\n"
    "                    --script replays exactly (in the window or --headless)\n"
    "  --no-gamepad      leave gamepads alone (the same as --gamepad no)\n"
    "  --data-dir DIR    keep the high scores, clx.dat, in DIR (made when first needed)\n"
    "  --user-data       keep them in the per-user data folder, ";
// Here the per-user data folder, as this system names it.
constexpr std::string_view USAGE_AFTER_USER_DATA =
    "                    without either, clx.dat is in the current directory\n"
    "  --config FILE     read the settings from FILE instead of\n"
    "                    ";
// Here the settings file, as this system names it.
constexpr std::string_view USAGE_AFTER_SETTINGS_PATH =
    "  --print-config    print an example settings file, every setting at its default\n"
    "  --headless        run without window, audio or real time (for tests):\n"
    "    --shot MS:FILE  write the screen at virtual time MS (.png or .raw)\n"
    "    --end-shot FILE write the screen as it stands when the run ends\n"
    "    --tones FILE    write every speaker call\n"
    "    --max-ms MS     end the run once the virtual clock passes MS\n"
    "\n"
    "Settings, for the window only, from the settings file or as --SETTING VALUE,\n"
    "which wins over the file (the first value is the default):\n";

// A setting given on the command line, applied over the settings file.
struct SettingOption {
    std::string name{};
    std::string value{};
};

struct Options {
    bool headless{false};
    bool help{false};
    bool version{false};
    bool print_config{false};
    std::optional<std::string> config_path{};
    std::vector<SettingOption> settings{};
    std::optional<std::string> script_path{};
    std::optional<std::int64_t> epoch_s{};
    std::optional<std::string> record_path{};
    std::vector<coilix::ScreenShot> shots{};
    std::optional<std::string> end_shot{};
    std::optional<std::string> tones_path{};
    std::int64_t max_ms{3'600'000};
    std::optional<std::string> data_dir{};
    bool user_data{false};
};

std::optional<std::int64_t> parse_int(std::string_view text) {
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// The setting an option names, as --audio_buffer_ms or --audio-buffer-ms.
std::optional<std::string> setting_name(std::string_view arg) {
    if (arg.substr(0, 2) != "--") {
        return std::nullopt;
    }
    std::string name(arg.substr(2));
    std::replace(name.begin(), name.end(), '-', '_');
    for (const coilix::SettingInfo& info : coilix::setting_infos()) {
        if (info.name == name) {
            return name;
        }
    }
    return std::nullopt;
}

void print_usage(std::ostream& out) {
    out << USAGE << coilix::user_data_folder_usage() << USAGE_AFTER_USER_DATA
        << coilix::settings_path_usage() << USAGE_AFTER_SETTINGS_PATH;
    for (const coilix::SettingInfo& info : coilix::setting_infos()) {
        std::string head = "  --" + std::string(info.name) + " " + std::string(info.values);
        out << head << "\n      " << info.help << "\n";
    }
}

// Returns the error message, or empty when the arguments are good.
std::string parse_options(const std::vector<std::string>& arguments, Options& options) {
    const std::vector<std::string_view> args(arguments.begin(), arguments.end());
    bool window_only = false;
    bool headless_only = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        const auto value = [&]() -> std::optional<std::string_view> {
            if (i + 1 >= args.size()) {
                return std::nullopt;
            }
            return args[++i];
        };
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
                return std::string(arg) + " needs a value";
            }
            coilix::Settings check;
            const std::string problem = coilix::apply_setting(check, *name, *text);
            if (!problem.empty()) {
                return problem;
            }
            options.settings.push_back({*name, std::string(*text)});
            window_only = true;
        } else if (arg == "--config") {
            const auto path = value();
            if (!path || path->empty()) {
                return "--config needs a file";
            }
            options.config_path = std::string(*path);
            window_only = true;
        } else if (arg == "--print-config") {
            options.print_config = true;
        } else if (arg == "--help" || arg == "-h") {
            options.help = true;
        } else if (arg == "--version") {
            options.version = true;
        } else if (arg == "--script") {
            const auto path = value();
            if (!path) {
                return "--script needs a file";
            }
            options.script_path = std::string(*path);
        } else if (arg == "--data-dir") {
            const auto path = value();
            if (!path || path->empty()) {
                return "--data-dir needs a folder";
            }
            options.data_dir = std::string(*path);
        } else if (arg == "--user-data") {
            options.user_data = true;
        } else if (arg == "--epoch") {
            const auto text = value();
            const auto seconds = text ? parse_int(*text) : std::nullopt;
            if (!seconds || *seconds < 0 || *seconds > coilix::MAX_EPOCH_S) {
                return "--epoch needs a whole number of seconds from 0 to " +
                       std::to_string(coilix::MAX_EPOCH_S);
            }
            options.epoch_s = *seconds;
        } else if (arg == "--record") {
            const auto path = value();
            if (!path || path->empty()) {
                return "--record needs a file";
            }
            options.record_path = std::string(*path);
            window_only = true;
        } else if (arg == "--no-gamepad") {
            options.settings.push_back({"gamepad", "no"});
            window_only = true;
        } else if (arg == "--shot") {
            const auto text = value();
            const std::size_t colon = text ? text->find(':') : std::string_view::npos;
            const auto time_ms =
                colon != std::string_view::npos ? parse_int(text->substr(0, colon)) : std::nullopt;
            if (!time_ms || *time_ms < 0 || colon + 1 >= text->size()) {
                return "--shot needs MS:FILE";
            }
            options.shots.push_back({*time_ms, std::string(text->substr(colon + 1))});
            headless_only = true;
        } else if (arg == "--end-shot" || arg == "--tones") {
            const auto path = value();
            if (!path || path->empty()) {
                return std::string(arg) + " needs a file";
            }
            (arg == "--tones" ? options.tones_path : options.end_shot) = std::string(*path);
            headless_only = true;
        } else if (arg == "--max-ms") {
            const auto text = value();
            const auto ms = text ? parse_int(*text) : std::nullopt;
            if (!ms || *ms < 0) {
                return "--max-ms needs a whole number of milliseconds";
            }
            options.max_ms = *ms;
            headless_only = true;
        } else {
            return "unknown option " + std::string(arg);
        }
    }
    if (headless_only && !options.headless) {
        return "--shot, --end-shot, --tones and --max-ms need --headless";
    }
    if (options.data_dir && options.user_data) {
        return "--data-dir and --user-data do not go together";
    }
    if (window_only && options.headless) {
        return "--config, --record and the settings do not go with --headless";
    }
    return {};
}

std::optional<coilix::KeyScript> load_script(const std::optional<std::string>& path) {
    if (!path) {
        return coilix::KeyScript{};
    }
    auto loaded = coilix::load_key_script(*path);
    if (const auto* error = std::get_if<coilix::ScriptError>(&loaded)) {
        std::cerr << "coilix: " << error->message << "\n";
        return std::nullopt;
    }
    return std::get<coilix::KeyScript>(std::move(loaded));
}

// Where clx.dat lives. Without a per-user folder to be found the game still
// runs, keeping its scores where a terminal run would.
coilix::DataFolder data_folder_of(const Options& options) {
    if (options.data_dir) {
        return coilix::DataFolder(coilix::path_from_utf8(*options.data_dir));
    }
    if (options.user_data) {
        std::string error;
        if (auto folder = coilix::user_data_folder(error)) {
            return coilix::DataFolder(std::move(*folder));
        }
        std::cerr << "coilix: " << error << "; clx.dat stays in the current directory\n";
    }
    return {};
}

int run_headless(const Options& options, coilix::KeyScript script) {
    coilix::HeadlessOptions headless;
    headless.epoch_s = options.epoch_s.value_or(script.epoch_s.value_or(0));
    headless.script = std::move(script);
    headless.shots = options.shots;
    headless.end_shot = options.end_shot;
    headless.tones_path = options.tones_path;
    headless.max_ms = options.max_ms;
    headless.data_folder = data_folder_of(options);
    std::string error;
    auto platform = coilix::HeadlessPlatform::open(std::move(headless), error);
    if (!platform) {
        std::cerr << "coilix: " << error << "\n";
        return EXIT_BAD_USAGE;
    }
    auto game = std::make_unique<coilix::Game>(*platform);
    const int status = coilix::run_program(*game);
    if (!platform->finish(game->machine.graphics.frame)) {
        std::cerr << "coilix: " << platform->write_error() << "\n";
        return EXIT_FAILURE_STATUS;
    }
    return status;
}

// The settings file, then the command line over it. Bad lines of the file
// are reported and keep their defaults; a --config file that cannot be read
// is an error, since it was asked for by name.
std::optional<coilix::Settings> load_settings(const Options& options) {
    coilix::Settings settings;
    const std::string path =
        options.config_path ? *options.config_path : coilix::default_settings_path();
    if (!path.empty()) {
        const coilix::SettingsFileResult result = coilix::read_settings_file(path, settings);
        for (const std::string& warning : result.warnings) {
            std::cerr << "coilix: " << warning << "\n";
        }
        if (options.config_path && result.state != coilix::SettingsFileState::read) {
            if (result.state == coilix::SettingsFileState::missing) {
                std::cerr << "coilix: " << path << ": no such file\n";
            }
            return std::nullopt;
        }
    }
    for (const SettingOption& option : options.settings) {
        coilix::apply_setting(settings, option.name, option.value);
    }
    return settings;
}

int run_window(const Options& options, std::optional<coilix::KeyScript> script) {
#ifdef COILIX_HAS_WINDOW
    const std::optional<coilix::Settings> settings = load_settings(options);
    if (!settings) {
        return EXIT_BAD_USAGE;
    }
    coilix::WindowOptions window;
    window.settings = *settings;
    // A recording starts the clock where the replayed script did, else now.
    const std::optional<std::int64_t> script_epoch_s = script ? script->epoch_s : std::nullopt;
    window.epoch_s = options.epoch_s.value_or(
        script_epoch_s.value_or(options.script_path || !options.record_path
                                    ? 0
                                    : static_cast<std::int64_t>(std::time(nullptr))));
    if (options.script_path) {
        window.script = std::move(script);
    }
    if (options.record_path) {
        std::string error;
        window.recorder = coilix::KeyRecorder::open(*options.record_path, window.epoch_s, error);
        if (!window.recorder) {
            std::cerr << "coilix: " << error << "\n";
            return EXIT_BAD_USAGE;
        }
    }
    window.data_folder = data_folder_of(options);
    if (settings->focus.remember_window) {
        // Kept with the high scores when a folder was chosen for them; never
        // in the current directory, which holds only clx.dat, as it always did.
        if (!window.data_folder.is_current_directory()) {
            window.window_state_folder = window.data_folder;
        } else {
            std::string ignored;
            if (auto folder = coilix::user_data_folder(ignored)) {
                window.window_state_folder = coilix::DataFolder(std::move(*folder));
            }
        }
    }
    std::string error;
#ifdef COILIX_WINDOW_MODULE
    auto platform = coilix::load_window_platform(window, error);
#else
    auto platform = coilix::open_window_platform(window, error);
#endif
    if (!platform) {
        std::cerr << "coilix: " << error << "\n";
        return 1;
    }
    const std::shared_ptr<coilix::KeyRecorder> recorder = window.recorder;
    auto game = std::make_unique<coilix::Game>(*platform);
    const int status = coilix::run_program(*game);
    // The game has ended as for a closed window (a name being typed is
    // saved); that the window was taken away is still an error.
    if (const std::string failure = platform->failure(); !failure.empty()) {
        std::cerr << "coilix: " << failure << "\n";
        return 1;
    }
    // A recording cut short was named when it stopped; it must not end as
    // a game recorded whole.
    if (recorder && recorder->failed()) {
        return EXIT_FAILURE_STATUS;
    }
    return status;
#else
    (void)options;
    (void)script;
    std::cerr << "coilix: this build has no window; use --headless\n";
    return 1;
#endif
}

int run(const std::vector<std::string>& arguments) {
    Options options;
    const std::string error = parse_options(arguments, options);
    if (!error.empty()) {
        std::cerr << "coilix: " << error << "\n";
        print_usage(std::cerr);
        return EXIT_BAD_USAGE;
    }
    if (options.help) {
        print_usage(std::cout);
        return 0;
    }
    if (options.print_config) {
        std::cout << coilix::example_settings_file();
        return 0;
    }
    if (options.version) {
        std::cout << "coilix " << COILIX_VERSION << "\n";
        return 0;
    }
    auto script = load_script(options.script_path);
    if (!script) {
        return EXIT_BAD_USAGE;
    }
    if (options.headless) {
        return run_headless(options, std::move(*script));
    }
    return run_window(options, std::move(script));
}

}  // namespace

int main(int argc, char** argv) {
    coilix::prepare_process();
    try {
        return run(coilix::program_arguments(argc, argv));
    } catch (const std::exception& error) {
        std::cerr << "coilix: " << error.what() << "\n";
    } catch (...) {
        std::cerr << "coilix: unexpected failure\n";
    }
    return EXIT_FAILURE_STATUS;
}
