// The entries a ranked run claims from the table it left: which count as
// written, and what a short or long clx.dat gives.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "scores/written_entries.h"
#include "scores_fixtures.h"

namespace coilix {
namespace {

using testing::put_entry;
using testing::written_entry;

using Bytes = std::vector<std::uint8_t>;

TEST(WrittenEntries, TheEntriesWithAByteSetByLevelThenPlace) {
    HighScoreTable table{};
    EXPECT_TRUE(written_entries(table).empty()) << "an empty table claims nothing";

    put_entry(table, 4, 2, written_entry("Late", -5));
    put_entry(table, 2, 9, written_entry("Zero", 0));
    put_entry(table, 2, 0, written_entry("", 70));
    // A foreign file's entry with nothing but a score still stands.
    Bytes score_only(HIGH_SCORE_ENTRY_BYTES, 0);
    score_only[ENTRY_SCORE + 3] = 0x80;
    put_entry(table, 5, 9, score_only);
    // A name that fills its field without a zero ends with the field.
    Bytes no_zero(HIGH_SCORE_ENTRY_BYTES, 'n');
    no_zero[ENTRY_LINE_MAX] = 20;
    put_entry(table, 1, 0, no_zero);

    const std::vector<WrittenEntry> expected = {
        {1, 0, std::string(ENTRY_NAME_BYTES, 'n'), entry_score(table, 1, 0)},
        {2, 0, "", 70},
        {2, 9, "Zero", 0},
        {4, 2, "Late", -5},
        {5, 9, "", INT32_MIN},
    };
    EXPECT_EQ(written_entries(table), expected);
}

TEST(WrittenEntries, AShortFileFillsTheStartAndBytesPastTheTableAreIgnored) {
    const Bytes entry = written_entry("Ann", 1234);
    Bytes first_only(entry.begin(), entry.end() - 1);  // the score's top byte cut off
    EXPECT_EQ(written_entries(table_from_bytes(first_only)),
              (std::vector<WrittenEntry>{{1, 0, "Ann", 1234}}));

    Bytes long_file(HIGH_SCORE_TABLE_BYTES + 10, 0);
    std::fill(long_file.begin() + HIGH_SCORE_TABLE_BYTES, long_file.end(), 0xff);
    EXPECT_TRUE(written_entries(table_from_bytes(long_file)).empty());
}

}  // namespace
}  // namespace coilix
