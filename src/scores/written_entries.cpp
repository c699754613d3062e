/*
 * Turns the raw bytes of a score file into a table and lists the table's used entries.
 */
#include "scores/written_entries.h"

#include <algorithm>

namespace coilix {

HighScoreTable table_from_bytes(std::span<const std::uint8_t> clx_dat) {
    HighScoreTable table{};
    std::copy_n(clx_dat.begin(), std::min(clx_dat.size(), table.bytes.size()), table.bytes.begin());
    return table;
}

std::vector<WrittenEntry> written_entries(const HighScoreTable& table) {
    std::vector<WrittenEntry> entries;
    for (int level = 1; level <= HIGH_SCORE_LEVELS; ++level) {
        for (int place = 0; place < HIGH_SCORE_PLACES; ++place) {
            const ConstEntryBytes bytes = entry_bytes(table, level, place);
            // Unused places are skipped, so an entry's index in the result need not be its place;
            // level counts from 1 and place from 0.
            if (std::any_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b != 0; })) {
                entries.push_back({level, place, std::string(entry_name(table, level, place)),
                                   entry_score(table, level, place)});
            }
        }
    }
    return entries;
}

}  // namespace coilix
