// The recording's file, played in the real window (SDL's dummy drivers): a
// disk that fills up halfway through a game, and targets that are files the
// run reads.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/replay/key_script.h"
#include "support/headless_run.h"

namespace coilix {
namespace {

using testing::HeadlessRun;
namespace fs = std::filesystem;

constexpr unsigned ALARM_S = 60;  // a hung game is killed, and the case fails

// Thirty presses of the level key on the title, a key every 100 ms, then q:
// a recording of a few hundred bytes in three seconds.
std::string level_presses_script() {
    std::string script = "# epoch 0\n";
    for (int press = 1; press <= 30; ++press) {
        script += std::to_string(press * 100) + " l\n";
    }
    return script + "3200 q\n";
}

struct RecordingCase {
    const char* name{""};
    // Sets the run up (given its folder) and returns the arguments after
    // the window's own.
    std::function<std::vector<std::string>(const HeadlessRun&)> set_up{};
    std::optional<rlim_t> file_size_limit_bytes{};
    int status{0};
    const char* message{""};  // the start of the one line on standard error
    // More checks afterwards.
    std::function<void(const HeadlessRun&)> check{};
};

class Recording : public ::testing::TestWithParam<RecordingCase> {};

TEST_P(Recording, KeepsEveryFileWholeAndEndsWithTheRightStatus) {
    const RecordingCase& test = GetParam();
    HeadlessRun run;
    const std::string script = level_presses_script();
    run.put_file("script.txt", std::vector<std::uint8_t>(script.begin(), script.end()));
    std::vector<std::string> args{"--script", "script.txt"};
    const std::vector<std::string> more = test.set_up(run);
    args.insert(args.end(), more.begin(), more.end());
    const std::string folder = run.dir().string();
    const std::optional<rlim_t> limit = test.file_size_limit_bytes;
    run.before_start([folder, limit] {
        ::setenv("SDL_VIDEODRIVER", "dummy", 1);
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        ::setenv("XDG_DATA_HOME", folder.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
        std::signal(SIGXFSZ, SIG_DFL);  // the game must not rely on its parent
        if (limit) {
            rlimit lowered{};
            ::getrlimit(RLIMIT_FSIZE, &lowered);
            lowered.rlim_cur = *limit;
            ::setrlimit(RLIMIT_FSIZE, &lowered);
        }
        ::alarm(ALARM_S);
    });

    const int status = run.run_args(args);

    const std::string error_text = run.error_text();
    if (status == 1 && error_text.find("cannot open a window") != std::string::npos) {
        GTEST_SKIP() << "no window on SDL's dummy video driver: " << error_text;
    }
    EXPECT_EQ(status, test.status) << error_text;
    if (*test.message == '\0') {
        EXPECT_EQ(error_text, "");
    } else {
        EXPECT_EQ(error_text.rfind(test.message, 0), 0U) << error_text;
        EXPECT_EQ(std::count(error_text.begin(), error_text.end(), '\n'), 1) << error_text;
    }
    test.check(run);
}

// The recording holds whole lines only, which read back as a key script.
void expect_whole_lines(const HeadlessRun& run, std::size_t at_least_bytes,
                        std::size_t at_most_bytes) {
    const std::string recording = HeadlessRun::text_of(run.dir() / "game.txt");
    EXPECT_GE(recording.size(), at_least_bytes);
    EXPECT_LE(recording.size(), at_most_bytes);
    ASSERT_FALSE(recording.empty());
    EXPECT_EQ(recording.back(), '\n') << recording;
    const auto parsed = parse_key_script(recording);
    EXPECT_TRUE(std::holds_alternative<KeyScript>(parsed)) << recording;
}

void expect_script_kept(const HeadlessRun& run) {
    EXPECT_EQ(HeadlessRun::text_of(run.dir() / "script.txt"), level_presses_script());
}

// A file of 1300 bytes in a pattern, standing for a file the run reads.
std::vector<std::uint8_t> table_bytes() {
    std::vector<std::uint8_t> bytes(1300);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<std::uint8_t>(i * 7 + 3);
    }
    return bytes;
}
void put_table(const fs::path& path) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(table_bytes().data()), 1300);
}
void expect_table_kept(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(bytes, table_bytes()) << path;
}

