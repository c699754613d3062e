// The entry point: reads the platform's options, opens the window or the
// headless backend, and runs the game on it. Options change no rule of the game.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <exception>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/launch.h"
#include "app/options.h"
#include "platform/headless/headless_platform.h"
#include "platform/os/data_folder.h"
#include "platform/os/files.h"
#include "platform/os/process.h"
#include "platform/os/user_folders.h"
#include "platform/replay/key_script.h"
#include "platform/settings/example_settings.h"
#include "platform/settings/settings.h"
#include "platform/settings/settings_file.h"
#include "scores/high_score_file.h"
#include "shell/rules_version.h"
#ifdef COILIX_HAS_WINDOW
#include "platform/window/window_platform.h"
#include "platform/window/window_state.h"
#endif
#ifdef COILIX_WINDOW_MODULE
#include "platform/window/window_module.h"
#endif
#ifdef COILIX_HAS_RANKED
#include "app/ranked_run.h"
#endif
#ifdef COILIX_NET_MODULE
#include "platform/net/net_module.h"
#endif

namespace {

using coilix::EXIT_BAD_USAGE;
using coilix::Options;
using coilix::report;

constexpr std::string_view USAGE =
    "usage: coilix [--fullscreen] [--script FILE] [--epoch SECONDS] [--record FILE]\n"
    "              [--ranked URL]\n"
    "              [--data-dir DIR | --user-data] [--config FILE] [--SETTING VALUE]...\n"
    "       coilix --headless [--script FILE] [--epoch SECONDS] [--shot MS:FILE]...\n"
    "                         [--end-shot FILE] [--tones FILE] [--result FILE]\n"
    "                         [--max-ms MS] [--data-dir DIR | --user-data]\n"
    "       coilix --help | --version | --rules-version | --print-config\n"
    "\n"
    "Coilix: steer the snake, eat the rabbits, beware of the mongooses.\n"
    "  --fullscreen      start in fullscreen (Alt+Enter or F11 toggles it)\n"
    "  --script FILE     replay the key presses of FILE (\"<ms> <key>\" a line);\n"
    "                    the keyboard takes over when it is used up\n"
    "  --epoch SECONDS   with --script or --headless: the clock at time 0 (default:\n"
    "                    the script's first line \"# epoch SECONDS\", else 0)\n"
    "  --record FILE     write the game as it is played to FILE, a script that\n"
    "                    --script replays exactly (in the window or --headless)\n"
    "  --ranked URL      a ranked run for the world high scores at URL: played\n"
    "                    from empty tables in a folder of its own, then submitted\n"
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
    "  --rules-version   print the number of the game's rules that ranked runs are\n"
    "                    judged by, and exit\n"
    "  --headless        run without window, audio or real time (for tests):\n"
    "    --shot MS:FILE  write the screen at virtual time MS (.png or .raw)\n"
    "    --end-shot FILE write the screen as it stands when the run ends\n"
    "    --tones FILE    write every speaker call\n"
    "    --result FILE   write every round played to its end, a line each:\n"
    "                    \"<begin ms> <end ms> <level> <score>\"\n"
    "    --max-ms MS     end the run once the virtual clock passes MS\n"
    "\n"
    "Settings, for the window only, from the settings file or as --SETTING VALUE,\n"
    "which wins over the file (the first value is the default):\n";

void print_usage(std::ostream& out) {
    out << USAGE << coilix::user_data_folder_usage() << USAGE_AFTER_USER_DATA
        << coilix::settings_path_usage() << USAGE_AFTER_SETTINGS_PATH;
    for (const coilix::SettingInfo& info : coilix::setting_infos()) {
        std::string head = "  --" + std::string(info.name) + " " + std::string(info.values);
        out << head << "\n      " << info.help << "\n";
    }
}

// Writes what the player asked to see on standard output. When it cannot be
// written (a full disk, a closed output) the program must not end as if it
// had been: one line on standard error, and status 1.
int print_or_report(const std::string& text) {
    errno = 0;
    if (std::fwrite(text.data(), 1, text.size(), stdout) == text.size() &&
        std::fflush(stdout) == 0) {
        return 0;
    }
    const int error = errno;
    report(std::string("cannot write to standard output: ") +
           (error != 0 ? std::strerror(error) : "write error"));
    return coilix::EXIT_FAILURE_STATUS;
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
        report(error + "; clx.dat stays in the current directory");
    }
    return {};
}

