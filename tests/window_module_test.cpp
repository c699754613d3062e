// The window backend as a module loaded only when a window opens: where the
// program finds it, the one line it gives when the module is missing or
// broken, and that a headless run never loads SDL.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "support/module_run.h"

namespace coilix {
namespace {

namespace fs = std::filesystem;

#ifdef COILIX_WINDOW_MODULE_PATH

using testing::Outcome;
using testing::ProgramCopy;
using testing::put_bytes;
using testing::run_windowless;

// Fixes the source to the real module, so a case gives just the destination and the bytes to drop.
// The destination's folder must exist, and cut_bytes must not exceed the module's size, because
// the subtraction is unsigned.
void put_cut_module(const fs::path& path, std::uintmax_t cut_bytes) {
    testing::put_cut_module(COILIX_WINDOW_MODULE_PATH, path, cut_bytes);
}

struct ModuleCase {
    // Becomes the last part of the test's name, so it must be unique and made of letters, digits
    // or underscores.
    const char* name{""};
    // Runs before the program starts and puts the module, or what stands in its place, into a
    // fresh copy.
    std::function<fs::path(const ProgramCopy&)> set_up{};  // returns the program to start
    const char* expected{""};                              // a part of the one line
};

// The fixture holds no state: each case builds its own ProgramCopy in the test body, so no module
// is left over from another case.
class WindowModuleLayout : public ::testing::TestWithParam<ModuleCase> {};

// Status 1 is expected even where the module loads, because run_windowless() names a video driver
// that SDL does not have. Only the text tells a module that was reached from one that was refused.
TEST_P(WindowModuleLayout, StartsTheWindowOrSaysWhyInOneLine) {
    const ModuleCase& test = GetParam();
    const ProgramCopy copy;
    const fs::path program = test.set_up(copy);
    const Outcome outcome = run_windowless(copy.root(), program, {});
    EXPECT_EQ(outcome.status, 1) << outcome.error_text;
    // Searching backwards from position 0 can match only at the very start, so this checks a
    // prefix.
    EXPECT_EQ(outcome.error_text.rfind("coilix: cannot open a window: ", 0), 0u)
        << outcome.error_text;
    EXPECT_NE(outcome.error_text.find(test.expected), std::string::npos) << outcome.error_text;
    // A second line from anywhere, such as the loader or SDL, would make the count 2 and fail the
    // case.
    EXPECT_EQ(std::count(outcome.error_text.begin(), outcome.error_text.end(), '\n'), 1)
        << outcome.error_text;
}

// "no display found (none not available)" is SDL's own answer: the module
// was found and loaded.
constexpr const char* SDL_REACHED = "no display found (none not available)";

INSTANTIATE_TEST_SUITE_P(
    Cases, WindowModuleLayout,
    ::testing::Values(
        ModuleCase{"BesideTheProgram",
                   [](const ProgramCopy& copy) {
                       fs::copy_file(COILIX_WINDOW_MODULE_PATH, copy.bin() / "coilix-window.so");
                       return copy.program();
                   },
                   SDL_REACHED},
        ModuleCase{"InTheInstalledLibraryFolder",
                   [](const ProgramCopy& copy) {
                       // copy_file() creates no folders, so the library folder has to be made
                       // first.
                       fs::create_directories(copy.library_folder());
                       fs::copy_file(COILIX_WINDOW_MODULE_PATH,
                                     copy.library_folder() / "coilix-window.so");
                       return copy.program();
                   },
                   SDL_REACHED},
        // Found from the program's real folder, not from the link's.
        ModuleCase{"ThroughALinkFromElsewhere",
                   [](const ProgramCopy& copy) {
                       fs::copy_file(COILIX_WINDOW_MODULE_PATH, copy.bin() / "coilix-window.so");
                       fs::create_directories(copy.root() / "links");
                       // The links folder holds no module, so a search beside the link would miss
                       // the one in bin and never get SDL's answer.
                       fs::create_symlink(copy.program(), copy.root() / "links" / "coilix");
                       return copy.root() / "links" / "coilix";
                   },
                   SDL_REACHED},
        ModuleCase{"Missing", [](const ProgramCopy& copy) { return copy.program(); },
                   "the window module coilix-window.so is neither in "},
        ModuleCase{"NotALibrary",
                   [](const ProgramCopy& copy) {
                       // The expected text ends at the colon, so the reason that follows it is
                       // left unchecked.
                       put_bytes(copy.bin() / "coilix-window.so", "not a library\n");
                       return copy.program();
                   },
                   "coilix-window.so: "},
        ModuleCase{"EmptyInTheInstalledFolder",
                   [](const ProgramCopy& copy) {
                       // put_bytes() makes the library folder itself. An empty file there must
                       // still be reported by name, in the second place searched as in the first.
                       put_bytes(copy.library_folder() / "coilix-window.so", "");
                       return copy.program();
                   },
                   "coilix-window.so: "},
        // The loader would map the missing pages and die of a bus error at
        // the first touch of one.
        ModuleCase{"CutInHalf",
                   [](const ProgramCopy& copy) {
                       // The division rounds down: a module of 100001 bytes loses 50000 and keeps
                       // 50001.
                       put_cut_module(copy.bin() / "coilix-window.so",
                                      fs::file_size(COILIX_WINDOW_MODULE_PATH) / 2);
                       return copy.program();
                   },
                   "coilix-window.so is cut short: it holds "},
        // Only the table of sections at the end is missing.
        ModuleCase{"CutByOneByte",
                   [](const ProgramCopy& copy) {
                       // One byte is the smallest possible cut, so a check that allowed any slack
                       // would fail here.
                       put_cut_module(copy.bin() / "coilix-window.so", 1);
                       return copy.program();
                   },
                   "coilix-window.so is cut short: it holds "},
        // Opened as the loader opens it, it would wait for a writer forever.
        ModuleCase{"AFifo",
                   [](const ProgramCopy& copy) {
                       ::mkfifo((copy.bin() / "coilix-window.so").c_str(), 0600);
                       // If the program did block on the fifo, the alarm set by start_windowless()
                       // would end it after 60 seconds, and the case would fail on its status
                       // instead of hanging.
                       return copy.program();
                   },
                   "coilix-window.so is not a regular file"},
        ModuleCase{"AFolder",
                   [](const ProgramCopy& copy) {
                       // This makes the library folder and, inside it, a folder bearing the
                       // module's file name.
                       fs::create_directories(copy.library_folder() / "coilix-window.so");
                       return copy.program();
                   },
                   "coilix-window.so is not a regular file"},
        ModuleCase{"ALibraryWithoutTheEntryPoint",
                   [](const ProgramCopy& copy) {
                       // This library is whole and loadable, so the refusal has to come from the
                       // missing entry point rather than from the loader.
                       fs::copy_file(COILIX_NOT_A_MODULE, copy.bin() / "coilix-window.so");
                       return copy.program();
                   },
                   "coilix-window.so is not this build's window module"}),
    [](const ::testing::TestParamInfo<ModuleCase>& test_case) { return test_case.param.name; });

using testing::loaded_objects;

// Matches parts of paths, so "/usr/lib/libSDL2-2.0.so.0" counts whatever its folder and version.
// The window module counts by itself too: a headless run that loaded it fails even with no SDL
// entry in the log.
bool loads_sdl(const std::vector<std::string>& objects) {
    return std::any_of(objects.begin(), objects.end(), [](const std::string& object) {
        return object.find("libSDL2") != std::string::npos ||
               object.find("coilix-window.so") != std::string::npos;
    });
}

// The two halves depend on each other: finding no SDL in the headless log means something only
// because the same search finds it in the window run.
TEST(WindowModule, AHeadlessRunLoadsNoSdlAndTheWindowDoes) {
    const testing::HeadlessRun run;
    put_bytes(run.dir() / "script.txt", "0 p\n");
    Outcome headless;
    const std::vector<std::string> headless_objects =
        loaded_objects(run.dir(), COILIX_EXE,
                       {"--headless", "--script", "script.txt", "--max-ms", "600000"}, headless);
    ASSERT_EQ(headless.status, 0) << headless.error_text;
    // An empty list would let the check for SDL below pass without having looked at anything.
    ASSERT_FALSE(headless_objects.empty()) << "the loader's log was not written";
    std::string list;
    for (const std::string& object : headless_objects) {
        list += object + "\n";
    }
    EXPECT_FALSE(loads_sdl(headless_objects)) << list;

    // The same log sees SDL once a window is to be opened.
    fs::remove_all(run.dir());
    // Removing the folder clears what the first run left, but the child changes into it and writes
    // its logs there, so it has to exist again. The destructor of run removes it at the end.
    fs::create_directories(run.dir());
    Outcome window;
    const std::vector<std::string> window_objects =
        loaded_objects(run.dir(), COILIX_EXE, {}, window);
    // The window fails to open here as well, for want of a video driver, but the loader has
    // already logged the objects by then.
    EXPECT_EQ(window.status, 1) << window.error_text;
    EXPECT_TRUE(loads_sdl(window_objects)) << window.error_text;
}

#else

// Keeps the same test name in a build without the module, so the test shows up as skipped rather
// than vanishing from the list.
TEST(WindowModule, AHeadlessRunLoadsNoSdlAndTheWindowDoes) {
    GTEST_SKIP() << "this build links the window into the program";
}

#endif

}  // namespace
}  // namespace coilix
