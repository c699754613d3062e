/*
 * Takes queued submissions from the database one at a time, replays each recording and stores
 * whether the replay bears out the claimed scores. run_worker keeps a connection and, while there
 * is work, calls work_one, which claims a row under a lock, lets judge decide without touching the
 * database, and writes the verdict and scores before it commits. The row lock is the claim, so a
 * worker that loses its session gives its job back. When no job can be done, wait_for_work sleeps
 * until a notification or the poll time.
 */
#include "worker.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <iostream>
#include <nlohmann/json.hpp>
#include <thread>

#include "pg.h"
#include "replay_verifier.h"
#include "store.h"

namespace coilix::scores {

namespace {

// What judge found. The table is filled only when the submission is accepted, so the scores of a
// rejected one cannot reach the leaderboard.
struct Verdict {
    bool accepted{false};
    // Not judged: this machine could not replay it; the job stays queued.
    bool machine_fault{false};
    std::string reason{};
    std::int64_t game_ms{0};
    std::vector<TableEntry> table{};
};

// Keeps the order of the stored array, which matters because judge compares the lists entry by
// entry. Malformed JSON or a value of the wrong type throws, and that ends the worker in
// run_worker.
std::vector<TableEntry> claimed_from(std::string_view json_text) {
    std::vector<TableEntry> entries;
    for (const nlohmann::json& item : nlohmann::json::parse(json_text)) {
        entries.push_back({item["level"].get<int>(), item["place"].get<int>(),
                           item["name"].get<std::string>(), item["score"].get<std::int32_t>()});
    }
    return entries;
}

// A job as the queue holds it.
struct Job {
    std::string recording{};
    std::int64_t epoch_s{0};
    std::vector<TableEntry> claimed{};
    std::int64_t elapsed_ms{0};  // from issuing its run to receiving it
};

// Replays the job under the service's limits and applies the rules in turn: the replay must
// succeed, its names must be fit to show, its table must equal the claim, and its first round must
// have begun soon enough after the run was issued. The first rule broken gives the reason.
Verdict judge(const Job& job, const std::string& game, const Limits& limits) {
    ReplaySetup setup;
    setup.game = game;
    setup.max_game_ms = limits.max_game_ms;
    setup.max_pause_ms = limits.max_pause_ms;
    setup.limits.cpu_s = limits.replay_cpu_s;
    setup.limits.wall_ms = limits.replay_wall_ms;
    setup.limits.memory_mb = limits.replay_memory_mb;
    setup.limits.file_kb = limits.replay_file_kb;
    setup.limits.open_files = limits.replay_open_files;
    auto replayed = replay_recording(job.recording, job.epoch_s, setup);
    if (const auto* failure = std::get_if<ReplayFailure>(&replayed)) {
        return {false, failure->machine_fault, failure->reason, 0, {}};
    }
    ReplayResult& result = std::get<ReplayResult>(replayed);
    // Checked before the comparison, so that such a name gets its own reason instead of being
    // reported as scores that do not match.
    for (const TableEntry& entry : result.table) {
        if (const std::string problem = name_problem(entry.name); !problem.empty()) {
            return {false,
                    false,
                    "the replay gives a name the leaderboard cannot show",
                    result.game_ms,
                    {}};
        }
    }
    if (result.table != job.claimed) {
        return {false, false, "the replay does not give the claimed scores", result.game_ms, {}};
    }
    if (result.first_round_ms) {
        const std::int64_t after_issue_ms =
            first_round_after_issue_ms(job.elapsed_ms, result.time, *result.first_round_ms,
                                       result.paused_before_first_round_ms);
        // A start exactly at the limit passes. For example, 660 s from issue to receipt with a
        // game of 600 s, no holds and a round begun at 0 gives 60'000 ms. The reason shows whole
        // seconds, rounded down.
        if (after_issue_ms > limits.first_round_ms) {
            return {false,
                    false,
                    "the first round began " + std::to_string(after_issue_ms / 1000) +
                        " s after its run was issued, later than " +
                        std::to_string(limits.first_round_ms / 1000) + " s",
                    result.game_ms,
                    {}};
        }
    }
    return {true, false, "reproduced by replay", result.game_ms, std::move(result.table)};
}

// Claims the oldest free job, judges it and writes the verdict, all in one
// transaction. False when there was no job, or when this machine could not
// replay it (the job goes back to the queue).
bool work_one(PgConnection& connection, const ServiceConfig& config) {
    PgTransaction transaction(connection);
    // Should this worker hang while holding the job, the database ends its
    // session, and with it the claim, when the lease runs out.
    connection.exec("SELECT set_config('idle_in_transaction_session_timeout', $1, true)",
                    {std::to_string(config.limits.lease_ms)});
    // FOR UPDATE locks the row until the transaction ends, and SKIP LOCKED lets another worker
    // pass over it to the next job instead of waiting. OF s leaves the token's row unlocked. Jobs
    // issued under other rules are not selected and stay queued.
    const PgResult job = connection.exec(
        "SELECT s.id, s.recording, t.epoch_s, s.claimed::text,"
        "  floor(extract(epoch FROM s.submitted_at - t.issued_at) * 1000)::bigint"
        " FROM submissions s JOIN run_tokens t ON t.token = s.token"
        " WHERE s.state = 'queued' AND t.rules = $1"
        " ORDER BY s.id LIMIT 1 FOR UPDATE OF s SKIP LOCKED",
        {std::to_string(config.rules)});
    if (job.rows() == 0) {
        return false;
    }
    const std::string id(job.text(0, 0));
    std::cerr << "coilix-scores: " << config.worker_name << " claimed submission " << id
              << std::endl;
    // The session sits idle with the row locked during this sleep, and the replay that follows
    // adds to the same idle spell. The lease must outlast both together, or the database ends the
    // session.
    if (config.hold_ms > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(config.hold_ms));
    }
    const Verdict verdict = judge({std::string(job.text(0, 1)), job.integer(0, 2),
                                   claimed_from(job.text(0, 3)), job.integer(0, 4)},
                                  config.game, config.limits);
    // Returns without a commit, so the row stays queued. False also ends the caller's inner loop:
    // it waits before it tries again, where true would claim the same oldest job at once.
    if (verdict.machine_fault) {
        std::cerr << "coilix-scores: " << config.worker_name << " cannot replay submission " << id
                  << " now: " << verdict.reason << std::endl;
        return false;
    }
    // The verdict and its scores share the transaction that holds the claim, so readers see both
    // or neither. PostgreSQL's now() is the transaction's start, thus the time of the claim and
    // not of the replay's end.
    connection.exec(
        "UPDATE submissions SET state = $2, reason = $3, game_ms = $4, verified_at = now(),"
        "  verified_by = $5 WHERE id = $1",
        {id, verdict.accepted ? "accepted" : "rejected", verdict.reason,
         std::to_string(verdict.game_ms), config.worker_name});
    for (const TableEntry& entry : verdict.table) {
        connection.exec(
            "INSERT INTO scores (submission_id, level, place, name, score)"
            " VALUES ($1, $2, $3, $4, $5)",
            {id, std::to_string(entry.level), std::to_string(entry.place), entry.name,
             std::to_string(entry.score)});
    }
    // Ends the claim and makes the verdict visible in one step. The log line comes after it, so a
    // verdict is logged only once it is stored.
    transaction.commit();
    std::cerr << "coilix-scores: " << config.worker_name << " submission " << id << " "
              << (verdict.accepted ? "accepted" : "rejected") << ": " << verdict.reason
              << std::endl;
    return true;
}

// Waits for a notification on the connection, at most poll_ms or until stop.
void wait_for_work(PgConnection& connection, const ServiceConfig& config,
                   const std::atomic<bool>& stop) {
    // The result of poll is not needed: after a notification, a timeout or an interrupting signal
    // alike, the caller goes on to look at the queue or to see that stop is set.
    pollfd socket{connection.socket(), POLLIN, 0};
    ::poll(&socket, 1, static_cast<int>(config.poll_ms));
    if (!stop) {
        connection.take_notifications();
    }
}

}  // namespace

