/*
 * Starts a program with fork and exec, collects what it prints and turns the way it ended into one
 * ChildOutcome. run_child prepares the arguments, environment and limits first, because
 * become_program, which runs in the forked child, may not allocate. Two pipes lead back: one
 * carries the program's output, the other a StartFailure, and that one stays empty when exec
 * succeeds. A single deadline, fixed before the fork, covers both read_output and wait_until.
 * Neither of them reaps the child, so its pid stays reserved until run_child has killed the group
 * and called wait4.
 */
#include "child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <thread>

namespace coilix::scores {

namespace {

using Clock = std::chrono::steady_clock;

// What the child sends back through its error pipe when it cannot become
// the program: the step that failed and its errno.
struct StartFailure {
    int step{0};
    int error_number{0};
};

// The step crosses the pipe as a plain int. start_error has a text for the first two and words
// whatever else arrives as a failed exec.
enum StartStep : int { CHANGE_FOLDER = 1, SET_LIMIT = 2, EXECUTE = 3 };

struct ResourceLimit {
    int resource{0};
    rlimit value{};
};

std::vector<ResourceLimit> resource_limits(const ChildLimits& limits) {
    // rlim_t is unsigned, so a negative setting cast directly would become an enormous limit; here
    // -1 becomes 0, the strictest one.
    const auto whole = [](std::int64_t value) {
        return static_cast<rlim_t>(std::max<std::int64_t>(value, 0));
    };
    // SIGXCPU at the soft limit; the hard one, a second later, kills a child
    // that catches it.
    std::vector<ResourceLimit> all{
        {RLIMIT_CPU, {whole(limits.cpu_s), whole(limits.cpu_s + 1)}},
        {RLIMIT_FSIZE, {whole(limits.file_kb) * 1024, whole(limits.file_kb) * 1024}},
        {RLIMIT_NOFILE, {whole(limits.open_files), whole(limits.open_files)}},
        {RLIMIT_CORE, {0, 0}},
    };
    // 512 becomes 536,870,912 bytes. With 0 or less no entry is added, and the child keeps the
    // address-space limit it inherits from this process.
    if (limits.memory_mb > 0) {
        const rlim_t bytes = whole(limits.memory_mb) * 1024 * 1024;
        all.push_back({RLIMIT_AS, {bytes, bytes}});
    }
    return all;
}

[[noreturn]] void fail_start(int error_pipe, int step) {
    // errno is copied before another call can change it. The record is a few bytes, well below the
    // size up to which a pipe write is atomic, so the parent reads it whole.
    const StartFailure failure{step, errno};
    [[maybe_unused]] const ssize_t written = ::write(error_pipe, &failure, sizeof failure);
    ::_exit(127);
}

// In the child after fork: only calls that are safe there, nothing allocated.
[[noreturn]] void become_program(char* const* argv, char* const* environment, const char* folder,
                                 int output_pipe, int error_pipe,
                                 const std::vector<ResourceLimit>& limits) {
    ::setpgid(0, 0);
    // A signal mask survives both fork and exec, and main.cpp blocks SIGTERM and SIGINT for its
    // threads. Without this reset the program would start with them blocked too.
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::dup2(output_pipe, STDOUT_FILENO);
    ::dup2(output_pipe, STDERR_FILENO);
    ::close(STDIN_FILENO);
    // Every descriptor past the three, the error pipe among them, closes
    // at exec: the database's socket must not reach the program.
    ::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
    if (::chdir(folder) != 0) {
        fail_start(error_pipe, CHANGE_FOLDER);
    }
    for (const ResourceLimit& limit : limits) {
        if (::setrlimit(limit.resource, &limit.value) != 0) {
            fail_start(error_pipe, SET_LIMIT);
        }
    }
    ::execve(argv[0], argv, environment);
    // execve returns only when it has failed, so getting here is itself the error.
    fail_start(error_pipe, EXECUTE);
}

// This process's environment without the service's settings and libpq's,
// which may hold the database's password.
std::vector<std::string> child_environment() {
    std::vector<std::string> kept;
    for (char** variable = environ; *variable != nullptr; ++variable) {
        const std::string_view text(*variable);
        // The match is by prefix: PGPASSWORD goes, and so does any other variable whose name
        // begins with PG.
        if (!text.starts_with("COILIX_SCORES_") && !text.starts_with("PG")) {
            kept.emplace_back(text);
        }
    }
    return kept;
}

std::string start_error(const StartFailure& failure) {
    const char* step = failure.step == CHANGE_FOLDER ? "cannot enter its folder"
                       : failure.step == SET_LIMIT   ? "cannot set its limits"
                                                     : "cannot be run";
    return std::string("the program ") + step + ": " + std::strerror(failure.error_number);
}

// Negative once the deadline has passed. The fraction is cut off, so the last 0.9 ms already count
// as 0.
std::int64_t milliseconds_until(Clock::time_point deadline) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
}

// Reads the child's output until it closes or the deadline; false at the
// deadline.
bool read_output(int output_pipe, Clock::time_point deadline, std::size_t cap,
                 std::string& output) {
    std::array<char, 4096> buffer{};
    while (true) {
        const std::int64_t left_ms = milliseconds_until(deadline);
        if (left_ms <= 0) {
            return false;
        }
        // Waiting a second at most keeps the timeout within poll's int however far the deadline
        // is; an empty wait goes round and checks the deadline again.
        pollfd readable{output_pipe, POLLIN, 0};
        const int ready =
            ::poll(&readable, 1, static_cast<int>(std::min<std::int64_t>(left_ms, 1000)));
        if (ready < 0 && errno != EINTR) {
            return true;
        }
        if (ready <= 0) {
            continue;
        }
        const ssize_t got = ::read(output_pipe, buffer.data(), buffer.size());
        if (got == 0 || (got < 0 && errno != EINTR && errno != EAGAIN)) {
            return true;
        }
        if (got > 0) {
            // Past the cap, reading goes on but nothing is kept, so a talkative child never blocks
            // on a full pipe. With a cap of 65,536 and 65,000 bytes held, room is 536 and the rest
            // of a 4,096-byte read is dropped. The inner min keeps the unsigned subtraction from
            // wrapping.
            const std::size_t room = cap - std::min(cap, output.size());
            output.append(buffer.data(), std::min(room, static_cast<std::size_t>(got)));
        }
    }
}

// Waits for the child to end until the deadline; false at the deadline.
// Without a process descriptor (an old kernel), looks every few ms.
bool wait_until(pid_t pid, Clock::time_point deadline) {
    const auto ended = [pid] {
        // WNOWAIT leaves the ended child unreaped, for wait4 to collect its status and usage. With
        // WNOHANG a child still running leaves the zeroed si_pid at 0, so only a real end matches
        // pid. A failing waitid counts as ended, since waiting longer would show nothing new.
        siginfo_t info{};
        return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0 ||
               info.si_pid == pid;
    };
    const int process = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    constexpr auto LOOK_EVERY = std::chrono::milliseconds(2);
    bool done = ended();
    while (!done && Clock::now() < deadline) {
        if (process >= 0) {
            // The descriptor becomes readable when the child ends. The timeout is at least 1 ms
            // because a remainder below that truncates to 0 and would make the loop spin.
            pollfd readable{process, POLLIN, 0};
            ::poll(&readable, 1,
                   static_cast<int>(std::max<std::int64_t>(milliseconds_until(deadline), 1)));
        } else {
            std::this_thread::sleep_for(LOOK_EVERY);
        }
        done = ended();
    }
    if (process >= 0) {
        ::close(process);
    }
    return done;
}

// Each part loses its fraction: 6.7 s of user and 4.6 s of system time count as 10. Less than two
// seconds go missing in all, so a child killed at the hard limit of cpu_s + 1 still counts as at
// least cpu_s.
std::int64_t cpu_seconds(const rusage& usage) {
    return static_cast<std::int64_t>(usage.ru_utime.tv_sec) +
           static_cast<std::int64_t>(usage.ru_stime.tv_sec);
}

}  // namespace

