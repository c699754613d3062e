/*
 * Keeps runs, submissions and scores in PostgreSQL through a connection the caller passes in.
 * issue_run writes a run_tokens row; store_submission later locks that row, holds the submission
 * against it, and queues the recording while marking the token used. Both write inside a
 * transaction, and a refusal returns before its commit. The remaining functions only read: a
 * level's board, one submission's state with its ranked scores, and an accepted recording.
 */
#include "store.h"

#include <sys/random.h>

#include <array>
#include <cerrno>
#include <nlohmann/json.hpp>

namespace coilix::scores {

namespace {

// HTTP statuses that a Refusal carries, and the SQLSTATE that PostgreSQL reports when a row breaks
// a unique constraint.
constexpr int FORBIDDEN = 403;
constexpr int CONFLICT = 409;
constexpr int GONE = 410;
constexpr int UNPROCESSABLE = 422;
constexpr const char* UNIQUE_VIOLATION = "23505";

// Fills the bytes from the kernel's random source, which a player cannot
// predict: the token is a secret, and the epoch must not be known before the
// run is issued.
template <std::size_t Size>
std::array<unsigned char, Size> random_bytes(const char* what) {
    std::array<unsigned char, Size> bytes{};
    std::size_t got = 0;
    while (got < bytes.size()) {
        // getrandom may deliver fewer bytes than asked, so each turn asks for the rest after those
        // already there. A signal that interrupts it is no failure, and the call is repeated.
        const ssize_t n = ::getrandom(bytes.data() + got, bytes.size() - got, 0);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw PgError(std::string("no random bytes for ") + what, "", false);
        }
        got += static_cast<std::size_t>(n);
    }
    return bytes;
}

// Each byte gives two lower-case hex digits, the high half first: 0xA7 becomes "a7". The result
// has TOKEN_CHARS characters only while that number is even, and is_token in the submission check
// accepts just this alphabet, so the two must change together.
std::string random_token() {
    constexpr const char* HEX = "0123456789abcdef";
    std::string token;
    for (const unsigned char byte : random_bytes<TOKEN_CHARS / 2>("a token")) {
        token += HEX[byte >> 4];
        token += HEX[byte & 15];
    }
    return token;
}

// Any of the game's epochs, 0 to 2^32 - 1, each as likely: four random bytes.
std::int64_t random_epoch_s() {
    std::int64_t epoch_s = 0;
    for (const unsigned char byte : random_bytes<4>("an epoch")) {
        // Joins the bytes as digits in base 256: 0, 0, 1, 2 gives 258. Four of them stay below
        // 2^32, so the signed 64-bit result is never negative.
        epoch_s = epoch_s * 256 + byte;
    }
    return epoch_s;
}

// Starting from an explicit array makes an empty list come out as "[]" and not as null. dump
// throws on text that is not UTF-8; the names have passed name_problem, which lets only ASCII
// through.
std::string claimed_json(const std::vector<TableEntry>& entries) {
    nlohmann::json list = nlohmann::json::array();
    for (const TableEntry& entry : entries) {
        list.push_back({{"level", entry.level},
                        {"place", entry.place},
                        {"name", entry.name},
                        {"score", entry.score}});
    }
    return list.dump();
}

// The rank of each of a board's rows read best first: one more than the
// rows before it with a higher score.
void rank_in_order(std::vector<RankedEntry>& rows) {
    // Looks only at the row before, so it depends on rows being sorted by falling score and
    // starting at the board's top. Scores 900, 700, 700, 500 get ranks 1, 2, 2, 4.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        rows[i].rank = i > 0 && rows[i].entry.score == rows[i - 1].entry.score
                           ? rows[i - 1].rank
                           : static_cast<int>(i) + 1;
    }
}

}  // namespace

