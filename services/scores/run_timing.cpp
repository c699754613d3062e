#include "run_timing.h"

#include <algorithm>

namespace coilix::scores {

namespace {

// Adds without passing cap + 1: every term is at most the key script's
// largest time, and a recording may hold many of them.
std::int64_t capped_sum(std::int64_t sum, std::int64_t term, std::int64_t cap_ms) {
    return std::min(sum + std::min(term, cap_ms + 1), cap_ms + 1);
}

}  // namespace

RecordingTime recording_time(const KeyScript& script, std::int64_t held_cap_ms) {
    RecordingTime time;
    time.game_ms = script.keys.empty() ? 0 : script.keys.back().time_ms;
    if (script.closed_ms) {
        time.game_ms = std::max(time.game_ms, *script.closed_ms);
    }
    for (const ScriptPause& pause : script.pauses) {
        time.paused_ms = capped_sum(time.paused_ms, pause.held_ms, held_cap_ms);
    }
    return time;
}

std::int64_t paused_before_ms(const KeyScript& script, std::int64_t at_ms,
                              std::int64_t held_cap_ms) {
    std::int64_t paused_ms = 0;
    for (const ScriptPause& pause : script.pauses) {
        if (pause.at_ms <= at_ms) {
            paused_ms = capped_sum(paused_ms, pause.held_ms, held_cap_ms);
        }
    }
    return paused_ms;
}

std::int64_t first_round_after_issue_ms(std::int64_t elapsed_ms, const RecordingTime& time,
                                        std::int64_t first_round_ms,
                                        std::int64_t paused_before_first_round_ms) {
    // A game may look a little longer than its run's time (the two clocks,
    // up to the wall slack the submission was allowed): that is no time
    // before it began.
    const std::int64_t before_start_ms =
        std::max<std::int64_t>(0, elapsed_ms - time.game_ms - time.paused_ms);
    return before_start_ms + first_round_ms + paused_before_first_round_ms;
}

}  // namespace coilix::scores
