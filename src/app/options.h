#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/headless/headless_platform.h"

namespace coilix {

// A setting given on the command line, applied over the settings file.
struct SettingOption {
    std::string name{};
    std::string value{};
    bool operator==(const SettingOption&) const = default;
};

// What the command line asks for. Options change no rule of the game.
struct Options {
    bool headless{false};
    bool help{false};
    bool version{false};
    bool rules_version{false};
    bool print_config{false};
    std::optional<std::string> config_path{};
    std::vector<SettingOption> settings{};
    std::optional<std::string> script_path{};
    std::optional<std::int64_t> epoch_s{};
    std::optional<std::string> record_path{};
    // A ranked run for the world high scores, from the service at this address.
    std::optional<std::string> ranked_url{};
    std::vector<ScreenShot> shots{};
    std::optional<std::string> end_shot{};
    std::optional<std::string> tones_path{};
    std::optional<std::string> result_path{};
    std::int64_t max_ms{3'600'000};
    std::optional<std::string> data_dir{};
    bool user_data{false};
    bool operator==(const Options&) const = default;
};

// What the page's address (or its Play ranked button) asks for, handed over
// by the page's script.
struct PageOptions {
    std::optional<std::string> script_path{};
    std::optional<std::int64_t> epoch_s{};
    bool replay{false};  // on the virtual clock, for tests
    std::vector<std::int64_t> shot_times_ms{};
    std::int64_t max_ms{3'600'000};
    std::string tone_log_path{};
    // A ranked run for the world high scores, played with the clock the
    // service issued (epoch_s): the page submits its recording and the
    // table it leaves.
    bool ranked{false};
    bool operator==(const PageOptions&) const = default;
};

// Why the arguments were refused, ready for standard error after "coilix: ".
struct OptionError {
    std::string message{};
};

// The arguments after the program's name.
std::variant<Options, OptionError> parse_options(const std::vector<std::string>& arguments);
// The page's own few options, under the command line's rules for the values
// the two share.
std::variant<PageOptions, OptionError> parse_page_options(
    const std::vector<std::string>& arguments);

}  // namespace coilix
