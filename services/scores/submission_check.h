#pragma once

// The checks a submission passes before it is stored: everything that can
// be decided from the request alone, without the database or a replay.

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "service_limits.h"

namespace coilix::scores {

// One entry of the high-score table a run left behind, as the player's game
// claims it and as the replay finds it.
struct TableEntry {
    int level{1};
    int place{0};
    std::string name{};
    std::int32_t score{0};
    bool operator==(const TableEntry&) const = default;
};

struct Submission {
    std::string token{};
    std::string recording{};
    std::vector<TableEntry> claimed{};  // by level, then place
    std::int64_t epoch_s{0};            // from the recording's first line
    std::int64_t game_ms{0};            // the last key or the window's closing
    std::int64_t paused_ms{0};          // the holds, by the recording's "# pause" lines
    std::size_t key_count{0};
};

// Why a submission is refused, with the HTTP status that says so.
struct Refusal {
    int status{400};
    std::string reason{};
};

// Parses and checks the body of a submission:
// {"token": "...", "recording": "<key script>", "claimed": [{"level": 1,
//  "place": 0, "name": "...", "score": 123}, ...]}
std::variant<Submission, Refusal> check_submission(std::string_view body, const Limits& limits);

// Why a name cannot stand on the leaderboard, or empty when it can: the
// game's names are bytes, and the page shows plain printable ASCII only;
// characters that mean something in HTML are refused, not escaped, so that
// no one's name reads differently on the page than in the game.
std::string name_problem(std::string_view name);

// The length a run token has: 128 random bits in hex.
inline constexpr std::size_t TOKEN_CHARS = 32;

}  // namespace coilix::scores
