/*
 * Answers the HTTP requests for runs, submissions, leaderboards and recordings by calling the
 * store and wrapping the results as JSON or HTML. run_server parses the listen address, configures
 * the server, lets Api install its routes, binds, hands out a stop function and then blocks while
 * serving. Routes that need the database go through with_database, which borrows a pooled
 * connection for one request and turns a PgError into a 503 or a 500. Requests run on several
 * threads and share just the configuration and the pool.
 */
#include "http_api.h"

#include <httplib.h>

#include <charconv>
#include <iostream>
#include <nlohmann/json.hpp>

#include "pages.h"
#include "pg_pool.h"
#include "store.h"
#include "submission_check.h"

namespace coilix::scores {

namespace {

// Caps the HTML leaderboard and its JSON twin alike, so both show the same rows.
constexpr int LEADERBOARD_ROWS = 100;
constexpr const char* JSON_TYPE = "application/json";
constexpr const char* HTML_TYPE = "text/html; charset=utf-8";
constexpr const char* DEFAULT_PLAYER = "anonymous";

void send_json(httplib::Response& response, int status, const nlohmann::json& body) {
    response.status = status;
    response.set_content(body.dump(), JSON_TYPE);
}

void send_error(httplib::Response& response, int status, const std::string& reason) {
    send_json(response, status, {{"error", reason}});
}

// Accepts a whole positive decimal number and nothing else: "12" gives 12, while "12x", "0", "-3"
// and an empty text give nothing. run_server uses it for the port as well, and so has to treat
// port 0 separately.
std::optional<std::int64_t> id_of(const std::string& text) {
    std::int64_t id = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id);
    if (error != std::errc{} || end != text.data() + text.size() || id <= 0) {
        return std::nullopt;
    }
    return id;
}

// The recording link must keep the shape of the /recordings/ route in install: submission 42 gives
// /recordings/42.txt.
nlohmann::json entry_json(const RankedEntry& row) {
    return {{"rank", row.rank},
            {"level", row.entry.level},
            {"place", row.entry.place},
            {"name", row.entry.name},
            {"score", row.entry.score},
            {"date", row.date},
            {"game_ms", row.game_ms},
            {"submission", row.submission_id},
            {"recording", "/recordings/" + std::to_string(row.submission_id) + ".txt"}};
}

// The installed handlers keep a pointer to this object, so it must stay alive and in place for as
// long as the server handles requests. In run_server it does, as listening ends before api is
// destroyed.
class Api {
  public:
    explicit Api(const ServiceConfig& config)
        : config_(config),
          pool_(config.database, config.db_connections,
                std::chrono::milliseconds(config.db_wait_ms)) {}

    void install(httplib::Server& server);

  private:
    // Runs a handler with a database connection: a database that cannot be
    // reached is 503 with a hint to try again, never a hang.
    template <typename Handler>
    httplib::Server::Handler with_database(Handler handler) {
        // The handler is copied into the closure, which outlives this call. The connection belongs
        // to the try block, so it is already given up when a catch block writes the answer.
        return [this, handler](const httplib::Request& request, httplib::Response& response) {
            try {
                auto connection = pool_.borrow();
                handler(*connection, request, response);
            } catch (const PgError& error) {
                // A lost connection may come back, so the client is told to retry after a second.
                // Other database errors go in full to the log only, and the client gets a general
                // message.
                if (error.connection_lost()) {
                    response.set_header("Retry-After", "1");
                    send_error(response, 503, "the scores database is unavailable; try again");
                } else {
                    std::cerr << "coilix-scores: " << error.what() << std::endl;
                    send_error(response, 500, "the service failed");
                }
            }
        };
    }

    void issue(PgConnection& connection, const httplib::Request& request,
               httplib::Response& response);
    void submit(PgConnection& connection, const httplib::Request& request,
                httplib::Response& response);

