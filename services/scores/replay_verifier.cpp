#include "replay_verifier.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <utility>

#include "platform/replay/key_script.h"
#include "scores/high_score_file.h"
#include "scores/written_entries.h"

#include "run_timing.h"

namespace coilix::scores {

namespace {

namespace fs = std::filesystem;

// The table is far smaller, and of the rounds only the first line counts;
// what lies past this is ignored anyway.
constexpr std::size_t MAX_OUTPUT_READ_BYTES = 64 * 1024;
// Where the replay lists its rounds (--result).
constexpr char ROUNDS_FILE[] = "rounds.txt";
// How much of the program's last line of output a refusal quotes.
constexpr std::size_t MAX_QUOTED_CHARS = 200;

// An empty folder of its own under TMPDIR, removed with all the replay left
// in it, whatever the replay did to its modes.
class ScratchFolder {
  public:
    ScratchFolder() {
        const char* base = std::getenv("TMPDIR");
        std::string pattern =
            std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/coilix-replay-XXXXXX";
        if (::mkdtemp(pattern.data()) != nullptr) {
            path_ = pattern;
        } else {
            error_ = std::strerror(errno);
        }
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    ~ScratchFolder() {
        if (!path_.empty()) {
            make_removable(path_);
            std::error_code ignored;
            fs::remove_all(path_, ignored);
        }
    }
    const std::string& path() const { return path_; }
    const std::string& error() const { return error_; }

  private:
    static void make_removable(const fs::path& folder) {
        ::chmod(folder.c_str(), S_IRWXU);
        std::error_code error;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
            if (entry.is_directory(error) && !entry.is_symlink(error)) {
                make_removable(entry.path());
            }
        }
    }
    std::string path_{};
    std::string error_{};
};

// A file the replay left, read as a regular file only, never through a link,
// and at most MAX_OUTPUT_READ_BYTES of it: empty when it left none; nullopt
// when what it left is not a file that can be read.
std::optional<std::vector<std::uint8_t>> read_output(const std::string& folder,
                                                     const std::string& name) {
    const std::string path = folder + "/" + name;
    const int file = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (file < 0) {
        if (errno == ENOENT) {
            return std::vector<std::uint8_t>{};
        }
        return std::nullopt;
    }
    struct stat info {};
    std::vector<std::uint8_t> bytes(MAX_OUTPUT_READ_BYTES);
    std::size_t filled = 0;
    bool good = ::fstat(file, &info) == 0 && S_ISREG(info.st_mode);
    while (good && filled < bytes.size()) {
        const ssize_t got = ::read(file, bytes.data() + filled, bytes.size() - filled);
        if (got == 0) {
            break;
        }
        good = got > 0 || errno == EINTR;
        filled += got > 0 ? static_cast<std::size_t>(got) : 0;
    }
    ::close(file);
    if (!good) {
        return std::nullopt;
    }
    bytes.resize(filled);
    return bytes;
}

// When the first round began, from the runner's --result lines
// "<begin ms> <end ms> <level> <score>"; none when no round was played to its
// end, or the first line is not such a line.
std::optional<std::int64_t> first_round_ms(const std::vector<std::uint8_t>& rounds) {
    const std::string text(rounds.begin(), rounds.end());
    std::int64_t begin_ms = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), begin_ms);
    if (error != std::errc{} || end == text.data() + text.size() || *end != ' ' || begin_ms < 0) {
        return std::nullopt;
    }
    return begin_ms;
}

// The last line the program wrote, in printable characters only.
std::string last_line(const std::string& output) {
    std::size_t end = output.find_last_not_of("\r\n");
    if (end == std::string::npos) {
        return {};
    }
    const std::size_t start = output.rfind('\n', end);
    std::string line = output.substr(
        start == std::string::npos ? 0 : start + 1,
        std::min(end + 1 - (start == std::string::npos ? 0 : start + 1), MAX_QUOTED_CHARS));
    std::replace_if(
        line.begin(), line.end(), [](char c) { return c < ' ' || c > '~'; }, '?');
    return line;
}

// A child that failed after its memory grew to half of its address space
// ran out of it: the rest is the program's code and libraries.
bool ran_out_of_memory(const ChildOutcome& outcome, const ChildLimits& limits) {
    return limits.memory_mb > 0 && outcome.peak_memory_kb * 2 >= limits.memory_mb * 1024;
}

