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
    // How long an issued run may wait for its submission.
    std::int64_t token_ttl_s{4 * 3600};
    // How long a worker may hold a job: past it the database ends the
    // worker's session and the job goes back to the queue.
    std::int64_t lease_ms{30'000};
};

}  // namespace coilix::scores
