// Verification throughput of the scores service: the replay of a ten-minute
// level-5 recording as a worker does it (the game program in a child process
// under its limits, in an empty folder of its own), replays a second on one
// thread and on every core, median of the rounds; beside it the headless
// runner's own run of the same recording through a shell.
//
//   scores_verify_bench COILIX_EXE [rounds]     (default 15)

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "process_cpu.h"
#include "replay_verifier.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::int64_t EPOCH_S = 1'700'000'000;
constexpr std::int64_t GAME_MS = 600'000;
constexpr std::int64_t MAX_GAME_MS = 3 * 3600 * 1000;

// Level 5 (four presses of L), then a key every 250 ms for ten minutes: turns
// while a round runs, P to start the next after a death, a name when asked.
std::string level5_recording() {
    std::string keys = "# epoch " + std::to_string(EPOCH_S) + "\n0 l\n10 l\n20 l\n30 l\n";
    const char* const pattern[] = {"p", "up", "left", "down", "right", "up", "right", "enter"};
    int step = 0;
    for (std::int64_t time_ms = 1000; time_ms <= GAME_MS; time_ms += 250) {
        keys += std::to_string(time_ms) + " " + pattern[step++ % 8] + "\n";
    }
    return keys;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Replays a second with `threads` threads each replaying `each` times.
double replays_per_second(const std::string& recording, const coilix::scores::ReplaySetup& setup,
                          unsigned threads, int each) {
    const auto start = Clock::now();
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < threads; ++t) {
        workers.emplace_back([&] {
            for (int i = 0; i < each; ++i) {
                const auto result = coilix::scores::replay_recording(recording, EPOCH_S, setup);
                if (!std::holds_alternative<coilix::scores::ReplayResult>(result)) {
                    std::abort();
                }
            }
        });
    }
    for (std::thread& worker : workers) {
        worker.join();
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return static_cast<double>(threads) * each / seconds;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: scores_verify_bench COILIX_EXE [rounds]\n");
        return 2;
    }
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 15;
    const std::string recording = level5_recording();
    coilix::scores::ReplaySetup setup;
    setup.game = argv[1];
    setup.max_game_ms = MAX_GAME_MS;
    const auto first = coilix::scores::replay_recording(recording, EPOCH_S, setup);
    if (const auto* failure = std::get_if<coilix::scores::ReplayFailure>(&first)) {
        std::fprintf(stderr, "the replay failed: %s\n", failure->reason.c_str());
        return 1;
    }
    const auto& result = std::get<coilix::scores::ReplayResult>(first);
    std::printf("recording: %zu bytes, game time %.1f s, %zu table entries\n", recording.size(),
                static_cast<double>(result.game_ms) / 1000.0, result.table.size());

    const std::string script_path = "/tmp/coilix-verify-bench-" + std::to_string(getpid()) + ".txt";
    std::ofstream(script_path) << recording;
    const unsigned cores = std::max(1U, std::thread::hardware_concurrency());
    std::vector<double> one, all, runner_ms, cpu_ms;
    constexpr int EACH = 10;
    for (int round = 0; round < rounds; ++round) {
        const double cpu_before = cpu_seconds_with_children();
        one.push_back(replays_per_second(recording, setup, 1, EACH));
        cpu_ms.push_back((cpu_seconds_with_children() - cpu_before) * 1000.0 / EACH);
        all.push_back(replays_per_second(recording, setup, cores, EACH));
        // The headless runner as a whole process, in a fresh folder.
        const std::string command = "cd /tmp && d=$(mktemp -d) && cd $d && " +
                                    std::string(argv[1]) + " --headless --script " + script_path +
                                    " --epoch " + std::to_string(EPOCH_S) + " --max-ms " +
                                    std::to_string(MAX_GAME_MS) + " >/dev/null 2>&1; rm -rf $d";
        const auto start = Clock::now();
        if (std::system(command.c_str()) != 0) {
            std::abort();
        }
        runner_ms.push_back(
            std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::remove(script_path.c_str());
    const double one_rate = median(one);
    std::printf("replays a second, one thread: %.1f (%.2f ms each)\n", one_rate, 1000.0 / one_rate);
    std::printf("processor time per replay: %.2f ms (%.1f replays a second a free core)\n",
                median(cpu_ms), 1000.0 / median(cpu_ms));
    std::printf("replays a second, %u threads: %.1f\n", cores, median(all));
    std::printf("headless runner, whole process: %.2f ms (replay / runner: %.2f)\n",
                median(runner_ms), (1000.0 / one_rate) / median(runner_ms));
    return 0;
}
