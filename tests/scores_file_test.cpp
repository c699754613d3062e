// The high-score file: what loading makes of each kind of clx.dat, and that a
// save either writes the whole table or leaves the old file as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "scores/high_score_file.h"
#include "scores_fixtures.h"
#include "state/game.h"
#include "support/file_size_limit.h"

namespace coilix {
namespace {

using testing::DirectoryPlatform;
using testing::file_bytes;
using testing::FileSizeLimit;
using testing::names_in;
using testing::patterned_bytes;
using testing::TempDir;
using testing::write_file;

namespace fs = std::filesystem;

std::vector<std::uint8_t> table_bytes(const HighScoreTable& table) {
    return {table.bytes.begin(), table.bytes.end()};
}

HighScoreTable garbage_table() {
    HighScoreTable table;
    table.bytes.fill(0xAA);
    return table;
}

struct LoadCase {
    const char* name{""};
    std::optional<std::size_t> file_size{};  // none: no clx.dat at all
};

class LoadScores : public ::testing::TestWithParam<LoadCase> {};

// Whatever the file holds up to 1300 bytes becomes the start of the table;
// the rest of the table is empty, also over what the table held before.
TEST_P(LoadScores, FillsTheTableFromTheFileAndLeavesTheRestEmpty) {
    const LoadCase& param = GetParam();
    TempDir dir;
    const fs::path clx = dir.path() / HIGH_SCORE_FILE;
    const std::vector<std::uint8_t> content = patterned_bytes(param.file_size.value_or(0));
    if (param.file_size) {
        write_file(clx, content);
    }
    DirectoryPlatform platform(dir.path());
    Game game(platform);
    game.scores = garbage_table();

    game.scores = load_scores(game.machine.platform);

    std::vector<std::uint8_t> expected(HIGH_SCORE_TABLE_BYTES, 0);
    std::copy_n(content.begin(), std::min(content.size(), expected.size()), expected.begin());
    EXPECT_EQ(table_bytes(game.scores), expected);
    // Loading never writes: a missing file stays missing, a present one as it was.
    EXPECT_EQ(file_bytes(clx), param.file_size ? std::optional(content) : std::nullopt);
    EXPECT_EQ(names_in(dir.path()).size(), param.file_size ? 1U : 0U);
}

INSTANTIATE_TEST_SUITE_P(FileSizes, LoadScores,
                         ::testing::Values(LoadCase{"NoFile", std::nullopt}, LoadCase{"Empty", 0},
                                           LoadCase{"ThirtyBytes", 30},
                                           LoadCase{"Exact", HIGH_SCORE_TABLE_BYTES},
                                           LoadCase{"FourteenHundredBytes", 1400}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(LoadScores, ThirtyBytesFillPlaceZeroAndTheStartOfPlaceOne) {
    TempDir dir;
    std::vector<std::uint8_t> content = testing::written_entry("Ann", 123456);
    content.insert(content.end(), {20, 3, 'B', 'o'});
    write_file(dir.path() / HIGH_SCORE_FILE, content);
    DirectoryPlatform platform(dir.path());
    Game game(platform);

    game.scores = load_scores(game.machine.platform);

    EXPECT_EQ(entry_name(game.scores, 1, 0), "Ann");
    EXPECT_EQ(entry_score(game.scores, 1, 0), 123456);
    EXPECT_EQ(entry_name(game.scores, 1, 1), "Bo");
    EXPECT_EQ(entry_score(game.scores, 1, 1), 0);
    EXPECT_EQ(testing::entry_of(game.scores, 1, 1),
              (std::vector<std::uint8_t>{20, 3, 'B', 'o', 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                         0,  0, 0,   0,   0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

// Something at clx.dat that cannot be read (a folder, a FIFO, a file without
// read permission) may hold scores: the game plays on with empty tables and
// says once why nothing will be saved over it.
TEST(LoadScores, AnUnreadableFileGivesEmptyTablesAndOneLine) {
    testing::FakePlatform platform;
    platform.read_failure = FileReadStatus::unreadable;
    platform.read_error_text = "clx.dat is not a regular file";
    Game game(platform);
    game.scores = garbage_table();

    ::testing::internal::CaptureStderr();
    game.scores = load_scores(game.machine.platform);

    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "coilix: clx.dat is not a regular file; starting with empty high scores, and the "
              "file will not be written over\n");
    EXPECT_EQ(table_bytes(game.scores), std::vector<std::uint8_t>(HIGH_SCORE_TABLE_BYTES, 0));
}

// A clx.dat that opens but cannot be read must not be taken for an empty
// table: the first victory would then write over the scores it holds.
TEST(LoadScores, AReadErrorWithoutAReasonStillEndsTheProgram) {
    testing::FakePlatform platform;
    platform.read_failure = FileReadStatus::read_error;
    Game game(platform);

    try {
        game.scores = load_scores(game.machine.platform);
        FAIL() << "load_scores went on after a read error";
    } catch (const ProgramEnd& end) {
        EXPECT_EQ(end.exit_status, 1);
        EXPECT_EQ(end.message, "cannot read clx.dat: read error");
    }
}

TEST(SaveScores, WritesExactlyTheTableAndLoadingGivesItBackByteForByte) {
    TempDir dir;
    DirectoryPlatform platform(dir.path());
    Game game(platform);
    // Any bytes at all, as a foreign file may hold: names without zeros,
    // odd line_max and name_length, negative scores.
    std::mt19937 random(12345);
    for (std::uint8_t& byte : game.scores.bytes) {
        byte = static_cast<std::uint8_t>(random());
    }

    ::testing::internal::CaptureStderr();
    save_scores(game.machine.platform, game.scores);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");

    EXPECT_EQ(file_bytes(dir.path() / HIGH_SCORE_FILE), table_bytes(game.scores));
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{HIGH_SCORE_FILE});
    Game reloaded(platform);
    reloaded.scores = load_scores(reloaded.machine.platform);
    EXPECT_EQ(table_bytes(reloaded.scores), table_bytes(game.scores));
}

TEST(SaveScores, ALongFileIsWrittenBackAsExactlyTheTable) {
    TempDir dir;
    const fs::path clx = dir.path() / HIGH_SCORE_FILE;
    const std::vector<std::uint8_t> content = patterned_bytes(1400);
    write_file(clx, content);
    DirectoryPlatform platform(dir.path());
    Game game(platform);
    game.scores = load_scores(game.machine.platform);

    save_scores(game.machine.platform, game.scores);

    EXPECT_EQ(file_bytes(clx), std::vector<std::uint8_t>(content.begin(), content.begin() + 1300));
}

struct SaveFailureCase {
    const char* name{""};
    bool old_file{true};
    // Puts the obstacle in place (given the run's directory) ...
    std::function<void(const fs::path&)> block{};
    // ... saves while it is there ...
    std::function<void(Game&)> save{
        [](Game& game) { save_scores(game.machine.platform, game.scores); }};
    // ... and takes it away again.
    std::function<void(const fs::path&)> unblock{};
    const char* reason{""};  // what the line on standard error says
};

class SaveFailure : public ::testing::TestWithParam<SaveFailureCase> {};

// A save that fails keeps the old file whole, leaves nothing behind, says so
// in one line, keeps the new table in memory, and the next save writes it.
TEST_P(SaveFailure, KeepsTheOldFileAndTheNewTableForTheNextSave) {
    const SaveFailureCase& param = GetParam();
    TempDir top;
    const fs::path dir = top.path() / "run";
    fs::create_directory(dir);
    const fs::path clx = dir / HIGH_SCORE_FILE;
    const std::vector<std::uint8_t> old_content = patterned_bytes(HIGH_SCORE_TABLE_BYTES);
    if (param.old_file) {
        write_file(clx, old_content);
    }
    DirectoryPlatform platform(dir);
    Game game(platform);
    game.scores.bytes.fill(0x5A);
    const HighScoreTable new_table = game.scores;
    param.block(dir);

    ::testing::internal::CaptureStderr();
    param.save(game);
    const std::string error_text = ::testing::internal::GetCapturedStderr();

    param.unblock(dir);
    EXPECT_EQ(error_text.rfind("coilix: cannot save the high scores: ", 0), 0U) << error_text;
    EXPECT_NE(error_text.find(param.reason), std::string::npos) << error_text;
    EXPECT_EQ(std::count(error_text.begin(), error_text.end(), '\n'), 1) << error_text;
    EXPECT_EQ(file_bytes(clx), param.old_file ? std::optional(old_content) : std::nullopt);
    EXPECT_EQ(names_in(dir).size(), param.old_file ? 1U : 0U) << "a temporary file was left";
    EXPECT_EQ(game.scores.bytes, new_table.bytes);

    ::testing::internal::CaptureStderr();
    save_scores(game.machine.platform, game.scores);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(file_bytes(clx), table_bytes(new_table));
}

void make_read_only(const fs::path& dir) {
    fs::permissions(dir / HIGH_SCORE_FILE,
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
}
void make_writable(const fs::path& dir) {
    fs::permissions(dir / HIGH_SCORE_FILE, fs::perms::owner_write, fs::perm_options::add);
}

INSTANTIATE_TEST_SUITE_P(
    Obstacles, SaveFailure,
    ::testing::Values(
        SaveFailureCase{"ReadOnlyFile", true, make_read_only,
                        [](Game& game) { save_scores(game.machine.platform, game.scores); },
                        make_writable, "read-only"},
        SaveFailureCase{"DiskFullHalfway", true, [](const fs::path&) {},
                        [](Game& game) {
                            const FileSizeLimit limit(600);  // the write stops at 600 bytes
                            save_scores(game.machine.platform, game.scores);
                        },
                        [](const fs::path&) {}, "File too large"},
        SaveFailureCase{"DirectoryGone", false, [](const fs::path& dir) { fs::remove(dir); },
                        [](Game& game) { save_scores(game.machine.platform, game.scores); },
                        [](const fs::path& dir) { fs::create_directory(dir); },
                        "No such file or directory"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(SaveScores, AReadOnlyFileIsLoadedAsUsualAndKeepsItsMode) {
    TempDir dir;
    const fs::path clx = dir.path() / HIGH_SCORE_FILE;
    const std::vector<std::uint8_t> content = patterned_bytes(HIGH_SCORE_TABLE_BYTES);
    write_file(clx, content);
    make_read_only(dir.path());
    DirectoryPlatform platform(dir.path());
    Game game(platform);

    game.scores = load_scores(game.machine.platform);
    EXPECT_EQ(table_bytes(game.scores), content);
    game.scores.bytes[0] = 0;
    ::testing::internal::CaptureStderr();
    save_scores(game.machine.platform, game.scores);
    EXPECT_NE(::testing::internal::GetCapturedStderr(), "");

    EXPECT_EQ(file_bytes(clx), content);
    EXPECT_EQ(fs::status(clx).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
}

}  // namespace
}  // namespace coilix