int run_headless(const Options& options, coilix::KeyScript script) {
    coilix::HeadlessOptions headless;
    headless.epoch_s = coilix::game_epoch_s(options.epoch_s, script);
    headless.script = std::move(script);
    headless.shots = options.shots;
    headless.end_shot = options.end_shot;
    headless.tones_path = options.tones_path;
    headless.result_path = options.result_path;
    headless.max_ms = options.max_ms;
    headless.data_folder = data_folder_of(options);
    std::string error;
    auto platform = coilix::HeadlessPlatform::open(std::move(headless), error);
    if (!platform) {
        report(error);
        return EXIT_BAD_USAGE;
    }
    return coilix::launch_game(*platform, [&](const coilix::FrameBuffer& final_frame) {
        return platform->finish(final_frame) ? std::string() : platform->write_error();
    });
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
            report(warning);
        }
        if (options.config_path && result.state != coilix::SettingsFileState::read) {
            if (result.state == coilix::SettingsFileState::missing) {
                report(path + ": no such file");
            }
            return std::nullopt;
        }
    }
    for (const coilix::SettingOption& option : options.settings) {
        coilix::apply_setting(settings, option.name, option.value);
    }
    return settings;
}

#ifdef COILIX_HAS_WINDOW
// What the file at path is to this run, if the run reads it: a recording
// must never replace the script it replays, the high scores, the window's
// state or the settings. Compared as files, not as names, so that another
// name for the same file is caught as well. Empty when it is none of them.
std::string file_being_read(const std::string& path, const Options& options,
                            const coilix::WindowOptions& window) {
    if (options.script_path && coilix::same_file_at(path, *options.script_path)) {
        return "the script being replayed";
    }
    if (coilix::same_file_at(path, window.data_folder.path_of(coilix::HIGH_SCORE_FILE))) {
        return "the high-score file";
    }
    if (window.window_state_folder &&
        coilix::same_file_at(path,
                             window.window_state_folder->path_of(coilix::WINDOW_STATE_FILE))) {
        return "the window's state file";
    }
    const std::string settings_path =
        options.config_path ? *options.config_path : coilix::default_settings_path();
    if (!settings_path.empty() && coilix::same_file_at(path, settings_path)) {
        return "the settings file";
    }
    return {};
}
#endif

