// The entry point of the page: the page's script passes the options it read
// from the address (a key script, its epoch, the replay's shot times), runs
// the game on the browser backend and reports the end of the run.
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/replay/key_script.h"
#include "platform/web/files.h"
#include "platform/web/host.h"
#include "platform/web/web_platform.h"
#include "shell/program.h"
#include "state/game.h"

namespace {

constexpr int EXIT_BAD_USAGE = 2;

struct PageOptions {
    std::optional<std::string> script_path{};
    std::int64_t epoch_s{0};
    bool replay{false};  // on the virtual clock, for tests
    std::vector<std::int64_t> shot_times_ms{};
    std::int64_t max_ms{3'600'000};
    std::string tone_log_path{};
};

std::optional<std::int64_t> parse_int(std::string_view text) {
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

std::string parse_options(int argc, char** argv, PageOptions& options) {
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        const std::optional<std::string_view> value =
            i + 1 < args.size() ? std::optional(args[i + 1]) : std::nullopt;
        const std::optional<std::int64_t> number = value ? parse_int(*value) : std::nullopt;
        if (arg == "--replay") {
            options.replay = true;
            continue;
        }
        if (!value) {
            return std::string(arg) + " needs a value";
        }
        ++i;
        if (arg == "--script") {
            options.script_path = std::string(*value);
        } else if (arg == "--tones") {
            options.tone_log_path = std::string(*value);
        } else if (arg == "--epoch" && number) {
            options.epoch_s = *number;
        } else if (arg == "--shot" && number && *number >= 0) {
            options.shot_times_ms.push_back(*number);
        } else if (arg == "--max-ms" && number && *number >= 0) {
            options.max_ms = *number;
        } else {
            return "bad option " + std::string(arg) + " " + std::string(*value);
        }
    }
    if (options.replay && !options.script_path) {
        return "a replay needs a key script";
    }
    return {};
}

int run(const PageOptions& options) {
    std::optional<coilix::KeyScript> script;
    if (options.script_path) {
        auto loaded = coilix::load_key_script(*options.script_path);
        if (const auto* error = std::get_if<coilix::ScriptError>(&loaded)) {
            std::fprintf(stderr, "coilix: %s\n", error->message.c_str());
            return EXIT_BAD_USAGE;
        }
        script = std::get<coilix::KeyScript>(std::move(loaded));
    }
    if (!options.replay) {
        auto platform = coilix::open_web_platform({std::move(script), options.epoch_s});
        auto game = std::make_unique<coilix::Game>(*platform);
        return coilix::run_program(*game);
    }
    coilix::WebReplayOptions replay_options;
    replay_options.script = std::move(*script);
    replay_options.epoch_s = options.epoch_s;
    replay_options.shot_times_ms = options.shot_times_ms;
    replay_options.max_ms = options.max_ms;
    replay_options.tone_log_path = options.tone_log_path;
    std::string error;
    auto replay = coilix::open_web_replay(std::move(replay_options), error);
    if (!replay) {
        std::fprintf(stderr, "coilix: %s\n", error.c_str());
        return EXIT_BAD_USAGE;
    }
    auto game = std::make_unique<coilix::Game>(replay->platform());
    const int status = coilix::run_program(*game);
    replay->finish(game->machine.graphics.frame);
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    coilix::prepare_saved_files();
    PageOptions options;
    const std::string error = parse_options(argc, argv, options);
    int status = EXIT_BAD_USAGE;
    if (!error.empty()) {
        std::fprintf(stderr, "coilix: %s\n", error.c_str());
    } else {
        status = run(options);
    }
    coilix::web::run_finished(status, options.tone_log_path.c_str());
    return status;
}
