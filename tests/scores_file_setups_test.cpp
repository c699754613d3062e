// clx.dat in the set-ups a player's machine may have: odd things at its name,
// modes and owners, links, folders the player cannot write, a file size
// limit, and kills halfway through a save. Each case runs the whole program
// headless through a round and a victory, then looks at the disk.
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "scores_fixtures.h"
#include "state/high_score_table.h"
#include "support/headless_run.h"

namespace coilix {
namespace {

using testing::after_victory;
using testing::bytes_of;
using testing::file_bytes;
using testing::HeadlessRun;
using testing::names_in;
using testing::VICTORY_SCRIPT;
using testing::victory_table;
using Bytes = std::vector<std::uint8_t>;

namespace fs = std::filesystem;

// The fixtures give files away by these numbers while setpriv starts the game by the names nobody
// and nogroup, so the two must mean the same user and group on the test machine.
constexpr uid_t NOBODY_UID = 65534;
constexpr gid_t NOGROUP_GID = 65534;
constexpr unsigned ALARM_S = 60;  // a hung game is killed, and the case fails
constexpr const char* LINK_FOLDER = "synced";
constexpr const char* LINK_TARGET = "synced/scores.dat";
constexpr const char* UNREADABLE_TAIL =
    "; starting with empty high scores, and the file will not be written over";
constexpr const char* SAVE_FAILED = "coilix: cannot save the high scores: ";

bool is_root() {
    return ::geteuid() == 0;
}

mode_t mode_of(const fs::path& path) {
    // lstat looks at a link itself, not at what it points to. If nothing stands at the path, the
    // zeroed struct stays as it is and the result is 0.
    struct stat status {};
    ::lstat(path.c_str(), &status);
    // The mask drops the file type but keeps the set-id and sticky bits along with the nine
    // permission bits.
    return status.st_mode & 07777;
}

struct stat status_of(const fs::path& path) {
    struct stat status {};
    ::lstat(path.c_str(), &status);
    return status;
}

// The mode is set by chmod after the write because the umask would cut it down at creation: 0664
// under a umask of 022 would come out as 0644.
void put_table(const fs::path& path, mode_t mode) {
    testing::write_file(path, bytes_of(victory_table()));
    ::chmod(path.c_str(), mode);
}

// Needs root. The ASSERT in here returns from this helper alone, so the calling case is marked
// failed but still runs on.
void give_to_nobody(const fs::path& path) {
    ASSERT_EQ(::lchown(path.c_str(), NOBODY_UID, NOGROUP_GID), 0) << std::strerror(errno);
}

// Every leftover of a save, in the run's folder and the link's.
std::vector<std::string> leftovers(const fs::path& dir) {
    std::vector<std::string> found;
    // Most cases have no link folder; names_in ignores that error and gives no names for it.
    for (const fs::path& folder : {dir, dir / LINK_FOLDER}) {
        for (const std::string& name : names_in(folder)) {
            if (name.find(".coilix-save-") != std::string::npos) {
                found.push_back(name);
            }
        }
    }
    return found;
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end - start));
        // A last line without a newline still counts, and a final newline adds no empty line:
        // "a\nb" gives two lines, "a\n" gives one.
        start = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
}

// The round's score, read from a table the victory wrote.
std::int32_t written_score(const Bytes& file, int place) {
    HighScoreTable table;
    // The smaller of the two sizes bounds the copy, so a short file is not read past its end and a
    // long one does not overrun the table.
    std::copy_n(file.begin(), std::min(file.size(), table.bytes.size()), table.bytes.begin());
    return entry_score(table, 1, place);
}

// Selects which check on the disk the parameterised test makes after the game has ended.
enum class Outcome {
    saved,       // the file holds the table with the new entry
    kept,        // the file holds its old bytes
    not_a_file,  // whatever stood at the name still stands there
};

struct SetupCase {
    const char* name{""};
    bool as_nobody{false};  // run the game as user nobody (needs root)
    // Must be set in every case: calling an empty std::function throws. A case with nothing to
    // prepare passes a lambda that does nothing.
    std::function<void(const fs::path&)> prepare{};
    mode_t umask{022};
    std::optional<rlim_t> file_size_limit_bytes{};
    Outcome outcome{Outcome::saved};
    // The lines on standard error, each as its start (empty: none at all).
    std::vector<std::string> error_lines{};
    // More checks on the disk afterwards.
    std::function<void(const fs::path&)> check{[](const fs::path&) {}};
};

