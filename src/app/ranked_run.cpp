#include "app/ranked_run.h"

#include <httplib.h>

#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>
#include <vector>

#include "platform/os/user_folders.h"
#include "scores/high_score_file.h"
#include "scores/written_entries.h"

namespace coilix {

namespace {

constexpr int CONNECT_TIMEOUT_S = 5;
constexpr int ANSWER_TIMEOUT_S = 30;

struct Answer {
    int status{0};
    nlohmann::json body{};
    std::string error{};  // set when there was no answer
};

Answer post_json(const std::string& base_url, const std::string& path, const nlohmann::json& body) {
    httplib::Client client(base_url);
    client.set_connection_timeout(CONNECT_TIMEOUT_S, 0);
    client.set_read_timeout(ANSWER_TIMEOUT_S, 0);
    client.set_write_timeout(ANSWER_TIMEOUT_S, 0);
    if (!client.is_valid()) {
        return {0, {}, "not a service address: " + base_url};
    }
    const auto result = client.Post(path, body.dump(), "application/json");
    if (!result) {
        const bool timed_out = result.error() == httplib::Error::ConnectionTimeout ||
                               result.error() == httplib::Error::Read;
        return {0,
                {},
                "cannot reach the scores service at " + base_url +
                    (timed_out ? ": no answer in time" : ": the connection failed")};
    }
    Answer answer;
    answer.status = result->status;
    answer.body = nlohmann::json::parse(result->body, nullptr, false);
    return answer;
}

std::string reason_of(const Answer& answer) {
    if (answer.body.is_object() && answer.body.contains("error") &&
        answer.body["error"].is_string()) {
        return answer.body["error"].get<std::string>();
    }
    return "status " + std::to_string(answer.status);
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
    if (failure || !std::filesystem::is_empty(folder, failure)) {
        error = "cannot make the ranked run's folder " + folder.string() +
                (failure ? ": " + failure.message() : ": it is not empty");
        return std::nullopt;
    }
    return folder;
}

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

std::optional<RankedRun> start_ranked_run(const std::string& url, std::string& error) {
    RankedRun run;
    run.service_url = url;
    while (!run.service_url.empty() && run.service_url.back() == '/') {
        run.service_url.pop_back();
    }
    const Answer answer = post_json(run.service_url, "/api/runs", nlohmann::json::object());
    if (!answer.error.empty()) {
        error = answer.error;
        return std::nullopt;
    }
    const nlohmann::json& body = answer.body;
    if (answer.status != 201 || !body.is_object() || !body.contains("token") ||
        !body["token"].is_string() || !body.contains("epoch") ||
        !body["epoch"].is_number_unsigned()) {
        error = "the scores service at " + run.service_url +
                " issued no ranked run: " + reason_of(answer);
        return std::nullopt;
    }
    run.token = body["token"].get<std::string>();
    run.epoch_s = body["epoch"].get<std::int64_t>();
    const auto folder = make_run_folder(run.token, error);
    if (!folder) {
        return std::nullopt;
    }
    run.folder = *folder;
    return run;
}

std::string submit_ranked_run(const RankedRun& run, bool& failed) {
    failed = true;
    std::ifstream in(run.recording(), std::ios::binary);
    if (!in) {
        return "the ranked run left no recording in " + run.folder.string();
    }
    std::ostringstream recording;
    recording << in.rdbuf();
    const nlohmann::json body = {{"token", run.token},
                                 {"recording", recording.str()},
                                 {"claimed", claimed_table(run.folder / HIGH_SCORE_FILE)}};
    const Answer answer = post_json(run.service_url, "/api/submissions", body);
    if (!answer.error.empty()) {
        return answer.error + " (the run is kept in " + run.folder.string() + ")";
    }
    if (answer.status != 202 || !answer.body.is_object() || !answer.body.contains("page") ||
        !answer.body["page"].is_string()) {
        return "the scores service refused the ranked run: " + reason_of(answer);
    }
    failed = false;
    return "ranked run submitted; its verdict and scores: " + run.service_url +
           answer.body["page"].get<std::string>();
}

}  // namespace coilix
