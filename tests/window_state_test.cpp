// The remembered window: the file the game writes reads back the same, a
// damaged or foreign one is ignored, and a place that no longer fits a
// display is not used.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/window/window_state.h"
#include "support/headless_run.h"

namespace coilix {
namespace {

TEST(WindowState, WrittenStateReadsBackTheSame) {
    const WindowState states[] = {
        {100, 50, 700, 500, 0, false},
        {-1800, 0, 960, 720, 1, true},  // a monitor left of the first
        {0, 0, 320, 240, 63, false},
    };
    for (const WindowState& state : states) {
        const auto back = parse_window_state(window_state_text(state));
        ASSERT_TRUE(back) << window_state_text(state);
        EXPECT_EQ(back->x, state.x);
        EXPECT_EQ(back->y, state.y);
        EXPECT_EQ(back->w, state.w);
        EXPECT_EQ(back->h, state.h);
        EXPECT_EQ(back->display, state.display);
        EXPECT_EQ(back->fullscreen, state.fullscreen);
    }
}

TEST(WindowState, DamagedOrForeignTextIsIgnored) {
    const std::string whole = "x = 1\ny = 2\nwidth = 640\nheight = 480\ndisplay = 0\n";
    const char* bad[] = {
        "",
        "x = 1\ny = 2\nwidth = 640\nheight = 480\ndisplay = 0\n",  // a field missing
        "x = 1\ny = 2\nwidth = 0\nheight = 480\ndisplay = 0\nfullscreen = no\n",
        "x = 1\ny = 2\nwidth = 640\nheight = 99999\ndisplay = 0\nfullscreen = no\n",
        "x = one\ny = 2\nwidth = 640\nheight = 480\ndisplay = 0\nfullscreen = no\n",
        "x = 1\ny = 2\nwidth = 640\nheight = 480\ndisplay = 0\nfullscreen = maybe\n",
        "x = 1\ny = 2\nwidth = 640\nheight = 480\ndisplay = 0\nfullscreen = no\ncolour = 3\n",
        "[window]\nx = 1\ny = 2\nwidth = 640\nheight = 480\ndisplay = 0\nfullscreen = no\n",
        "\x89PNG\r\n\x1a\n binary",
    };
    for (const char* text : bad) {
        EXPECT_FALSE(parse_window_state(text)) << text;
    }
    EXPECT_TRUE(parse_window_state(whole + "fullscreen = no\n"));
}

TEST(WindowState, FitsOnlyWhereThePlayerCanReachIt) {
    struct Case {
        WindowState state;
        bool fits;
    };
    // A 1920 x 1200 display at (0, 0), as it might be after unplugging a
    // second monitor on its left.
    const Case cases[] = {
        {{100, 50, 960, 720, 0, false}, true},     {{0, 0, 1920, 1200, 0, false}, true},
        {{1856, 1136, 960, 720, 0, false}, true},   // just enough left to take hold of
        {{1857, 100, 960, 720, 0, false}, false},   // off the right edge
        {{-1800, 100, 960, 720, 0, false}, false},  // on the monitor that is gone
        {{100, -30, 960, 720, 0, false}, false},    // title bar above the screen
        {{0, 0, 2560, 1440, 0, false}, false},      // larger than the display
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fits_display(c.state, 0, 0, 1920, 1200), c.fits)
            << c.state.x << "," << c.state.y << " " << c.state.w << "x" << c.state.h;
    }
    // The same place counts on a display that starts elsewhere.
    EXPECT_TRUE(fits_display({-1800, 100, 960, 720, 1, false}, -1920, 0, 1920, 1080));
}

TEST(WindowState, WhatTheCommandLineAsksForBeatsWhatWasLeft) {
    const WindowState left{100, 50, 960, 720, 1, true};
    struct Case {
        CommandLineWindow asked;
        std::optional<WindowState> opened;
    };
    const Case cases[] = {
        {{}, left},
        {{.fullscreen = false}, WindowState{100, 50, 960, 720, 1, false}},
        {{.fullscreen = true}, left},
        // The same monitor keeps its place; another drops it.
        {{.display = 1}, left},
        {{.display = 0}, std::nullopt},
        {{.fullscreen = false, .display = 2}, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto opened = with_command_line(left, c.asked);
        ASSERT_EQ(opened.has_value(), c.opened.has_value());
        if (opened) {
            EXPECT_EQ(opened->display, c.opened->display);
            EXPECT_EQ(opened->fullscreen, c.opened->fullscreen);
            EXPECT_EQ(opened->x, c.opened->x);
        }
    }
    EXPECT_FALSE(with_command_line(std::nullopt, {.fullscreen = true, .display = 0}));
}

// The window left fullscreen, then started with --fullscreen no: the
// command line wins, and the window is left as it opened, not fullscreen.
TEST(WindowState, TheCommandLineWinsOverTheRememberedState) {
    testing::HeadlessRun run;
    std::filesystem::create_directories(run.dir() / "coilix");
    WindowState left;
    left.x = 10;
    left.y = 10;
    left.w = 960;
    left.h = 720;
    left.fullscreen = true;
    const std::string text = window_state_text(left);
    run.put_file("coilix/window.ini", std::vector<std::uint8_t>(text.begin(), text.end()));
    run.put_file("script.txt", {'3', '0', '0', ' ', 'q', '\n'});
    const std::string folder = run.dir().string();
    run.before_start([folder] {
        ::setenv("SDL_VIDEODRIVER", "dummy", 1);
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        ::setenv("XDG_DATA_HOME", folder.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
        ::alarm(60);
    });
    const int status = run.run_args({"--script", "script.txt", "--fullscreen", "NO"});
    if (status == 1 && run.error_text().find("cannot open a window") != std::string::npos) {
        GTEST_SKIP() << "no window on SDL's dummy video driver";
    }
    ASSERT_EQ(status, 0) << run.error_text();
    const auto kept =
        parse_window_state(testing::HeadlessRun::text_of(run.dir() / "coilix" / "window.ini"));
    ASSERT_TRUE(kept.has_value());
    EXPECT_FALSE(kept->fullscreen);
}

}  // namespace
}  // namespace coilix