// The token is returned only after the commit, so a player never holds one that the database has
// not stored. Expiry is reckoned by the database's clock, the same one that store_submission
// compares it with.
IssuedRun issue_run(PgConnection& connection, const std::string& player, int rules,
                    const Limits& limits) {
    PgTransaction transaction(connection);
    // Setting the name to itself looks idle, but RETURNING yields a row only for one inserted or
    // updated. With DO NOTHING a returning player would give no id.
    const PgResult player_row = connection.exec(
        "INSERT INTO players (name) VALUES ($1) ON CONFLICT (name) DO UPDATE SET name = "
        "excluded.name RETURNING id",
        {player});
    IssuedRun run;
    run.token = random_token();
    const PgResult row = connection.exec(
        "INSERT INTO run_tokens (token, player_id, epoch_s, rules, expires_at)"
        " VALUES ($1, $2, $3, $4, now() + make_interval(secs => $5::bigint))"
        " RETURNING epoch_s, rules,"
        "  to_char(expires_at AT TIME ZONE 'UTC', 'YYYY-MM-DD\"T\"HH24:MI:SS\"Z\"')",
        {run.token, std::string(player_row.text(0, 0)), std::to_string(random_epoch_s()),
         std::to_string(rules), std::to_string(limits.token_ttl_s)});
    run.epoch_s = row.integer(0, 0);
    run.rules = static_cast<int>(row.integer(0, 1));
    run.expires_at = std::string(row.text(0, 2));
    transaction.commit();
    return run;
}

// The checks run in a fixed order and the first that fails decides the answer: a token both spent
// and expired is reported as spent. Nothing is written until all have passed.
std::variant<std::int64_t, Refusal> store_submission(PgConnection& connection,
                                                     const Submission& submission,
                                                     const Limits& limits) {
    PgTransaction transaction(connection);
    const std::string duplicate_sql =
        "SELECT 1 FROM submissions WHERE recording_sha256 = sha256(convert_to($1, 'UTF8'))";
    // Answers the usual repeat before the token is looked at. It cannot see a copy that another
    // transaction has not committed yet; the catch below deals with that one.
    if (connection.exec(duplicate_sql, {submission.recording}).rows() > 0) {
        return Refusal{CONFLICT, "this recording was submitted before"};
    }
    // FOR UPDATE makes a second submission with the same token wait here until the first one's
    // transaction ends, so that both cannot find it unspent. The last column is the whole
    // milliseconds since issuing, by the database's clock.
    const PgResult token = connection.exec(
        "SELECT epoch_s, used_at IS NOT NULL, expires_at < now(),"
        "  floor(extract(epoch FROM now() - issued_at) * 1000)::bigint"
        " FROM run_tokens WHERE token = $1 FOR UPDATE",
        {submission.token});
    if (token.rows() == 0) {
        return Refusal{FORBIDDEN, "no run was issued with this token"};
    }
    // PostgreSQL writes a true boolean as "t" in text form. The row count has to be tested first,
    // since an unknown token leaves no row 0 to read.
    if (token.text(0, 1) == "t") {
        return Refusal{CONFLICT, "this run's recording has been submitted already"};
    }
    if (token.text(0, 2) == "t") {
        return Refusal{GONE, "this run has expired"};
    }
    if (token.integer(0, 0) != submission.epoch_s) {
        return Refusal{UNPROCESSABLE, "the recording's epoch is not the one its run was issued"};
    }
    // Its holds took real time too: a game held an hour cannot come back
    // a minute after its run was issued.
    if (submission.game_ms + submission.paused_ms > token.integer(0, 3) + limits.wall_slack_ms) {
        // With 5000 ms of slack, a game of 600000 ms held for 60000 ms needs at least 655000 ms
        // since issuing: at 655000 the sides are equal and it passes, at 654999 it is refused.
        return Refusal{UNPROCESSABLE,
                       submission.paused_ms > 0
                           ? "the game with its holds is longer than the time since its run "
                             "was issued"
                           : "the game is longer than the time since its run was issued"};
    }
    try {
        const PgResult row = connection.exec(
            "INSERT INTO submissions (token, recording, recording_sha256, claimed, game_ms,"
            "  key_count)"
            " VALUES ($1, $2, sha256(convert_to($2, 'UTF8')), $3::jsonb, $4, $5) RETURNING id",
            {submission.token, submission.recording, claimed_json(submission.claimed),
             std::to_string(submission.game_ms), std::to_string(submission.key_count)});
        connection.exec("UPDATE run_tokens SET used_at = now() WHERE token = $1",
                        {submission.token});
        // PostgreSQL delivers a notification only when its transaction commits, so a worker woken
        // by it can already see the new row.
        connection.exec(std::string("SELECT pg_notify('") + JOB_CHANNEL + "', $1)",
                        {std::string(row.text(0, 0))});
        const std::int64_t id = row.integer(0, 0);
        transaction.commit();
        return id;
    } catch (const PgError& error) {
        if (error.sqlstate() == UNIQUE_VIOLATION) {
            // The same recording, arrived at the same moment with another run.
            return Refusal{CONFLICT, "this recording was submitted before"};
        }
        // Any other database error says nothing about the submission, so it goes on to the caller
        // instead of becoming a refusal.
        throw;
    }
}

