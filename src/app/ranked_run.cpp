/*
 * Obtains a ranked run from the scores service and sends it back once played. start_ranked_run
 * asks for a token and an epoch, checks them and makes the run's folder; the caller then plays a
 * game that leaves its recording and high scores there, and submit_ranked_run reads both and posts
 * them. The RankedRun carries the address, token, epoch and folder from one call to the other.
 * Requests go through the HttpPoster passed in, so nothing here depends on how they are sent.
 * Refusals come back as text for the player.
 */
#include "app/ranked_run.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>
#include <vector>

#include "platform/os/user_folders.h"
#include "scores/high_score_file.h"
#include "scores/written_entries.h"
#include "shell/rules_version.h"

namespace coilix {

namespace {

constexpr int CONNECT_TIMEOUT_S = 5;
constexpr int ANSWER_TIMEOUT_S = 30;

// Either error is set and status is 0, or status is the service's own and body holds what it sent.
struct Answer {
    int status{0};
    nlohmann::json body{};
    std::string error{};  // set when there was no answer
};

Answer post_json(const HttpPoster& post, const std::string& base_url, const std::string& path,
                 const nlohmann::json& body) {
    HttpPost request;
    request.base_url = base_url;
    request.path = path;
    request.body = body.dump();
    request.content_type = "application/json";
    request.connect_timeout_s = CONNECT_TIMEOUT_S;
    request.answer_timeout_s = ANSWER_TIMEOUT_S;
    const HttpAnswer answer = post(request);
    if (answer.status == 0) {
        return {0, {}, "cannot reach the scores service at " + base_url + ": " + answer.failure};
    }
    // With exceptions turned off, a body that is not JSON becomes a discarded value. It is no
    // object, so the callers' is_object tests turn it away.
    return {answer.status, nlohmann::json::parse(answer.body, nullptr, false), {}};
}

// Prefers the service's own words: {"error": "expired"} gives "expired", and an answer without
// such a text, say an HTML page with status 502, gives "status 502".
std::string reason_of(const Answer& answer) {
    if (answer.body.is_object() && answer.body.contains("error") &&
        answer.body["error"].is_string()) {
        return answer.body["error"].get<std::string>();
    }
    return "status " + std::to_string(answer.status);
}

// The token names the run's folder, so it must be a plain name: a service
// (or whoever stands between it and the player) that answers "../x" or an
// absolute path must not get the game to make folders and write files
// elsewhere. The service issues hex digits.
constexpr std::size_t MAX_TOKEN_BYTES = 128;

// Dots and slashes are not in the set, so ".." and paths fail. The ranges are spelled out so that
// the locale has no say. 128 bytes pass, 129 do not.
bool is_plain_token(const std::string& token) {
    return !token.empty() && token.size() <= MAX_TOKEN_BYTES &&
           std::all_of(token.begin(), token.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                      c == '-' || c == '_';
           });
}

// A folder of the run's own under the per-user data folder (else the
// temporary folder), never the folder of the player's clx.dat.
std::optional<std::filesystem::path> make_run_folder(const std::string& token, std::string& error) {
    std::string ignored;
    std::filesystem::path base = std::filesystem::temp_directory_path() / "coilix-ranked";
    if (const auto user = user_data_folder(ignored)) {
        base = *user / "ranked";
    }
    const std::filesystem::path folder = base / token;
    std::error_code failure;
    std::filesystem::create_directories(folder, failure);
    // create_directories reports no error for a folder that already exists, so emptiness is tested
    // apart: files of an earlier run must not mix with this one. An existing empty folder is
    // accepted. If is_empty itself fails, it sets failure, and the message gives that reason.
    if (failure || !std::filesystem::is_empty(folder, failure)) {
        error = "cannot make the ranked run's folder " + folder.string() +
                (failure ? ": " + failure.message() : ": it is not empty");
        return std::nullopt;
    }
    return folder;
}

// The table as the run left it, one JSON object for each entry that written_entries returns. With
// no file to open, the claim is an empty array, not an error.
nlohmann::json claimed_table(const std::filesystem::path& clx_dat) {
    nlohmann::json entries = nlohmann::json::array();
    std::ifstream in(clx_dat, std::ios::binary);
    if (!in) {
        return entries;  // the run left no score
    }
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    for (const WrittenEntry& entry : written_entries(table_from_bytes(bytes))) {
        entries.push_back({{"level", entry.level},
                           {"place", entry.place},
                           {"name", entry.name},
                           {"score", entry.score}});
    }
    return entries;
}

}  // namespace

