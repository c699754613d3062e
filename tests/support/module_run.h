#pragma once

// Runs a copy of the program laid out as an install, for the tests of its
// modules: where each is found, the one line a missing or broken one gives,
// and which shared objects a run loads.

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "support/headless_run.h"

namespace coilix::testing {

struct Outcome {
    int status{-1};
    std::string error_text{};
    std::string output_text{};
};

// A started program: its process, and where its output goes.
struct StartedProgram {
    pid_t pid{-1};
    std::filesystem::path error_log{};
    std::filesystem::path output_log{};
};

constexpr int SECONDS_BEFORE_ALARM = 60;

// Starts program with arguments in folder, standard output and error kept,
// a window's start bound to fail the same way everywhere: no display, and a
// video driver that SDL does not have (which also proves SDL was reached).
// HOME and the per-user folders are the folder itself.
inline StartedProgram start_windowless(const std::filesystem::path& folder,
                                       const std::filesystem::path& program,
                                       const std::vector<std::string>& args,
                                       const std::function<void()>& before_start = {}) {
    StartedProgram started{-1, folder / "stderr.txt", folder / "stdout.txt"};
    // Everything the child needs is made before fork(): between fork() and
    // exec() it only sets its environment and its files.
    std::vector<std::string> all{program.string()};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& arg : all) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    started.pid = ::fork();
    if (started.pid == 0) {
        if (::chdir(folder.c_str()) != 0 ||
            std::freopen(started.error_log.c_str(), "w", stderr) == nullptr ||
            std::freopen(started.output_log.c_str(), "w", stdout) == nullptr) {
            ::_exit(127);
        }
        ::unsetenv("DISPLAY");
        ::unsetenv("WAYLAND_DISPLAY");
        ::unsetenv("XDG_RUNTIME_DIR");
        ::setenv("HOME", folder.c_str(), 1);
        ::setenv("XDG_DATA_HOME", (folder / "data").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
        ::setenv("SDL_VIDEODRIVER", "none", 1);
        ::setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
        if (before_start) {
            before_start();
        }
        // A program that somehow waited forever ends with SIGALRM, a failure.
        ::alarm(SECONDS_BEFORE_ALARM);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    return started;
}

// The program's outcome once it has ended; with wait false, an outcome with
// status -1 while it still runs.
inline Outcome outcome_of(const StartedProgram& started, bool wait = true) {
    Outcome outcome;
    int status = 0;
    if (started.pid > 0 && ::waitpid(started.pid, &status, wait ? 0 : WNOHANG) == started.pid) {
        outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        outcome.error_text = HeadlessRun::text_of(started.error_log);
        outcome.output_text = HeadlessRun::text_of(started.output_log);
    }
    return outcome;
}

inline Outcome run_windowless(const std::filesystem::path& folder,
                              const std::filesystem::path& program,
                              const std::vector<std::string>& args,
                              const std::function<void()>& before_start = {}) {
    return outcome_of(start_windowless(folder, program, args, before_start));
}

#ifdef COILIX_MODULE_RELATIVE_DIR
// A copy of the program in bin/ of a scratch folder, set up like an install.
class ProgramCopy {
  public:
    ProgramCopy() {
        bin_ = run_.dir() / "bin";
        std::filesystem::create_directories(bin_);
        std::filesystem::copy_file(COILIX_EXE, program());
    }
    std::filesystem::path program() const { return bin_ / "coilix"; }
    std::filesystem::path bin() const { return bin_; }
    // The private library folder of the installed layout.
    std::filesystem::path library_folder() const {
        return (bin_ / COILIX_MODULE_RELATIVE_DIR).lexically_normal();
    }
    std::filesystem::path root() const { return run_.dir(); }

  private:
    HeadlessRun run_{};
    std::filesystem::path bin_{};
};
#endif

inline void put_bytes(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// A copy of the real module at module that lacks its last cut_bytes, as a
// copy or an update cut off halfway leaves it.
inline void put_cut_module(const std::filesystem::path& module, const std::filesystem::path& path,
                           std::uintmax_t cut_bytes) {
    std::filesystem::copy_file(module, path);
    std::filesystem::resize_file(path, std::filesystem::file_size(path) - cut_bytes);
}

// The shared objects the dynamic loader loaded in a run, from its own log.
inline std::vector<std::string> loaded_objects(const std::filesystem::path& folder,
                                               const std::filesystem::path& program,
                                               const std::vector<std::string>& args,
                                               Outcome& outcome) {
    const std::filesystem::path log_stem = folder / "loader";
    outcome = run_windowless(folder, program, args, [&log_stem] {
        ::setenv("LD_DEBUG", "files", 1);
        ::setenv("LD_DEBUG_OUTPUT", log_stem.c_str(), 1);
    });
    std::vector<std::string> objects;
    for (const std::filesystem::directory_entry& entry :
         std::filesystem::directory_iterator(folder)) {
        if (entry.path().filename().string().rfind("loader.", 0) != 0) {
            continue;
        }
        std::istringstream lines(HeadlessRun::text_of(entry.path()));
        std::string line;
        while (std::getline(lines, line)) {
            const std::size_t at = line.find("file=");
            if (at != std::string::npos) {
                objects.push_back(line.substr(at + 5, line.find(' ', at) - at - 5));
            }
        }
        std::filesystem::remove(entry.path());
    }
    return objects;
}

}  // namespace coilix::testing
