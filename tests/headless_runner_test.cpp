// The headless runner's fixed interface and the title menu, driven from outside.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <fstream>

#include "screen/console.h"
#include "screen/font.h"
#include "screen/graphics.h"
#include "screen/sprite_set.h"
#include "screen/stored_pictures.h"
#include "shell/title_screen.h"
#include "state/game.h"
#include "support/fake_platform.h"
#include "support/headless_run.h"

namespace coilix {
namespace {

using testing::HeadlessRun;

// The title screen as start-up draws it, with the given live values.
FrameBuffer expected_title(int level, bool sound_on) {
    testing::FakePlatform platform;
    Game game(platform);
    build_sprite_set(game.machine);
    game.settings.level = static_cast<std::uint8_t>(level);
    game.settings.sound_on = sound_on ? 1 : 0;
    draw_title(game.machine, game.settings);
    return game.machine.graphics.frame;
}

// The eye rectangle of the title with level frame n put over it.
FrameBuffer title_with_eye(int level, int frame) {
    testing::FakePlatform platform;
    Game game(platform);
    build_sprite_set(game.machine);
    game.settings.level = static_cast<std::uint8_t>(level);
    draw_title(game.machine, game.settings);
    putimage(game.machine.graphics, 238, 61,
             game.machine.level_frames[static_cast<std::size_t>(frame)], PutOp::COPY_PUT);
    return game.machine.graphics.frame;
}

TEST(HeadlessRunner, BadCommandLinesAndScriptsRunNothing) {
    HeadlessRun run;
    struct Case {
        std::vector<std::string> args;
        std::string script;
        std::string error_names;
    };
    const std::vector<Case> cases{
        {{"--headless", "--bogus"}, "", "--bogus"},
        {{"--headless", "--max-ms"}, "", "--max-ms"},
        {{"--headless", "--shot", "abc"}, "", "--shot"},
        {{"--headless", "--script", "missing.txt"}, "", "missing.txt"},
        {{"--headless", "--script", "s.txt"}, "0 p\n# fine\n\n5 nokey\n", "line 4"},
        {{"--headless", "--script", "s.txt"}, "10 p\n5 q\n", "line 2"},
        {{"--headless", "--script", "s.txt"}, "x q\n", "line 1"},
        {{"--headless", "--script", "s.txt"}, "10\n", "line 1"},
        // A damaged recording: the epoch without its seconds, or out of range,
        // or a line cut short.
        {{"--headless", "--script", "s.txt"}, "# epoch\n0 p\n", "line 1: the epoch has no"},
        {{"--headless", "--script", "s.txt"}, "# epoch 12x\n0 p\n", "line 1: the epoch must"},
        {{"--headless", "--script", "s.txt"}, "# epoch 4294967296\n", "line 1: the epoch must"},
        {{"--headless", "--script", "s.txt"}, "# epoch 5\n0 p\n70\n", "line 3"},
        // The clock in seconds is 32 bits wide; beyond it, it would overflow.
        {{"--headless", "--epoch", "-1"}, "", "--epoch"},
        {{"--headless", "--epoch", "4294967296"}, "", "--epoch"},
        {{"--headless", "--epoch", "9223372036854775807"}, "", "--epoch"},
        // Every output is checked before anything runs.
        {{"--headless", "--shot", "100:/nonexistent/x.png"}, "", "/nonexistent/x.png: No such"},
        {{"--headless", "--end-shot", "a_folder"}, "", "a_folder: Is a directory"},
        {{"--headless", "--tones", "/nonexistent/t.txt"}, "", "/nonexistent/t.txt: No such"},
        {{"--headless", "--result", "a_folder"}, "", "a_folder: Is a directory"},
        {{"--headless", "--script", "a_folder"}, "", "a_folder: it is a directory"},
        // An endless script is refused at its size limit, not read for ever.
        {{"--headless", "--script", "/dev/zero"}, "", "/dev/zero is larger than 64 MiB"},
        {{"--headless", "--data-dir"}, "", "--data-dir"},
        {{"--headless", "--data-dir", ""}, "", "--data-dir"},
        {{"--headless", "--data-dir", "d", "--user-data"}, "", "--user-data"},
    };
    std::filesystem::create_directory(run.dir() / "a_folder");
    for (const Case& c : cases) {
        std::ofstream(run.dir() / "s.txt") << c.script;
        EXPECT_EQ(run.run_args(c.args), 2) << c.args.back();
        EXPECT_NE(run.error_text().find(c.error_names), std::string::npos) << run.error_text();
        EXPECT_FALSE(std::filesystem::exists(run.dir() / "clx.dat"));
    }
    EXPECT_TRUE(std::filesystem::is_empty(run.dir() / "a_folder"));
}

// A bad line from a damaged script is quoted short and harmless: no flood of
// text, no escape sequence or NUL reaching the terminal.
TEST(HeadlessRunner, ABadScriptLineIsQuotedShortWithControlBytesEscaped) {
    HeadlessRun run;
    std::string line = "12 \x1b[2J\x1b]0;owned\x07";
    line.push_back('\0');
    line += std::string(10'000'000, 'x');
    std::ofstream(run.dir() / "s.txt", std::ios::binary) << "0 p\n" << line << "\n";

    EXPECT_EQ(run.run_args({"--headless", "--script", "s.txt"}), 2);

    const std::string error = run.error_text();
    EXPECT_LT(error.size(), 300U) << error.substr(0, 300);
    EXPECT_EQ(error.find_first_of(std::string("\x1b\x07\0", 3)), std::string::npos);
    EXPECT_NE(error.find("script line 2: unknown key: \"12 \\x1B[2J\\x1B]0;owned\\x07\\x00xxx"),
              std::string::npos)
        << error;
    EXPECT_NE(error.find("(10000018 characters)"), std::string::npos) << error;
}

// A file that cannot be written once the run is under way ends it with
// status 1, naming the file; the check before the run cannot see that a
// device is full.
TEST(HeadlessRunner, AnOutputThatFailsDuringTheRunEndsItWithStatusOne) {
    HeadlessRun run;
    std::ofstream(run.dir() / "s.txt") << "0 p\n5000 esc\n6000 space\n7000 q\n";
    for (const std::vector<std::string>& output :
         {std::vector<std::string>{"--tones", "/dev/full"},
          std::vector<std::string>{"--shot", "100:/dev/full"},
          std::vector<std::string>{"--end-shot", "/dev/full"},
          std::vector<std::string>{"--result", "/dev/full"}}) {
        std::vector<std::string> args{"--headless", "--script", "s.txt"};
        args.insert(args.end(), output.begin(), output.end());
        EXPECT_EQ(run.run_args(args), 1) << output[0];
        EXPECT_EQ(run.error_text().rfind("coilix: cannot write /dev/full: ", 0), 0U)
            << run.error_text();
    }
}

// The widest epoch plays a round without overflow (the sanitizers of the
// test build would say so on standard error), and a pipe is a script too.
// A recording's first line sets the clock, unless --epoch says otherwise;
// the same line further down is only a comment.
TEST(HeadlessRunner, TheEpochLineOfARecordingStartsTheClock) {
    HeadlessRun run;
    const std::string round = "0 p\n3000 esc\n";
    const FrameBuffer at_12345 = run.run(round, {2000}, {"--epoch", "12345"}).shots.at(2000);
    const FrameBuffer at_0 = run.run(round, {2000}, {"--epoch", "0"}).shots.at(2000);
    ASSERT_NE(at_0.pixels, at_12345.pixels) << "choose another epoch: the rabbits are alike";
    struct Case {
        std::string script;
        std::vector<std::string> epoch;
        const FrameBuffer& expected;
    };
    const Case cases[] = {
        {"# epoch 12345\n" + round, {}, at_12345},
        {"#epoch\t12345\n" + round, {}, at_12345},
        {"# epoch 12345\n" + round, {"--epoch", "0"}, at_0},  // the option wins
        {round + "# epoch 12345\n", {}, at_0},                // further down: a comment
    };
    for (const Case& c : cases) {
        std::ofstream(run.dir() / "s.txt") << c.script;
        std::vector<std::string> args{"--headless", "--script", "s.txt", "--shot", "2000:s.raw"};
        args.insert(args.end(), c.epoch.begin(), c.epoch.end());
        ASSERT_EQ(run.run_args(args), 0) << run.error_text();
        EXPECT_EQ(testing::read_raw_screen(run.dir() / "s.raw").pixels, c.expected.pixels)
            << c.script;
    }
}

TEST(HeadlessRunner, TheLargestEpochAndAScriptFromAPipeRun) {
    HeadlessRun run;
    std::ofstream(run.dir() / "s.txt") << "0 p\n5000 esc\n6000 space\n7000 q\n";
    const std::string script_path = (run.dir() / "s.txt").string();
    run.before_start([script_path] {
        const int fd = ::open(script_path.c_str(), O_RDONLY);
        ::dup2(fd, STDIN_FILENO);
    });

    EXPECT_EQ(run.run_args({"--headless", "--script", "/dev/stdin", "--epoch", "4294967295",
                            "--end-shot", "end.raw"}),
              0);
    EXPECT_EQ(run.error_text(), "");
    EXPECT_TRUE(std::filesystem::exists(run.dir() / "end.raw"));
}

TEST(HeadlessRunner, QuitKeysEndTheRunWithStatusZero) {
    for (const std::string key : {"q", "Q", "esc", "pgdn"}) {
        HeadlessRun run;
        const auto result = run.run("0 " + key + "\n");
        EXPECT_EQ(result.exit_status, 0) << key;
        EXPECT_EQ(result.end_screen.pixels, expected_title(1, true).pixels) << key;
        EXPECT_TRUE(result.tones.empty());
        EXPECT_FALSE(result.clx_dat.has_value()) << "quitting saves nothing";
    }
}

TEST(HeadlessRunner, RunEndsWhenTheScriptIsUsedUpOrTimeRunsOut) {
    HeadlessRun run;
    auto result = run.run("");
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.end_screen.pixels, expected_title(1, true).pixels);

