#pragma once

// What a recording tells of the real time its game took, against the time
// between issuing its run and receiving it. Game time stops while the game
// is held (the Pause key, a window without the focus); each hold is a line
// "# pause <game ms> <real ms>" of the recording.

#include <cstdint>

#include "platform/replay/key_script.h"

namespace coilix::scores {

struct RecordingTime {
    std::int64_t game_ms{0};    // the last key or the window's closing
    std::int64_t paused_ms{0};  // all holds, at most held_cap_ms + 1
};

// held_cap_ms: the sum stops counting past it, so that no recording's
// numbers can overflow it.
RecordingTime recording_time(const KeyScript& script, std::int64_t held_cap_ms);

// The real time held before game time at_ms (holds that began at or
// before it), at most held_cap_ms + 1.
std::int64_t paused_before_ms(const KeyScript& script, std::int64_t at_ms,
                              std::int64_t held_cap_ms);

// How long after its run was issued the first round began, as far as the
// service can tell: the time the game and its holds do not account for
// (before the program started, and sending it), plus the game time and the
// holds before the first round. elapsed_ms: from issuing the run to
// receiving the submission.
std::int64_t first_round_after_issue_ms(std::int64_t elapsed_ms, const RecordingTime& time,
                                        std::int64_t first_round_ms,
                                        std::int64_t paused_before_first_round_ms);

}  // namespace coilix::scores
