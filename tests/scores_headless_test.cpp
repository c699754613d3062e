// The scores in the whole program, run headless: the table from the menu, a
// victory after a real round, and what happens around clx.dat.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "scores_fixtures.h"
#include "state/high_score_table.h"
#include "support/headless_run.h"

namespace coilix {
namespace {

using testing::after_victory;
using testing::bytes_of;
using testing::HeadlessRun;
using testing::lit_pixels;
using testing::put_entry;
using testing::text_at;
using testing::VICTORY_SCRIPT;
using testing::victory_table;
using testing::written_entry;
using Bytes = std::vector<std::uint8_t>;

namespace fs = std::filesystem;

constexpr std::uint8_t CONSOLE_COLOUR = 3;  // console text shows brown

// Level 1 and level 3 with names and scores; the other levels empty.
HighScoreTable prepared_table() {
    HighScoreTable table;
    put_entry(table, 1, 0, written_entry("Ann", 300));
    put_entry(table, 1, 1, written_entry("Bo", 200));
    put_entry(table, 1, 2, written_entry("Cyd", 100));
    put_entry(table, 1, 3, written_entry("Dot", 50));
    put_entry(table, 3, 0, written_entry("Third", 999));
    put_entry(table, 3, 4, written_entry("Fifth", -3));
    return table;
}

struct MenuCase {
    const char* name{""};
    std::string script{};
    std::int64_t shot_ms{0};
    int level{1};
    std::vector<std::string> names{};  // places 0, 1, ...; the rest empty
    std::vector<std::string> scores{};
};

class HighScoresFromTheMenu : public ::testing::TestWithParam<MenuCase> {};

TEST_P(HighScoresFromTheMenu, ShowTheTableOfTheLevelFromClxDat) {
    const MenuCase& param = GetParam();
    HeadlessRun run;
    const Bytes file = bytes_of(prepared_table());
    run.put_file("clx.dat", file);

    const auto result = run.run(param.script, {param.shot_ms});

    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.error_text, "");
    EXPECT_EQ(result.clx_dat, file) << "viewing the table never writes it";
    const FrameBuffer& shot = result.shots.at(param.shot_ms);
    EXPECT_TRUE(text_at(shot, 72, 0, "High scores on level " + std::to_string(param.level),
                        CONSOLE_COLOUR));
    for (int place = 0; place < HIGH_SCORE_PLACES; ++place) {
        const auto i = static_cast<std::size_t>(place);
        const int top = 24 + 16 * place;
        const std::string name = i < param.names.size() ? param.names[i] : "";
        const std::string score = i < param.scores.size() ? param.scores[i] : "0";
        EXPECT_TRUE(text_at(shot, 50, top, name, place < 3 ? 2 : 1)) << "place " << place;
        EXPECT_EQ(lit_pixels(shot, 50 + 8 * static_cast<int>(name.size()), top, 247, top + 7), 0)
            << "place " << place;
        EXPECT_TRUE(text_at(shot, 248, top, score, CONSOLE_COLOUR)) << "place " << place;
    }
    EXPECT_TRUE(text_at(shot, 100, 192, "press any key ...", 3));
    // After the key the title screen is back.
    EXPECT_NE(result.end_screen.pixels, shot.pixels);
}

INSTANTIATE_TEST_SUITE_P(Levels, HighScoresFromTheMenu,
                         ::testing::Values(MenuCase{"LevelOne",
                                                    "0 h\n1000 space\n2000 q\n",
                                                    500,
                                                    1,
                                                    {"Ann", "Bo", "Cyd", "Dot"},
                                                    {"300", "200", "100", "50"}},
                                           MenuCase{"LevelThreeWithCapitalH",
                                                    "0 l\n1000 l\n2000 H\n3000 space\n4000 q\n",
                                                    2500,
                                                    3,
                                                    {"Third", "", "", "", "Fifth"},
                                                    {"999", "0", "0", "0", "-3"}}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(ScoresHeadless, WithoutClxDatTheTableIsEmptyAndNoFileAppears) {
    HeadlessRun run;
    const auto result = run.run("0 h\n1000 space\n2000 q\n", {500});
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_FALSE(result.clx_dat.has_value());
    for (int place = 0; place < HIGH_SCORE_PLACES; ++place) {
        EXPECT_TRUE(text_at(result.shots.at(500), 248, 24 + 16 * place, "0", CONSOLE_COLOUR));
    }
}

constexpr std::int64_t PROMPT_MS = 609000;
constexpr std::int64_t ECHO_MS = 610010;
constexpr std::int64_t TABLE_MS = 640000;

TEST(ScoresHeadless, AVictoryAfterARoundAsksTheNameAndWritesTheEntry) {
    HeadlessRun run;
    run.put_file("clx.dat", bytes_of(victory_table()));

    const auto result =
        run.run(VICTORY_SCRIPT, {PROMPT_MS, ECHO_MS, TABLE_MS}, {"--max-ms", "700000"});

    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.error_text, "");
    ASSERT_TRUE(result.clx_dat.has_value());
    ASSERT_EQ(result.clx_dat->size(), HIGH_SCORE_TABLE_BYTES);
    HighScoreTable written;
    std::copy(result.clx_dat->begin(), result.clx_dat->end(), written.bytes.begin());
    const std::int32_t score = entry_score(written, 1, 1);
    ASSERT_GT(score, 0) << "the round ate no rabbit";
    EXPECT_EQ(result.clx_dat, bytes_of(after_victory(score)));

    const FrameBuffer& prompt = result.shots.at(PROMPT_MS);
    EXPECT_TRUE(text_at(prompt, 89, 86, "Victory !", 1));
    EXPECT_TRUE(text_at(prompt, 2, 192, "What's your name ?", 1));
    EXPECT_EQ(lit_pixels(prompt, 146, 192, 319, 199), 0);
    EXPECT_TRUE(text_at(result.shots.at(ECHO_MS), 152, 192, "A", CONSOLE_COLOUR));

    const FrameBuffer& table = result.shots.at(TABLE_MS);
    EXPECT_TRUE(text_at(table, 72, 0, "High scores on level 1", CONSOLE_COLOUR));
    EXPECT_TRUE(text_at(table, 50, 24, "Top", 2));
    EXPECT_TRUE(text_at(table, 50, 40, "Al", 2));
    EXPECT_TRUE(text_at(table, 248, 40, std::to_string(score), CONSOLE_COLOUR));
    EXPECT_TRUE(text_at(table, 50, 56, "N1", 2));
    EXPECT_TRUE(text_at(table, 50, 168, "N8", 1));
}

// --result: a line for each round played to its end, with the level and
// the score the table got; a run that plays no round leaves the file empty.
TEST(ScoresHeadless, TheResultFileHasALineForEachRoundPlayed) {
    HeadlessRun run;
    run.put_file("clx.dat", bytes_of(victory_table()));
    const auto result =
        run.run(VICTORY_SCRIPT, {}, {"--max-ms", "700000", "--result", "rounds.txt"});
    ASSERT_EQ(result.exit_status, 0) << result.error_text;
    ASSERT_TRUE(result.clx_dat.has_value());
    HighScoreTable written;
    std::copy(result.clx_dat->begin(), result.clx_dat->end(), written.bytes.begin());

    std::istringstream lines(HeadlessRun::text_of(run.dir() / "rounds.txt"));
    std::int64_t begin_ms = -1;
    std::int64_t end_ms = -1;
    int level = 0;
    std::int32_t score = 0;
    ASSERT_TRUE(lines >> begin_ms >> end_ms >> level >> score);
    EXPECT_EQ(begin_ms, 0) << "the round began with the key that started it";
    EXPECT_GE(end_ms, 600000) << "the round ended with Esc";
    EXPECT_LT(end_ms, PROMPT_MS) << "before the death animation and the victory";
    EXPECT_EQ(level, 1);
    EXPECT_EQ(score, entry_score(written, 1, 1));
    EXPECT_FALSE(lines >> begin_ms) << "one round, one line";

    HeadlessRun no_round;
    const auto quit = no_round.run("0 q\n", {}, {"--result", "rounds.txt"});
    EXPECT_EQ(quit.exit_status, 0);
    EXPECT_TRUE(fs::exists(no_round.dir() / "rounds.txt"));
    EXPECT_EQ(HeadlessRun::text_of(no_round.dir() / "rounds.txt"), "");
}

// A recording of a window closed while the name was typed: the replay keeps
// the name typed so far, as the window did, and ends there. Without the
// closing, the replay ends at the name entry and writes nothing.
TEST(ScoresHeadless, ARecordedWindowClosedDuringTheNameKeepsTheNameInTheReplay) {
    const std::string typed = "0 p\n600000 esc\n610000 A\n610020 l\n";
    HeadlessRun entered;
    entered.put_file("clx.dat", bytes_of(victory_table()));
    const auto with_enter = entered.run(typed + "610030 enter\n", {}, {"--max-ms", "700000"});
    ASSERT_TRUE(with_enter.clx_dat);
    ASSERT_NE(with_enter.clx_dat, bytes_of(victory_table()));

    for (const bool closed : {true, false}) {
        HeadlessRun run;
        run.put_file("clx.dat", bytes_of(victory_table()));
        const auto result =
            run.run(typed + (closed ? "# closed 615000\n" : ""), {}, {"--max-ms", "700000"});
        EXPECT_EQ(result.exit_status, 0);
        EXPECT_EQ(result.error_text, "");
        EXPECT_EQ(result.clx_dat, closed ? with_enter.clx_dat : bytes_of(victory_table()))
            << (closed ? "closed" : "not closed");
    }
}

// A read-only clx.dat is never replaced: the victory says so in one line,
// and the table on the screen still shows the new entry.
TEST(ScoresHeadless, AReadOnlyClxDatKeepsItsBytesAndTheGameGoesOn) {
    HeadlessRun run;
    const Bytes file = bytes_of(victory_table());
    run.put_file("clx.dat", file);
    fs::permissions(run.dir() / "clx.dat",
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);

    const auto result = run.run(VICTORY_SCRIPT, {TABLE_MS}, {"--max-ms", "700000"});

    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.clx_dat, file);
    EXPECT_EQ(result.error_text, "coilix: cannot save the high scores: clx.dat is read-only\n");
    EXPECT_TRUE(text_at(result.shots.at(TABLE_MS), 50, 40, "Al", 2));
    for (const std::string& name : testing::names_in(run.dir())) {
        EXPECT_NE(name.rfind("clx.dat.", 0), 0U) << "a temporary file was left: " << name;
    }
}

// Where clx.dat lives: --data-dir moves the file (read and written) into the
// folder, made when the first score is saved, and leaves the current
// directory alone; without the option only the current directory is used.
struct FolderCase {
    const char* name{""};
    std::vector<std::string> args{};
    std::string folder{};  // relative to the run's directory; empty: the current one
    bool folder_there{false};
};

class WhereTheScoresLive : public ::testing::TestWithParam<FolderCase> {};

TEST_P(WhereTheScoresLive, AVictoryWritesOnlyThere) {
    const FolderCase& param = GetParam();
    HeadlessRun run;
    const fs::path folder = run.dir() / param.folder;
    if (param.folder_there) {
        fs::create_directories(folder);
    }
    // The table to read lies where the scores live; a clx.dat elsewhere is a
    // decoy that must be neither read nor written.
    const Bytes decoy = testing::patterned_bytes(HIGH_SCORE_TABLE_BYTES);
    if (param.folder.empty()) {
        run.put_file("clx.dat", bytes_of(victory_table()));
    } else {
        run.put_file("clx.dat", decoy);
        if (param.folder_there) {
            run.put_file(param.folder + "/clx.dat", bytes_of(victory_table()));
        }
    }
    const std::vector<std::string> before = testing::names_in(run.dir());
    std::vector<std::string> args{"--max-ms", "700000"};
    args.insert(args.end(), param.args.begin(), param.args.end());

    const auto result = run.run(VICTORY_SCRIPT, {TABLE_MS}, args);

    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.error_text, "");
    const auto written = testing::read_bytes(folder / "clx.dat");
    ASSERT_TRUE(written.has_value()) << "no clx.dat in " << folder;
    ASSERT_EQ(written->size(), HIGH_SCORE_TABLE_BYTES);
    HighScoreTable table;
    std::copy(written->begin(), written->end(), table.bytes.begin());
    // An empty table takes the entry at the top, the prepared one below "Top".
    const int place = param.folder_there ? 1 : 0;
    const std::int32_t score = entry_score(table, 1, place);
    ASSERT_GT(score, 0) << "the round ate no rabbit";
    if (param.folder_there) {
        EXPECT_EQ(*written, bytes_of(after_victory(score))) << "the table was not read from there";
    }
    EXPECT_TRUE(text_at(result.shots.at(TABLE_MS), 50, 24 + 16 * place, "Al", 2));
    if (!param.folder.empty()) {
        EXPECT_EQ(result.clx_dat, decoy) << "the current directory's clx.dat was touched";
        EXPECT_EQ(testing::names_in(folder), std::vector<std::string>{"clx.dat"});
    }
    // Nothing new in the run's directory but what the runner itself writes.
    for (const std::string& name : testing::names_in(run.dir())) {
        const bool known = std::find(before.begin(), before.end(), name) != before.end() ||
                           name == "script.txt" || name == "tones.txt" || name == "end.raw" ||
                           name == "stderr.txt" || name.rfind("shot_", 0) == 0 ||
                           name == param.folder.substr(0, param.folder.find('/'));
        EXPECT_TRUE(known) << "a stray file was left: " << name;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Folders, WhereTheScoresLive,
    ::testing::Values(
        FolderCase{"CurrentDirectory", {}, "", true},
        FolderCase{"DataDir", {"--data-dir", "saves"}, "saves", true},
        FolderCase{"DataDirMadeOnFirstSave", {"--data-dir", "new/saves"}, "new/saves", false}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// A folder that cannot be made (here a path through a file, which fails
// even for root) is one line at the save, and the game goes on.
TEST(ScoresHeadless, ADataDirThatCannotBeMadeIsOneLineAndTheGameGoesOn) {
    HeadlessRun run;
    run.put_file("blocker", {1, 2, 3});
    const auto result =
        run.run(VICTORY_SCRIPT, {TABLE_MS}, {"--max-ms", "700000", "--data-dir", "blocker/saves"});
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.error_text.rfind("coilix: cannot save the high scores: cannot create the "
                                      "folder blocker/saves: ",
                                      0),
              0U)
        << result.error_text;
    EXPECT_EQ(std::count(result.error_text.begin(), result.error_text.end(), '\n'), 1);
    EXPECT_TRUE(text_at(result.shots.at(TABLE_MS), 50, 24, "Al", 2));
    EXPECT_FALSE(result.clx_dat.has_value());
    EXPECT_EQ(testing::read_bytes(run.dir() / "blocker"), Bytes({1, 2, 3}));
}

// --user-data: the XDG per-user data folder, as the desktop entry starts it.
TEST(ScoresHeadless, UserDataKeepsTheScoresInTheXdgDataFolder) {
    HeadlessRun run;
    const fs::path data_home = run.dir() / "xdg";
    ::setenv("XDG_DATA_HOME", data_home.c_str(), 1);
    const auto result = run.run(VICTORY_SCRIPT, {TABLE_MS}, {"--max-ms", "700000", "--user-data"});
    ::unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.error_text, "");
    EXPECT_FALSE(result.clx_dat.has_value());
    const auto written = testing::read_bytes(data_home / "coilix" / "clx.dat");
    ASSERT_TRUE(written.has_value());
    EXPECT_EQ(written->size(), HIGH_SCORE_TABLE_BYTES);
}

}  // namespace
}  // namespace coilix
