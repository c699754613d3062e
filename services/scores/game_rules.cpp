/*
 * Finds the rules version by running the game program with one option and parsing the single
 * number it prints. rules_of_game spawns the program with its standard output on a pipe,
 * read_and_wait drains that pipe and reaps the child, and the text must then be a whole positive
 * number. built_game and linked_rules supply the fallbacks for when no game is configured.
 */
#include "game_rules.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>

#include "shell/rules_version.h"

extern char** environ;

namespace coilix::scores {

namespace {

// The answer is one short line; more than this is not a rules version.
constexpr std::size_t MAX_ANSWER_BYTES = 64;

// Reads the child's output up to the limit, then waits for it; its exit
// status, or -1 when it did not exit normally.
int read_and_wait(int from_child, pid_t child, std::string& output) {
    // One byte more than the limit, so that a single read can already show that the answer is too
    // long.
    char buffer[MAX_ANSWER_BYTES + 1] = {};
    for (;;) {
        const ssize_t n = ::read(from_child, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        output.append(buffer, static_cast<std::size_t>(n));
        // The pipe is closed before the wait, so a child that keeps printing gets a write error or
        // SIGPIPE instead of blocking on a full pipe and holding up waitpid forever.
        if (output.size() > MAX_ANSWER_BYTES) {
            break;
        }
    }
    ::close(from_child);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

std::variant<int, std::string> rules_of_game(const std::string& game_path) {
    const std::string asked = game_path + " --rules-version";
    int pipe_ends[2] = {-1, -1};
    if (::pipe(pipe_ends) != 0) {
        return "cannot run " + asked + ": " + std::strerror(errno);
    }
    // These run in the child in the order they are added: the pipe must become standard output
    // before its original ends are closed.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipe_ends[0]);
    posix_spawn_file_actions_addclose(&actions, pipe_ends[1]);
    std::string program = game_path;
    std::string option = "--rules-version";
    char* argv[] = {program.data(), option.data(), nullptr};
    pid_t child = 0;
    const int spawned = ::posix_spawn(&child, game_path.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe_ends[1]);
    // posix_spawn returns the error number itself, so spawned is used here and not errno.
    if (spawned != 0) {
        ::close(pipe_ends[0]);
        return "cannot run " + asked + ": " + std::strerror(spawned);
    }
    std::string output;
    const int status = read_and_wait(pipe_ends[0], child, output);
    if (status != 0) {
        return asked + " failed (exit status " + std::to_string(status) +
               "): is it a Coilix game with ranked runs?";
    }
    while (!output.empty() && (output.back() == '\n' || output.back() == '\r')) {
        output.pop_back();
    }
    int rules = 0;
    const auto [end, error] = std::from_chars(output.data(), output.data() + output.size(), rules);
    // The whole text must be the number: "7\r\n" was trimmed to "7" and passes, while "7a", "0"
    // and an empty answer are refused.
    if (output.empty() || error != std::errc{} || end != output.data() + output.size() ||
        rules < 1) {
        return asked + " did not print a rules version";
    }
    return rules;
}

std::string built_game() {
#ifdef COILIX_SCORES_BUILT_GAME
    // The path is fixed at build time, so the program may have gone since; one that cannot be
    // executed counts as absent.
    if (::access(COILIX_SCORES_BUILT_GAME, X_OK) == 0) {
        return COILIX_SCORES_BUILT_GAME;
    }
#endif
    return {};
}

int linked_rules() {
    return RULES_VERSION;
}

}  // namespace coilix::scores
