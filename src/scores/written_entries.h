#pragma once

// The entries a run left in its table, as a ranked run claims them and as the
// world high-score service finds them when it replays the run.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "state/high_score_table.h"

namespace coilix {

struct WrittenEntry {
    int level{1};
    int place{0};
    std::string name{};  // the name's bytes up to its zero, unchanged
    std::int32_t score{0};
    bool operator==(const WrittenEntry&) const = default;
};

// The table that clx.dat's bytes hold: a short file fills the start of it,
// bytes past the table are ignored.
HighScoreTable table_from_bytes(std::span<const std::uint8_t> clx_dat);

// Every entry with a byte that is not zero, by level, then place: an empty
// table's entries are all zeros, and an entry the game wrote has its room
// byte set, whatever its name and score.
std::vector<WrittenEntry> written_entries(const HighScoreTable& table);

}  // namespace coilix
