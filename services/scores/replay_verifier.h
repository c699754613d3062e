#pragma once

// Replays a ranked run's recording with the game program in a child process,
// in an empty folder of its own, and reads the high-score table it leaves:
// the run's verified scores.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "child_process.h"
#include "run_timing.h"
#include "submission_check.h"

namespace coilix::scores {

struct ReplaySetup {
    std::string game{};  // the game program's path
    ChildLimits limits{};
    std::int64_t max_game_ms{3 * 3600 * 1000};
    std::int64_t max_pause_ms{15 * 60 * 1000};  // where the sum of holds stops counting
};

struct ReplayResult {
    std::vector<TableEntry> table{};  // by level, then place
    std::int64_t game_ms{0};          // where the replay's clock stopped
    RecordingTime time{};             // what the recording tells of its length
    // When the first round played to its end began, in game time, and the
    // real time the game was held before it; none without such a round.
    std::optional<std::int64_t> first_round_ms{};
    std::int64_t paused_before_first_round_ms{0};
};

struct ReplayFailure {
    std::string reason{};
    // The fault is this machine's (no process, no folder), not the
    // recording's: the job is to be tried again, not refused.
    bool machine_fault{false};
};

// Runs the game's headless runner on the recording with the clock of
// epoch_s, from empty tables, for at most setup.max_game_ms of game time.
std::variant<ReplayResult, ReplayFailure> replay_recording(const std::string& recording,
                                                           std::int64_t epoch_s,
                                                           const ReplaySetup& setup);

// The entries of a table that hold a score: a ranked run starts empty, and
// an entry is either all zeros or was written by the game.
std::vector<TableEntry> entries_of(const std::vector<std::uint8_t>& clx_dat);

// The game program beside this one, or in the build folder above it.
std::string default_game_path();

}  // namespace coilix::scores