INSTANTIATE_TEST_SUITE_P(
    Files, Recording,
    ::testing::Values(
        RecordingCase{"Whole",
                      [](const HeadlessRun&) {
                          return std::vector<std::string>{"--record", "game.txt"};
                      },
                      std::nullopt, 0, "",
                      [](const HeadlessRun& run) {
                          expect_whole_lines(run, 150, 400);
                          const std::string recording =
                              HeadlessRun::text_of(run.dir() / "game.txt");
                          EXPECT_EQ(recording.substr(recording.size() - 3), " q\n") << recording;
                      }},
        // Past the limit halfway through a line: the line is taken back
        // whole, which a replay would otherwise read as another key.
        RecordingCase{"DiskFullHalfway",
                      [](const HeadlessRun&) {
                          return std::vector<std::string>{"--record", "game.txt"};
                      },
                      rlim_t{130}, 1, "coilix: the recording game.txt stops here: File too large",
                      [](const HeadlessRun& run) { expect_whole_lines(run, 100, 130); }},
        // Files the run reads are never written over, under any name.
        RecordingCase{"TheScriptBeingReplayed",
                      [](const HeadlessRun&) {
                          return std::vector<std::string>{"--record", "script.txt"};
                      },
                      std::nullopt, 2,
                      "coilix: cannot record to script.txt: it is the script being replayed",
                      expect_script_kept},
        RecordingCase{"TheScriptThroughALink",
                      [](const HeadlessRun& run) {
                          fs::create_symlink("script.txt", run.dir() / "game.txt");
                          return std::vector<std::string>{"--record", "game.txt"};
                      },
                      std::nullopt, 2,
                      "coilix: cannot record to game.txt: it is the script being replayed",
                      expect_script_kept},
        RecordingCase{"TheHighScores",
                      [](const HeadlessRun& run) {
                          put_table(run.dir() / "clx.dat");
                          return std::vector<std::string>{"--record", "clx.dat"};
                      },
                      std::nullopt, 2,
                      "coilix: cannot record to clx.dat: it is the high-score file",
                      [](const HeadlessRun& run) { expect_table_kept(run.dir() / "clx.dat"); }},
        // Not there yet: the recording would be read as the high scores,
        // and the first save would replace it.
        RecordingCase{
            "TheHighScoresBeforeTheFirstSave",
            [](const HeadlessRun&) {
                return std::vector<std::string>{"--record", "./clx.dat"};
            },
            std::nullopt, 2, "coilix: cannot record to ./clx.dat: it is the high-score file",
            [](const HeadlessRun& run) { EXPECT_FALSE(fs::exists(run.dir() / "clx.dat")); }},
        RecordingCase{
            "TheHighScoresInTheDataFolder",
            [](const HeadlessRun& run) {
                fs::create_directory(run.dir() / "data");
                put_table(run.dir() / "data" / "clx.dat");
                fs::create_hard_link(run.dir() / "data" / "clx.dat", run.dir() / "scores.dat");
                return std::vector<std::string>{"--data-dir", "data", "--record", "scores.dat"};
            },
            std::nullopt, 2, "coilix: cannot record to scores.dat: it is the high-score file",
            [](const HeadlessRun& run) { expect_table_kept(run.dir() / "data" / "clx.dat"); }},
        RecordingCase{
            "TheWindowsState",
            [](const HeadlessRun& run) {
                fs::create_directory(run.dir() / "coilix");
                put_table(run.dir() / "coilix" / "window.ini");
                return std::vector<std::string>{"--record", "coilix/window.ini"};
            },
            std::nullopt, 2,
            "coilix: cannot record to coilix/window.ini: it is the window's state file",
            [](const HeadlessRun& run) { expect_table_kept(run.dir() / "coilix" / "window.ini"); }},
        RecordingCase{
            "TheSettings",
            [](const HeadlessRun& run) {
                run.put_file("mine.ini", {});
                return std::vector<std::string>{"--config", "mine.ini", "--record", "mine.ini"};
            },
            std::nullopt, 2, "coilix: cannot record to mine.ini: it is the settings file",
            [](const HeadlessRun& run) { EXPECT_EQ(fs::file_size(run.dir() / "mine.ini"), 0U); }}),
    [](const ::testing::TestParamInfo<RecordingCase>& test_case) { return test_case.param.name; });

}  // namespace
}  // namespace coilix
