/*
 * Checks a submission's body without touching the database and turns it into a Submission or a
 * Refusal. check_submission goes from cheap to costly: size, nesting, JSON shape, token form, then
 * the recording and the claimed entries, and the first failure ends it. check_recording also fills
 * in the epoch, times and key count that store_submission later holds against the issued run.
 * Whether the token exists, or the claims are true, is not decided here.
 */
#include "submission_check.h"

#include <algorithm>
#include <limits>
#include <nlohmann/json.hpp>

#include "platform/replay/key_script.h"
#include "run_timing.h"
#include "state/high_score_table.h"

namespace coilix::scores {

namespace {

// HTTP statuses: 413 for what exceeds a byte limit, 422 for a submission of the right shape whose
// content is refused. malformed gives 400 for one of the wrong shape.
constexpr int UNPROCESSABLE = 422;
constexpr int TOO_LARGE = 413;

Refusal malformed(std::string reason) {
    return {400, std::move(reason)};
}

// Accepts exactly the form that random_token writes, so upper-case hex digits are refused too.
bool is_token(std::string_view token) {
    return token.size() == TOKEN_CHARS && std::all_of(token.begin(), token.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

// A whole number from JSON within [low, high], else empty.
std::optional<std::int64_t> whole_number(const nlohmann::json& value, std::int64_t low,
                                         std::int64_t high) {
    std::int64_t number = 0;
    // The parser keeps a number without a minus sign as unsigned and a negative one as signed.
    // is_number_integer is true for both, so the unsigned case must be asked first. A number
    // written 3.0 is a float and ends in the last branch.
    if (value.is_number_unsigned()) {
        const auto unsigned_number = value.get<std::uint64_t>();
        // Without this test 2^63 would turn negative in the cast and could pass a range that
        // allows negative numbers.
        if (unsigned_number >
            static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            return std::nullopt;
        }
        number = static_cast<std::int64_t>(unsigned_number);
    } else if (value.is_number_integer()) {
        number = value.get<std::int64_t>();
    } else {
        return std::nullopt;
    }
    if (number < low || number > high) {
        return std::nullopt;
    }
    return number;
}

// An empty list is allowed. Entries come back sorted by level and place, whatever order they were
// sent in.
std::variant<std::vector<TableEntry>, Refusal> claimed_entries(const nlohmann::json& claimed) {
    if (!claimed.is_array()) {
        return malformed("\"claimed\" must be a list of table entries");
    }
    if (claimed.size() > static_cast<std::size_t>(HIGH_SCORE_LEVELS * HIGH_SCORE_PLACES)) {
        return Refusal{UNPROCESSABLE, "more claimed entries than the table holds"};
    }
    std::vector<TableEntry> entries;
    for (const nlohmann::json& item : claimed) {
        // The keys must be known to exist before item[...] is used: on a const JSON object,
        // reading a missing key that way is undefined.
        if (!item.is_object() || !item.contains("level") || !item.contains("place") ||
            !item.contains("name") || !item.contains("score") || !item["name"].is_string()) {
            return malformed("a claimed entry needs level, place, name and score");
        }
        // Levels count from 1 and places from 0. The ranges also make the casts to int and 32 bits
        // below exact.
        const auto level = whole_number(item["level"], 1, HIGH_SCORE_LEVELS);
        const auto place = whole_number(item["place"], 0, HIGH_SCORE_PLACES - 1);
        const auto score = whole_number(item["score"], std::numeric_limits<std::int32_t>::min(),
                                        std::numeric_limits<std::int32_t>::max());
        if (!level || !place || !score) {
            return Refusal{UNPROCESSABLE,
                           "a claimed entry's level, place or score is out of range"};
        }
        TableEntry entry{static_cast<int>(*level), static_cast<int>(*place),
                         item["name"].get<std::string>(), static_cast<std::int32_t>(*score)};
        if (const std::string problem = name_problem(entry.name); !problem.empty()) {
            return Refusal{UNPROCESSABLE, problem};
        }
        entries.push_back(std::move(entry));
    }
    // Sorting brings equal places together, so comparing neighbours finds every duplicate: (2,0),
    // (1,3), (2,0) becomes (1,3), (2,0), (2,0), and the last two match.
    std::sort(entries.begin(), entries.end(), [](const TableEntry& a, const TableEntry& b) {
        return std::pair(a.level, a.place) < std::pair(b.level, b.place);
    });
    const auto same_place = std::adjacent_find(entries.begin(), entries.end(),
                                               [](const TableEntry& a, const TableEntry& b) {
                                                   return a.level == b.level && a.place == b.place;
                                               });
    if (same_place != entries.end()) {
        return Refusal{UNPROCESSABLE, "two claimed entries share a place"};
    }
    return entries;
}

// Returns empty when the recording is good, and only then writes the derived fields into
// submission. The size is tested before parsing, so that an oversized recording costs no parse.
std::optional<Refusal> check_recording(Submission& submission, const Limits& limits) {
    if (submission.recording.size() > limits.max_recording_bytes) {
        return Refusal{TOO_LARGE, "the recording is larger than " +
                                      std::to_string(limits.max_recording_bytes) + " bytes"};
    }
    // A JSON string can carry a zero byte as an escape, but PostgreSQL text cannot hold one, and
    // store_submission passes the recording as text.
    if (submission.recording.find('\0') != std::string::npos) {
        return Refusal{UNPROCESSABLE, "the recording holds a zero byte"};
    }
    auto parsed = parse_key_script(submission.recording);
    if (const auto* error = std::get_if<ScriptError>(&parsed)) {
        return Refusal{UNPROCESSABLE, "the recording is not a key script: " + error->message};
    }
    const KeyScript& script = std::get<KeyScript>(parsed);
    // store_submission compares this epoch with the issued one, so a script without it could not
    // be tied to its run.
    if (!script.epoch_s) {
        return Refusal{UNPROCESSABLE, "the recording does not start with its epoch"};
    }
    if (script.keys.size() > limits.max_keys) {
        return Refusal{UNPROCESSABLE,
                       "the recording has more than " + std::to_string(limits.max_keys) + " keys"};
    }
    // The limit is also the cap on the sum of holds, which stops at one past it. With a limit of
    // 900000 ms the result is at most 900001, just enough for the test below to refuse it.
    const RecordingTime time = recording_time(script, limits.max_pause_ms);
    if (time.game_ms > limits.max_game_ms) {
        return Refusal{UNPROCESSABLE, "the recording is longer than " +
                                          std::to_string(limits.max_game_ms) + " ms of game"};
    }
    if (time.paused_ms > limits.max_pause_ms) {
        return Refusal{UNPROCESSABLE, "the game was held longer than " +
                                          std::to_string(limits.max_pause_ms) +
                                          " ms in all (a ranked game may pause only so long)"};
    }
    submission.epoch_s = *script.epoch_s;
    submission.game_ms = time.game_ms;
    submission.paused_ms = time.paused_ms;
    submission.key_count = script.keys.size();
    return std::nullopt;
}

// A submission is shallow: the parser recurses per level, so a body of
// nothing but brackets must be refused before it is parsed.
constexpr int MAX_JSON_DEPTH = 8;

// Follows only strings and brackets. A submission itself needs a depth of 3: the object, the
// claimed list and an entry. Kinds of bracket are not matched, since a wrong closer makes the
// parse itself fail.
bool nested_too_deep(std::string_view body) {
    int depth = 0;
    bool in_string = false;
    bool escaped = false;
    for (const char c : body) {
        // Brackets inside a string are text and must not count. After a backslash the next
        // character is skipped, so an escaped quote does not end the string.
        if (in_string) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                in_string = false;
            }
        } else if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            if (++depth > MAX_JSON_DEPTH) {
                return true;
            }
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

}  // namespace

// An empty result means the name is good, and an empty name is. The longest one allowed has
// ENTRY_NAME_BYTES - 1 bytes.
std::string name_problem(std::string_view name) {
    if (name.size() >= ENTRY_NAME_BYTES) {
        return "a name is longer than the table holds";
    }
    for (const char c : name) {
        // Bytes from 0x80 up are refused whether char is signed or not: they are negative and
        // below the space, or above the tilde.
        if (c < ' ' || c > '~') {
            return "a name holds a character other than printable ASCII";
        }
        if (c == '<' || c == '>' || c == '&' || c == '"' || c == '\'') {
            return "a name holds a character that means something in HTML (< > & \" ')";
        }
    }
    return {};
}

std::variant<Submission, Refusal> check_submission(std::string_view body, const Limits& limits) {
    if (body.size() > limits.max_body_bytes) {
        return Refusal{TOO_LARGE, "the submission is larger than " +
                                      std::to_string(limits.max_body_bytes) + " bytes"};
    }
    if (nested_too_deep(body)) {
        return malformed("the submission is nested deeper than a submission is");
    }
    // The last argument turns exceptions off, so a syntax error gives a discarded value. Text that
    // is not valid UTF-8 fails here too, before it can reach the database.
    const nlohmann::json json = nlohmann::json::parse(body, nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        return malformed("the submission is not a JSON object");
    }
    if (!json.contains("token") || !json["token"].is_string() || !json.contains("recording") ||
        !json["recording"].is_string() || !json.contains("claimed")) {
        return malformed("a submission needs token, recording and claimed");
    }
    Submission submission;
    submission.token = json["token"].get<std::string>();
    if (!is_token(submission.token)) {
        return malformed("the token is not a run token");
    }
    submission.recording = json["recording"].get<std::string>();
    // The recording must already be in submission, since check_recording reads it from there and
    // adds its epoch, times and key count beside it.
    if (auto refusal = check_recording(submission, limits)) {
        return *refusal;
    }
    auto entries = claimed_entries(json["claimed"]);
    if (auto* refusal = std::get_if<Refusal>(&entries)) {
        return *refusal;
    }
    submission.claimed = std::get<std::vector<TableEntry>>(std::move(entries));
    return submission;
}

}  // namespace coilix::scores
