/*
 * HeadlessRun owns a scratch directory, and each run forks a child that changes into it, so the
 * bare file names on the command line land there. The parent waits for the child to end and only
 * then reads its files back into a HeadlessResult. Both ways of running go through run_command(),
 * which also applies the wrapper command and the child step stored beforehand, so these must be
 * set before the run they are meant for. Files stay in place between runs of one object until its
 * destructor removes them.
 */
#pragma once

// Runs the real program headless in a fresh directory of its own: a key
// script in; exit status, standard error, screens, tone log and clx.dat out.

#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/frame_buffer.h"

namespace coilix::testing {

struct ToneCall {
    std::int64_t time_ms{0};
    int freq_hz{0};  // 0: the tone was stopped
    bool operator==(const ToneCall&) const = default;
};

struct HeadlessResult {
    int exit_status{-1};
    std::string error_text{};
    std::vector<ToneCall> tones{};
    // Each requested time has an entry, even when its file was missing or had the wrong size; the
    // screen is then a default FrameBuffer.
    std::map<std::int64_t, FrameBuffer> shots{};  // by virtual time
    FrameBuffer end_screen{};
    // No value means the run left no regular file of that name, which is not the same as an empty
    // vector from a file of zero bytes.
    std::optional<std::vector<std::uint8_t>> clx_dat{};
};

// A folder or a fifo counts as absent, like a missing file. The error_code overload keeps a failed
// lookup from throwing.
inline std::optional<std::vector<std::uint8_t>> read_bytes(const std::filesystem::path& path) {
    std::error_code ignored;
    if (!std::filesystem::is_regular_file(path, ignored)) {
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

inline FrameBuffer read_raw_screen(const std::filesystem::path& path) {
    FrameBuffer frame;
    const auto bytes = read_bytes(path);
    // Only an exact size match is copied, so a longer file cannot write past the pixels and a
    // short one cannot leave half a screen.
    if (bytes && bytes->size() == frame.pixels.size()) {
        std::copy(bytes->begin(), bytes->end(), frame.pixels.begin());
    }
    return frame;
}

class HeadlessRun {
  public:
    HeadlessRun() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "coilix-test-XXXXXX").string();
        // mkdtemp() writes over the six X's in place, so it needs a string it may change. If it
        // fails, dir_ stays empty, the child's chdir() fails and a run gives 127.
        if (::mkdtemp(pattern.data()) != nullptr) {
            dir_ = pattern;
        }
    }
    ~HeadlessRun() {
        std::error_code ignored;
        // A test may have taken rights away from the directory; without the owner's rights back,
        // its entries could not be deleted. Errors are dropped because a destructor must not
        // throw.
        std::filesystem::permissions(dir_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(dir_, ignored);
    }
    // Two copies would share one directory, and the first to be destroyed would delete it under
    // the other.
    HeadlessRun(const HeadlessRun&) = delete;
    HeadlessRun& operator=(const HeadlessRun&) = delete;

    const std::filesystem::path& dir() const { return dir_; }

    // The name may contain a folder, which must exist already, since opening a stream creates
    // none.
    void put_file(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
        std::ofstream out(dir_ / name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    }

    // Runs `coilix --headless` with the script text, taking a raw shot at each
    // of shot_times_ms, the end screen and the tone log.
    HeadlessResult run(const std::string& script,
                       const std::vector<std::int64_t>& shot_times_ms = {},
                       const std::vector<std::string>& extra_args = {}) const {
        {
            // The inner block closes the stream, so the whole script is on disk before the child
            // starts.
            std::ofstream out(dir_ / "script.txt");
            out << script;
        }
        std::vector<std::string> args{COILIX_EXE, "--headless", "--script",   "script.txt",
                                      "--tones",  "tones.txt",  "--end-shot", "end.raw"};
        for (const std::int64_t time_ms : shot_times_ms) {
            args.push_back("--shot");
            // A time of 250 gives "250:shot_250.raw"; the loop after the run builds the same file
            // name again to read it.
            args.push_back(std::to_string(time_ms) + ":shot_" + std::to_string(time_ms) + ".raw");
        }
        bool has_epoch = false;
        for (const std::string& arg : extra_args) {
            has_epoch = has_epoch || arg == "--epoch";
            args.push_back(arg);
        }
        HeadlessResult result;
        result.exit_status = run_command(args, has_epoch);
        result.error_text = read_text(dir_ / "stderr.txt");
        std::istringstream tones(read_text(dir_ / "tones.txt"));
        ToneCall call;
        // Reading stops at the end or at the first pair that does not parse. "0 440" then "120 0"
        // gives a 440 Hz tone at 0 ms and a stop at 120 ms.
        while (tones >> call.time_ms >> call.freq_hz) {
            result.tones.push_back(call);
        }
        for (const std::int64_t time_ms : shot_times_ms) {
            result.shots[time_ms] =
                read_raw_screen(dir_ / ("shot_" + std::to_string(time_ms) + ".raw"));
        }
        result.end_screen = read_raw_screen(dir_ / "end.raw");
        result.clx_dat = read_bytes(dir_ / "clx.dat");
        return result;
    }

    // Runs the program with exactly these arguments (after the executable).
    int run_args(const std::vector<std::string>& args) const {
        std::vector<std::string> all{COILIX_EXE};
        all.insert(all.end(), args.begin(), args.end());
        // Passing true keeps run_command() from adding an epoch of its own.
        return run_command(all, true);
    }

    std::string error_text() const { return read_text(dir_ / "stderr.txt"); }

    // Runs the program through another command (setpriv, strace), looked up
    // on PATH, with the program's own command line after it.
    void run_through(std::vector<std::string> command) { run_through_ = std::move(command); }
    // A step in the child right before the program starts (umask, limits).
    void before_start(std::function<void()> step) { before_start_ = std::move(step); }

    static std::string text_of(const std::filesystem::path& path) { return read_text(path); }

  private:
    static std::string read_text(const std::filesystem::path& path) {
        std::ifstream in(path);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    int run_command(std::vector<std::string> args, bool has_epoch) const {
        // This looks at args[1] before any wrapper command is put in front, while args[0] is still
        // the executable.
        if (!has_epoch && args.size() > 1 && args[1] == "--headless") {
            args.push_back("--epoch");  // a fixed clock: the same rabbits every run
            args.push_back("0");
        }
        const pid_t child = ::fork();
        if (child == 0) {
            // The child leaves by _exit() on failure, so it neither runs the test program's exit
            // handlers nor flushes its copied output buffers a second time.
            if (::chdir(dir_.c_str()) != 0) {
                ::_exit(127);
            }
            const std::string err = (dir_ / "stderr.txt").string();
            if (std::freopen(err.c_str(), "w", stderr) == nullptr) {
                ::_exit(127);
            }
            if (before_start_) {
                before_start_();
            }
            // With {"strace", "-f"} stored, the child executes strace -f followed by the program
            // and its arguments.
            args.insert(args.begin(), run_through_.begin(), run_through_.end());
            std::vector<char*> argv;
            for (std::string& arg : args) {
                // These pointers lead into the strings of args, so args must not change from here
                // on.
                argv.push_back(arg.data());
            }
            argv.push_back(nullptr);
            ::execvp(argv[0], argv.data());
            ::_exit(127);
        }
        int status = 0;
        if (child < 0 || ::waitpid(child, &status, 0) != child) {
            return -1;
        }
        // An exit status passes through unchanged; death by signal 9 becomes 137.
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    std::filesystem::path dir_{};
    std::vector<std::string> run_through_{};
    std::function<void()> before_start_{};
};

// Counts the pixels of a colour inside a rectangle, both corners included.
inline int count_colour(const FrameBuffer& frame, int left, int top, int right, int bottom,
                        std::uint8_t colour) {
    // Corners (2, 3) and (4, 3) cover three pixels; a right edge left of the left one gives 0.
    int count = 0;
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x) {
            count += frame.at(x, y) == colour ? 1 : 0;
        }
    }
    return count;
}

}  // namespace coilix::testing