    // A reference and not a copy: the configuration passed to run_server must outlive this object.
    const ServiceConfig& config_;
    PgPool pool_;
};

// The body is optional, and without one, or without a "player" in it, the run goes to the default
// player. All checks come before issue_run, so a refused request creates no run. Malformed input,
// such as a number or an empty text for the name, is a 400; a name that name_problem objects to is
// a 422 with its reason.
void Api::issue(PgConnection& connection, const httplib::Request& request,
                httplib::Response& response) {
    std::string player = DEFAULT_PLAYER;
    if (!request.body.empty()) {
        // The false turns off exceptions: bad JSON comes back as a discarded value, which the next
        // line tests. A valid text such as [1] parses but is refused as well, because it is not an
        // object.
        const nlohmann::json body = nlohmann::json::parse(request.body, nullptr, false);
        if (body.is_discarded() || !body.is_object()) {
            send_error(response, 400, "the request is not a JSON object");
            return;
        }
        if (body.contains("player")) {
            if (!body["player"].is_string() || body["player"].get<std::string>().empty()) {
                send_error(response, 400, "\"player\" must be a name");
                return;
            }
            player = body["player"].get<std::string>();
            if (const std::string problem = name_problem(player); !problem.empty()) {
                send_error(response, 422, problem);
                return;
            }
        }
    }
    const IssuedRun run = issue_run(connection, player, config_.rules, config_.limits);
    send_json(response, 201,
              {{"token", run.token},
               {"epoch", run.epoch_s},
               {"rules", run.rules},
               {"expires_at", run.expires_at},
               {"submit", "/api/submissions"}});
}

// Works in two stages that can each refuse with a status and reason of their own: check_submission
// sees just the body and the limits, and store_submission needs the database. The second is
// reached only when the first yielded a Submission, which is what makes the std::get there valid.
void Api::submit(PgConnection& connection, const httplib::Request& request,
                 httplib::Response& response) {
    auto checked = check_submission(request.body, config_.limits);
    if (const auto* refusal = std::get_if<Refusal>(&checked)) {
        send_error(response, refusal->status, refusal->reason);
        return;
    }
    auto stored = store_submission(connection, std::get<Submission>(checked), config_.limits);
    if (const auto* refusal = std::get_if<Refusal>(&stored)) {
        send_error(response, refusal->status, refusal->reason);
        return;
    }
    // 202 and not 201: the recording is stored but not yet judged, as a worker replays it later.
    // The client follows the status address to learn the result.
    const std::string id = std::to_string(std::get<std::int64_t>(stored));
    response.set_header("Location", "/api/submissions/" + id);
    send_json(response, 202,
              {{"id", std::get<std::int64_t>(stored)},
               {"state", "queued"},
               {"status", "/api/submissions/" + id},
               {"page", "/submissions/" + id}});
}

void Api::install(httplib::Server& server) {
    server.Get("/", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(index_page(), HTML_TYPE);
    });
    // The query makes this a check of the database too: when it cannot be reached, with_database
    // answers 503 instead of ok.
    server.Get("/healthz", with_database([](PgConnection& connection, const httplib::Request&,
                                            httplib::Response& response) {
                   connection.exec("SELECT 1");
                   response.set_content("ok\n", "text/plain");
               }));
    server.Post("/api/runs",
                with_database(
                    [this](PgConnection& connection, const httplib::Request& request,
                           httplib::Response& response) { issue(connection, request, response); }));
    server.Post("/api/submissions",
                with_database([this](PgConnection& connection, const httplib::Request& request,
                                     httplib::Response& response) {
                    submit(connection, request, response);
                }));
    // The pattern admits a single digit from 1 to 5, which is why the handler can take the first
    // character without checking it: '3' - '0' is 3. /levels/6 matches no route. The JSON route
    // below relies on the same pattern, so a level with two digits would need both handlers
    // changed.
    server.Get(R"(/levels/([1-5]))",
               with_database([](PgConnection& connection, const httplib::Request& request,
                                httplib::Response& response) {
                   const int level = request.matches[1].str()[0] - '0';
                   response.set_content(
                       level_page(level, leaderboard(connection, level, LEADERBOARD_ROWS)),
                       HTML_TYPE);
               }));
    server.Get(R"(/api/levels/([1-5]))",
               with_database([](PgConnection& connection, const httplib::Request& request,
                                httplib::Response& response) {
                   const int level = request.matches[1].str()[0] - '0';
                   nlohmann::json rows = nlohmann::json::array();
                   for (const RankedEntry& row : leaderboard(connection, level, LEADERBOARD_ROWS)) {
                       rows.push_back(entry_json(row));
                   }
                   send_json(response, 200, {{"level", level}, {"scores", rows}});
               }));
    // One route serves both forms: the optional first group is empty for /submissions/42, which
    // gets a page, and filled for /api/submissions/42, which gets JSON. Eighteen digits always fit
    // a 64-bit number, so of the texts that match, id_of refuses just those worth zero. These get
    // the same 404 as an unknown number, in JSON for either form.
    server.Get(R"(/(api/)?submissions/(\d{1,18}))",
               with_database([](PgConnection& connection, const httplib::Request& request,
                                httplib::Response& response) {
                   const bool api = request.matches[1].length() > 0;
                   const auto id = id_of(request.matches[2].str());
                   const auto status = id ? submission_status(connection, *id) : std::nullopt;
                   if (!status) {
                       send_error(response, 404, "no such submission");
                       return;
                   }
                   if (!api) {
                       response.set_content(submission_page(*status), HTML_TYPE);
                       return;
                   }
                   nlohmann::json scores = nlohmann::json::array();
                   for (const RankedEntry& row : status->scores) {
                       scores.push_back(entry_json(row));
                   }
                   send_json(response, 200,
                             {{"id", status->id},
                              {"state", status->state},
                              {"reason", status->reason},
                              {"game_ms", status->game_ms},
                              {"rules", status->rules},
                              {"scores", scores}});
               }));
    server.Get(R"(/recordings/(\d{1,18})\.txt)",
               with_database([](PgConnection& connection, const httplib::Request& request,
                                httplib::Response& response) {
                   const auto id = id_of(request.matches[1].str());
                   const auto recording = id ? accepted_recording(connection, *id) : std::nullopt;
                   if (!recording) {
                       send_error(response, 404, "no accepted submission has this number");
                       return;
                   }
                   // The file name takes the digits as they stood in the address, so
                   // /recordings/007.txt is saved as coilix-007.txt though it is submission 7. The
                   // route admits digits only, so nothing in it can break the quoted header value.
                   response.set_header(
                       "Content-Disposition",
                       "attachment; filename=\"coilix-" + request.matches[1].str() + ".txt\"");
                   response.set_content(*recording, "text/plain; charset=us-ascii");
               }));
}

}  // namespace

