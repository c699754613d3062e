// The replay's child process under its limits, with small shell programs
// standing in for a game that misbehaves: each is stopped, reaped and
// refused with a reason a person can read, and its folder is removed.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <variant>

#include <gtest/gtest.h>

#include "child_process.h"
#include "replay_verifier.h"

namespace coilix::scores {
namespace {

namespace fs = std::filesystem;

// Its epoch line must agree with the 5 that the tests pass to replay_recording, and its last key
// at 2500 is the game time that a successful replay reports.
const std::string RECORDING = "# epoch 5\n0 p\n2500 esc\n";

// A folder of the test's own: the fake games live in it, and the replays'
// folders are made under it (TMPDIR) so that their removal can be seen.
class ReplayLimits : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The folder is placed before TMPDIR is changed, so it lies in the ordinary temporary
        // directory. The process id and the test's name keep tests that run side by side apart.
        root_ = fs::temp_directory_path() /
                ("coilix-replay-limits-" + std::to_string(::getpid()) + "-" + info->name());
        // Process ids are reused, so a folder of the same name may remain from a run that died
        // before its TearDown.
        fs::remove_all(root_);
        fs::create_directories(root_ / "tmp");
        // Copied into a string before setenv, since the pointer getenv gives may not outlive a
        // change to the environment.
        old_tmpdir_ = std::getenv("TMPDIR") != nullptr ? std::getenv("TMPDIR") : "";
        ::setenv("TMPDIR", (root_ / "tmp").c_str(), 1);
    }
    void TearDown() override {
        // The environment belongs to the whole process: left as it is, TMPDIR would point later
        // tests at a folder that is about to be removed.
        if (old_tmpdir_.empty()) {
            ::unsetenv("TMPDIR");
        } else {
            ::setenv("TMPDIR", old_tmpdir_.c_str(), 1);
        }
        fs::remove_all(root_);
    }
    // Writes the body as an executable shell script and gives its path. The path is the same on
    // each call, so a test has one fake game at a time and a new one overwrites the last.
    std::string fake_game(const std::string& body) {
        const fs::path path = root_ / "game";
        // The stream is a temporary, closed at the end of this statement. The script is then
        // complete, and no longer open for writing, when it is run; a system may refuse to execute
        // a file that is still being written.
        std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
        fs::permissions(path, fs::perms::owner_all);
        return path.string();
    }
    bool scratch_left() const { return !fs::is_empty(root_ / "tmp"); }

    fs::path root_{};
    std::string old_tmpdir_{};
};

struct MisbehaviourCase {
    const char* what{""};
    std::string body{};
    ChildLimits limits{};
    std::string reason{};  // what the refusal must say
};

// Sets one limit, chosen by a member pointer, and leaves the others at their defaults. The 30 s
// wall time is set first: it gives a case about another limit room to reach that limit, while
// with(&ChildLimits::wall_ms, 300) overwrites it and ends with 300.
ChildLimits with(std::int64_t ChildLimits::*field, std::int64_t value) {
    ChildLimits limits;
    limits.wall_ms = 30'000;
    limits.*field = value;
    return limits;
}

TEST_F(ReplayLimits, RefusesEachMisbehavingGame) {
    // Each body goes well past its one limit: 100 opens against 16, 10000000 bytes against 64 KB.
    // Where exec is used, the program takes the shell's place, so the limit strikes it directly.
    // In the second case the shell exits at once with status 0, but its background sleep still
    // holds the output, and the replay must count as running until the wall time is over.
    const MisbehaviourCase cases[] = {
        {"sleeps forever", "exec sleep 1000", with(&ChildLimits::wall_ms, 300),
         "the replay took longer than 300 ms"},
        {"leaves a child holding its output", "sleep 1000 &\nexit 0",
         with(&ChildLimits::wall_ms, 300), "the replay took longer than 300 ms"},
        {"spins", "while :; do :; done", with(&ChildLimits::cpu_s, 1),
         "the replay used more than 1 s of processor time"},
        {"allocates without end",
         "exec python3 -c 'a = []\nwhile True: a.append(bytearray(b\"x\" * (1 << 20)))'",
         with(&ChildLimits::memory_mb, 100), "the replay used more than its 100 MB of memory"},
        {"writes a huge file", "exec head -c 10000000 /dev/zero > big",
         with(&ChildLimits::file_kb, 64), "the replay wrote a file larger than 64 KB"},
        {"opens files without end",
         "exec python3 -c 'f = [open(\"/dev/null\") for _ in range(100)]'",
         with(&ChildLimits::open_files, 16), "Too many open files"},
        {"is killed by a signal", "kill -SEGV $$", ChildLimits{},
         "the replay was ended by signal 11"},
        {"fails", "echo 'no way' >&2\nexit 3", ChildLimits{},
         "the replay failed with exit status 3 (it said: no way)"},
        {"leaves a folder for its table", "mkdir clx.dat", ChildLimits{},
         "the replay left a table that cannot be read"},
        {"leaves a link for its table", "ln -s /etc/passwd clx.dat", ChildLimits{},
         "the replay left a table that cannot be read"},
        {"leaves a link for its rounds", "ln -s /etc/passwd rounds.txt", ChildLimits{},
         "the replay left a list of rounds that cannot be read"},
    };
    for (const MisbehaviourCase& fault : cases) {
        ReplaySetup setup;
        setup.game = fake_game(fault.body);
        setup.limits = fault.limits;
        const auto replayed = replay_recording(RECORDING, 5, setup);
        // An assertion, not an expectation, because std::get below would throw on a replay that
        // succeeded. It ends the whole test, so later cases are not run.
        ASSERT_TRUE(std::holds_alternative<ReplayFailure>(replayed)) << fault.what;
        const ReplayFailure& failure = std::get<ReplayFailure>(replayed);
        // Looks for a part of the reason, since it may quote the child's own output: "Too many
        // open files" is the message of the Python program, not of the replay.
        EXPECT_NE(failure.reason.find(fault.reason), std::string::npos)
            << fault.what << ": " << failure.reason;
        // The worker rejects a submission when this flag is false and leaves it queued when true,
        // so a misbehaving game must not be put down to the machine.
        EXPECT_FALSE(failure.machine_fault) << fault.what;
        EXPECT_FALSE(scratch_left()) << fault.what;
    }
}

