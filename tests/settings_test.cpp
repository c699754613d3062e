// The settings file and the settings' command-line options: what each kind of
// line does, the warnings a player sees, and that the example file, --help and
// the defaults agree.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/os/user_folders.h"
#include "platform/settings/example_settings.h"
#include "platform/settings/settings.h"
#include "platform/settings/settings_file.h"
#include "support/headless_run.h"

namespace coilix {
namespace {

// One row of the line-by-line test: a file's text, the warnings it must draw in order, and how a
// choice, a number and a switch then stand. The last three are written as setting_text prints
// them, so a row names the default ("sharp", "100", "off") wherever its file must leave a setting
// alone.
struct FileCase {
    const char* what;
    // A std::string, not a const char*, because one row holds a NUL byte. That row passes its
    // length, 29: 14 bytes for the first line with its NUL and newline, 15 for the second. Without
    // the length the text would end at "volume = 5".
    std::string text;
    std::vector<std::string> warnings;  // each the text after "FILE:"
    // The file's effect, seen through three settings of different kinds.
    std::string scale;
    std::string volume;
    std::string scanlines;
};

TEST(SettingsFile, EachKindOfLine) {
    const FileCase cases[] = {
        {"valid lines",
         "scale = integer\nvolume=40\n  scanlines =  on  \n",
         {},
         "integer",
         "40",
         "on"},
        {"comments and blank lines",
         "# scale = smooth\n; volume = 1\n\n   \n",
         {},
         "sharp",
         "100",
         "off"},
        {"empty file", "", {}, "sharp", "100", "off"},
        {"unknown key",
         "colour = blue\nvolume = 7\n",
         {"1: unknown setting \"colour\"; the line is ignored"},
         "sharp",
         "7",
         "off"},
        {"bad values keep the defaults",
         "volume = 101\nscale = crisp\nscanlines = maybe\n",
         {"1: volume must be 0 to 100, not \"101\"; keeping the default, 100",
          "2: scale must be sharp | integer | smooth, not \"crisp\"; keeping the default, sharp",
          "3: scanlines must be off | on, not \"maybe\"; keeping the default, off"},
         "sharp",
         "100",
         "off"},
        {"a value that is not a whole number",
         "volume = 5x\n",
         {"1: volume must be 0 to 100, not \"5x\"; keeping the default, 100"},
         "sharp",
         "100",
         "off"},
        {"duplicate key: the first counts",
         "volume = 30\nscale = smooth\nvolume = 60\n",
         {"3: volume is already set on line 1; this line is ignored"},
         "smooth",
         "30",
         "off"},
        {"a bad first value does not hold the setting",
         "volume = loud\nvolume = 20\n",
         {"1: volume must be 0 to 100, not \"loud\"; keeping the default, 100"},
         "sharp",
         "20",
         "off"},
        {"a line that is no setting",
         "volume = 50\njust words\nscale = smooth\n",
         {"2: not a setting (name = value); the line is ignored"},
         "smooth",
         "50",
         "off"},
        {"a setting under a section",
         "[window]\nscale = smooth\n",
         {"2: settings go before any [section]; \"scale\" under \"[window]\" is ignored"},
         "sharp",
         "100",
         "off"},
        {"switch words", "scanlines = YES\n", {}, "sharp", "100", "on"},
        {"words in any case", "scale = Smooth\nscanlines = On\n", {}, "smooth", "100", "on"},
        {"every line that is no setting is named",
         "just words\nvolume = 3\nmore words\n",
         {"1: not a setting (name = value); the line is ignored",
          "3: not a setting (name = value); the line is ignored"},
         "sharp",
         "3",
         "off"},
        // Shown as they are, they would retitle or clear the terminal.
        {"control bytes are quoted",
         "\x1b]0;owned\x07 = 1\nvolume = \x1b[2J\n",
         {"1: unknown setting \"\\x1B]0;owned\\x07\"; the line is ignored",
          "2: volume must be 0 to 100, not \"\\x1B[2J\"; keeping the default, 100"},
         "sharp",
         "100",
         "off"},
        {"a line with a NUL byte is named as such",
         std::string("volume = 5\0 0\nscale = smooth\n", 29),
         {"1: holds a NUL byte; the line is ignored"},
         "smooth",
         "100",
         "off"},
        {"a line too long for the reader is skipped whole",
         "# ............................................................................"
         "............................................................................"
         "............................................................................\n"
         "colour = 1\nvolume = 9\n",
         {"1: longer than 198 characters; the line is ignored",
          "2: unknown setting \"colour\"; the line is ignored"},
         "sharp",
         "9",
         "off"},
    };
    for (const FileCase& c : cases) {
        // The folder and the Settings are made anew for each row, so a value set by one row cannot
        // pass for a default in the next.
        testing::HeadlessRun dir;
        const std::string text = c.text;
        // The bytes are copied by range, so the NUL and the escape bytes of the rows above reach
        // the file unchanged.
        dir.put_file("coilix.ini", std::vector<std::uint8_t>(text.begin(), text.end()));
        const std::string path = (dir.dir() / "coilix.ini").string();
        Settings settings;
        const SettingsFileResult result = read_settings_file(path, settings);
        // Bad lines do not change the state: a file whose every line is refused still counts as
        // read.
        EXPECT_EQ(result.state, SettingsFileState::read) << c.what;
        std::vector<std::string> expected;
        for (const std::string& warning : c.warnings) {
            // The rows leave out the path because it differs from run to run. "1: unknown
            // setting..." becomes "<path>:1: unknown setting...".
            expected.push_back(path + ":" + warning);
        }
        // The whole list is compared, so an extra warning, a missing one or a changed order fails
        // the row.
        EXPECT_EQ(result.warnings, expected) << c.what;
        // The value is read back in its standard spelling, which is why "Smooth" in a file is
        // expected as "smooth", and "YES" as "on".
        EXPECT_EQ(setting_text(settings, "scale"), c.scale) << c.what;
        EXPECT_EQ(setting_text(settings, "volume"), c.volume) << c.what;
        EXPECT_EQ(setting_text(settings, "scanlines"), c.scanlines) << c.what;
    }
}

// A file of a million bad lines names twenty of them and counts the rest.
TEST(SettingsFile, ManyBadLinesAreCountedNotEachNamed) {
    testing::HeadlessRun dir;
    std::string text;
    // 25 bad lines are five past the limit of twenty, so both the cut-off and the count of the
    // rest can be checked.
    for (int line = 0; line < 25; ++line) {
        text += "colour = blue\n";
    }
    dir.put_file("coilix.ini", std::vector<std::uint8_t>(text.begin(), text.end()));
    const std::string path = (dir.dir() / "coilix.ini").string();
    Settings settings;
    const SettingsFileResult result = read_settings_file(path, settings);
    // Twenty named lines and one closing count make 21. This has to be an ASSERT: with a shorter
    // list the indexes 19 and 20 below would read past its end.
    ASSERT_EQ(result.warnings.size(), 21u);
    EXPECT_EQ(result.warnings[19], path + ":20: unknown setting \"colour\"; the line is ignored");
    EXPECT_EQ(result.warnings[20], path + ": 5 more lines are ignored, not named here");
}

// A file far larger than any settings file is not read at all.
TEST(SettingsFile, AHugeFileIsNotRead) {
    testing::HeadlessRun dir;
    // A valid first line shows whether any of the file was used: had the reader taken in just the
    // start, volume would be 5 and not 100 at the end.
    std::string text = "volume = 5\n";
    // 65,537 bytes, one more than the 64 KiB allowed. The padding is blank lines, which draw no
    // warnings, so the size is the only thing to complain about.
    text.resize(64 * 1024 + 1, '\n');
    dir.put_file("coilix.ini", std::vector<std::uint8_t>(text.begin(), text.end()));
    const std::string path = (dir.dir() / "coilix.ini").string();
    Settings settings;
    const SettingsFileResult result = read_settings_file(path, settings);
    EXPECT_EQ(result.state, SettingsFileState::unreadable);
    EXPECT_EQ(result.warnings,
              std::vector<std::string>{
                  path + ": cannot read: larger than 64 KiB, so not a settings file"});
    EXPECT_EQ(settings.sound.volume_percent, 100);
}

TEST(SettingsFile, MissingIsSilentAndUnreadableIsSaid) {
    testing::HeadlessRun dir;
    Settings settings;
    // 55 is neither the default nor a value from a file, so the last check catches a reset to 100
    // as well as an overwrite.
    settings.sound.volume_percent = 55;  // untouched by a file that is not read

    const SettingsFileResult missing =
        read_settings_file((dir.dir() / "none.ini").string(), settings);
    EXPECT_EQ(missing.state, SettingsFileState::missing);
    EXPECT_TRUE(missing.warnings.empty());

    // A folder under the file's name exists but cannot be read as a file. Taking away read
    // permission would not do, since root can read such a file anyway.
    std::filesystem::create_directory(dir.dir() / "folder.ini");
    const std::string folder = (dir.dir() / "folder.ini").string();
    const SettingsFileResult unreadable = read_settings_file(folder, settings);
    EXPECT_EQ(unreadable.state, SettingsFileState::unreadable);
    ASSERT_EQ(unreadable.warnings.size(), 1u);
    EXPECT_EQ(unreadable.warnings[0], folder + ": cannot read: not a file");
    // Checked after both calls, so it covers the missing file and the folder together.
    EXPECT_EQ(settings.sound.volume_percent, 55);
}

TEST(SettingsFile, DefaultPathFollowsTheConfigFolder) {
    // The environment belongs to the whole process, so both variables are put back at the end for
    // the tests that follow.
    const char* saved_config = std::getenv("XDG_CONFIG_HOME");
    const char* saved_home = std::getenv("HOME");
    // The values are copied now because setenv and unsetenv may invalidate what getenv returned.
    // Later the old pointers are only compared with null, which tells a variable that was unset
    // from one that was empty.
    const std::string config = saved_config != nullptr ? saved_config : "";
    const std::string home = saved_home != nullptr ? saved_home : "";

    ::setenv("XDG_CONFIG_HOME", "/cfg", 1);
    ::setenv("HOME", "/home/player", 1);
    // With both variables set, an absolute XDG_CONFIG_HOME wins over HOME.
    EXPECT_EQ(default_settings_path(), "/cfg/coilix/coilix.ini");
    ::setenv("XDG_CONFIG_HOME", "relative/cfg", 1);  // to be ignored, as the standard says
    EXPECT_EQ(default_settings_path(), "/home/player/.config/coilix/coilix.ini");
    ::unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(default_settings_path(), "/home/player/.config/coilix/coilix.ini");

    // A variable that was unset is unset again, not left as an empty string. The checks above are
    // EXPECTs so that a failure still reaches these lines; an ASSERT would return first and leave
    // the made-up folders in place.
    saved_config != nullptr ? ::setenv("XDG_CONFIG_HOME", config.c_str(), 1)
                            : ::unsetenv("XDG_CONFIG_HOME");
    saved_home != nullptr ? ::setenv("HOME", home.c_str(), 1) : ::unsetenv("HOME");
}

// The example file is read back without a warning, and gives every setting
// its default: it cannot drift from the program.
TEST(SettingsFile, ExampleFileListsEverySettingAtItsDefault) {
    testing::HeadlessRun dir;
    const std::string text(example_settings_file());
    dir.put_file("coilix.ini", std::vector<std::uint8_t>(text.begin(), text.end()));
    Settings settings;
    settings.display.scale = ScaleMode::smooth;  // each line must set its setting back
    settings.sound.volume_percent = 1;
    settings.focus.remember_window = false;
    const SettingsFileResult result =
        read_settings_file((dir.dir() / "coilix.ini").string(), settings);
    // No warnings means that the example has no unknown name, no refused value and no setting
    // given twice.
    EXPECT_TRUE(result.warnings.empty());
    const Settings defaults;
    for (const SettingInfo& info : setting_infos()) {
        // The newlines at both ends make this a search for a whole line, such as "\nvolume =
        // 100\n", so a commented-out "# volume = 100" does not count. It also covers the settings
        // not moved off their defaults above, which would pass the value check even with no line
        // of their own.
        const std::string line =
            "\n" + std::string(info.name) + " = " + setting_text(defaults, info.name) + "\n";
        EXPECT_NE(text.find(line), std::string::npos) << "no line" << line;
        EXPECT_EQ(setting_text(settings, info.name), setting_text(defaults, info.name));
    }
}

// Runs a command through the shell and returns what it wrote to standard output. Standard error is
// not captured and the exit status is dropped. If the pipe cannot be opened the result is empty,
// which the callers' checks then report as a mismatch.
std::string output_of(const std::string& command) {
    std::string text;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return text;
    }
    char chunk[4096];
    std::size_t got = 0;
    // fread may fill only part of the chunk, so just the bytes it reports are appended; 0 means
    // the end of the output or an error.
    while ((got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) {
        text.append(chunk, got);
    }
    ::pclose(pipe);
    return text;
}

TEST(SettingsOptions, HelpAndPrintConfig) {
    // COILIX_EXE is a string literal joined to its neighbours when compiled. The single quotes
    // keep the shell from splitting a path that has spaces in it.
    const std::string help = output_of("'" COILIX_EXE "' --help");
    for (const SettingInfo& info : setting_infos()) {
        EXPECT_NE(help.find("--" + std::string(info.name) + " " + std::string(info.values)),
                  std::string::npos)
            << info.name;
    }
    // The output must match byte for byte. As the example is also read back without a warning in
    // the test above, what --print-config prints can serve as a settings file.
    EXPECT_EQ(output_of("'" COILIX_EXE "' --print-config"), std::string(example_settings_file()));
}

// What --help, --print-config and --version print must reach standard
// output; when it cannot (a full disk, the output closed), one line says so
// and the status is 1, never 0.
TEST(SettingsOptions, OutputThatCannotBeWrittenEndsWithStatusOne) {
    // On Linux every write to /dev/full fails as if the disk were full, and ">&-" starts the
    // program with its standard output closed. Each option meets both.
    const struct {
        const char* option;
        const char* redirection;
        const char* reason;
    } cases[] = {
        {"--help", "> /dev/full", "No space left on device"},
        {"--print-config", "> /dev/full", "No space left on device"},
        {"--version", "> /dev/full", "No space left on device"},
        {"--help", ">&-", "Bad file descriptor"},
        {"--print-config", ">&-", "Bad file descriptor"},
        {"--version", ">&-", "Bad file descriptor"},
    };
    for (const auto& c : cases) {
        testing::HeadlessRun run;
        // Only standard output is broken; standard error goes to a file in the run's folder, where
        // error_text() finds it.
        const std::string error_path = (run.dir() / "stderr.txt").string();
        const std::string command = "'" COILIX_EXE "' " + std::string(c.option) + " " +
                                    c.redirection + " 2>'" + error_path + "'";
        const int status = std::system(command.c_str());
        // system() returns a wait status, not the exit code, and WEXITSTATUS means something only
        // for a process that exited by itself.
        ASSERT_TRUE(WIFEXITED(status)) << command;
        EXPECT_EQ(WEXITSTATUS(status), 1) << command;
        // The whole text is compared, so a second line of complaint would fail too.
        EXPECT_EQ(run.error_text(),
                  std::string("coilix: cannot write to standard output: ") + c.reason + "\n")
            << command;
    }
}

// One refused command line. The arguments leave out the program's own name.
struct OptionCase {
    std::vector<std::string> args;
    std::string message;  // the first line on standard error
};

// Bad settings on the command line stop the program before it opens anything.
TEST(SettingsOptions, BadOptionsEndWithStatusTwo) {
    const OptionCase cases[] = {
        {{"--volume", "101"}, "coilix: volume must be 0 to 100, not \"101\""},
        {{"--scale"}, "coilix: --scale needs a value"},
        {{"--audio-buffer-ms", "0"}, "coilix: audio_buffer_ms must be 1 to 200, not \"0\""},
        {{"--config", "missing.ini"}, "coilix: missing.ini: no such file"},
        {{"--headless", "--scale", "integer"},
         "coilix: --config, --record and the settings do not go with --headless"},
        {{"--key-repeat", "bios"}, "coilix: key_repeat must be pc | desktop, not \"bios\""},
        {{"--record"}, "coilix: --record needs a file"},
        {{"--headless", "--record", "game.txt"},
         "coilix: --config, --record and the settings do not go with --headless"},
        // A recording that cannot be written stops the program before the
        // window opens: a game played unrecorded by mistake is lost.
        {{"--record", "no/such/game.txt"},
         "coilix: cannot record to no/such/game.txt: No such file or directory"},
    };
    for (const OptionCase& c : cases) {
        testing::HeadlessRun run;
        // Status 2 is for a command line that is refused; output that cannot be written and a
        // window that cannot be opened end with 1.
        EXPECT_EQ(run.run_args(c.args), 2) << c.message;
        const std::string text = run.error_text();
        // Only the first line is compared, so more may follow it. With no newline at all, find
        // returns npos and substr gives the whole text.
        EXPECT_EQ(text.substr(0, text.find('\n')), c.message);
    }
}

// A bad line of the settings file is said, and the program goes on: here to
// the window, which this environment cannot open.
TEST(SettingsOptions, BadFileLineIsWarnedAndTheProgramGoesOn) {
    testing::HeadlessRun run;
    const std::string text = "volume = 50\nspeed = 9\n";
    run.put_file("mine.ini", std::vector<std::uint8_t>(text.begin(), text.end()));
    const char* display = std::getenv("DISPLAY");
    // Copied before unsetenv, which may invalidate the pointer. From there until DISPLAY is
    // restored nothing can leave the test early.
    const std::string saved = display != nullptr ? display : "";
    ::unsetenv("DISPLAY");
    // The program inherits this environment, so with DISPLAY unset it fails at the window and the
    // test never has to close one.
    const int status = run.run_args({"--config", "mine.ini"});
    if (display != nullptr) {
        ::setenv("DISPLAY", saved.c_str(), 1);
    }
    const std::string error = run.error_text();
    // The file's warning must be the first line, so it is said before the window is tried. The
    // path stands as it was given on the command line, not made absolute.
    EXPECT_EQ(error.substr(0, error.find('\n')),
              "coilix: mine.ini:2: unknown setting \"speed\"; the line is ignored");
    EXPECT_NE(error.find("cannot open a window"), std::string::npos) << error;
    // Status 1, not 2: the run ended at the window, and the bad line in the file was not treated
    // as a bad option.
    EXPECT_EQ(status, 1);
}

}  // namespace
}  // namespace coilix