int run_server(const ServiceConfig& config, std::function<void(std::function<void()>)> on_ready) {
    // The last colon separates the port, so a host may contain colons itself: ::1:8080 splits into
    // ::1 and 8080.
    const std::size_t colon = config.listen.rfind(':');
    int port = -1;
    if (colon != std::string::npos) {
        const std::string port_text = config.listen.substr(colon + 1);
        const auto parsed = id_of(port_text);
        // 0 asks for any free port and is tested first because id_of refuses it. 65535 is the
        // highest port accepted; 65536, text or nothing after the colon leaves -1.
        port = port_text == "0" ? 0 : parsed && *parsed < 65536 ? static_cast<int>(*parsed) : -1;
    }
    if (port < 0) {
        std::cerr << "coilix-scores: --listen needs HOST:PORT, not " << config.listen << "\n";
        return 2;
    }
    const std::string host = config.listen.substr(0, colon);
    httplib::Server server;
    const auto threads = static_cast<std::size_t>(config.http_threads);
    // The server takes ownership of the pool made here. The lambda holds its own copy of the
    // thread count.
    server.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    const auto read_timeout_us = config.read_timeout_ms * 1000;
    // The timeout is passed as whole seconds plus the remaining microseconds: 2,500 ms becomes 2 s
    // and 500,000 us.
    server.set_read_timeout(read_timeout_us / 1'000'000, read_timeout_us % 1'000'000);
    server.set_write_timeout(read_timeout_us / 1'000'000, read_timeout_us % 1'000'000);
    // This one takes whole seconds only, so a read timeout of 500 ms would round down to 0; the
    // floor of 1 prevents that.
    server.set_keep_alive_timeout(std::max<std::int64_t>(1, config.read_timeout_ms / 1000));
    server.set_payload_max_length(config.limits.max_body_bytes);
    // An answer goes out as headers and body in two writes; without this the
    // body of a kept-alive connection waits for the client's delayed ACK.
    server.set_tcp_nodelay(true);
    Api api(config);
    api.install(server);
    // From here port holds the port really bound, or a negative number on failure, so the printed
    // address is right even when 0 was asked for.
    if (port == 0) {
        port = server.bind_to_any_port(host);
    } else if (!server.bind_to_port(host, port)) {
        port = -1;
    }
    if (port < 0) {
        std::cerr << "coilix-scores: cannot listen on " << config.listen << "\n";
        return 1;
    }
    std::cout << "coilix-scores: serving http://" << host << ":" << port << "/" << std::endl;
    // Listening starts only after on_ready returns, so it must not wait for the stop itself;
    // main.cpp starts a thread for that. The function handed over refers to the local server and
    // may be called only while run_server is still running.
    on_ready([&server] { server.stop(); });
    return server.listen_after_bind() ? 0 : 1;
}

}  // namespace coilix::scores