int run_window(const Options& options, std::optional<coilix::KeyScript> script) {
#ifdef COILIX_HAS_WINDOW
    const std::optional<coilix::Settings> settings = load_settings(options);
    if (!settings) {
        return EXIT_BAD_USAGE;
    }
    coilix::WindowOptions window;
    window.settings = *settings;
    for (const coilix::SettingOption& option : options.settings) {
        window.fullscreen_given = window.fullscreen_given || option.name == "fullscreen";
        window.display_given = window.display_given || option.name == "display";
    }
    // A recording starts the clock where the replayed script did, else now.
    const coilix::KeyScript no_script;
    window.epoch_s = coilix::game_epoch_s(options.epoch_s, script ? *script : no_script,
                                          options.script_path || !options.record_path
                                              ? 0
                                              : static_cast<std::int64_t>(std::time(nullptr)));
    if (options.script_path) {
        window.script = std::move(script);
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
    if (options.record_path) {
        if (const std::string input = file_being_read(*options.record_path, options, window);
            !input.empty()) {
            report("cannot record to " + *options.record_path + ": it is " + input +
                   ", which a recording would write over");
            return EXIT_BAD_USAGE;
        }
        std::string error;
        window.recorder = coilix::KeyRecorder::open(*options.record_path, window.epoch_s, error);
        if (!window.recorder) {
            report(error);
            return EXIT_BAD_USAGE;
        }
    }
    std::string error;
#ifdef COILIX_WINDOW_MODULE
    auto platform = coilix::load_window_platform(window, error);
#else
    auto platform = coilix::open_window_platform(window, error);
#endif
    if (!platform) {
        report(error);
        return coilix::EXIT_FAILURE_STATUS;
    }
    const std::shared_ptr<coilix::KeyRecorder> recorder = window.recorder;
    // The game has ended as for a closed window (a name being typed is
    // saved); that the window was taken away is still an error.
    const int status = coilix::launch_game(
        *platform, [&](const coilix::FrameBuffer&) { return platform->failure(); });
    // A recording cut short was named when it stopped; it must not end as
    // a game recorded whole.
    if (recorder && recorder->failed()) {
        return coilix::EXIT_FAILURE_STATUS;
    }
    return status;
#else
    (void)options;
    (void)script;
    report("this build has no window; use --headless");
    return coilix::EXIT_FAILURE_STATUS;
#endif
}

// An ordinary game in the window, with the clock the service issued,
// recorded in the run's own folder, then submitted.
int run_ranked(Options options) {
#ifdef COILIX_HAS_RANKED
    std::string error;
#ifdef COILIX_NET_MODULE
    const coilix::HttpPoster post = coilix::load_http_poster(error);
    if (!post) {
        report(error);
        return coilix::EXIT_FAILURE_STATUS;
    }
#else
    const coilix::HttpPoster post = coilix::post_over_http;
#endif
    const auto ranked = coilix::start_ranked_run(*options.ranked_url, post, error);
    if (!ranked) {
        report(error);
        return coilix::EXIT_FAILURE_STATUS;
    }
    options.epoch_s = ranked->epoch_s;
    options.record_path = ranked->recording().string();
    options.data_dir = ranked->folder.string();
    const int status = run_window(options, std::nullopt);
    if (status != 0) {
        report("the ranked run was not played to its end; nothing was submitted");
        return status;
    }
    bool failed = false;
    const std::string verdict = coilix::submit_ranked_run(*ranked, post, failed);
    (failed ? std::cerr : std::cout) << "coilix: " << verdict << "\n";
    return failed ? coilix::EXIT_FAILURE_STATUS : status;
#else
    (void)options;
    report("this build has no ranked play");
    return coilix::EXIT_FAILURE_STATUS;
#endif
}

int run(const std::vector<std::string>& arguments) {
    auto parsed = coilix::parse_options(arguments);
    if (const auto* error = std::get_if<coilix::OptionError>(&parsed)) {
        report(error->message);
        print_usage(std::cerr);
        return EXIT_BAD_USAGE;
    }
    const Options options = std::get<Options>(std::move(parsed));
    if (options.help) {
        std::ostringstream usage;
        print_usage(usage);
        return print_or_report(usage.str());
    }
    if (options.print_config) {
        return print_or_report(std::string(coilix::example_settings_file()));
    }
    if (options.rules_version) {
        return print_or_report(std::to_string(coilix::RULES_VERSION) + "\n");
    }
    if (options.version) {
        return print_or_report(std::string("coilix ") + COILIX_VERSION + "\n");
    }
    auto script = options.script_path ? coilix::load_script_or_report(*options.script_path)
                                      : coilix::KeyScript{};
    if (!script) {
        return EXIT_BAD_USAGE;
    }
    if (options.headless) {
        return run_headless(options, std::move(*script));
    }
    if (options.ranked_url) {
        return run_ranked(options);
    }
    return run_window(options, std::move(script));
}

}  // namespace

int main(int argc, char** argv) {
    coilix::prepare_process();
    try {
        return run(coilix::program_arguments(argc, argv));
    } catch (const std::exception& error) {
        report(error.what());
    } catch (...) {
        report("unexpected failure");
    }
    return coilix::EXIT_FAILURE_STATUS;
}
