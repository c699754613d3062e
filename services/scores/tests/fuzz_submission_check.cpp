// Any bytes as a submission's body: the check refuses or accepts them, and
// what it accepts keeps every limit.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "submission_check.h"

namespace {

// Built once, on the first call, and shared by the checker and the assertions, so both judge by
// the same numbers. The bounds are low enough for short fuzzer inputs to reach them, such as a
// 65th key; fields not set here keep the defaults of Limits.
const coilix::scores::Limits& small_limits() {
    static const coilix::scores::Limits limits = [] {
        coilix::scores::Limits small;
        small.max_body_bytes = 4096;
        small.max_recording_bytes = 2048;
        small.max_keys = 64;
        small.max_game_ms = 600'000;
        return small;
    }();
    return limits;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    const auto result = coilix::scores::check_submission(body, small_limits());
    if (const auto* submission = std::get_if<coilix::scores::Submission>(&result)) {
        const coilix::scores::Limits& limits = small_limits();
        // The bounds are inclusive, so exactly 64 keys is still within. The lower bound on game_ms
        // catches a time that turned negative on its way through the parser.
        const bool within = submission->recording.size() <= limits.max_recording_bytes &&
                            submission->key_count <= limits.max_keys && submission->game_ms >= 0 &&
                            submission->game_ms <= limits.max_game_ms &&
                            submission->claimed.size() <= 50 &&
                            submission->token.size() == coilix::scores::TOKEN_CHARS;
        bool names_shown = true;
        for (const auto& entry : submission->claimed) {
            names_shown = names_shown && coilix::scores::name_problem(entry.name).empty();
        }
        // The abort is what makes the fuzzer report the input as a failure and keep it; a plain
        // return would pass unnoticed.
        if (!within || !names_shown) {
            std::abort();
        }
    } else if (std::get<coilix::scores::Refusal>(result).reason.empty()) {
        std::abort();  // every refusal says why
    }
    return 0;
}
