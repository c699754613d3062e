#pragma once

#include <cstddef>
#include <cstdint>

namespace coilix::scores {

// Every limit the service enforces, each with the reason for its default.
// All can be set by option or environment (see service_config.h).
struct Limits {
    // A request body larger than this is refused before it is read whole:
    // a recording at its limit, written as a JSON string, fits with room.
    std::size_t max_body_bytes{std::size_t{3} << 20};
    // A ten-minute game with a key every 50 ms is about 150 KiB of script.
    std::size_t max_recording_bytes{std::size_t{1} << 20};
    // Far more keys than a hand types in the longest game allowed.
    std::size_t max_keys{100'000};
    // The longest game a ranked run may last, in game time; also what a
    // replay is allowed to run at most.
    std::int64_t max_game_ms{3 * 3600 * 1000};
    // How much longer a game may claim to be than the time between issuing
    // its run and submitting it: the clocks of two machines and the start.
    std::int64_t wall_slack_ms{5'000};
    // The longest a ranked game may be held in all (the Pause key, a window
    // without the focus): the recording says how long, and no game time
    // passes, so a held game's next moves could be worked out at leisure
    // from its run's epoch. A game held longer is for playing unranked.
    std::int64_t max_pause_ms{15 * 60 * 1000};
    // The latest a run's first round may begin after the run was issued:
    // time to start the game and choose a level. A run held back longer
    // could have had its epoch's rabbits and mongooses studied first.
    std::int64_t first_round_ms{5 * 60 * 1000};
    // How long an issued run may wait for its submission.
    std::int64_t token_ttl_s{4 * 3600};
    // How long a worker may hold a job: past it the database ends the
    // worker's session and the job goes back to the queue.
    std::int64_t lease_ms{30'000};
    // A replay runs the game program in a child process. The longest game
    // allowed takes well under a second of processor time to replay; these
    // stop a recording that makes the game misbehave, and the wall-clock one
    // stays under lease_ms so that a stuck replay never loses the job.
    std::int64_t replay_cpu_s{10};
    std::int64_t replay_wall_ms{20'000};
    // Address space: the game needs a few tens of MB; 0 leaves it unlimited,
    // for a game built with AddressSanitizer, which reserves terabytes.
    std::int64_t replay_memory_mb{512};
    // The replay writes its table, 1300 bytes.
    std::int64_t replay_file_kb{1024};
    std::int64_t replay_open_files{64};
};

}  // namespace coilix::scores