// GoogleTest finds this by argument lookup and shows the case's name in its messages instead of a
// dump of the struct's bytes.
void PrintTo(const SetupCase& setup, std::ostream* out) {
    *out << setup.name;
}

class ClxDatSetup : public ::testing::TestWithParam<SetupCase> {};

// Whatever stands at clx.dat, the game plays on: a file it may replace gets
// the new entry and keeps its mode and owner; anything else is never written
// over, and says why in one line. Nothing is left beside it.
TEST_P(ClxDatSetup, PlaysOnAndNeverLosesOrTearsTheScores) {
    const SetupCase& param = GetParam();
    // OtherUsersFileSavedByRoot runs the game as the current user, yet its prepare step changes a
    // file's owner, which takes root too. It is recognised by its name, so a new name must be put
    // in here as well.
    if ((param.as_nobody || param.name == std::string("OtherUsersFileSavedByRoot")) && !is_root()) {
        GTEST_SKIP() << "needs root, to run the game as user nobody or to give files to nobody";
    }
    HeadlessRun run;
    // Mode 0755 lets user nobody enter the folder and read the script but not create files there,
    // unless a case's prepare step hands the folder over. It is set before prepare so that such a
    // step has the last word.
    fs::permissions(run.dir(), fs::perms::owner_all | fs::perms::group_read |
                                   fs::perms::group_exec | fs::perms::others_read |
                                   fs::perms::others_exec);
    run.put_file("script.txt", Bytes(VICTORY_SCRIPT, VICTORY_SCRIPT + std::strlen(VICTORY_SCRIPT)));
    param.prepare(run.dir());
    const fs::path clx = run.dir() / "clx.dat";
    const bool was_link = fs::is_symlink(clx);
    // With a link the table is looked for at the fixed target, not by following the link. For the
    // link to /dev/null nothing exists there, which does no harm because that case compares only
    // what stands at clx.dat itself.
    const fs::path table_file = was_link ? run.dir() / LINK_TARGET : clx;
    // The check for a regular file comes before the read because opening a FIFO that has no writer
    // would block the test for good. With no file at all, old_bytes is empty, and the saved branch
    // relies on that.
    const auto old_bytes =
        was_link || fs::is_regular_file(clx) ? file_bytes(table_file) : std::nullopt;
    const struct stat before = status_of(table_file);
    const struct stat before_at_name = status_of(clx);
    if (param.as_nobody) {
        // Clearing the groups matters: supplementary groups inherited from root could otherwise
        // still grant access that nobody should not have.
        run.run_through({"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups", "--"});
    }
    const mode_t mask = param.umask;
    const auto limit = param.file_size_limit_bytes;
    // The umask, a default signal action, the resource limits and a pending alarm all survive
    // exec, so they still hold in the game when setpriv is started first.
    run.before_start([mask, limit] {
        ::umask(mask);
        // By default this signal ends a process that writes past its size limit. An exit status of
        // 0 in the FileSizeLimit case therefore shows that the game itself dealt with the signal.
        std::signal(SIGXFSZ, SIG_DFL);  // the game must not rely on its parent
        if (limit) {
            rlimit lowered{};
            ::getrlimit(RLIMIT_FSIZE, &lowered);
            // Only the soft limit goes down; the hard one is passed back as it was read. The table
            // takes 1300 bytes, so a limit of 1024 stops a save partway.
            lowered.rlim_cur = *limit;
            ::setrlimit(RLIMIT_FSIZE, &lowered);
        }
        ::alarm(ALARM_S);
    });

    // The script's last key comes at 651000, inside the limit of 700000, so the game can quit by
    // the script.
    const int status = run.run_args(
        {"--headless", "--script", "script.txt", "--epoch", "0", "--max-ms", "700000"});

    EXPECT_EQ(status, 0) << run.error_text();
    const std::vector<std::string> lines = lines_of(run.error_text());
    // An ASSERT, because the loop below indexes error_lines by the number of lines the game
    // printed.
    ASSERT_EQ(lines.size(), param.error_lines.size()) << run.error_text();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // Searching backwards from position 0 can match only at the start of the line, so a case
        // may leave out the part of a message that varies.
        EXPECT_EQ(lines[i].rfind(param.error_lines[i], 0), 0U) << lines[i];
    }
    EXPECT_EQ(leftovers(run.dir()), std::vector<std::string>{});
    EXPECT_EQ(fs::is_symlink(clx), was_link) << "the link was replaced";
    switch (param.outcome) {
        case Outcome::saved: {
            const auto now = file_bytes(table_file);
            ASSERT_TRUE(now.has_value());
            // In the prepared table "Top" with 1000000 keeps place 0 and the new entry lands at
            // place 1, above nine scores of 0. In a fresh file the new entry is the first, at
            // place 0.
            const int place = old_bytes ? 1 : 0;
            // The round's score is not fixed in the test, so it is taken from the saved file and
            // the whole expected table is built around it. Every other byte is then compared
            // exactly.
            HighScoreTable expected =
                old_bytes ? after_victory(written_score(*now, 1)) : HighScoreTable{};
            if (!old_bytes) {
                testing::put_entry(expected, 1, 0,
                                   testing::written_entry("Al", written_score(*now, 0)));
            }
            // The comparison below takes its score from the file under test and would accept any
            // value there, so the score needs this check of its own.
            EXPECT_GT(written_score(*now, place), 0) << "the round ate no rabbit";
            EXPECT_EQ(now, bytes_of(expected));
            break;
        }
        case Outcome::kept:
            EXPECT_EQ(file_bytes(table_file), old_bytes);
            EXPECT_EQ(mode_of(table_file), before.st_mode & 07777);
            break;
        case Outcome::not_a_file:
            // Only the type bits are compared, and for a link they are those of the link. That is
            // why LinkToADevice adds its own check that /dev/null is still a device.
            EXPECT_EQ(status_of(clx).st_mode & S_IFMT, before_at_name.st_mode & S_IFMT);
            break;
    }
    param.check(run.dir());
}