// The counterpart of the cases above: here no game ever starts, so nothing has been learnt about
// the recording and the failure must carry the machine's flag.
TEST_F(ReplayLimits, AGameThatCannotRunIsTheMachinesFault) {
    ReplaySetup setup;
    setup.game = (root_ / "no-such-game").string();
    const auto replayed = replay_recording(RECORDING, 5, setup);
    ASSERT_TRUE(std::holds_alternative<ReplayFailure>(replayed));
    EXPECT_TRUE(std::get<ReplayFailure>(replayed).machine_fault);
    EXPECT_NE(std::get<ReplayFailure>(replayed).reason.find("cannot be run"), std::string::npos);
    EXPECT_FALSE(scratch_left());
}

TEST_F(ReplayLimits, RunsTheRunnerInAnEmptyFolderAndRemovesWhatItLeaves) {
    // Told the runner's options; finds nothing but the recording; leaves a
    // folder it cannot enter.
    ReplaySetup setup;
    setup.max_game_ms = 90'000;
    // The script checks its surroundings itself and tells by its exit status which check failed: 4
    // for the options, 5 for the folder's contents, 6 for the recording's bytes. "$0.keys" is the
    // script's own path with a suffix. The folder with mode 000 holds another folder, so an
    // ordinary user's plain recursive removal would fail on it.
    setup.game = fake_game(
        "[ \"$*\" = '--headless --script recording.txt --epoch 5 --max-ms 90000"
        " --result rounds.txt' ] || exit 4\n"
        "[ \"$(ls -A)\" = recording.txt ] || exit 5\n"
        "cmp -s recording.txt \"$0.keys\" || exit 6\n"
        "mkdir -p locked/inner && chmod 000 locked\n"
        "exit 0");
    // Must be named after the script's path, where the cmp above looks, and lies outside the
    // replay's folder, which has to hold nothing but the recording.
    std::ofstream(setup.game + ".keys") << RECORDING;
    const auto replayed = replay_recording(RECORDING, 5, setup);
    ASSERT_TRUE(std::holds_alternative<ReplayResult>(replayed))
        << std::get<ReplayFailure>(replayed).reason;
    // The fake game writes neither a table nor rounds, and that counts as a result without
    // entries. The 2500 ms below therefore come from the recording's last key.
    EXPECT_TRUE(std::get<ReplayResult>(replayed).table.empty());
    EXPECT_EQ(std::get<ReplayResult>(replayed).game_ms, 2500);
    EXPECT_FALSE(scratch_left());
}

TEST_F(ReplayLimits, TheChildSeesNoInputNoSecretsAndOnlyTheCappedOutput) {
    ::setenv("COILIX_SCORES_DATABASE", "password=secret", 1);
    ::setenv("PGPASSWORD", "secret", 1);
    // Like the database's socket: open here, and not to be inherited.
    const int held = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(held, 0);
    ChildLimits limits;
    limits.output_bytes = 1000;
    // Exit statuses 7, 8 and 9 stand for an open standard input, a secret in the environment and
    // an inherited descriptor. The descriptor's number is written into the script because it is
    // known only at run time. The final head decides the status when none of these fires.
    const ChildOutcome outcome = run_child(fake_game("[ -e /dev/stdin ] && exit 7\n"
                                                     "env | grep -q secret && exit 8\n"
                                                     "[ -e /proc/self/fd/" +
                                                     std::to_string(held) +
                                                     " ] && exit 9\n"
                                                     "head -c 100000 /dev/zero"),
                                           {}, root_.string(), limits);
    ::close(held);
    ::unsetenv("COILIX_SCORES_DATABASE");
    ::unsetenv("PGPASSWORD");
    // Status 0 shows that no check fired and that head could write all its 100000 bytes: output
    // past the cap of 1000 is dropped without breaking the child's pipe or failing the run.
    EXPECT_EQ(outcome.end, ChildEnd::exited);
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.output.size(), 1000U);
}

}  // namespace
}  // namespace coilix::scores