    // The wink waits; --max-ms ends the run in the wait of its second frame.
    result = run.run("100 l\n", {}, {"--max-ms", "150"});
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.end_screen.pixels, title_with_eye(2, 1).pixels);
}

TEST(HeadlessRunner, ShotsShowTheScreenOfTheirInstant) {
    // l at 100: frames 0, 1, 2 for 40 ms each, 50 ms more, then 1 and 0 for 40 ms each.
    HeadlessRun run;
    const auto result = run.run("100 l\n1000 s\n", {0, 99, 100, 139, 140, 180, 219, 269, 270, 309,
                                                    310, 349, 350, 999, 1000, 5000});
    const FrameBuffer title1 = expected_title(1, true);
    const FrameBuffer title2 = expected_title(2, true);
    EXPECT_EQ(result.shots.at(0).pixels, title1.pixels);
    EXPECT_EQ(result.shots.at(99).pixels, title1.pixels);
    for (const auto& [time_ms, frame] : std::vector<std::pair<std::int64_t, int>>{{100, 0},
                                                                                  {139, 0},
                                                                                  {140, 1},
                                                                                  {180, 2},
                                                                                  {219, 2},
                                                                                  {269, 2},
                                                                                  {270, 1},
                                                                                  {309, 1},
                                                                                  {310, 0},
                                                                                  {349, 0}}) {
        EXPECT_EQ(result.shots.at(time_ms).pixels, title_with_eye(2, frame).pixels) << time_ms;
    }
    EXPECT_EQ(result.shots.at(350).pixels, title2.pixels);
    EXPECT_EQ(result.shots.at(999).pixels, title2.pixels);
    // Never reached (the script ends at 1000): written at the end.
    EXPECT_EQ(result.shots.at(1000).pixels, expected_title(2, false).pixels);
    EXPECT_EQ(result.shots.at(5000).pixels, expected_title(2, false).pixels);
}