// Equal scores are listed by submission id, the lower first, then by place, which keeps the order
// the same from call to call. LIMIT cuts only the lower end, so ranks counted from the first row
// hold for the whole level.
std::vector<RankedEntry> leaderboard(PgConnection& connection, int level, int count) {
    const PgResult rows = connection.exec(
        "SELECT sc.place, sc.name, sc.score, to_char(s.verified_at AT TIME ZONE 'UTC',"
        "  'YYYY-MM-DD'), s.game_ms, s.id"
        " FROM scores sc JOIN submissions s ON s.id = sc.submission_id"
        " WHERE sc.level = $1"
        " ORDER BY sc.score DESC, sc.submission_id, sc.place LIMIT $2",
        {std::to_string(level), std::to_string(count)});
    std::vector<RankedEntry> board;
    for (int row = 0; row < rows.rows(); ++row) {
        RankedEntry ranked;
        ranked.entry = {level, static_cast<int>(rows.integer(row, 0)),
                        std::string(rows.text(row, 1)),
                        static_cast<std::int32_t>(rows.integer(row, 2))};
        ranked.date = std::string(rows.text(row, 3));
        ranked.game_ms = rows.integer(row, 4);
        ranked.submission_id = rows.integer(row, 5);
        board.push_back(std::move(ranked));
    }
    rank_in_order(board);
    return board;
}

// Empty when no submission has this id. One without rows in scores still gets a status, with an
// empty score list.
std::optional<SubmissionStatus> submission_status(PgConnection& connection, std::int64_t id) {
    const std::string id_text = std::to_string(id);
    const PgResult row = connection.exec(
        "SELECT s.state, coalesce(s.reason, ''), s.game_ms, t.rules"
        " FROM submissions s JOIN run_tokens t ON t.token = s.token WHERE s.id = $1",
        {id_text});
    if (row.rows() == 0) {
        return std::nullopt;
    }
    SubmissionStatus status;
    status.id = id;
    status.state = std::string(row.text(0, 0));
    status.reason = std::string(row.text(0, 1));
    status.game_ms = row.integer(0, 2);
    status.rules = static_cast<int>(row.integer(0, 3));
    // Each score's rank: one more than the scores above it on its level.
    const PgResult scores = connection.exec(
        "SELECT sc.level, sc.place, sc.name, sc.score,"
        "  1 + (SELECT count(*) FROM scores o WHERE o.level = sc.level AND o.score > sc.score),"
        "  to_char(s.verified_at AT TIME ZONE 'UTC', 'YYYY-MM-DD')"
        " FROM scores sc JOIN submissions s ON s.id = sc.submission_id"
        " WHERE sc.submission_id = $1 ORDER BY sc.level, sc.place",
        {id_text});
    for (int i = 0; i < scores.rows(); ++i) {
        RankedEntry ranked;
        ranked.entry = {static_cast<int>(scores.integer(i, 0)),
                        static_cast<int>(scores.integer(i, 1)), std::string(scores.text(i, 2)),
                        static_cast<std::int32_t>(scores.integer(i, 3))};
        ranked.rank = static_cast<int>(scores.integer(i, 4));
        ranked.date = std::string(scores.text(i, 5));
        ranked.game_ms = status.game_ms;
        ranked.submission_id = id;
        status.scores.push_back(std::move(ranked));
    }
    return status;
}

// Empty both for an unknown id and for a submission that is not accepted, so a caller cannot tell
// the two apart.
std::optional<std::string> accepted_recording(PgConnection& connection, std::int64_t id) {
    const PgResult row =
        connection.exec("SELECT recording FROM submissions WHERE id = $1 AND state = 'accepted'",
                        {std::to_string(id)});
    if (row.rows() == 0) {
        return std::nullopt;
    }
    return std::string(row.text(0, 0));
}

}  // namespace coilix::scores
