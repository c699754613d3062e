#pragma once

// Replays a ranked run's recording and reads the high-score table it leaves:
// the run's verified scores.

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "submission_check.h"

namespace coilix::scores {

struct ReplayResult {
    std::vector<TableEntry> table{};  // by level, then place
    std::int64_t game_ms{0};          // where the replay's clock stopped
};

struct ReplayFailure {
    std::string reason{};
};

// Runs the whole program on the recording with the clock of epoch_s, from
// empty tables, for at most max_game_ms of game time.
std::variant<ReplayResult, ReplayFailure> replay_recording(const std::string& recording,
                                                           std::int64_t epoch_s,
                                                           std::int64_t max_game_ms);

// The entries of a table that hold a score: a ranked run starts empty, and
// an entry is either all zeros or was written by the game.
std::vector<TableEntry> entries_of(const std::vector<std::uint8_t>& clx_dat);

}  // namespace coilix::scores
