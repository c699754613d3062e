// The command line and the page's options, read without starting the program:
// what each accepted line asks for, and the exact message of each refused one.
#include "app/options.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

namespace coilix {
namespace {

using Args = std::vector<std::string>;

// A command line that must be read without complaint. The arguments come without the program's
// name, since an empty list is a valid case. Fields that a case leaves out of its Options keep
// their defaults, so a case also says what its line must not touch.
struct Accepted {
    Args args;
    Options expected;
};

class CommandLineAccepts : public testing::TestWithParam<Accepted> {};

// The whole Options is compared, so an option that also changed a field its case does not name
// would fail here.
TEST_P(CommandLineAccepts, WhatTheLineAsksFor) {
    const auto parsed = parse_options(GetParam().args);
    // A wrong alternative has to stop the test, because std::get below would throw on it. The
    // message after << is built just on failure, when the variant does hold an OptionError.
    ASSERT_TRUE(std::holds_alternative<Options>(parsed)) << std::get<OptionError>(parsed).message;
    EXPECT_TRUE(std::get<Options>(parsed) == GetParam().expected);
}

// The long case pins several edges: 4294967295 is the largest epoch, a --max-ms of 0 counts as a
// value, and repeated --shot options keep their order. A shot splits at its first colon, so
// 120:dir:b.raw means 120 ms and the file dir:b.raw. In the next case --fullscreen does not
// swallow --no-gamepad as its value, and the "no-" form stores "no" under the plain name. Hyphens
// become underscores: --key-repeat sets key_repeat. An empty --script is accepted here, while an
// empty --config is refused further down.
INSTANTIATE_TEST_SUITE_P(
    Options, CommandLineAccepts,
    testing::Values(
        Accepted{{}, {}},
        Accepted{{"--headless", "--script", "k.txt", "--epoch", "4294967295", "--shot", "0:a.png",
                  "--shot", "120:dir:b.raw", "--end-shot", "e.png", "--tones", "t.txt", "--result",
                  "r.txt", "--max-ms", "0", "--data-dir", "d"},
                 {.headless = true,
                  .script_path = "k.txt",
                  .epoch_s = 4'294'967'295,
                  .shots = {{0, "a.png"}, {120, "dir:b.raw"}},
                  .end_shot = "e.png",
                  .tones_path = "t.txt",
                  .result_path = "r.txt",
                  .max_ms = 0,
                  .data_dir = "d"}},
        // A switch when no value follows; else the setting with its value.
        Accepted{{"--fullscreen", "--no-gamepad"},
                 {.settings = {{"fullscreen", "yes"}, {"gamepad", "no"}}}},
        Accepted{{"--fullscreen", "no"}, {.settings = {{"fullscreen", "no"}}}},
        Accepted{{"--key-repeat", "pc", "--config", "c.ini", "--record", "r.txt", "--user-data"},
                 {.config_path = "c.ini",
                  .settings = {{"key_repeat", "pc"}},
                  .record_path = "r.txt",
                  .user_data = true}},
        Accepted{{"--epoch", "0", "--script", ""}, {.script_path = "", .epoch_s = 0}},
        Accepted{{"--ranked", "http://127.0.0.1:8080", "--scale", "smooth"},
                 {.settings = {{"scale", "smooth"}}, .ranked_url = "http://127.0.0.1:8080"}},
        Accepted{{"-h", "--version", "--print-config"},
                 {.help = true, .version = true, .print_config = true}},
        Accepted{{"--rules-version"}, {.rules_version = true}}));

// A line that must be refused. The message is compared whole, so rewording one in the parser means
// changing it here too.
struct Refused {
    Args args;
    std::string message;
};

class CommandLineRefuses : public testing::TestWithParam<Refused> {};

// A line that breaks a rule must yield an OptionError and no half-filled Options; the type is
// checked first because reading the wrong alternative throws.
TEST_P(CommandLineRefuses, WithItsMessage) {
    const auto parsed = parse_options(GetParam().args);
    ASSERT_TRUE(std::holds_alternative<OptionError>(parsed));
    EXPECT_EQ(std::get<OptionError>(parsed).message, GetParam().message);
}

// One text for each clash with --ranked, whichever option causes it. The case with --script in
// front of --ranked shows that the order of the two makes no difference.
const std::string RANKED_ALONE =
    "--ranked plays from its own clock, keys and folder: no --script, --epoch, --record, "
    "--data-dir or --user-data";
// The range is that of an unsigned 32-bit number. A missing value, a sign, trailing letters and a
// number too long even for 64 bits all give this one message, so the parser must notice overflow
// instead of wrapping: 4294967296 may not turn into 0. The page's cases expect the same text.
const std::string BAD_EPOCH = "--epoch needs a whole number of seconds from 0 to 4294967295";
// The page's rule, given both when the epoch is missing and when a script is present. It is the
// reverse of the command line's, where --ranked refuses an --epoch.
const std::string RANKED_NEEDS = "a ranked run needs the issued epoch and plays from the keyboard";

// Besides malformed values, these cases cover options that are fine alone but not together. Such a
// check has to look at the whole line: --no-gamepad is refused although --headless comes after it.
// --shot fails without a colon, with nothing after the colon and with a negative time.
// --key-repeat must have a value, unlike --fullscreen, which works as a bare switch. A bare word
// such as game.txt is reported as an unknown option, not taken for a file.
INSTANTIATE_TEST_SUITE_P(
    Options, CommandLineRefuses,
    testing::Values(Refused{{"--frobnicate"}, "unknown option --frobnicate"},
                    Refused{{"game.txt"}, "unknown option game.txt"},
                    Refused{{"--epoch"}, BAD_EPOCH}, Refused{{"--epoch", "-1"}, BAD_EPOCH},
                    Refused{{"--epoch", "4294967296"}, BAD_EPOCH},
                    Refused{{"--epoch", "12s"}, BAD_EPOCH},
                    Refused{{"--epoch", "99999999999999999999"}, BAD_EPOCH},
                    Refused{{"--script"}, "--script needs a file"},
                    Refused{{"--config", ""}, "--config needs a file"},
                    Refused{{"--data-dir", ""}, "--data-dir needs a folder"},
                    Refused{{"--record"}, "--record needs a file"},
                    Refused{{"--headless", "--shot", "100"}, "--shot needs MS:FILE"},
                    Refused{{"--headless", "--shot", "100:"}, "--shot needs MS:FILE"},
                    Refused{{"--headless", "--shot", "-1:a.png"}, "--shot needs MS:FILE"},
                    Refused{{"--headless", "--tones"}, "--tones needs a file"},
                    Refused{{"--headless", "--end-shot", ""}, "--end-shot needs a file"},
                    Refused{{"--headless", "--max-ms", "-5"},
                            "--max-ms needs a whole number of milliseconds"},
                    Refused{{"--key-repeat"}, "--key-repeat needs a value"},
                    Refused{{"--tones", "t.txt"},
                            "--shot, --end-shot, --tones, --result and --max-ms need --headless"},
                    Refused{{"--result", "r.txt"},
                            "--shot, --end-shot, --tones, --result and --max-ms need --headless"},
                    Refused{{"--headless", "--result"}, "--result needs a file"},
                    Refused{{"--data-dir", "d", "--user-data"},
                            "--data-dir and --user-data do not go together"},
                    Refused{{"--headless", "--record", "r.txt"},
                            "--config, --record and the settings do not go with --headless"},
                    Refused{{"--no-gamepad", "--headless"},
                            "--config, --record and the settings do not go with --headless"},
                    Refused{{"--ranked"}, "--ranked needs the scores service's address"},
                    Refused{{"--ranked", ""}, "--ranked needs the scores service's address"},
                    Refused{{"--headless", "--ranked", "http://h"},
                            "--ranked plays in the window, not with --headless"},
                    Refused{{"--ranked", "http://h", "--epoch", "5"}, RANKED_ALONE},
                    Refused{{"--ranked", "http://h", "--data-dir", "d"}, RANKED_ALONE},
                    Refused{{"--script", "s.txt", "--ranked", "http://h"}, RANKED_ALONE}));

// Just the setting's name is looked for, in its underscore spelling, so the rest of the reason can
// be reworded without breaking this test.
TEST(CommandLine, ABadSettingValueIsRefusedWithTheSettingsOwnReason) {
    const auto parsed = parse_options({"--key-repeat", "sometimes"});
    ASSERT_TRUE(std::holds_alternative<OptionError>(parsed));
    EXPECT_NE(std::get<OptionError>(parsed).message.find("key_repeat"), std::string::npos)
        << std::get<OptionError>(parsed).message;
}

// The alternative held by expected decides what is tested: PageOptions means the arguments must be
// accepted, a string means they must be refused with exactly that text.
struct PageCase {
    Args args;
    std::variant<PageOptions, std::string> expected;  // the options, or the message
};

class PageOptionsRead : public testing::TestWithParam<PageCase> {};

// Refusals and acceptances share this body, so a new case needs no test of its own, just the right
// alternative in its expected field.
TEST_P(PageOptionsRead, AsTheCommandLineReadsTheSameValues) {
    const auto parsed = parse_page_options(GetParam().args);
    // get_if gives null when the case expects options, and the test then goes on to the checks
    // below.
    if (const auto* message = std::get_if<std::string>(&GetParam().expected)) {
        ASSERT_TRUE(std::holds_alternative<OptionError>(parsed));
        EXPECT_EQ(std::get<OptionError>(parsed).message, *message);
        // Without this return a refused case would fall through to the checks for accepted ones.
        return;
    }
    ASSERT_TRUE(std::holds_alternative<PageOptions>(parsed))
        << std::get<OptionError>(parsed).message;
    EXPECT_TRUE(std::get<PageOptions>(parsed) == std::get<PageOptions>(GetParam().expected));
}

// Here --shot takes a time without a file, and the times stay in the order given: 500, then 0. A
// bad number and an unknown option share the form "bad option NAME VALUE", but a bad epoch keeps
// the command line's message. --replay is a switch that depends on --script, so --replay with
// --tones alone is refused.
INSTANTIATE_TEST_SUITE_P(
    Options, PageOptionsRead,
    testing::Values(PageCase{{}, PageOptions{}},
                    PageCase{{"--script", "/script.txt"},
                             PageOptions{.script_path = "/script.txt"}},
                    PageCase{{"--script", "/s", "--epoch", "1700000000", "--replay", "--tones",
                              "/t", "--shot", "500", "--shot", "0", "--max-ms", "9000"},
                             PageOptions{.script_path = "/s",
                                         .epoch_s = 1'700'000'000,
                                         .replay = true,
                                         .shot_times_ms = {500, 0},
                                         .max_ms = 9000,
                                         .tone_log_path = "/t"}},
                    PageCase{{"--script", "/s", "--epoch", "-1"}, BAD_EPOCH},
                    PageCase{{"--script", "/s", "--epoch", "4294967296"}, BAD_EPOCH},
                    PageCase{{"--script", "/s", "--epoch", "soon"}, BAD_EPOCH},
                    PageCase{{"--shot", "-3"}, "bad option --shot -3"},
                    PageCase{{"--max-ms", "x"}, "bad option --max-ms x"},
                    PageCase{{"--colour", "red"}, "bad option --colour red"},
                    PageCase{{"--script"}, "--script needs a value"},
                    PageCase{{"--replay", "--tones", "/t"}, "a replay needs a key script"},
                    PageCase{{"--epoch", "1700000000", "--ranked"},
                             PageOptions{.epoch_s = 1'700'000'000, .ranked = true}},
                    PageCase{{"--ranked"}, RANKED_NEEDS},
                    PageCase{{"--ranked", "--epoch", "1", "--script", "/s"}, RANKED_NEEDS}));

}  // namespace
}  // namespace coilix
