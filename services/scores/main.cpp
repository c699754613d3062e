// coilix-scores: the world high-score service. Every submitted score is a
// recording that a worker replays; only what the replay reproduces counts.
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <functional>
#include <iostream>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "game_rules.h"
#include "http_api.h"
#include "migrate.h"
#include "pg.h"
#include "replay_verifier.h"
#include "service_config.h"
#include "worker.h"

namespace {

using coilix::scores::ServiceConfig;

constexpr int EXIT_BAD_USAGE = 2;

void print_usage(std::ostream& out) {
    out << "usage: coilix-scores migrate|serve|work [--OPTION VALUE]...\n"
           "  migrate   apply the schema's missing versions to the database\n"
           "  serve     the HTTP API and the leaderboard pages\n"
           "  work      verify submitted recordings by replaying them\n"
           "Options, each also an environment variable:\n"
        << coilix::scores::config_usage();
}

// SIGTERM and SIGINT, blocked in every thread and taken by one that stops
// the command, so that a stop never interrupts a transaction halfway.
class StopSignals {
  public:
    StopSignals() {
        sigemptyset(&signals_);
        sigaddset(&signals_, SIGTERM);
        sigaddset(&signals_, SIGINT);
        pthread_sigmask(SIG_BLOCK, &signals_, nullptr);
    }
    void on_stop(std::function<void()> stop) {
        waiter_ = std::thread([this, stop = std::move(stop)] {
            int signal = 0;
            sigwait(&signals_, &signal);
            stop();
        });
        waiter_.detach();
    }

  private:
    sigset_t signals_{};
    std::thread waiter_{};
};

std::string default_worker_name() {
    char host[256] = {};
    ::gethostname(host, sizeof host - 1);
    return std::string(host) + ":" + std::to_string(::getpid());
}

// The rules version of the configured game, or of the one built alongside,
// or else the linked one; empty error when it was found.
std::string find_rules(ServiceConfig& config) {
    const std::string game = config.game.empty() ? coilix::scores::built_game() : config.game;
    if (game.empty()) {
        config.rules = coilix::scores::linked_rules();
        return {};
    }
    const auto rules = coilix::scores::rules_of_game(game);
    if (const auto* problem = std::get_if<std::string>(&rules)) {
        return *problem;
    }
    config.rules = std::get<int>(rules);
    return {};
}

int run(const std::vector<std::string>& args) {
    if (args.empty() || args[0] == "--help" || args[0] == "-h") {
        print_usage(args.empty() ? std::cerr : std::cout);
        return args.empty() ? EXIT_BAD_USAGE : 0;
    }
    ServiceConfig config;
    const std::string error =
        coilix::scores::load_config(std::vector<std::string>(args.begin() + 1, args.end()), config);
    if (!error.empty()) {
        std::cerr << "coilix-scores: " << error << "\n";
        print_usage(std::cerr);
        return EXIT_BAD_USAGE;
    }
    if (config.worker_name.empty()) {
        config.worker_name = default_worker_name();
    }
    const std::string& command = args[0];
    if (command == "serve" || command == "work") {
        if (const std::string problem = find_rules(config); !problem.empty()) {
            std::cerr << "coilix-scores: " << problem << "\n";
            return 1;
        }
    }
    // The worker replays with the game whose rules it just read.
    if (config.game.empty()) {
        config.game = coilix::scores::default_game_path();
    }
    StopSignals signals;
    if (command == "migrate") {
        std::cout << coilix::scores::migrate(config.database);
        return 0;
    }
    if (command == "serve") {
        return coilix::scores::run_server(
            config, [&signals](std::function<void()> stop) { signals.on_stop(std::move(stop)); });
    }
    if (command == "work") {
        std::atomic<bool> stop{false};
        signals.on_stop([&stop] { stop = true; });
        return coilix::scores::run_worker(config, stop);
    }
    std::cerr << "coilix-scores: unknown command " << command << "\n";
    print_usage(std::cerr);
    return EXIT_BAD_USAGE;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return run(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const coilix::scores::PgError& error) {
        std::cerr << "coilix-scores: " << error.what() << "\n";
    } catch (const std::exception& error) {
        std::cerr << "coilix-scores: " << error.what() << "\n";
    }
    return 1;
}
