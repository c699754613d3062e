#pragma once

// A ranked run against the world high-score service: the service issues the
// run (a token and the epoch its game is played with); the game is played as
// an ordinary one, recorded, in a folder of its own that starts without
// clx.dat; then the recording and the table it left are submitted. Nothing
// here is used unless the player asks for a ranked run.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/net/http_post.h"

namespace coilix {

struct RankedRun {
    std::string service_url{};  // without a trailing slash
    std::string token{};
    std::int64_t epoch_s{0};
    std::filesystem::path folder{};  // holds the recording and the run's clx.dat
    std::filesystem::path recording() const { return folder / "recording.txt"; }
};

// Asks the service at url for a run, through post, and makes its folder.
// Empty, with error set to one line, when the service cannot be reached,
// refuses, or answers with a token that is no plain name for a folder.
std::optional<RankedRun> start_ranked_run(const std::string& url, const HttpPoster& post,
                                          std::string& error);

// Submits the recording and the run's table. Returns the line that tells the
// player where the verdict and the scores can be seen, or why the
// submission failed (failed set).
std::string submit_ranked_run(const RankedRun& run, const HttpPoster& post, bool& failed);

}  // namespace coilix
