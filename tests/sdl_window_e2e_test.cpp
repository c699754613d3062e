// The real program in a real (virtual) X display: keys pressed on its window
// with xdotool, the window captured with ImageMagick's `import`, and what a
// player would see compared with the headless runner's screens.
#if __has_include(<SDL.h>)

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/display/screen_geometry.h"
#include "platform/display/window_icon.h"
#include "platform/frame_buffer.h"
#include "platform/window/window_state.h"
#include "scores_fixtures.h"
#include "state/high_score_table.h"
#include "support/headless_run.h"

namespace coilix {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

bool has_tool(const std::string& name) {
    return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

// Runs a shell command and returns what it wrote on standard output.
std::string output_of(const std::string& command) {
    std::string text;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return text;
    }
    char chunk[4096];
    std::size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) {
        text.append(chunk, got);
    }
    ::pclose(pipe);
    return text;
}

void stop_process(pid_t pid) {
    if (pid > 0 && ::kill(pid, SIGTERM) == 0) {
        ::waitpid(pid, nullptr, 0);
    }
}

// An Xvfb server of our own; it picks a free display number itself.
class VirtualDisplay {
  public:
    VirtualDisplay() {
        int fds[2];
        if (::pipe(fds) != 0) {
            return;
        }
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(fds[0]);
            const int null_fd = ::open("/dev/null", O_WRONLY);
            ::dup2(null_fd, 1);
            ::dup2(null_fd, 2);
            const std::string fd_text = std::to_string(fds[1]);
            ::execlp("Xvfb", "Xvfb", "-displayfd", fd_text.c_str(), "-screen", "0", "1920x1200x24",
                     "-nolisten", "tcp", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        std::string number;
        pollfd ready{fds[0], POLLIN, 0};
        char c = 0;
        while (::poll(&ready, 1, 10'000) > 0 && ::read(fds[0], &c, 1) == 1 && c != '\n') {
            number += c;
        }
        ::close(fds[0]);
        if (!number.empty()) {
            name_ = ":" + number;
        }
    }
    ~VirtualDisplay() { stop_process(pid_); }
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    const std::string& name() const { return name_; }

    std::string run(const std::string& command) const {
        return output_of("DISPLAY=" + name_ + " timeout 10 " + command + " 2>/dev/null");
    }

  private:
    pid_t pid_{-1};
    std::string name_{};
};

struct Capture {
    int w{0};
    int h{0};
    std::vector<std::uint8_t> rgb{};
    const std::uint8_t* at(int x, int y) const {
        return rgb.data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(w) +
                             static_cast<std::size_t>(x)) *
                                3;
    }
};

// The window's pixels, from a binary PPM.
std::optional<Capture> capture_window(const VirtualDisplay& display, const std::string& window) {
    const std::string ppm = display.run("import -window " + window + " -depth 8 ppm:-");
    Capture capture;
    int max_value = 0;
    int header_end = 0;
    if (std::sscanf(ppm.c_str(), "P6 %d %d %d%n", &capture.w, &capture.h, &max_value,
                    &header_end) != 3 ||
        max_value != 255) {
        return std::nullopt;
    }
    const std::size_t size =
        static_cast<std::size_t>(capture.w) * static_cast<std::size_t>(capture.h) * 3;
    const std::size_t start = static_cast<std::size_t>(header_end) + 1;
    if (ppm.size() < start + size) {
        return std::nullopt;
    }
    capture.rgb.assign(ppm.begin() + static_cast<std::ptrdiff_t>(start),
                       ppm.begin() + static_cast<std::ptrdiff_t>(start + size));
    return capture;
}

std::uint8_t nearest_colour(const std::uint8_t* rgb) {
    std::uint8_t best = 0;
    int best_distance = 1 << 30;
    for (std::uint8_t colour = 0; colour < 4; ++colour) {
        const Rgb& p = PALETTE[colour];
        const int dr = rgb[0] - p.r;
        const int dg = rgb[1] - p.g;
        const int db = rgb[2] - p.b;
        const int distance = dr * dr + dg * dg + db * db;
        if (distance < best_distance) {
            best_distance = distance;
            best = colour;
        }
    }
    return best;
}

// What the player sees, read back as screen pixels: the colour at the centre
// of each screen pixel inside the 4:3 picture.
// With scanlines, a centre that falls on the dark line is read one row up.
FrameBuffer seen_screen(const Capture& capture, const DisplaySettings& settings = {}) {
    const ScreenGeometry geometry = fit_screen(capture.w, capture.h, 0, 0, settings);
    const PixelRect& picture = geometry.picture;
    FrameBuffer frame;
    for (int y = 0; y < FrameBuffer::height; ++y) {
        for (int x = 0; x < FrameBuffer::width; ++x) {
            const int cx = picture.x + (2 * x + 1) * picture.w / (2 * FrameBuffer::width);
            int cy = picture.y + (2 * y + 1) * picture.h / (2 * FrameBuffer::height);
            if (geometry.scanlines && cy == scanline_y(geometry, y)) {
                --cy;
            }
            frame.at(x, y) = nearest_colour(capture.at(cx, cy));
        }
    }
    return frame;
}

int differing_pixels(const FrameBuffer& a, const FrameBuffer& b) {
    int count = 0;
    for (std::size_t i = 0; i < a.pixels.size(); ++i) {
        count += a.pixels[i] != b.pixels[i] ? 1 : 0;
    }
    return count;
}

bool black_outside_picture(const Capture& capture, const PixelRect& picture) {
    for (int y = 0; y < capture.h; ++y) {
        for (int x = 0; x < capture.w; ++x) {
            const bool inside = x >= picture.x && x < picture.x + picture.w && y >= picture.y &&
                                y < picture.y + picture.h;
            const std::uint8_t* p = capture.at(x, y);
            if (!inside && (p[0] | p[1] | p[2]) != 0) {
                return false;
            }
        }
    }
    return true;
}

// Each screen pixel has its colour at its centre; only anti-aliased edge
// pixels of the window may differ, and none should at the centres.
constexpr int MOST_DIFFERING_PIXELS = 64;

// Captures the window until it shows the expected screen at the expected size.
std::optional<Capture> wait_for_screen(const VirtualDisplay& display, const std::string& window,
                                       const FrameBuffer& expected, int w, int h,
                                       int& last_difference, const DisplaySettings& settings = {}) {
    // Generous: a capture of the whole display takes seconds on a busy machine.
    const Clock::time_point give_up = Clock::now() + 30s;
    while (Clock::now() < give_up) {
        std::optional<Capture> capture = capture_window(display, window);
        if (capture && capture->w == w && capture->h == h) {
            last_difference = differing_pixels(seen_screen(*capture, settings), expected);
            if (last_difference <= MOST_DIFFERING_PIXELS) {
                return capture;
            }
        }
        std::this_thread::sleep_for(100ms);
    }
    return std::nullopt;
}

// Of the screen pixels in which `expected` and `other` differ, how many the
// seen screen does not show as in `expected`.
int changed_pixels_not_as(const FrameBuffer& seen, const FrameBuffer& expected,
                          const FrameBuffer& other) {
    int count = 0;
    for (std::size_t i = 0; i < seen.pixels.size(); ++i) {
        if (expected.pixels[i] != other.pixels[i] && seen.pixels[i] != expected.pixels[i]) {
            ++count;
        }
    }
    return count;
}

// Captures the window until it shows the change from `before` to `after`:
// every screen pixel that differs between the two shows its new colour. A
// small change (a digit) is within wait_for_screen's allowance for edges, so
// that alone could not tell the new screen from the old.
std::optional<Capture> wait_for_change(const VirtualDisplay& display, const std::string& window,
                                       const FrameBuffer& before, const FrameBuffer& after, int w,
                                       int h, int& last_difference) {
    const Clock::time_point give_up = Clock::now() + 10s;
    while (Clock::now() < give_up) {
        std::optional<Capture> capture = capture_window(display, window);
        if (capture && capture->w == w && capture->h == h) {
            const FrameBuffer seen = seen_screen(*capture);
            last_difference = differing_pixels(seen, after);
            if (changed_pixels_not_as(seen, after, before) == 0 &&
                last_difference <= MOST_DIFFERING_PIXELS) {
                return capture;
            }
        }
        std::this_thread::sleep_for(100ms);
    }
    return std::nullopt;
}

std::optional<int> wait_for_exit(pid_t pid, std::chrono::seconds limit) {
    const Clock::time_point give_up = Clock::now() + limit;
    while (Clock::now() < give_up) {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        std::this_thread::sleep_for(50ms);
    }
    return std::nullopt;
}

// Starts the real program on the display, in dir, with the given arguments.
pid_t start_game(const VirtualDisplay& display, const testing::HeadlessRun& dir,
                 std::vector<std::string> args) {
    const pid_t game = ::fork();
    if (game == 0) {
        if (::chdir(dir.dir().c_str()) != 0) {
            ::_exit(127);
        }
        ::setenv("DISPLAY", display.name().c_str(), 1);
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        // The player's own settings and window state stay out of the test.
        ::setenv("XDG_CONFIG_HOME", dir.dir().c_str(), 1);
        ::setenv("XDG_DATA_HOME", dir.dir().c_str(), 1);
        // X and SDL keep some allocations to the end; that is not ours to judge.
        ::setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
        const std::string log = (dir.dir() / "stderr.txt").string();
        if (std::freopen(log.c_str(), "w", stderr) == nullptr) {
            ::_exit(127);
        }
        std::string exe = COILIX_EXE;
        std::vector<char*> argv{exe.data()};
        for (std::string& arg : args) {
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    return game;
}

// Ends the program at the end of a test that did not see it end.
struct Reaper {
    pid_t pid{-1};
    ~Reaper() {
        if (pid > 0 && ::kill(pid, 0) == 0) {
            stop_process(pid);
        }
    }
};

std::string find_game_window(const VirtualDisplay& display) {
    const std::string found = display.run("xdotool search --sync --name '^Coilix$'");
    return found.substr(0, found.find('\n'));
}

bool tools_missing(std::string& which) {
    for (const char* tool : {"Xvfb", "xdotool", "import", "timeout"}) {
        if (!has_tool(tool)) {
            which = tool;
            return true;
        }
    }
    return false;
}

TEST(SdlWindowEndToEnd, TitleAtFourToThreeLevelKeyAndQuit) {
    std::string missing;
    if (tools_missing(missing)) {
        GTEST_SKIP() << missing << " is not installed";
    }
    // What the window must show, from the headless runner: the title, and the
    // title after L has moved on to the next level.
    testing::HeadlessRun reference;
    const FrameBuffer title = reference.run("").end_screen;
    const FrameBuffer next_level = reference.run("0 l\n").end_screen;
    ASSERT_GT(differing_pixels(title, next_level), 0) << "L must change the title screen";

    VirtualDisplay display;
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";

    testing::HeadlessRun game_dir;
    const pid_t game = start_game(display, game_dir, {});
    ASSERT_GT(game, 0);
    Reaper reaper{game};

    const std::string window = find_game_window(display);
    ASSERT_FALSE(window.empty()) << "no window named Coilix appeared";

    // The title, filling the 960 x 720 window: 4:3, three window pixels a
    // screen pixel across and 3.6 down.
    int difference = 0;
    std::optional<Capture> shown = wait_for_screen(display, window, title, 960, 720, difference);
    ASSERT_TRUE(shown) << "the title never showed; " << difference << " pixels differed";
    EXPECT_EQ(fit_screen(960, 720, 0, 0).picture.w, 960);

    // A wider window: the same 4:3 picture, centred, black bars at the sides.
    display.run("xdotool windowmove --sync " + window + " 0 0");
    display.run("xdotool windowsize --sync " + window + " 1200 720");
    shown = wait_for_screen(display, window, title, 1200, 720, difference);
    ASSERT_TRUE(shown) << "the widened window lost the title; " << difference << " differed";
    EXPECT_TRUE(black_outside_picture(*shown, fit_screen(1200, 720, 0, 0).picture));
    const std::uint8_t* left_bar = shown->at(60, 360);
    EXPECT_EQ(left_bar[0] | left_bar[1] | left_bar[2], 0);

    // L: the level digit moves on, as in the headless run.
    display.run("xdotool windowfocus --sync " + window);
    display.run("xdotool key l");
    shown = wait_for_change(display, window, title, next_level, 1200, 720, difference);
    EXPECT_TRUE(shown) << "the title did not show the next level; " << difference << " differed";

    // Q: the program ends, with status 0.
    display.run("xdotool key q");
    const std::optional<int> status = wait_for_exit(game, 10s);
    ASSERT_TRUE(status) << "the program did not end after Q";
    reaper.pid = -1;
    EXPECT_EQ(*status, 0) << game_dir.error_text();
}

TEST(SdlWindowEndToEnd, ScriptReplaysThenTheKeyboardTakesOver) {
    std::string missing;
    if (tools_missing(missing)) {
        GTEST_SKIP() << missing << " is not installed";
    }
    // Two levels up and the sound off, as the headless runner plays it.
    const std::string script = "0 l\n0 l\n300 s\n";
    testing::HeadlessRun reference;
    const FrameBuffer expected = reference.run(script).end_screen;

    VirtualDisplay display;
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    testing::HeadlessRun game_dir;
    game_dir.put_file("replay.txt", std::vector<std::uint8_t>(script.begin(), script.end()));
    const pid_t game = start_game(display, game_dir, {"--script", "replay.txt"});
    ASSERT_GT(game, 0);
    Reaper reaper{game};
    const std::string window = find_game_window(display);
    ASSERT_FALSE(window.empty()) << "no window named Coilix appeared";

    int difference = 0;
    const std::optional<Capture> shown =
        wait_for_screen(display, window, expected, 960, 720, difference);
    ASSERT_TRUE(shown) << "the replay did not end on the headless screen; " << difference
                       << " pixels differed";

    // The script is used up: a real Q now ends the program.
    display.run("xdotool windowfocus --sync " + window);
    display.run("xdotool key q");
    const std::optional<int> status = wait_for_exit(game, 10s);
    ASSERT_TRUE(status) << "the keyboard did not take over after the script";
    reaper.pid = -1;
    EXPECT_EQ(*status, 0) << game_dir.error_text();
}

// The box around every pixel that is not black.
PixelRect lit_box(const Capture& capture) {
    int left = capture.w;
    int top = capture.h;
    int right = -1;
    int bottom = -1;
    for (int y = 0; y < capture.h; ++y) {
        for (int x = 0; x < capture.w; ++x) {
            const std::uint8_t* p = capture.at(x, y);
            if ((p[0] | p[1] | p[2]) != 0) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    return PixelRect{left, top, right - left + 1, bottom - top + 1};
}

// How many pixels of the window row y, from x to x + w, are the title's green.
int green_pixels(const Capture& capture, int y, int x, int w) {
    int count = 0;
    for (int i = x; i < x + w; ++i) {
        count += nearest_colour(capture.at(i, y)) == 1 ? 1 : 0;
    }
    return count;
}

// A window manager of our own on the display, up once it has put its check
// window on the root.
class WindowManager {
  public:
    explicit WindowManager(const VirtualDisplay& display) {
        pid_ = ::fork();
        if (pid_ == 0) {
            const int null_fd = ::open("/dev/null", O_WRONLY);
            ::dup2(null_fd, 1);
            ::dup2(null_fd, 2);
            ::setenv("DISPLAY", display.name().c_str(), 1);
            ::execlp("openbox", "openbox", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        const Clock::time_point give_up = Clock::now() + 10s;
        while (Clock::now() < give_up) {
            if (display.run("xprop -root _NET_SUPPORTING_WM_CHECK").find("window id") !=
                std::string::npos) {
                running_ = true;
                return;
            }
            std::this_thread::sleep_for(100ms);
        }
    }
    ~WindowManager() { stop_process(pid_); }
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;

    bool running() const { return running_; }

  private:
    pid_t pid_{-1};
    bool running_{false};
};

constexpr int DISPLAY_W = 1920;
constexpr int DISPLAY_H = 1200;

// The whole display shows the title at 4:3, as large as it goes: the box of
// lit pixels is the picture, and the title's green band at the top runs
// across its whole width.
void expect_title_fills_display(const VirtualDisplay& display, const FrameBuffer& title,
                                const std::string& when) {
    int difference = 0;
    const std::optional<Capture> shown =
        wait_for_screen(display, "root", title, DISPLAY_W, DISPLAY_H, difference);
    ASSERT_TRUE(shown) << when << ": the title never filled the display; " << difference
                       << " pixels differed";
    const PixelRect picture = fit_screen(DISPLAY_W, DISPLAY_H, 0, 0).picture;
    ASSERT_EQ(picture.w, 1600);
    const PixelRect box = lit_box(*shown);
    EXPECT_EQ(box.x, picture.x) << when;
    EXPECT_EQ(box.y, picture.y) << when;
    EXPECT_EQ(box.w, picture.w) << when;
    EXPECT_EQ(box.h, picture.h) << when;
    const int band_y = picture.y + picture.h / 100;
    EXPECT_EQ(green_pixels(*shown, band_y, picture.x, picture.w), picture.w) << when;
}

// The window's place and size once the same twice in a row 200 ms apart, or
// once equal to expected; the last reading when neither comes within 10 s.
std::string settled_geometry(const VirtualDisplay& display, const std::string& window,
                             const std::string& expected = "") {
    const Clock::time_point give_up = Clock::now() + 10s;
    std::string last = display.run("xdotool getwindowgeometry " + window);
    while (Clock::now() < give_up && last != expected) {
        std::this_thread::sleep_for(200ms);
        const std::string now = display.run("xdotool getwindowgeometry " + window);
        if (expected.empty() && now == last && now.find("Position") != std::string::npos) {
            break;
        }
        last = now;
    }
    return last;
}

class SdlWindowFullscreen : public ::testing::TestWithParam<bool> {};

// F11 and --fullscreen, on a bare X display (nobody answers a request to go
// fullscreen) and under a window manager (it carries the request out).
TEST_P(SdlWindowFullscreen, FillsTheDisplayAndTogglesBackToTheSameWindow) {
    std::string missing;
    if (tools_missing(missing)) {
        GTEST_SKIP() << missing << " is not installed";
    }
    const bool with_window_manager = GetParam();
    if (with_window_manager && (!has_tool("openbox") || !has_tool("xprop"))) {
        GTEST_SKIP() << "openbox or xprop is not installed";
    }
    testing::HeadlessRun reference;
    const FrameBuffer title = reference.run("").end_screen;
    ASSERT_TRUE(std::all_of(title.pixels.begin(), title.pixels.begin() + FrameBuffer::width,
                            [](std::uint8_t colour) { return colour == 1; }))
        << "the title's top row is no longer a green band; choose another check";

    VirtualDisplay display;
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    std::optional<WindowManager> manager;
    if (with_window_manager) {
        manager.emplace(display);
        ASSERT_TRUE(manager->running()) << "openbox did not start";
    }

    testing::HeadlessRun game_dir;
    const pid_t game = start_game(display, game_dir, {"--fullscreen"});
    ASSERT_GT(game, 0);
    Reaper reaper{game};
    const std::string window = find_game_window(display);
    ASSERT_FALSE(window.empty()) << "no window named Coilix appeared";

    expect_title_fills_display(display, title, "--fullscreen");

    display.run("xdotool windowfocus --sync " + window);
    display.run("xdotool key F11");
    int difference = 0;
    EXPECT_TRUE(wait_for_screen(display, window, title, 960, 720, difference))
        << "F11 did not bring the 960 x 720 window back; " << difference << " pixels differed";
    // A window manager may still be placing the window after its picture
    // shows: its place is taken once it has stopped moving.
    const std::string place = settled_geometry(display, window);
    ASSERT_NE(place.find("Position"), std::string::npos) << place;

    display.run("xdotool windowfocus --sync " + window);
    display.run("xdotool key F11");
    expect_title_fills_display(display, title, "second F11");

    display.run("xdotool windowfocus --sync " + window);
    display.run("xdotool key F11");
    EXPECT_TRUE(wait_for_screen(display, window, title, 960, 720, difference))
        << "the third F11 did not bring the window back; " << difference << " pixels differed";
    EXPECT_EQ(settled_geometry(display, window, place), place) << "the window came back elsewhere";
    EXPECT_EQ(game_dir.error_text(), "");
}

INSTANTIATE_TEST_SUITE_P(, SdlWindowFullscreen, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& param_info) {
                             return param_info.param ? std::string("UnderAWindowManager")
                                                     : std::string("WithoutAWindowManager");
                         });

// A window manager that starts after the game: F11 still covers the display
// exactly, and each F11 back gives the window its place and size again.
TEST(SdlWindowEndToEnd, FullscreenUnderAWindowManagerThatStartedLater) {
    std::string missing;
    if (tools_missing(missing)) {
        GTEST_SKIP() << missing << " is not installed";
    }
    if (!has_tool("openbox") || !has_tool("xprop")) {
        GTEST_SKIP() << "openbox or xprop is not installed";
    }
    testing::HeadlessRun reference;
    const FrameBuffer title = reference.run("").end_screen;

    VirtualDisplay display;
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    testing::HeadlessRun game_dir;
    const pid_t game = start_game(display, game_dir, {});
    ASSERT_GT(game, 0);
    Reaper reaper{game};
    const std::string window = find_game_window(display);
    ASSERT_FALSE(window.empty()) << "no window named Coilix appeared";
    int difference = 0;
    ASSERT_TRUE(wait_for_screen(display, window, title, 960, 720, difference))
        << "the title never showed; " << difference << " pixels differed";

    const WindowManager manager(display);
    ASSERT_TRUE(manager.running()) << "openbox did not start";
    // The manager frames the window; its place is taken once it stands.
    std::this_thread::sleep_for(500ms);
    const std::string place = settled_geometry(display, window);
    ASSERT_NE(place.find("Position"), std::string::npos) << place;

    for (const char* round : {"first", "second"}) {
        display.run("xdotool windowfocus --sync " + window);
        display.run("xdotool key F11");
        expect_title_fills_display(display, title, std::string(round) + " F11");
        display.run("xdotool windowfocus --sync " + window);
        display.run("xdotool key F11");
        EXPECT_TRUE(wait_for_screen(display, window, title, 960, 720, difference))
            << round << " F11 back: no 960 x 720 window; " << difference << " pixels differed";
        EXPECT_EQ(settled_geometry(display, window, place), place)
            << round << " F11 back: the window came back elsewhere";
    }
    EXPECT_EQ(game_dir.error_text(), "");
}

struct ModeShot {
    const char* name;
    std::vector<std::string> args;
    DisplaySettings settings;
};

DisplaySettings display_mode(ScaleMode scale, AspectMode aspect, bool scanlines) {
    DisplaySettings settings;
    settings.scale = scale;
    settings.aspect = aspect;
    settings.scanlines = scanlines;
    return settings;
}

bool is_palette_colour(const std::uint8_t* rgb) {
    const Rgb& p = PALETTE[nearest_colour(rgb)];
    return rgb[0] == p.r && rgb[1] == p.g && rgb[2] == p.b;
}

int brightest_channel_in_row(const Capture& capture, int y, const PixelRect& picture) {
    int brightest = 0;
    for (int x = picture.x; x < picture.x + picture.w; ++x) {
        const std::uint8_t* p = capture.at(x, y);
        brightest = std::max({brightest, int{p[0]}, int{p[1]}, int{p[2]}});
    }
    return brightest;
}

// One shot of the title in the 960 x 720 window for each display mode: the
// picture where the geometry puts it, the title in it, and each mode's mark.
TEST(SdlWindowEndToEnd, EachDisplayModeShowsTheTitleInItsRectangle) {
    std::string missing;
    if (tools_missing(missing)) {
        GTEST_SKIP() << missing << " is not installed";
    }
    testing::HeadlessRun reference;
    const FrameBuffer title = reference.run("").end_screen;
    const ModeShot shots[] = {
        {"integer",
         {"--scale", "integer"},
         display_mode(ScaleMode::integer, AspectMode::four_to_three, false)},
        {"smooth",
         {"--scale", "smooth"},
         display_mode(ScaleMode::smooth, AspectMode::four_to_three, false)},
        {"square",
         {"--aspect", "square"},
         display_mode(ScaleMode::sharp, AspectMode::square, false)},
        {"scanlines",
         {"--scanlines", "on"},
         display_mode(ScaleMode::sharp, AspectMode::four_to_three, true)},
    };
    VirtualDisplay display;
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    for (const ModeShot& shot : shots) {
        testing::HeadlessRun game_dir;
        const pid_t game = start_game(display, game_dir, shot.args);
        ASSERT_GT(game, 0);
        Reaper reaper{game};
        const std::string window = find_game_window(display);
        ASSERT_FALSE(window.empty()) << shot.name << ": no window named Coilix appeared";

        int difference = 0;
        const std::optional<Capture> shown =
            wait_for_screen(display, window, title, 960, 720, difference, shot.settings);
        ASSERT_TRUE(shown) << shot.name << ": the title never showed; " << difference
                           << " pixels differed";
        const ScreenGeometry geometry = fit_screen(960, 720, 0, 0, shot.settings);
        const PixelRect& picture = geometry.picture;
        const PixelRect box = lit_box(*shown);
        EXPECT_EQ(box.x, picture.x) << shot.name;
        EXPECT_EQ(box.y, picture.y) << shot.name;
        EXPECT_EQ(box.w, picture.w) << shot.name;
        EXPECT_EQ(box.h, picture.h) << shot.name;
        EXPECT_TRUE(black_outside_picture(*shown, picture)) << shot.name;

        if (shot.settings.scale == ScaleMode::integer) {
            // Whole blocks, never blended: every pixel one of the four colours,
            // and each 3 x 3 block one colour.
            int blended = 0;
            int torn = 0;
            for (int y = picture.y; y < picture.y + picture.h; ++y) {
                for (int x = picture.x; x < picture.x + picture.w; ++x) {
                    const std::uint8_t* p = shown->at(x, y);
                    blended += is_palette_colour(p) ? 0 : 1;
                    const std::uint8_t* corner =
                        shown->at(x - (x - picture.x) % 3, y - (y - picture.y) % 3);
                    torn += std::equal(p, p + 3, corner) ? 0 : 1;
                }
            }
            EXPECT_EQ(blended, 0) << "blended pixels";
            EXPECT_EQ(torn, 0) << "pixels unlike their block";
        }
        if (shot.settings.scanlines) {
            // Every line under a screen row is dark; the row above it is not.
            int dark_lines = 0;
            for (int row = 0; row < FrameBuffer::height; ++row) {
                const int y = scanline_y(geometry, row);
                const int above = brightest_channel_in_row(*shown, y - 1, picture);
                const int line = brightest_channel_in_row(*shown, y, picture);
                if (above >= 160) {
                    EXPECT_LE(line, above / 2 + 2) << "row " << row;
                    ++dark_lines;
                }
            }
            EXPECT_GT(dark_lines, 150);
        }
        display.run("xdotool windowfocus --sync " + window);
        display.run("xdotool key q");
        EXPECT_TRUE(wait_for_exit(game, 10s)) << shot.name;
        reaper.pid = -1;
    }
}

// The window carries the program's icon for task bars and window switchers:
// its _NET_WM_ICON property holds the coiled snake, opaque where the snake is
// and clear elsewhere, so that the task bar shows through.
TEST(SdlWindowEndToEnd, TheWindowCarriesTheIcon) {
    std::string missing;
    if (tools_missing(missing)) {
        GTEST_SKIP() << missing << " is not installed";
    }
    if (!has_tool("xprop")) {
        GTEST_SKIP() << "xprop is not installed";
    }
    VirtualDisplay display;
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    testing::HeadlessRun game_dir;
    const pid_t game = start_game(display, game_dir, {});
    ASSERT_GT(game, 0);
    Reaper reaper{game};
    const std::string window = find_game_window(display);
    ASSERT_FALSE(window.empty()) << "no window named Coilix appeared";

    // "_NET_WM_ICON = width, height, then one ARGB value a pixel".
    std::vector<std::uint64_t> values;
    const Clock::time_point give_up = Clock::now() + 10s;
    while (values.empty() && Clock::now() < give_up) {
        std::string text = display.run("xprop -id " + window + " -notype 32c _NET_WM_ICON");
        const std::size_t equals = text.find('=');
        if (equals != std::string::npos) {
            std::replace(text.begin(), text.end(), ',', ' ');
            std::istringstream numbers(text.substr(equals + 1));
            std::uint64_t value = 0;
            while (numbers >> value) {
                values.push_back(value);
            }
        } else {
            std::this_thread::sleep_for(100ms);
        }
    }
    ASSERT_GE(values.size(), 2U) << "the window has no icon";
    const std::uint64_t width = values[0];
    const std::uint64_t height = values[1];
    const auto icon_w = static_cast<std::uint64_t>(ICON_SIZE);
    ASSERT_EQ(width, height);
    ASSERT_GE(width, icon_w);
    ASSERT_EQ(width % icon_w, 0U) << "the icon's pixels are not square";
    ASSERT_EQ(values.size(), 2 + width * height);
    int wrong = 0;
    int clear = 0;
    for (std::uint64_t y = 0; y < height; ++y) {
        for (std::uint64_t x = 0; x < width; ++x) {
            const int icon_x = static_cast<int>(x * icon_w / width);
            const int icon_y = static_cast<int>(y * icon_w / height);
            const std::uint64_t value = values[2 + y * width + x];
            if (!icon_opaque(icon_x, icon_y)) {
                ++clear;
                wrong += (value >> 24) == 0 ? 0 : 1;
                continue;
            }
            const Rgb& rgb = PALETTE[icon_colour(icon_x, icon_y)];
            const std::uint64_t argb =
                0xFF000000U | (std::uint64_t{rgb.r} << 16) | (std::uint64_t{rgb.g} << 8) | rgb.b;
            wrong += value == argb ? 0 : 1;
        }
    }
    EXPECT_EQ(wrong, 0) << "pixels of the window's icon differ from the program's icon";
    EXPECT_GT(clear, 0) << "the window's icon has no clear background";
    EXPECT_EQ(values[2] >> 24, 0U) << "the icon's top left corner is not clear";
}

// Runs the game once in dir and ends it with Q, after `while_open` has had
// the window; returns the window's geometry as xdotool saw it on opening.
template <typename WhileOpen>
std::string play_once(const VirtualDisplay& display, const testing::HeadlessRun& dir,
                      std::vector<std::string> args, WhileOpen while_open) {
    const pid_t game = start_game(display, dir, std::move(args));
    if (game <= 0) {
        return {};
    }
    Reaper reaper{game};
    const std::string window = find_game_window(display);
    if (window.empty()) {
        return {};
    }
    // The geometry once the first screen is up, so the window is in place.
    std::this_thread::sleep_for(500ms);
    const std::string opened = display.run("xdotool getwindowgeometry " + window);
    while_open(window);
    display.run("xdotool windowfocus --sync " + window);
    display.run("xdotool key q");
    if (wait_for_exit(game, 10s)) {
        reaper.pid = -1;
    }
    return opened.substr(opened.find('\n') + 1);
}

TEST(SdlWindowEndToEnd, TheWindowComesBackWhereAndAsItWasLeft) {
    std::string missing;
    if (tools_missing(missing)) {
        GTEST_SKIP() << missing << " is not installed";
    }
    VirtualDisplay display;
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    testing::HeadlessRun dir;  // also the data folder, by XDG_DATA_HOME

    const std::string first = play_once(display, dir, {}, [&](const std::string& window) {
        display.run("xdotool windowmove --sync " + window + " 100 50");
        display.run("xdotool windowsize --sync " + window + " 700 500");
        std::this_thread::sleep_for(300ms);
    });
    EXPECT_NE(first.find("Geometry: 960x720"), std::string::npos) << first;
    const auto kept = testing::read_bytes(dir.dir() / "coilix" / "window.ini");
    ASSERT_TRUE(kept) << "no window.ini in the data folder; " << dir.error_text();
    const auto state = parse_window_state(std::string(kept->begin(), kept->end()));
    ASSERT_TRUE(state);
    EXPECT_EQ(state->x, 100);
    EXPECT_EQ(state->y, 50);
    EXPECT_EQ(state->w, 700);
    EXPECT_EQ(state->h, 500);
    EXPECT_FALSE(state->fullscreen);

    const std::string second = play_once(display, dir, {}, [](const std::string&) {});
    EXPECT_NE(second.find("Position: 100,50"), std::string::npos) << second;
    EXPECT_NE(second.find("Geometry: 700x500"), std::string::npos) << second;

    // Turned off: a new window, and the kept state left as it was.
    const std::string fresh =
        play_once(display, dir, {"--remember_window", "no"}, [&](const std::string& window) {
            display.run("xdotool windowmove --sync " + window + " 300 300");
        });
    EXPECT_NE(fresh.find("Geometry: 960x720"), std::string::npos) << fresh;
    EXPECT_EQ(testing::read_bytes(dir.dir() / "coilix" / "window.ini"), kept);
}

// Another program's window on the display, to take the focus from the game.
class OtherWindow {
  public:
    explicit OtherWindow(const VirtualDisplay& display) {
        pid_ = ::fork();
        if (pid_ == 0) {
            const int null_fd = ::open("/dev/null", O_WRONLY);
            ::dup2(null_fd, 2);
            ::setenv("DISPLAY", display.name().c_str(), 1);
            ::execlp("xlogo", "xlogo", "-geometry", "100x100+0+0", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        const std::string found = display.run("xdotool search --sync --class '^xlogo$'");
        id_ = found.substr(0, found.find('\n'));
    }
    ~OtherWindow() { stop_process(pid_); }
    OtherWindow(const OtherWindow&) = delete;
    OtherWindow& operator=(const OtherWindow&) = delete;

    const std::string& id() const { return id_; }

  private:
    pid_t pid_{-1};
    std::string id_{};
};

// pause_when_inactive: while another window has the focus no game time
// passes, so a scripted key due at 6 s of game time waits for the focus to
// come back. Without the setting the game goes on, as it always did.
TEST(SdlWindowEndToEnd, PauseWhenInactiveHoldsGameTimeUntilTheFocusComesBack) {
    std::string missing;
    if (tools_missing(missing) || !has_tool("xlogo")) {
        GTEST_SKIP() << (missing.empty() ? "xlogo" : missing) << " is not installed";
    }
    testing::HeadlessRun reference;
    const FrameBuffer title = reference.run("").end_screen;
    const std::string script = "6000 l\n";
    const FrameBuffer next_level = reference.run(script).end_screen;

    for (const bool pause : {true, false}) {
        const std::string name = pause ? "with pause_when_inactive" : "by default";
        VirtualDisplay display;
        ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
        OtherWindow other(display);
        ASSERT_FALSE(other.id().empty()) << "xlogo did not open";
        testing::HeadlessRun game_dir;
        game_dir.put_file("replay.txt", std::vector<std::uint8_t>(script.begin(), script.end()));
        std::vector<std::string> args{"--script", "replay.txt"};
        if (pause) {
            args.insert(args.end(), {"--pause_when_inactive", "yes"});
        }
        const Clock::time_point started = Clock::now();
        const pid_t game = start_game(display, game_dir, args);
        ASSERT_GT(game, 0);
        Reaper reaper{game};
        const std::string window = find_game_window(display);
        ASSERT_FALSE(window.empty()) << "no window named Coilix appeared";
        display.run("xdotool windowfocus --sync " + window);
        display.run("xdotool windowfocus --sync " + other.id());
        int difference = 0;
        if (pause) {
            // Game time runs no faster than real time, and stands still from
            // here: the key cannot come while the focus is away.
            ASSERT_LT(Clock::now() - started, 5000ms) << "too slow to take the focus in time";
            std::this_thread::sleep_until(started + 8s);
            const std::optional<Capture> away = capture_window(display, window);
            ASSERT_TRUE(away);
            const FrameBuffer seen = seen_screen(*away);
            EXPECT_LE(differing_pixels(seen, title), MOST_DIFFERING_PIXELS)
                << name << ": the title went away";
            EXPECT_EQ(changed_pixels_not_as(seen, title, next_level), 0)
                << name << ": the game went on";
        } else {
            EXPECT_TRUE(wait_for_change(display, window, title, next_level, 960, 720, difference))
                << name << ": the game stood still without the focus";
        }

        display.run("xdotool windowfocus --sync " + window);
        EXPECT_TRUE(wait_for_change(display, window, title, next_level, 960, 720, difference))
            << name << ": the key never came after the focus came back";
        // The reaper ends the program; quitting is tested elsewhere.
    }
}

// The Pause key in a round, played live or replayed: the snake stands still,
// the title bar says so, and the next key press lets the round go on.
TEST(SdlWindowEndToEnd, PauseKeyFreezesTheRoundUntilTheNextKeyPress) {
    std::string missing;
    if (tools_missing(missing)) {
        GTEST_SKIP() << missing << " is not installed";
    }
    for (const bool replay : {false, true}) {
        const std::string name = replay ? "in a replay" : "live";
        VirtualDisplay display;
        ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
        testing::HeadlessRun game_dir;
        // The replay starts the round itself and holds the keyboard for a minute.
        const std::string script = "0 enter\n60000 esc\n";
        game_dir.put_file("replay.txt", std::vector<std::uint8_t>(script.begin(), script.end()));
        // Played live, the game is recorded: the hold goes into the recording.
        const pid_t game = start_game(display, game_dir,
                                      replay ? std::vector<std::string>{"--script", "replay.txt"}
                                             : std::vector<std::string>{"--record", "game.txt"});
        ASSERT_GT(game, 0);
        Reaper reaper{game};
        const std::string window = find_game_window(display);
        ASSERT_FALSE(window.empty()) << "no window named Coilix appeared";
        display.run("xdotool windowfocus --sync " + window);
        if (!replay) {
            display.run("xdotool key Return");
        }
        std::this_thread::sleep_for(1500ms);
        display.run("xdotool key Pause");
        ASSERT_NE(display.run("xdotool search --sync --name '^Coilix - Paused$'"), "")
            << name << ": the title bar never said Paused";
        const std::optional<Capture> first = capture_window(display, window);
        std::this_thread::sleep_for(1500ms);
        const std::optional<Capture> second = capture_window(display, window);
        ASSERT_TRUE(first && second);
        EXPECT_EQ(differing_pixels(seen_screen(*first), seen_screen(*second)), 0)
            << name << ": the round went on during the pause";

        display.run("xdotool key space");
        ASSERT_NE(display.run("xdotool search --sync --name '^Coilix$'"), "")
            << name << ": the title bar still says Paused";
        std::this_thread::sleep_for(1000ms);
        const std::optional<Capture> third = capture_window(display, window);
        ASSERT_TRUE(third);
        EXPECT_GT(differing_pixels(seen_screen(*second), seen_screen(*third)), 0)
            << name << ": the round did not go on after the pause";
        if (!replay) {
            // Held from the Pause key to the space, at least the 1.5 s
            // between the two pictures; in game time after Enter's round began.
            const std::string recording =
                testing::HeadlessRun::text_of(game_dir.dir() / "game.txt");
            std::smatch pause;
            ASSERT_TRUE(
                std::regex_search(recording, pause, std::regex("\n# pause ([0-9]+) ([0-9]+)\n")))
                << recording;
            EXPECT_GE(std::stoll(pause[2]), 1500) << recording;
            EXPECT_LT(std::stoll(pause[2]), 60000) << recording;
            EXPECT_GE(std::stoll(pause[1]), 1000) << recording;
            EXPECT_LT(std::stoll(pause[1]), 60000) << recording;
        }
    }
}

// A round that makes no high score ends on a still screen that waits for any
// key: the title bar says so, until the key comes.
TEST(SdlWindowEndToEnd, TheSilentEndScreenSaysInTheTitleBarThatItWaitsForAKey) {
    std::string missing;
    if (tools_missing(missing)) {
        GTEST_SKIP() << missing << " is not installed";
    }
    VirtualDisplay display;
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    testing::HeadlessRun game_dir;
    const pid_t game = start_game(display, game_dir, {});
    ASSERT_GT(game, 0);
    Reaper reaper{game};
    const std::string window = find_game_window(display);
    ASSERT_FALSE(window.empty()) << "no window named Coilix appeared";
    display.run("xdotool windowfocus --sync " + window);
    display.run("xdotool key Return");
    std::this_thread::sleep_for(1000ms);
    // No points: no place in the table.
    display.run("xdotool key Escape");
    ASSERT_NE(display.run("xdotool search --sync --name '^Coilix - press a key$'"), "")
        << "the title bar never said that the game waits for a key";
    display.run("xdotool key space");
    EXPECT_NE(display.run("xdotool search --sync --name '^Coilix$'"), "")
        << "the title bar still says that the game waits for a key";
}

// The lines of a recording after its epoch line, as (ms, key name).
std::vector<std::pair<std::int64_t, std::string>> recorded_keys(const std::string& text) {
    std::vector<std::pair<std::int64_t, std::string>> keys;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::int64_t time_ms = 0;
        std::string key;
        if (line.empty() || line[0] == '#' || !(fields >> time_ms >> key)) {
            continue;
        }
        keys.emplace_back(time_ms, key);
    }
    return keys;
}

// A key held down on the real keyboard repeats at the PC's rate, whatever
// the X server's own: half a second to the first repeat, then 10.9 a second,
// as the recording's game times show.
TEST(SdlWindowEndToEnd, AHeldKeyRepeatsAtThePcRate) {
    std::string missing;
    if (tools_missing(missing)) {
        GTEST_SKIP() << missing << " is not installed";
    }
    VirtualDisplay display;
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    testing::HeadlessRun game_dir;
    const pid_t game = start_game(display, game_dir, {"--record", "held.txt"});
    ASSERT_GT(game, 0);
    Reaper reaper{game};
    const std::string window = find_game_window(display);
    ASSERT_FALSE(window.empty()) << "no window named Coilix appeared";
    display.run("xdotool windowfocus --sync " + window);
    // S: the sound on and off, a key the title takes at once.
    display.run("xdotool keydown s");
    std::this_thread::sleep_for(1500ms);
    display.run("xdotool keyup s");
    std::this_thread::sleep_for(300ms);
    display.run("xdotool key q");
    ASSERT_TRUE(wait_for_exit(game, 10s)) << "the program did not end after Q";
    reaper.pid = -1;

    std::vector<std::int64_t> times_ms;
    const std::string recording = testing::HeadlessRun::text_of(game_dir.dir() / "held.txt");
    for (const auto& [time_ms, key] : recorded_keys(recording)) {
        if (key == "s") {
            times_ms.push_back(time_ms);
        }
    }
    ASSERT_GE(times_ms.size(), 6U) << recording << game_dir.error_text();
    const std::int64_t first_gap_ms = times_ms[1] - times_ms[0];
    EXPECT_GE(first_gap_ms, 500);
    EXPECT_LE(first_gap_ms, 600);
    const double period_ms = static_cast<double>(times_ms.back() - times_ms[1]) /
                             static_cast<double>(times_ms.size() - 2);
    EXPECT_NEAR(period_ms, 1000.0 / 10.9, 8.0);
}

// Every score below zero: any round, even one ended at once, earns a place.
HighScoreTable every_score_below_zero() {
    HighScoreTable table;
    for (int level = 1; level <= HIGH_SCORE_LEVELS; ++level) {
        for (int place = 0; place < HIGH_SCORE_PLACES; ++place) {
            testing::put_entry(table, level, place, testing::written_entry("x", -1));
        }
    }
    return table;
}

// A game played in the window with real keys (a round, a victory, a name
// typed) and recorded: its headless replay writes the same clx.dat and ends
// on the same screens that Print Screen saved in the window.
TEST(SdlWindowEndToEnd, ARecordedGameReplaysHeadlessToTheSameScoresAndScreens) {
    std::string missing;
    if (tools_missing(missing)) {
        GTEST_SKIP() << missing << " is not installed";
    }
    VirtualDisplay display;
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    testing::HeadlessRun game_dir;
    testing::HeadlessRun pictures;
    const std::vector<std::uint8_t> table = testing::bytes_of(every_score_below_zero());
    game_dir.put_file("clx.dat", table);
    ::setenv("XDG_PICTURES_DIR", pictures.dir().c_str(), 1);
    const pid_t game = start_game(display, game_dir, {"--record", "game.txt"});
    ::unsetenv("XDG_PICTURES_DIR");
    ASSERT_GT(game, 0);
    Reaper reaper{game};
    const std::string window = find_game_window(display);
    ASSERT_FALSE(window.empty()) << "no window named Coilix appeared";
    display.run("xdotool windowfocus --sync " + window);
    const auto press = [&](const std::string& keys, std::chrono::milliseconds then) {
        display.run("xdotool key --delay 60 " + keys);
        std::this_thread::sleep_for(then);
    };
    press("Return", 900ms);
    press("Down", 500ms);
    press("Right", 700ms);
    press("Escape", 4000ms);  // the end of the round, then the victory screen
    press("a n n Return", 1500ms);
    press("Print", 500ms);  // the high scores, waiting for a key
    press("space", 1000ms);
    press("Print", 500ms);  // the title
    press("q", 0ms);
    const std::optional<int> status = wait_for_exit(game, 10s);
    ASSERT_TRUE(status) << "the program did not end after Q";
    reaper.pid = -1;
    EXPECT_EQ(*status, 0);

    const auto window_scores = testing::read_bytes(game_dir.dir() / "clx.dat");
    ASSERT_TRUE(window_scores);
    ASSERT_NE(*window_scores, table) << "the round earned no place: " << game_dir.error_text();
    // Where each Print Screen went, in order, from its line on standard error.
    std::vector<std::filesystem::path> shots;
    std::istringstream said(game_dir.error_text());
    std::string line;
    const std::string saved = "coilix: screen saved to ";
    while (std::getline(said, line)) {
        if (line.rfind(saved, 0) == 0) {
            shots.emplace_back(line.substr(saved.size()));
            EXPECT_EQ(shots.back().parent_path(), pictures.dir());
        }
    }
    ASSERT_EQ(shots.size(), 2U) << game_dir.error_text();

    const std::string recording = testing::HeadlessRun::text_of(game_dir.dir() / "game.txt");
    ASSERT_EQ(recording.rfind("# epoch ", 0), 0U) << recording;
    const auto keys = recorded_keys(recording);
    const auto space = std::find_if(keys.begin(), keys.end(),
                                    [](const auto& key) { return key.second == "space"; });
    ASSERT_NE(space, keys.end()) << recording;

    testing::HeadlessRun replay;
    replay.put_file("clx.dat", table);
    replay.put_file("game.txt", std::vector<std::uint8_t>(recording.begin(), recording.end()));
    ASSERT_EQ(replay.run_args({"--headless", "--script", "game.txt", "--shot",
                               std::to_string(space->first - 1) + ":scores.png", "--end-shot",
                               "end.png"}),
              0)
        << replay.error_text();
    EXPECT_EQ(testing::read_bytes(replay.dir() / "clx.dat"), window_scores) << recording;
    EXPECT_EQ(testing::read_bytes(replay.dir() / "scores.png"), testing::read_bytes(shots[0]))
        << recording;
    EXPECT_EQ(testing::read_bytes(replay.dir() / "end.png"), testing::read_bytes(shots[1]))
        << recording;
}

// The window closed (here by SIGTERM, which SDL turns into a close) while a
// name is typed: the window keeps the name, and so does the replay of the
// recording, which ends where the window was closed.
TEST(SdlWindowEndToEnd, AWindowClosedDuringTheNameReplaysToTheSameScores) {
    std::string missing;
    if (tools_missing(missing)) {
        GTEST_SKIP() << missing << " is not installed";
    }
    VirtualDisplay display;
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    testing::HeadlessRun game_dir;
    const std::vector<std::uint8_t> table = testing::bytes_of(every_score_below_zero());
    game_dir.put_file("clx.dat", table);
    const pid_t game = start_game(display, game_dir, {"--record", "game.txt"});
    ASSERT_GT(game, 0);
    Reaper reaper{game};
    const std::string window = find_game_window(display);
    ASSERT_FALSE(window.empty()) << "no window named Coilix appeared";
    display.run("xdotool windowfocus --sync " + window);
    display.run("xdotool key Return");
    std::this_thread::sleep_for(1000ms);
    display.run("xdotool key Escape");
    std::this_thread::sleep_for(4000ms);
    display.run("xdotool key --delay 60 b o");
    std::this_thread::sleep_for(500ms);
    ::kill(game, SIGTERM);
    const std::optional<int> status = wait_for_exit(game, 10s);
    ASSERT_TRUE(status) << "the program did not end when closed";
    reaper.pid = -1;
    EXPECT_EQ(*status, 0);

    const auto window_scores = testing::read_bytes(game_dir.dir() / "clx.dat");
    ASSERT_TRUE(window_scores);
    ASSERT_NE(*window_scores, table) << "the name was not kept: " << game_dir.error_text();
    const std::string recording = testing::HeadlessRun::text_of(game_dir.dir() / "game.txt");
    ASSERT_NE(recording.find("\n# closed "), std::string::npos) << recording;

    testing::HeadlessRun replay;
    replay.put_file("clx.dat", table);
    replay.put_file("game.txt", std::vector<std::uint8_t>(recording.begin(), recording.end()));
    ASSERT_EQ(replay.run_args({"--headless", "--script", "game.txt"}), 0) << replay.error_text();
    EXPECT_EQ(testing::read_bytes(replay.dir() / "clx.dat"), window_scores) << recording;
}

TEST(SdlWindowEndToEnd, NoDisplayEndsWithOneLineAndStatusOne) {
    testing::HeadlessRun run;
    const pid_t game = ::fork();
    if (game == 0) {
        ::unsetenv("DISPLAY");
        ::unsetenv("WAYLAND_DISPLAY");
        ::unsetenv("XDG_RUNTIME_DIR");
        ::unsetenv("SDL_VIDEODRIVER");
        ::setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
        if (::chdir(run.dir().c_str()) != 0) {
            ::_exit(127);
        }
        const std::string log = (run.dir() / "stderr.txt").string();
        if (std::freopen(log.c_str(), "w", stderr) == nullptr) {
            ::_exit(127);
        }
        ::execl(COILIX_EXE, COILIX_EXE, static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ASSERT_GT(game, 0);
    const std::optional<int> status = wait_for_exit(game, 10s);
    if (!status) {
        stop_process(game);
    }
    ASSERT_TRUE(status) << "without a display the program must not run unseen";
    EXPECT_EQ(*status, 1);
    const std::string text = run.error_text();
    EXPECT_NE(text.find("coilix: cannot open a window: "), std::string::npos) << text;
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
}

TEST(SdlWindowEndToEnd, AWindowResizedPastEveryDisplayShrinksBackAndPlaysOn) {
    std::string missing;
    if (tools_missing(missing)) {
        GTEST_SKIP() << missing << " is not installed";
    }
    testing::HeadlessRun reference;
    const FrameBuffer title = reference.run("").end_screen;
    const FrameBuffer next_level = reference.run("0 l\n").end_screen;

    VirtualDisplay display;
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    testing::HeadlessRun game_dir;
    const pid_t game = start_game(display, game_dir, {});
    ASSERT_GT(game, 0);
    Reaper reaper{game};
    const std::string window = find_game_window(display);
    ASSERT_FALSE(window.empty()) << "no window named Coilix appeared";

    // Past about 23000 pixels a side SDL's framebuffer size overflows; the
    // sanitizers stop the program there if it ever draws at that size.
    display.run("xdotool windowmove --sync " + window + " 0 0");
    display.run("xdotool windowsize " + window + " 23000 23000");
    display.run("xdotool windowfocus --sync " + window);
    display.run("xdotool key l");
    int difference = 0;
    EXPECT_TRUE(wait_for_change(display, window, title, next_level, 1920, 1200, difference))
        << "the window did not come back at the display's size with the next level; " << difference
        << " pixels differed; " << game_dir.error_text();

    display.run("xdotool key q");
    const std::optional<int> status = wait_for_exit(game, 10s);
    ASSERT_TRUE(status) << "the program did not end after Q";
    reaper.pid = -1;
    EXPECT_EQ(*status, 0) << game_dir.error_text();
}

TEST(SdlWindowEndToEnd, ALostDisplayKeepsTheTypedNameWithOneLineAndStatusOne) {
    std::string missing;
    if (tools_missing(missing) || !has_tool("xkill")) {
        GTEST_SKIP() << (missing.empty() ? "xkill" : missing) << " is not installed";
    }
    const HighScoreTable below_zero = every_score_below_zero();
    const std::string script = "0 p\n1000 esc\n2500 A\n2600 l\n";
    testing::HeadlessRun reference;
    reference.put_file("clx.dat", testing::bytes_of(below_zero));
    const FrameBuffer typing = reference.run(script).end_screen;

    VirtualDisplay display;
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    testing::HeadlessRun game_dir;
    game_dir.put_file("clx.dat", testing::bytes_of(below_zero));
    game_dir.put_file("script.txt", std::vector<std::uint8_t>(script.begin(), script.end()));
    const pid_t game = start_game(display, game_dir, {"--script", "script.txt"});
    ASSERT_GT(game, 0);
    Reaper reaper{game};
    const std::string window = find_game_window(display);
    ASSERT_FALSE(window.empty()) << "no window named Coilix appeared";
    int difference = 0;
    ASSERT_TRUE(wait_for_screen(display, window, typing, 960, 720, difference))
        << "the name was never typed; " << difference << " pixels differed";

    // Another client ends the game's connection to the display.
    display.run("xkill -id " + window);
    const std::optional<int> status = wait_for_exit(game, 10s);
    ASSERT_TRUE(status) << "the program did not end without its display";
    reaper.pid = -1;
    EXPECT_EQ(*status, 1);
    const std::string text = game_dir.error_text();
    EXPECT_EQ(text, "coilix: the connection to the display was lost\n");
    const auto saved = testing::file_bytes(game_dir.dir() / "clx.dat");
    ASSERT_TRUE(saved);
    HighScoreTable table;
    ASSERT_EQ(saved->size(), table.bytes.size());
    std::copy(saved->begin(), saved->end(), table.bytes.begin());
    EXPECT_EQ(testing::entry_of(table, 1, 0), testing::written_entry("Al", 0));
}

}  // namespace
}  // namespace coilix

#endif
