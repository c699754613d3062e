// The recording: what it writes is a key script that reads back as the same
// keys at the same times, line by line as the game goes.
#include "platform/replay/key_recorder.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/replay/key_script.h"
#include "support/file_size_limit.h"
#include "support/headless_run.h"

namespace coilix {
namespace {

// Every (scan code, character) pair the buffer can hold has a name that the
// script reader turns back into the same pair.
TEST(KeyRecorder, EveryKeyNameReadsBackAsTheSameKey) {
    std::string script;
    for (int scan = 0; scan < 256; ++scan) {
        for (int chr = 0; chr < 256; ++chr) {
            const KeyPress key{static_cast<std::uint8_t>(scan), static_cast<std::uint8_t>(chr)};
            script += "0 " + key_script_name(key) + "\n";
        }
    }
    auto parsed = parse_key_script(script);
    ASSERT_TRUE(std::holds_alternative<KeyScript>(parsed)) << std::get<ScriptError>(parsed).message;
    const KeyScript& keys = std::get<KeyScript>(parsed);
    ASSERT_EQ(keys.keys.size(), 65536U);
    for (std::size_t i = 0; i < keys.keys.size(); ++i) {
        EXPECT_EQ(keys.keys[i].key.scan_code, i / 256) << i;
        EXPECT_EQ(keys.keys[i].key.char_code, i % 256) << i;
    }
    // The names a person would write, where there is one.
    EXPECT_EQ(key_script_name({72, 0}), "up");
    EXPECT_EQ(key_script_name({38, 'l'}), "l");
    EXPECT_EQ(key_script_name({28, 13}), "enter");
}

TEST(KeyRecorder, EachKeyIsInTheFileAtOnceAfterTheEpochLine) {
    testing::HeadlessRun dir;
    const std::string path = (dir.dir() / "game.txt").string();
    std::string error;
    auto recorder = KeyRecorder::open(path, 1'700'000'000, error);
    ASSERT_TRUE(recorder) << error;
    recorder->record(0, {28, 13});
    recorder->record(1234, {72, 0});
    // Still open, as after a crash: the lines are there already.
    const std::string text = testing::HeadlessRun::text_of(path);
    EXPECT_EQ(text, "# epoch 1700000000\n0 enter\n1234 up\n");
    auto parsed = parse_key_script(text);
    ASSERT_TRUE(std::holds_alternative<KeyScript>(parsed));
    EXPECT_EQ(std::get<KeyScript>(parsed).epoch_s, 1'700'000'000);
    EXPECT_EQ(std::get<KeyScript>(parsed).keys.size(), 2U);
}

// The lines the recorder writes besides keys are comments to any other
// reader; only exactly their form is read, anything else stays a comment.
TEST(KeyRecorder, PauseAndClosedLinesAreReadOnlyInTheirExactForm) {
    struct Case {
        const char* line;
        std::vector<ScriptPause> pauses;
        std::optional<std::int64_t> closed_ms;
    };
    const std::vector<Case> cases{
        {"# pause 1200 30000", {{1200, 30000}}, std::nullopt},
        {"#\tpause  0\t7  ", {{0, 7}}, std::nullopt},
        {"# closed 950", {}, 950},
        {"# pause 1200", {}, std::nullopt},
        {"# pause 1200 -5", {}, std::nullopt},
        {"# pause 12 34 56", {}, std::nullopt},
        {"# paused 12 34", {}, std::nullopt},
        {"# pause x 34", {}, std::nullopt},
        {"# the pause was long", {}, std::nullopt},
        {"# closed soon", {}, std::nullopt},
    };
    for (const Case& c : cases) {
        auto parsed = parse_key_script(std::string("# epoch 5\n0 p\n") + c.line + "\n10 esc\n");
        ASSERT_TRUE(std::holds_alternative<KeyScript>(parsed)) << c.line;
        const KeyScript& script = std::get<KeyScript>(parsed);
        EXPECT_EQ(script.pauses, c.pauses) << c.line;
        EXPECT_EQ(script.closed_ms, c.closed_ms) << c.line;
        EXPECT_EQ(script.keys.size(), 2U) << c.line;
    }

    testing::HeadlessRun dir;
    const std::string path = (dir.dir() / "game.txt").string();
    std::string error;
    auto recorder = KeyRecorder::open(path, 9, error);
    ASSERT_TRUE(recorder) << error;
    recorder->record(0, {25, 'p'});
    recorder->paused(480, 61'250);
    EXPECT_EQ(testing::HeadlessRun::text_of(path), "# epoch 9\n0 p\n# pause 480 61250\n");
}

TEST(KeyRecorder, AFileThatCannotBeWrittenIsNamedWithTheReason) {
    testing::HeadlessRun dir;
    std::string error;
    EXPECT_FALSE(KeyRecorder::open((dir.dir() / "no" / "such" / "x.txt").string(), 0, error));
    EXPECT_NE(error.find("no/such/x.txt: No such file"), std::string::npos) << error;
    EXPECT_FALSE(KeyRecorder::open(dir.dir().string(), 0, error));
    EXPECT_NE(error.find("it is a directory"), std::string::npos) << error;
    if (std::filesystem::exists("/dev/full")) {
        EXPECT_FALSE(KeyRecorder::open("/dev/full", 0, error));
        EXPECT_NE(error.find("/dev/full: No space left"), std::string::npos) << error;
    }
}

// A full disk halfway through a line: the file ends with the last whole
// line, not with "844 s", which a replay would read as another key.
TEST(KeyRecorder, AFailedWriteCutsTheFileBackToItsLastWholeLine) {
    testing::HeadlessRun dir;
    const std::string path = (dir.dir() / "game.txt").string();
    std::string error;
    auto recorder = KeyRecorder::open(path, 1'700'000'000, error);
    ASSERT_TRUE(recorder) << error;
    // Enough lines that the limit leaves room for the message on standard
    // error, which it also holds to.
    std::string whole = "# epoch 1700000000\n";
    for (int time_ms = 0; time_ms < 300; time_ms += 10) {
        recorder->record(time_ms, {28, 13});
        whole += std::to_string(time_ms) + " enter\n";
    }
    ::testing::internal::CaptureStderr();
    {
        const testing::FileSizeLimit limit(whole.size() + 5);  // room for "844 s"
        recorder->record(844, {57, ' '});
        recorder->record(900, {72, 0});
        recorder->closed(950);
    }
    recorder->record(1000, {72, 0});  // room again, but the recording has stopped
    const std::string error_text = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(recorder->failed());
    EXPECT_EQ(testing::HeadlessRun::text_of(path), whole);
    EXPECT_EQ(error_text, "coilix: the recording " + path +
                              " stops here: File too large; it ends with its last whole line\n");
}

TEST(KeyRecorder, ARecordingWithoutRoomForItsFirstLineIsNotStarted) {
    testing::HeadlessRun dir;
    const std::string path = (dir.dir() / "game.txt").string();
    std::string error;
    {
        const testing::FileSizeLimit limit(10);
        EXPECT_FALSE(KeyRecorder::open(path, 1'700'000'000, error));
    }
    EXPECT_EQ(error, "cannot record to " + path + ": File too large");
    EXPECT_EQ(testing::HeadlessRun::text_of(path), "");
}

}  // namespace
}  // namespace coilix