ChildOutcome run_child(const std::string& program, const std::vector<std::string>& args,
                       const std::string& folder, const ChildLimits& limits) {
    ChildOutcome outcome;
    // The child runs in folder: a relative path is this process's.
    std::error_code ignored;
    std::vector<std::string> words{std::filesystem::absolute(program, ignored).string()};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // argv points into the strings of words, and environment below into those of variables.
    // Neither vector may change from here until the fork, or the pointers would dangle.
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    std::vector<std::string> variables = child_environment();
    std::vector<char*> environment;
    for (std::string& variable : variables) {
        environment.push_back(variable.data());
    }
    environment.push_back(nullptr);
    const std::vector<ResourceLimit> resource = resource_limits(limits);

    int output_pipe[2] = {-1, -1};
    int error_pipe[2] = {-1, -1};
    if (::pipe2(output_pipe, O_CLOEXEC) != 0) {
        outcome.error = std::string("no pipe for the program's output: ") + std::strerror(errno);
        return outcome;
    }
    if (::pipe2(error_pipe, O_CLOEXEC) != 0) {
        outcome.error = std::string("no pipe for the program's start: ") + std::strerror(errno);
        ::close(output_pipe[0]);
        ::close(output_pipe[1]);
        return outcome;
    }
    // Taken before the fork, so the time the child needs to start counts against wall_ms.
    const auto deadline = Clock::now() + std::chrono::milliseconds(limits.wall_ms);
    const pid_t pid = ::fork();
    if (pid == 0) {
        become_program(argv.data(), environment.data(), folder.c_str(), output_pipe[1],
                       error_pipe[1], resource);
    }
    ::close(output_pipe[1]);
    ::close(error_pipe[1]);
    if (pid < 0) {
        outcome.error = std::string("cannot start a process: ") + std::strerror(errno);
        ::close(output_pipe[0]);
        ::close(error_pipe[0]);
        return outcome;
    }
    // Also here, so that the group exists before it may be killed.
    ::setpgid(pid, pid);

    // A child can close its output and run on, so the end of the output is not enough and
    // wait_until follows with what is left of the time.
    const bool in_time =
        read_output(output_pipe[0], deadline, limits.output_bytes, outcome.output) &&
        wait_until(pid, deadline);
    // Whatever the child left running in its group goes with it.
    ::kill(-pid, SIGKILL);
    // Reaping comes after the group kill: once wait4 returns, the system may give the pid to
    // another process.
    int status = 0;
    rusage usage{};
    while (::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    ::close(output_pipe[0]);
    StartFailure failure{};
    // This read does not wait for the child: it is dead and this process closed its own write end.
    // After a successful exec the pipe is empty and got is 0.
    const ssize_t got = ::read(error_pipe[0], &failure, sizeof failure);
    ::close(error_pipe[0]);
    outcome.peak_memory_kb = usage.ru_maxrss;

    // The order decides the verdict. A child that failed to start exits with 127, which would pass
    // for the program's own status, and one killed at the deadline shows the SIGKILL sent above.
    if (got == static_cast<ssize_t>(sizeof failure)) {
        outcome.error = start_error(failure);
    } else if (!in_time) {
        outcome.end = ChildEnd::wall_limit;
    } else if (WIFEXITED(status)) {
        outcome.end = ChildEnd::exited;
        outcome.status = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        const int signal = WTERMSIG(status);
        outcome.status = signal;
        // With cpu_s at 10, SIGXCPU comes at 10 s and SIGKILL at 11 s if the child caught the
        // first. A SIGKILL after less processor time came from elsewhere and is reported as
        // signalled.
        if (signal == SIGXCPU || (signal == SIGKILL && cpu_seconds(usage) >= limits.cpu_s)) {
            outcome.end = ChildEnd::cpu_limit;
        } else if (signal == SIGXFSZ) {
            outcome.end = ChildEnd::file_limit;
        } else {
            outcome.end = ChildEnd::signalled;
        }
    }
    return outcome;
}

}  // namespace coilix::scores
