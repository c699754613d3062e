#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "service_limits.h"

namespace coilix::scores {

// Everything the service's commands are told, from options (--name VALUE)
// over environment variables (COILIX_SCORES_NAME) over the defaults.
struct ServiceConfig {
    // A libpq connection string or URL.
    std::string database{"dbname=coilix_scores"};
    // Where `serve` listens, HOST:PORT; port 0 picks a free one.
    std::string listen{"127.0.0.1:8080"};
    // Requests served at once. A client that sends nothing holds its thread
    // until read_timeout_ms; this many such clients still leave threads for
    // others (in deployment the proxy holds slow clients and sends whole
    // requests).
    int http_threads{128};
    std::int64_t read_timeout_ms{5'000};
    // Connections to the database that `serve` keeps; a request waits for
    // one at most db_wait_ms, then gets 503.
    int db_connections{8};
    std::int64_t db_wait_ms{2'000};
    // How often an idle worker looks for jobs without being woken: a job
    // whose worker died is found within this after the database lets it go.
    std::int64_t poll_ms{1'000};
    // A worker's name in the verdicts it writes; default host:pid.
    std::string worker_name{};
    // For fault drills: a worker holds each claimed job this long before
    // replaying it.
    std::int64_t hold_ms{0};
    // The game program: runs are issued under its rules version and judged
    // by replaying them with it (`GAME --rules-version`); empty for the one
    // built or installed beside this program.
    std::string game{};
    // The rules version read from the game at start; not an option.
    int rules{0};
    Limits limits{};
};

// Reads the environment, then the options; empty error when they are good.
std::string load_config(const std::vector<std::string>& options, ServiceConfig& config);

// The options and variables, one a line, for the usage text.
std::string config_usage();

}  // namespace coilix::scores
