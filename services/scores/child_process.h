#pragma once

// Runs a program in a child process under limits of processor time, memory,
// file size, open files and wall-clock time, with no shell in between, and
// tells how it ended. A child that overruns a limit is stopped and reaped,
// with everything it started in its process group.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace coilix::scores {

struct ChildLimits {
    std::int64_t cpu_s{10};
    // Address space; 0 leaves it unlimited.
    std::int64_t memory_mb{512};
    // The largest file the child may write.
    std::int64_t file_kb{1024};
    std::int64_t open_files{64};
    std::int64_t wall_ms{20'000};
    // Output beyond this is read and dropped.
    std::size_t output_bytes{64 * 1024};
};

enum class ChildEnd {
    exited,       // status is the exit status
    signalled,    // status is the signal
    cpu_limit,    // stopped at limits.cpu_s of processor time
    file_limit,   // stopped when writing past limits.file_kb
    wall_limit,   // killed at limits.wall_ms
    not_started,  // error says why
};

struct ChildOutcome {
    ChildEnd end{ChildEnd::not_started};
    int status{0};
    std::string output{};  // standard output and error, at most output_bytes
    std::int64_t peak_memory_kb{0};
    std::string error{};
};

// Runs program (a path, not looked up in PATH) with args in folder, standard input
// closed, no other descriptor of this process open, and this process's
// environment without the service's settings and libpq's.
ChildOutcome run_child(const std::string& program, const std::vector<std::string>& args,
                       const std::string& folder, const ChildLimits& limits);

}  // namespace coilix::scores