int run_worker(const ServiceConfig& config, const std::atomic<bool>& stop) {
    // Checked before any job is claimed: without a program to run, each replay would count as the
    // machine's fault and the jobs would stay queued with no end.
    if (::access(config.game.c_str(), X_OK) != 0) {
        std::cerr << "coilix-scores: the game program " << config.game
                  << " cannot be run: " << std::strerror(errno) << std::endl;
        return 1;
    }
    constexpr auto RECONNECT_DELAY = std::chrono::seconds(1);
    while (!stop) {
        try {
            PgConnection connection(config.database);
            // Comes before the first look at the queue, so a job added in between still brings a
            // notification. Listening belongs to the session and has to be asked for again on each
            // new connection.
            connection.exec(std::string("LISTEN ") + JOB_CHANNEL);
            std::cerr << "coilix-scores: worker " << config.worker_name << " ready, judging rules "
                      << config.rules << std::endl;
            while (!stop) {
                // Works until the queue has nothing for this worker. Stop is looked at between
                // jobs, so a job already begun is finished first.
                while (!stop && work_one(connection, config)) {
                }
                wait_for_work(connection, config, stop);
            }
        } catch (const PgError& error) {
            std::cerr << "coilix-scores: " << config.worker_name << ": " << error.what()
                      << std::endl;
            // Spaces out the attempts while the database is away. The failed connection is already
            // closed here, and the next turn of the outer loop opens a new one.
            if (!stop) {
                std::this_thread::sleep_for(RECONNECT_DELAY);
            }
        } catch (const nlohmann::json::exception& error) {
            // Not retried like a database error: the unreadable row would still be the oldest in
            // the queue and would throw again on the next attempt.
            std::cerr << "coilix-scores: " << config.worker_name
                      << ": a stored claim is unreadable: " << error.what() << std::endl;
            return 1;
        }
    }
    return 0;
}

}  // namespace coilix::scores
