#pragma once

// What the API reads from and writes to the database.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "pg.h"
#include "service_limits.h"
#include "submission_check.h"

namespace coilix::scores {

struct IssuedRun {
    std::string token{};
    std::int64_t epoch_s{0};
    int rules{0};
    std::string expires_at{};  // ISO 8601, UTC
};

// Issues a ranked run to the named player: a fresh token, the epoch its game
// is played with (random, so that no one can play the game before the run
// is issued) and the rules version its recording will be judged by.
IssuedRun issue_run(PgConnection& connection, const std::string& player, int rules,
                    const Limits& limits);

// Stores a checked submission as a queued job and wakes the workers; the
// token is spent in the same transaction. Refused when the recording was
// submitted before, the token is unknown, spent or expired, the epoch is not
// the run's, or the game is longer than the time since the run was issued.
std::variant<std::int64_t, Refusal> store_submission(PgConnection& connection,
                                                     const Submission& submission,
                                                     const Limits& limits);

struct RankedEntry {
    int rank{0};  // 1 for the best; equal scores share a rank
    TableEntry entry{};
    std::string date{};  // YYYY-MM-DD, when it was verified
    std::int64_t game_ms{0};
    std::int64_t submission_id{0};
};

// The best entries of a level, best first.
std::vector<RankedEntry> leaderboard(PgConnection& connection, int level, int count);

struct SubmissionStatus {
    std::int64_t id{0};
    std::string state{};  // queued, accepted or rejected
    std::string reason{};
    std::int64_t game_ms{0};
    int rules{0};                       // the game's rules that judge (or judged) it
    std::vector<RankedEntry> scores{};  // ranked on their levels' boards
};

std::optional<SubmissionStatus> submission_status(PgConnection& connection, std::int64_t id);

// The recording of an accepted submission.
std::optional<std::string> accepted_recording(PgConnection& connection, std::int64_t id);

// The name of a job's notification channel.
inline constexpr const char* JOB_CHANNEL = "coilix_submissions";

}  // namespace coilix::scores