// One reason shows up twice, in this order: first when the scores are loaded at the start, then
// when the victory tries to save them. The caller compares by index, so the order counts.
std::vector<std::string> unreadable_lines(const std::string& reason) {
    return {"coilix: " + reason + UNREADABLE_TAIL,
            SAVE_FAILED + reason + ", so it is not written over"};
}

void expect_mode(const fs::path& path, mode_t mode) {
    EXPECT_EQ(mode_of(path), mode) << path;
}

// bind creates the socket file. Opening such a file as if it were a regular one fails with "No
// such device or address", the reason the Socket case expects.
void make_socket(const fs::path& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Copying one byte less than the field leaves the last zero of the cleared address in place.
    // The run's path has to fit in sun_path.
    std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0)
        << std::strerror(errno);
    ::close(fd);  // the socket file stays
}

// The folder must exist before the table is written into it. The link's text is relative and is
// resolved from the folder holding the link, so it leads to the same file as dir / LINK_TARGET.
void link_to_private_file(const fs::path& dir) {
    fs::create_directory(dir / LINK_FOLDER);
    put_table(dir / LINK_TARGET, 0600);
    fs::create_symlink(LINK_TARGET, dir / "clx.dat");
}

// The names become part of the test names, so they may hold only letters, digits and underscores.
// In NewFileFollowsTheUmask the expected mode is 0666 without the bits of 027, which is 0640.
INSTANTIATE_TEST_SUITE_P(
    Files, ClxDatSetup,
    ::testing::Values(
        SetupCase{"Fifo", false,
                  [](const fs::path& dir) { ::mkfifo((dir / "clx.dat").c_str(), 0644); }, 022,
                  std::nullopt, Outcome::not_a_file,
                  unreadable_lines("clx.dat is not a regular file")},
        SetupCase{"Directory", false,
                  [](const fs::path& dir) { fs::create_directory(dir / "clx.dat"); }, 022,
                  std::nullopt, Outcome::not_a_file,
                  unreadable_lines("clx.dat is not a regular file")},
        SetupCase{"LinkToADevice", false,
                  [](const fs::path& dir) { fs::create_symlink("/dev/null", dir / "clx.dat"); },
                  022, std::nullopt, Outcome::not_a_file,
                  unreadable_lines("clx.dat is not a regular file"),
                  [](const fs::path&) { EXPECT_TRUE(fs::is_character_file("/dev/null")); }},
        SetupCase{"Socket", false, [](const fs::path& dir) { make_socket(dir / "clx.dat"); }, 022,
                  std::nullopt, Outcome::not_a_file,
                  unreadable_lines("cannot open clx.dat: No such device or address")},
        SetupCase{"LinkToAPrivateFileInAnotherFolder",
                  false,
                  link_to_private_file,
                  022,
                  std::nullopt,
                  Outcome::saved,
                  {},
                  [](const fs::path& dir) { expect_mode(dir / LINK_TARGET, 0600); }},
        SetupCase{"PrivateFile",
                  false,
                  [](const fs::path& dir) { put_table(dir / "clx.dat", 0600); },
                  022,
                  std::nullopt,
                  Outcome::saved,
                  {},
                  [](const fs::path& dir) { expect_mode(dir / "clx.dat", 0600); }},
        SetupCase{"GroupWritableFile",
                  false,
                  [](const fs::path& dir) { put_table(dir / "clx.dat", 0664); },
                  022,
                  std::nullopt,
                  Outcome::saved,
                  {},
                  [](const fs::path& dir) { expect_mode(dir / "clx.dat", 0664); }},
        SetupCase{"NewFileFollowsTheUmask",
                  false,
                  [](const fs::path&) {},
                  027,
                  std::nullopt,
                  Outcome::saved,
                  {},
                  [](const fs::path& dir) { expect_mode(dir / "clx.dat", 0640); }},
        SetupCase{"OtherUsersFileSavedByRoot",
                  false,
                  [](const fs::path& dir) {
                      put_table(dir / "clx.dat", 0644);
                      give_to_nobody(dir / "clx.dat");
                  },
                  022,
                  std::nullopt,
                  Outcome::saved,
                  {},
                  [](const fs::path& dir) {
                      // A file newly created by root would belong to root, so a save that puts a
                      // new file in place has to pass on the old owner and group.
                      EXPECT_EQ(status_of(dir / "clx.dat").st_uid, NOBODY_UID);
                      EXPECT_EQ(status_of(dir / "clx.dat").st_gid, NOGROUP_GID);
                  }},
        SetupCase{"WriteOnlyFile", true,
                  [](const fs::path& dir) {
                      // Nobody owns the folder here, so the file's own mode is the one obstacle
                      // left.
                      give_to_nobody(dir);
                      // Mode 0200 lets the owner write but not read. The game could overwrite the
                      // file but cannot know what scores it holds, so the old bytes must stay.
                      put_table(dir / "clx.dat", 0200);
                      give_to_nobody(dir / "clx.dat");
                  },
                  022, std::nullopt, Outcome::kept,
                  unreadable_lines("cannot open clx.dat: Permission denied")},
        SetupCase{"WritableFileInAReadOnlyFolder",
                  true,
                  [](const fs::path& dir) {
                      // The folder stays with root, so nobody cannot create a temporary file
                      // beside clx.dat or rename one over it. The save has to succeed by writing
                      // into the file itself.
                      put_table(dir / "clx.dat", 0644);
                      give_to_nobody(dir / "clx.dat");
                  },
                  022,
                  std::nullopt,
                  Outcome::saved,
                  {},
                  [](const fs::path& dir) {
                      EXPECT_EQ(names_in(dir).size(), 3U);  // clx.dat, the script, stderr
                  }},
        SetupCase{"FileSizeLimit",
                  false,
                  [](const fs::path& dir) { put_table(dir / "clx.dat", 0644); },
                  022,
                  rlim_t{1024},
                  Outcome::kept,
                  {std::string(SAVE_FAILED) + "cannot write "}}),
    [](const auto& test) { return std::string(test.param.name); });