TEST(HeadlessRunner, PngShotsHoldTheSameColourNumbers) {
    HeadlessRun run;
    std::ofstream(run.dir() / "s.txt") << "0 l\n";
    ASSERT_EQ(run.run_args({"--headless", "--script", "s.txt", "--end-shot", "end.png", "--shot",
                            "10:mid.raw"}),
              0);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_NE(png_image_begin_read_from_file(&image, (run.dir() / "end.png").c_str()), 0);
    EXPECT_EQ(image.width, 320U);
    EXPECT_EQ(image.height, 200U);
    ASSERT_NE(image.format & PNG_FORMAT_FLAG_COLORMAP, 0U);
    image.format = PNG_FORMAT_RGB_COLORMAP;
    std::vector<png_byte> indices(PNG_IMAGE_SIZE(image));
    std::vector<png_byte> colormap(PNG_IMAGE_COLORMAP_SIZE(image));
    ASSERT_NE(png_image_finish_read(&image, nullptr, indices.data(), 0, colormap.data()), 0);
    ASSERT_EQ(image.colormap_entries, 4U);
    const std::vector<int> palette{0, 0, 0, 0, 170, 0, 170, 0, 0, 170, 85, 0};
    EXPECT_EQ(std::vector<int>(colormap.begin(), colormap.end()), palette);
    const FrameBuffer expected = expected_title(2, true);
    EXPECT_TRUE(std::equal(indices.begin(), indices.end(), expected.pixels.begin()));
    EXPECT_EQ(testing::read_raw_screen(run.dir() / "mid.raw").pixels, title_with_eye(2, 0).pixels);
}