std::string failure_reason(const ChildOutcome& outcome, const ChildLimits& limits) {
    const std::string quoted = last_line(outcome.output);
    const std::string said = quoted.empty() ? "" : " (it said: " + quoted + ")";
    switch (outcome.end) {
        case ChildEnd::not_started:
            return "the replay could not run: " + outcome.error;
        case ChildEnd::cpu_limit:
            return "the replay used more than " + std::to_string(limits.cpu_s) +
                   " s of processor time";
        case ChildEnd::file_limit:
            return "the replay wrote a file larger than " + std::to_string(limits.file_kb) + " KB";
        case ChildEnd::wall_limit:
            return "the replay took longer than " + std::to_string(limits.wall_ms) + " ms";
        case ChildEnd::exited:
        case ChildEnd::signalled:
            break;
    }
    if (ran_out_of_memory(outcome, limits)) {
        return "the replay used more than its " + std::to_string(limits.memory_mb) +
               " MB of memory";
    }
    if (outcome.end == ChildEnd::signalled) {
        const char* name = ::strsignal(outcome.status);
        return "the replay was ended by signal " + std::to_string(outcome.status) + " (" +
               (name != nullptr ? name : "unknown") + ")" + said;
    }
    return "the replay failed with exit status " + std::to_string(outcome.status) + said;
}

}  // namespace

std::vector<TableEntry> entries_of(const std::vector<std::uint8_t>& clx_dat) {
    std::vector<TableEntry> entries;
    for (WrittenEntry& entry : written_entries(table_from_bytes(clx_dat))) {
        entries.push_back({entry.level, entry.place, std::move(entry.name), entry.score});
    }
    return entries;
}

std::string default_game_path() {
    std::error_code error;
    const fs::path self = fs::canonical("/proc/self/exe", error);
    if (error) {
        return "coilix";
    }
    // Installed side by side; in the build, the service is two folders down.
    for (const fs::path& candidate : {self.parent_path() / "coilix",
                                      self.parent_path().parent_path().parent_path() / "coilix"}) {
        if (::access(candidate.c_str(), X_OK) == 0) {
            return candidate.string();
        }
    }
    return (self.parent_path() / "coilix").string();
}

std::variant<ReplayResult, ReplayFailure> replay_recording(const std::string& recording,
                                                           std::int64_t epoch_s,
                                                           const ReplaySetup& setup) {
    auto parsed = parse_key_script(recording);
    if (const auto* error = std::get_if<ScriptError>(&parsed)) {
        return ReplayFailure{"the recording is not a key script: " + error->message};
    }
    const KeyScript& script = std::get<KeyScript>(parsed);
    // The runner ends at the next wait for a key after the last one, or at
    // the window's closing: the game's length is where its keys end.
    const RecordingTime time = recording_time(script, setup.max_pause_ms);

    const ScratchFolder folder;
    if (folder.path().empty()) {
        return ReplayFailure{"the replay has no folder to run in: " + folder.error(), true};
    }
    const std::string script_name = "recording.txt";
    {
        std::ofstream out(folder.path() + "/" + script_name, std::ios::binary);
        out << recording;
        if (!out.flush()) {
            return ReplayFailure{"the replay's recording cannot be written", true};
        }
    }
    const ChildOutcome outcome =
        run_child(setup.game,
                  {"--headless", "--script", script_name, "--epoch", std::to_string(epoch_s),
                   "--max-ms", std::to_string(setup.max_game_ms), "--result", ROUNDS_FILE},
                  folder.path(), setup.limits);
    if (outcome.end == ChildEnd::not_started) {
        return ReplayFailure{failure_reason(outcome, setup.limits), true};
    }
    if (outcome.end != ChildEnd::exited || outcome.status != 0) {
        return ReplayFailure{failure_reason(outcome, setup.limits)};
    }
    const auto clx_dat = read_output(folder.path(), HIGH_SCORE_FILE);
    if (!clx_dat) {
        return ReplayFailure{"the replay left a table that cannot be read"};
    }
    const auto rounds = read_output(folder.path(), ROUNDS_FILE);
    if (!rounds) {
        return ReplayFailure{"the replay left a list of rounds that cannot be read"};
    }
    ReplayResult result{entries_of(*clx_dat), std::min(time.game_ms, setup.max_game_ms), time,
                        first_round_ms(*rounds), 0};
    if (result.first_round_ms) {
        result.paused_before_first_round_ms =
            paused_before_ms(script, *result.first_round_ms, setup.max_pause_ms);
    }
    return result;
}

}  // namespace coilix::scores
