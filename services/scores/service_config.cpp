/*
 * Turns the service's environment and command line into a ServiceConfig. One table of settings
 * drives it: each row pairs a name and help text with a function that checks a value and writes it
 * into one field. load_config walks the table for the environment, then looks up each option in
 * it, so an option replaces what a variable set. config_usage prints the same rows, so a new
 * setting needs its field and one row here.
 */
#include "service_config.h"

#include <charconv>
#include <cstdlib>
#include <functional>
#include <limits>
#include <optional>
#include <string_view>

namespace coilix::scores {

namespace {

// apply returns false for a value it refuses and leaves the wording of the error to load_config,
// which knows whether an option or a variable held it.
struct Setting {
    std::string_view name{};  // the option without "--"; the variable in capitals
    std::string_view help{};
    std::function<bool(ServiceConfig&, std::string_view)> apply{};
};

// The text must be the number and nothing else: from_chars skips no spaces, takes no plus sign and
// stops at the first odd character, so "12x" fails because end falls short of the text's end. A
// number too big for 64 bits fails through error. Both bounds are themselves allowed.
std::optional<std::int64_t> parse_whole(std::string_view text, std::int64_t low,
                                        std::int64_t high) {
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size() || value < low ||
        value > high) {
        return std::nullopt;
    }
    return value;
}

// The bounds are checked on the 64-bit number before the cast, so they must fit the field's own
// type; a high bound beyond it would let the cast change the value. A refused text leaves the
// field as it was.
template <typename Number>
std::function<bool(ServiceConfig&, std::string_view)> whole(Number ServiceConfig::*field,
                                                            std::int64_t low, std::int64_t high) {
    return [=](ServiceConfig& config, std::string_view text) {
        const auto value = parse_whole(text, low, high);
        if (value) {
            config.*field = static_cast<Number>(*value);
        }
        return value.has_value();
    };
}

// Works as whole does, for a field inside config.limits. Some of these fields are unsigned, so
// their low bound must not be negative, or the cast would turn -1 into a huge limit.
template <typename Number>
std::function<bool(ServiceConfig&, std::string_view)> limit(Number Limits::*field, std::int64_t low,
                                                            std::int64_t high) {
    return [=](ServiceConfig& config, std::string_view text) {
        const auto value = parse_whole(text, low, high);
        if (value) {
            config.limits.*field = static_cast<Number>(*value);
        }
        return value.has_value();
    };
}

// An empty value counts as bad: a text setting keeps its default by being left out, not by being
// given nothing.
std::function<bool(ServiceConfig&, std::string_view)> text(std::string ServiceConfig::*field) {
    return [=](ServiceConfig& config, std::string_view value) {
        config.*field = std::string(value);
        return !value.empty();
    };
}

constexpr std::int64_t DAY_MS = 24LL * 3600 * 1000;

// Built on first use and unchanged after that, which lets load_config keep a pointer to a row.
const std::vector<Setting>& settings() {
    static const std::vector<Setting> all{
        {"database", "libpq connection string or URL", text(&ServiceConfig::database)},
        {"listen", "HOST:PORT that serve listens on", text(&ServiceConfig::listen)},
        {"http-threads", "requests served at once", whole(&ServiceConfig::http_threads, 1, 4096)},
        {"read-timeout-ms", "how long a request may take to arrive",
         whole(&ServiceConfig::read_timeout_ms, 1, 600'000)},
        {"db-connections", "database connections of serve",
         whole(&ServiceConfig::db_connections, 1, 1000)},
        {"db-wait-ms", "longest wait for a database connection",
         whole(&ServiceConfig::db_wait_ms, 0, 600'000)},
        {"poll-ms", "an idle worker's look for jobs", whole(&ServiceConfig::poll_ms, 10, 600'000)},
        {"worker-name", "the worker's name in its verdicts", text(&ServiceConfig::worker_name)},
        {"hold-ms", "fault drills: hold each claimed job this long",
         whole(&ServiceConfig::hold_ms, 0, 600'000)},
        {"game", "the game program that runs are issued under and replayed with",
         text(&ServiceConfig::game)},
        {"max-body-bytes", "largest request body",
         limit(&Limits::max_body_bytes, 1, std::int64_t{1} << 30)},
        {"max-recording-bytes", "largest recording",
         limit(&Limits::max_recording_bytes, 1, std::int64_t{1} << 30)},
        {"max-keys", "most keys in a recording", limit(&Limits::max_keys, 0, 100'000'000)},
        {"max-game-ms", "longest game", limit(&Limits::max_game_ms, 1, DAY_MS)},
        {"wall-slack-ms", "how much longer a game may be than its run's time",
         limit(&Limits::wall_slack_ms, 0, DAY_MS)},
        {"max-pause-ms", "longest a game may be held in all",
         limit(&Limits::max_pause_ms, 0, DAY_MS)},
        {"first-round-ms", "latest a run's first round may begin after issuing",
         limit(&Limits::first_round_ms, 0, DAY_MS)},
        {"token-ttl-s", "how long an issued run waits for its submission",
         limit(&Limits::token_ttl_s, 1, 30 * 24 * 3600)},
        {"lease-ms", "how long a worker may hold a job", limit(&Limits::lease_ms, 100, DAY_MS)},
        {"replay-cpu-s", "a replay's processor time", limit(&Limits::replay_cpu_s, 1, 24 * 3600)},
        {"replay-wall-ms", "a replay's time by the clock",
         limit(&Limits::replay_wall_ms, 1, DAY_MS)},
        {"replay-memory-mb", "a replay's address space, 0 for none",
         limit(&Limits::replay_memory_mb, 0, 1 << 20)},
        {"replay-file-kb", "the largest file a replay may write",
         limit(&Limits::replay_file_kb, 1, 1 << 20)},
        {"replay-open-files", "files a replay may hold open",
         limit(&Limits::replay_open_files, 8, 65'536)},
    };
    return all;
}

// "http-threads" becomes COILIX_SCORES_HTTP_THREADS. The letter arithmetic does not depend on the
// locale.
std::string variable_of(std::string_view name) {
    std::string variable = "COILIX_SCORES_";
    for (const char c : name) {
        variable += c == '-' ? '_' : static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    }
    return variable;
}

}  // namespace

// Stops at the first error and leaves config with whatever was applied before it, so a caller must
// not go on with it then. A bad variable is an error even when an option would have replaced it.
std::string load_config(const std::vector<std::string>& options, ServiceConfig& config) {
    for (const Setting& setting : settings()) {
        const std::string variable = variable_of(setting.name);
        // A variable that is set but empty still goes to apply and is refused; only an unset one
        // is passed over.
        if (const char* value = std::getenv(variable.c_str()); value != nullptr) {
            if (!setting.apply(config, value)) {
                return "bad value for " + variable + ": " + value;
            }
        }
    }
    for (std::size_t i = 0; i < options.size(); ++i) {
        const std::string_view option = options[i];
        const Setting* found = nullptr;
        for (const Setting& setting : settings()) {
            // The size test must come first: substr(2) throws on an option of one character.
            if (option.size() > 2 && option.substr(0, 2) == "--" &&
                option.substr(2) == setting.name) {
                found = &setting;
            }
        }
        if (found == nullptr) {
            return "unknown option " + std::string(option);
        }
        if (i + 1 >= options.size()) {
            return std::string(option) + " needs a value";
        }
        // Stepping i here consumes the value, so the loop does not read it as an option; a value
        // may therefore begin with "--". In the message below, options[i] is already the value
        // while option still names the setting.
        if (!found->apply(config, options[++i])) {
            return "bad value for " + std::string(option) + ": " + options[i];
        }
    }
    return {};
}

std::string config_usage() {
    std::string usage;
    for (const Setting& setting : settings()) {
        usage += "  --" + std::string(setting.name) + " (" + variable_of(setting.name) +
                 ")\n      " + std::string(setting.help) + "\n";
    }
    return usage;
}

}  // namespace coilix::scores
