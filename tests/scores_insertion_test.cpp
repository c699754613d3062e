// A new entry in the table: where it goes, what moves, and the exact bytes.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "scores/high_score_file.h"
#include "scores/high_score_insertion.h"
#include "scores/score_rank.h"
#include "scores_fixtures.h"
#include "state/game.h"

namespace coilix {
namespace {

using testing::entry_of;
using testing::put_entry;
using testing::written_entry;

using Bytes = std::vector<std::uint8_t>;

constexpr int LEVEL = 3;

// The line input's buffer after the player typed `name` and Enter.
LineBuffer typed(std::string_view name) {
    LineBuffer buffer{};
    buffer[0] = LINE_ROOM;
    buffer[1] = static_cast<std::uint8_t>(name.size());
    for (std::size_t i = 0; i < name.size(); ++i) {
        buffer[2 + i] = static_cast<std::uint8_t>(name[i]);
    }
    return buffer;
}

// Level 3 holds ten entries with the scores 100, 90, ..., 10 and the names
// P0 ... P9; every other level holds a pattern that must stay untouched.
HighScoreTable full_table() {
    HighScoreTable table;
    const Bytes pattern = testing::patterned_bytes(HIGH_SCORE_TABLE_BYTES);
    std::copy(pattern.begin(), pattern.end(), table.bytes.begin());
    for (int place = 0; place < HIGH_SCORE_PLACES; ++place) {
        put_entry(table, LEVEL, place,
                  written_entry("P" + std::to_string(place), 100 - 10 * place));
    }
    return table;
}

void expect_other_levels_untouched(const HighScoreTable& before, const HighScoreTable& after) {
    for (int level = 1; level <= HIGH_SCORE_LEVELS; ++level) {
        for (int place = 0; place < HIGH_SCORE_PLACES && level != LEVEL; ++place) {
            EXPECT_EQ(entry_of(after, level, place), entry_of(before, level, place))
                << "level " << level << " place " << place;
        }
    }
}

struct PlaceCase {
    const char* name{""};
    std::uint8_t place{0};
};

class InsertAtPlace : public ::testing::TestWithParam<PlaceCase> {};

// The entries from the place on move down one, the tenth is lost, and the
// new entry stands at the place.
TEST_P(InsertAtPlace, MovesTheLowerEntriesDownAndDropsTheTenth) {
    const std::uint8_t place = GetParam().place;
    const HighScoreTable before = full_table();
    HighScoreTable table = before;

    insert_entry(table, LEVEL, place, typed("Neo"), 77);

    for (int i = 0; i < HIGH_SCORE_PLACES; ++i) {
        Bytes expected;
        if (i < place) {
            expected = entry_of(before, LEVEL, i);
        } else if (i == place) {
            expected = written_entry("Neo", 77);
        } else {
            expected = entry_of(before, LEVEL, i - 1);
        }
        EXPECT_EQ(entry_of(table, LEVEL, i), expected) << "place " << i;
    }
    expect_other_levels_untouched(before, table);
}

INSTANTIATE_TEST_SUITE_P(Places, InsertAtPlace,
                         ::testing::Values(PlaceCase{"First", 0}, PlaceCase{"Middle", 4},
                                           PlaceCase{"Last", 9}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(InsertEntry, NoPlaceChangesNothing) {
    HighScoreTable table = full_table();
    const HighScoreTable before = table;
    insert_entry(table, LEVEL, 10, typed("Neo"), 1000);
    EXPECT_EQ(table.bytes, before.bytes);
}

struct NameCase {
    const char* name{""};
    std::string typed_name{};
    Bytes name_part{};  // bytes 0 to 21 of the new entry
};

class InsertName : public ::testing::TestWithParam<NameCase> {};

TEST_P(InsertName, WritesTheLineBufferAsTyped) {
    const NameCase& param = GetParam();
    HighScoreTable table = full_table();

    insert_entry(table, LEVEL, 2, typed(param.typed_name), -5);

    Bytes expected = param.name_part;
    expected.insert(expected.end(), {0xFB, 0xFF, 0xFF, 0xFF});  // -5, little-endian
    EXPECT_EQ(entry_of(table, LEVEL, 2), expected);
    EXPECT_EQ(entry_score(table, LEVEL, 2), -5);
    EXPECT_EQ(entry_name(table, LEVEL, 2), param.typed_name);
}

Bytes name_part(std::uint8_t count, std::string_view characters) {
    Bytes bytes(22, 0);
    bytes[0] = 20;
    bytes[1] = count;
    std::copy(characters.begin(), characters.end(), bytes.begin() + 2);
    return bytes;
}

INSTANTIATE_TEST_SUITE_P(Names, InsertName,
                         ::testing::Values(
                             // Enter at once: room byte and count only; the old name "P2" is gone.
                             NameCase{"Empty", "", name_part(0, "")},
                             NameCase{"OneCharacter", "x", name_part(1, "x")},
                             // The longest name fills the field up to byte 20, its zero at byte 21,
                             // and the score after it is the new one.
                             NameCase{"NineteenCharacters", "ABCDEFGHIJKLMNOPQRS",
                                      name_part(19, "ABCDEFGHIJKLMNOPQRS")}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// The old name is cleared only up to its first zero byte, and the new name
// only up to its own: whatever stood behind a zero in a foreign entry stays.
TEST(InsertEntry, ClearsTheOldNameOnlyUpToItsFirstZero) {
    HighScoreTable table;
    // A foreign entry: zero at byte 1, a name after it.
    put_entry(table, 1, 0, Bytes{7, 0, 'O', 'l', 'd', 0, 0, 0, 0, 0, 0, 0, 0,
                                 0, 0, 0,   0,   0,   0, 0, 0, 0, 9, 0, 0, 0});
    // Another with no zero at all in its first 22 bytes.
    put_entry(table, 1, 1, Bytes(26, 0xEE));

    insert_entry(table, 1, 1, typed("Al"), 50);
    insert_entry(table, 1, 0, typed(""), 60);

    EXPECT_EQ(entry_of(table, 1, 0), (Bytes{20, 0, 'O', 'l', 'd', 0, 0, 0, 0, 0,  0, 0, 0,
                                            0,  0, 0,   0,   0,   0, 0, 0, 0, 60, 0, 0, 0}));
    EXPECT_EQ(entry_name(table, 1, 0), "Old");
    // The shifted foreign entries are copied whole.
    Bytes shifted_foreign{7, 0, 'O', 'l', 'd', 0, 0, 0, 0, 0, 0, 0, 0,
                          0, 0, 0,   0,   0,   0, 0, 0, 0, 9, 0, 0, 0};
    EXPECT_EQ(entry_of(table, 1, 1), shifted_foreign);
    Bytes al = name_part(2, "Al");
    al.insert(al.end(), {50, 0, 0, 0});
    EXPECT_EQ(entry_of(table, 1, 2), al);
    EXPECT_EQ(entry_of(table, 1, 3), Bytes(26, 0xEE));
}

// The round's place is the first whose score is strictly lower, so a score
// equal to one in the table goes below it, and the older entry stays above.
TEST(InsertEntry, AnEqualScoreGoesBelowTheOlderEntry) {
    testing::FakePlatform platform;
    Game game(platform);
    game.settings.level = LEVEL;
    game.scores = full_table();
    game.round.score = 70;  // equal to P3's

    const int place = score_rank(game.scores, game.settings.level, game.round.score);
    ASSERT_EQ(place, 4);
    insert_entry(game.scores, LEVEL, static_cast<std::uint8_t>(place), typed("New"), 70);

    EXPECT_EQ(entry_name(game.scores, LEVEL, 3), "P3");
    EXPECT_EQ(entry_name(game.scores, LEVEL, 4), "New");
    EXPECT_EQ(entry_name(game.scores, LEVEL, 5), "P4");
}

TEST(InsertEntry, TheFirstVictoryOnAnEmptyLevelStandsAtTheTop) {
    testing::FakePlatform platform;
    Game game(platform);
    game.settings.level = 5;
    game.round.score = 1;
    const int place = score_rank(game.scores, game.settings.level, game.round.score);
    ASSERT_EQ(place, 0);
    insert_entry(game.scores, 5, static_cast<std::uint8_t>(place), typed("First"), 1);

    HighScoreTable expected;
    put_entry(expected, 5, 0, written_entry("First", 1));
    EXPECT_EQ(game.scores.bytes, expected.bytes);
}

// Files that another copy of the game shares, as another tab of the page
// does: an update is given the file as it stands, here replaced by the other
// copy since this one loaded it.
class SharedFilesPlatform : public testing::FakePlatform {
  public:
    FileWriteResult update_file(const std::string& name, std::size_t max_bytes,
                                const FileChange& change) override {
        const FileReadResult latest = read_file(name, max_bytes);
        const std::vector<std::uint8_t> bytes = change(&latest);
        return replace_file(name, bytes);
    }
};

Bytes file_bytes(const HighScoreTable& table) {
    return Bytes(table.bytes.begin(), table.bytes.end());
}

// The game's own copy and the file as another copy of the game left it; the
// new entry of 75 goes in at the place it earns in the file, where both
// copies' entries stay, and the game then shows that table.
struct SharedSaveCase {
    const char* name{""};
    bool file_exists{true};
    int other_score{0};  // the other copy's new entry at the top, 0 for none
    const char* expected_names[HIGH_SCORE_PLACES]{};
};

TEST(SaveNewEntry, WithFilesSharedTheEntryGoesIntoTheTableAsStored) {
    const SharedSaveCase cases[] = {
        {"the other copy saved an entry above",
         true,
         200,
         {"Other", "P0", "P1", "P2", "New", "P3", "P4", "P5", "P6", "P7"}},
        {"nothing changed meanwhile",
         true,
         0,
         {"P0", "P1", "P2", "New", "P3", "P4", "P5", "P6", "P7", "P8"}},
        {"nothing stored at all", false, 0, {"New", "", "", "", "", "", "", "", "", ""}},
    };
    for (const SharedSaveCase& c : cases) {
        SCOPED_TRACE(c.name);
        SharedFilesPlatform platform;
        HighScoreTable own = full_table();
        HighScoreTable stored = own;
        if (c.other_score != 0) {
            insert_entry(stored, LEVEL, 0, typed("Other"), c.other_score);
        }
        if (c.file_exists) {
            platform.files[HIGH_SCORE_FILE] = file_bytes(stored);
        }
        const auto place = static_cast<std::uint8_t>(score_rank(own, LEVEL, 75));

        save_new_entry(platform, own, LEVEL, place, typed("New"), 75);

        for (int i = 0; i < HIGH_SCORE_PLACES; ++i) {
            EXPECT_EQ(entry_name(own, LEVEL, i), c.expected_names[i]) << "place " << i;
        }
        EXPECT_EQ(platform.files[HIGH_SCORE_FILE], file_bytes(own));
    }
}

// Where no other copy shares the file, the entry goes where the game's own
// table put it, and that table is what the file holds, as before.
TEST(SaveNewEntry, WithoutSharingTheGamesOwnTableIsSaved) {
    testing::FakePlatform platform;
    HighScoreTable stored = full_table();
    insert_entry(stored, LEVEL, 0, typed("Other"), 200);
    platform.files[HIGH_SCORE_FILE] = file_bytes(stored);
    HighScoreTable own = full_table();
    HighScoreTable expected = own;
    insert_entry(expected, LEVEL, 3, typed("New"), 75);

    save_new_entry(platform, own, LEVEL, 3, typed("New"), 75);

    EXPECT_EQ(own.bytes, expected.bytes);
    EXPECT_EQ(platform.files[HIGH_SCORE_FILE], file_bytes(expected));
}

}  // namespace
}  // namespace coilix