TEST(HeadlessRunner, KeyboardBufferHoldsFifteenKeys) {
    HeadlessRun run;
    std::string script;
    for (int i = 0; i < 16; ++i) {
        script += "0 s\n";
    }
    // Fifteen toggles reach the buffer; the sixteenth is dropped.
    EXPECT_EQ(run.run(script).end_screen.pixels, expected_title(1, false).pixels);
    // Keys that arrive later find room again.
    script += "10 s\n";
    EXPECT_EQ(run.run(script).end_screen.pixels, expected_title(1, true).pixels);
}

TEST(MainMenu, LevelCyclesThroughFiveWithAWinkEach) {
    HeadlessRun run;
    std::string script;
    std::vector<std::int64_t> shots;
    for (int i = 0; i < 5; ++i) {
        script += std::to_string(1000 * i) + " l\n";
        shots.push_back(1000 * i + 999);
    }
    const auto result = run.run(script, shots);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(result.shots.at(1000 * i + 999).pixels,
                  expected_title((i + 1) % 5 + 1, true).pixels)
            << "after " << i + 1 << " presses";
    }
}

TEST(MainMenu, KeysOutsideTheTableDoNothing) {
    // Capital P, Down and Right (0 then 80 or 77), and letters with no action.
    HeadlessRun run;
    const auto result = run.run("0 P\n10 down\n20 right\n30 x\n40 f1\n");
    EXPECT_EQ(result.end_screen.pixels, expected_title(1, true).pixels);
    EXPECT_TRUE(result.tones.empty());
}

TEST(MainMenu, ExtendedKeysActThroughTheirScanCodes) {
    // Delete's scan code 83 is "S"; the keypad's 4 with Num Lock types "4".
    HeadlessRun run;
    EXPECT_EQ(run.run("0 del\n").end_screen.pixels, expected_title(1, false).pixels);
    EXPECT_EQ(run.run("0 kp4\n").end_screen.pixels, expected_title(1, true).pixels);
    EXPECT_EQ(run.run("0 scan:38:108\n").end_screen.pixels, expected_title(2, true).pixels);
}

}  // namespace
}  // namespace coilix