// A kill at any step of a save leaves the old clx.dat whole; whatever
// temporary file it left goes at the next start. The kill comes from strace,
// at the save's own write, flush and rename.
class KilledSave : public ::testing::TestWithParam<const char*> {};

TEST_P(KilledSave, LeavesTheOldFileAndTheNextStartClearsTheLeftover) {
    // The shell returns a non-zero status when it cannot find strace, and the case is then
    // skipped, not failed.
    if (std::system("strace -V >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "strace is not installed";
    }
    HeadlessRun run;
    run.put_file("script.txt", Bytes(VICTORY_SCRIPT, VICTORY_SCRIPT + std::strlen(VICTORY_SCRIPT)));
    put_table(run.dir() / "clx.dat", 0644);
    const std::string calls = GetParam();
    // The same list is traced and injected, so SIGKILL strikes at the first of these calls. The
    // trace goes to /dev/null to stay out of the game's standard error.
    run.run_through({"strace", "-f", "-o", "/dev/null", "-e", "trace=" + calls, "-e",
                     "inject=" + calls + ":signal=SIGKILL", "--"});

    const int killed = run.run_args(
        {"--headless", "--script", "script.txt", "--epoch", "0", "--max-ms", "700000"});

    // 128 + 9 = 137 proves that the kill struck; a status of 0 would mean the save never made the
    // call and the checks below showed nothing.
    EXPECT_EQ(killed, 128 + SIGKILL) << run.error_text();
    EXPECT_EQ(file_bytes(run.dir() / "clx.dat"), bytes_of(victory_table()));

    // The second start must run without strace, or the injected kill could strike it too.
    run.run_through({});
    // The script quits at time 0, so no round is won and no new save runs; the leftover can only
    // have gone through the start itself.
    run.put_file("script.txt", Bytes{'0', ' ', 'q', '\n'});
    EXPECT_EQ(run.run_args({"--headless", "--script", "script.txt"}), 0);
    EXPECT_EQ(leftovers(run.dir()), std::vector<std::string>{});
    // The half-finished save must be thrown away, not completed: the table is still the one from
    // before the victory.
    EXPECT_EQ(file_bytes(run.dir() / "clx.dat"), bytes_of(victory_table()));
}

INSTANTIATE_TEST_SUITE_P(
    AtEachStep, KilledSave, ::testing::Values("pwrite64", "fsync", "rename,renameat,renameat2"),
    [](const auto& test) {
        // Test names may not contain commas, so the rename list is cut to "rename". Without a
        // comma find returns npos and the whole string is used.
        return std::string(test.param).substr(0, std::string(test.param).find(','));
    });

// What a start clears away beside clx.dat: only what a killed save of this
// game leaves, never a file another save still writes or anything else.
TEST(LeftoverTemporaryFiles, OnlyThoseOfADeadSaveOfThePlayerAreRemoved) {
    HeadlessRun run;
    put_table(run.dir() / "clx.dat", 0644);
    // 1300 bytes is the size of a full table, so size gives no reason to keep these files.
    const Bytes small(1300, 7);
    const std::vector<std::string> removed{"clx.dat.coilix-save-Ab12Cd"};
    // Each name differs from the removed one in one respect: an ending longer than six characters,
    // no save marker, too large a file, a held lock, a link, or another base name.
    std::vector<std::string> kept{"clx.dat.coilix-save-backup.old", "clx.dat.backup",
                                  "clx.dat.coilix-save-Big123",     "clx.dat.coilix-save-Locked",
                                  "clx.dat.coilix-save-Linked",     "other.coilix-save-Ab12Cd"};
    for (const std::string& name : removed) {
        run.put_file(name, small);
    }
    for (const std::string& name : kept) {
        // The link points to the real table, so following it would show a regular file of 1300
        // bytes; it must be judged as a link.
        if (name == "clx.dat.coilix-save-Linked") {
            fs::create_symlink("clx.dat", run.dir() / name);
        } else {
            run.put_file(name, name == "clx.dat.coilix-save-Big123" ? Bytes(5000, 1) : small);
        }
    }
    // Root could delete this file without trouble, so its survival shows that the owner is looked
    // at. Other users cannot give files away and run without this name.
    if (is_root()) {
        run.put_file("clx.dat.coilix-save-Nobody", small);
        give_to_nobody(run.dir() / "clx.dat.coilix-save-Nobody");
        kept.push_back("clx.dat.coilix-save-Nobody");
    }
    // A save still running holds its temporary file locked.
    const int locked = ::open((run.dir() / "clx.dat.coilix-save-Locked").c_str(), O_RDONLY);
    // The lock belongs to this open descriptor and must last until the game has ended, so the
    // close comes after the run. A failed open is caught here too, since flock then fails on -1.
    ASSERT_EQ(::flock(locked, LOCK_EX), 0);
    run.put_file("script.txt", Bytes{'0', ' ', 'q', '\n'});

    EXPECT_EQ(run.run_args({"--headless", "--script", "script.txt"}), 0);
    ::close(locked);

    // The folder is listed once, after the run, and both loops check against that list. A name
    // occurs at most once in a folder, so the counts are 0 or 1.
    std::vector<std::string> left = names_in(run.dir());
    for (const std::string& name : removed) {
        EXPECT_EQ(std::count(left.begin(), left.end(), name), 0) << name;
    }
    for (const std::string& name : kept) {
        EXPECT_EQ(std::count(left.begin(), left.end(), name), 1) << name;
    }
}

}  // namespace
}  // namespace coilix