std::optional<RankedRun> start_ranked_run(const std::string& url, const HttpPoster& post,
                                          std::string& error) {
    RankedRun run;
    run.service_url = url;
    // The paths added later begin with a slash, so an address ending in "/" would otherwise give
    // "//api/runs".
    while (!run.service_url.empty() && run.service_url.back() == '/') {
        run.service_url.pop_back();
    }
    const Answer answer = post_json(post, run.service_url, "/api/runs", nlohmann::json::object());
    if (!answer.error.empty()) {
        error = answer.error;
        return std::nullopt;
    }
    const nlohmann::json& body = answer.body;
    // The contains tests must come before the lookups: reading a missing key of a const JSON
    // object is undefined. An unsigned epoch rules out negative and fractional numbers.
    if (answer.status != 201 || !body.is_object() || !body.contains("token") ||
        !body["token"].is_string() || !body.contains("epoch") ||
        !body["epoch"].is_number_unsigned()) {
        error = "the scores service at " + run.service_url +
                " issued no ranked run: " + reason_of(answer);
        return std::nullopt;
    }
    run.token = body["token"].get<std::string>();
    // Must stay ahead of make_run_folder, which joins the token to a path as it is.
    if (!is_plain_token(run.token)) {
        error = "the scores service at " + run.service_url +
                " issued a ranked run whose token is no plain name; nothing was played";
        return std::nullopt;
    }
    // A run is judged by the service's rules only: played by other rules it
    // would wait for its judgement until it expired. A service older than
    // rules versions names none.
    const bool same_rules = !body.contains("rules") ||
                            (body["rules"].is_number_integer() && body["rules"] == RULES_VERSION);
    // Tested before the folder is made, so a refused run leaves nothing on disk. The value is
    // printed with dump because it may be of any JSON type.
    if (!same_rules) {
        error = "the scores service at " + run.service_url + " judges ranked runs by rules " +
                body["rules"].dump() + ", this game plays by rules " +
                std::to_string(RULES_VERSION) +
                " (coilix --rules-version): a ranked run needs a game of the service's rules; "
                "nothing was played";
        return std::nullopt;
    }
    run.epoch_s = body["epoch"].get<std::int64_t>();
    const auto folder = make_run_folder(run.token, error);
    if (!folder) {
        return std::nullopt;
    }
    run.folder = *folder;
    return run;
}

std::string submit_ranked_run(const RankedRun& run, const HttpPoster& post, bool& failed) {
    // Set first, so that each early return below counts as a failure; only an accepted submission
    // clears it.
    failed = true;
    std::ifstream in(run.recording(), std::ios::binary);
    if (!in) {
        return "the ranked run left no recording in " + run.folder.string();
    }
    std::ostringstream recording;
    // The stream is binary, so the service gets the recording byte for byte, without line ends
    // being translated.
    recording << in.rdbuf();
    const nlohmann::json body = {{"token", run.token},
                                 {"recording", recording.str()},
                                 {"claimed", claimed_table(run.folder / HIGH_SCORE_FILE)}};
    const Answer answer = post_json(post, run.service_url, "/api/submissions", body);
    if (!answer.error.empty()) {
        return answer.error + " (the run is kept in " + run.folder.string() + ")";
    }
    // 202 means accepted but not yet judged, so the player gets the page where the verdict will
    // appear. That page is a path, joined to service_url, which has lost its trailing slashes.
    if (answer.status != 202 || !answer.body.is_object() || !answer.body.contains("page") ||
        !answer.body["page"].is_string()) {
        return "the scores service refused the ranked run: " + reason_of(answer);
    }
    failed = false;
    return "ranked run submitted; its verdict and scores: " + run.service_url +
           answer.body["page"].get<std::string>();
}

}  // namespace coilix
