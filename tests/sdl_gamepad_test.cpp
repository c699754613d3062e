// Gamepads in the real window backend, with SDL's virtual joystick standing
// in for a device: plugged in during play, its d-pad turns the snake and
// repeats when held, the turn is recorded like a key, and pulling the pad out
// mid-round does no harm.
#if __has_include(<SDL.h>)

#include <SDL.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "platform/replay/key_recorder.h"
#include "platform/window/sdl_gamepads.h"
#include "platform/window/window_platform.h"
#include "shell/program.h"
#include "state/game.h"
#include "support/headless_run.h"

namespace coilix {
namespace {

// The window backend with a player's hands on a gamepad: at given game times
// it plugs the pad in, presses and lets go of the d-pad, and pulls it out.
class PadHands final : public Platform {
  public:
    explicit PadHands(Platform& window) : window_(window) {}
    ~PadHands() override { unplug(); }
    PadHands(const PadHands&) = delete;
    PadHands& operator=(const PadHands&) = delete;

    static constexpr std::int64_t PLUG_MS = 500;
    static constexpr std::int64_t PRESS_MS = 1500;
    static constexpr std::int64_t LET_GO_MS = 2300;  // held long enough to repeat
    static constexpr std::int64_t UNPLUG_MS = 2600;
    static constexpr std::int64_t STOP_MS = 3500;

    bool wait_ms(int delay_ms) override {
        if (now_ms_ >= STOP_MS) {
            return false;
        }
        if (now_ms_ >= PLUG_MS && device_ < 0 && !unplugged_) {
            plug();
        }
        if (pad_ != nullptr && now_ms_ >= PRESS_MS && !pressed_) {
            SDL_JoystickSetVirtualButton(pad_, SDL_CONTROLLER_BUTTON_DPAD_DOWN, 1);
            pressed_ = true;
        }
        if (pad_ != nullptr && now_ms_ >= LET_GO_MS && !let_go_) {
            SDL_JoystickSetVirtualButton(pad_, SDL_CONTROLLER_BUTTON_DPAD_DOWN, 0);
            let_go_ = true;
        }
        if (now_ms_ >= UNPLUG_MS && !unplugged_) {
            unplug();
            unplugged_ = true;
        }
        now_ms_ += delay_ms;
        return window_.wait_ms(delay_ms);
    }

    std::int64_t now_ms() const { return now_ms_; }
    bool plugged() const { return attached_; }

    void present(const FrameBuffer& frame) override { window_.present(frame); }
    void tone_start(int freq_hz) override { window_.tone_start(freq_hz); }
    void tone_stop() override { window_.tone_stop(); }
    bool key_waiting() override { return window_.key_waiting(); }
    std::optional<KeyPress> read_key() override { return window_.read_key(); }
    bool quit_requested() const override { return window_.quit_requested(); }
    std::int64_t clock_seconds() override { return window_.clock_seconds(); }
    FileReadResult read_file(const std::string& name, std::size_t max_bytes) override {
        return window_.read_file(name, max_bytes);
    }
    FileWriteResult replace_file(const std::string& name,
                                 std::span<const std::uint8_t> bytes) override {
        return window_.replace_file(name, bytes);
    }

  private:
    void plug() {
        // Without the game's gamepads, the joystick layer is the test's own.
        if (SDL_WasInit(SDL_INIT_JOYSTICK) == 0) {
            SDL_InitSubSystem(SDL_INIT_JOYSTICK);
        }
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = "Coilix test pad";
        device_ = SDL_JoystickAttachVirtualEx(&desc);
        if (device_ >= 0) {
            attached_ = true;
            pad_ = SDL_JoystickOpen(device_);
        }
    }
    void unplug() {
        if (pad_ != nullptr) {
            SDL_JoystickClose(pad_);
            pad_ = nullptr;
        }
        if (device_ >= 0) {
            SDL_JoystickDetachVirtual(device_);
            device_ = -1;
        }
    }

    Platform& window_;
    std::int64_t now_ms_{0};
    int device_{-1};
    SDL_Joystick* pad_{nullptr};
    bool attached_{false};
    bool pressed_{false};
    bool let_go_{false};
    bool unplugged_{false};
};

struct PadRun {
    bool window_opened{false};
    bool plugged{false};
    FrameBuffer last_screen{};
    std::int64_t ended_ms{0};
    std::string recording{};
};

// A round started by a scripted Enter, played with the pad, recorded.
PadRun play_with_a_pad(const testing::HeadlessRun& dir, bool gamepad) {
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    // SDL hands a gamepad's buttons only to the window with the focus, and on
    // the dummy driver no window ever has it.
    ::setenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1", 1);
    const std::string recording = (dir.dir() / "game.txt").string();
    WindowOptions options;
    options.settings.input.gamepad = gamepad;
    KeyScript enter;  // a round
    enter.keys.push_back(ScriptedKey{0, KeyPress{28, 13}});
    options.script = enter;
    options.epoch_s = 1000;
    options.data_folder = DataFolder(dir.dir());
    std::string error;
    options.recorder = KeyRecorder::open(recording, options.epoch_s, error);
    std::unique_ptr<Platform> window = open_window_platform(options, error);
    PadRun run;
    if (!options.recorder || !window) {
        return run;
    }
    run.window_opened = true;
    {
        PadHands hands(*window);
        auto game = std::make_unique<Game>(hands);
        run_program(*game);
        run.last_screen = game->machine.graphics.frame;
        run.ended_ms = hands.now_ms();
        run.plugged = hands.plugged();
    }
    window.reset();
    options.recorder.reset();
    run.recording = testing::HeadlessRun::text_of(recording);
    return run;
}

TEST(SdlGamepad, TheDpadTurnsTheSnakeAndUnpluggingMidRoundDoesNoHarm) {
    testing::HeadlessRun dir;
    const PadRun run = play_with_a_pad(dir, true);
    if (!run.window_opened) {
        GTEST_SKIP() << "no window on SDL's dummy video driver";
    }
    ASSERT_TRUE(run.plugged) << "SDL made no virtual joystick: " << SDL_GetError();
    const FrameBuffer& last_screen = run.last_screen;
    const std::int64_t ended_ms = run.ended_ms;
    ASSERT_GE(ended_ms, PadHands::STOP_MS) << "the round ended early";

    const std::string& text = run.recording;
    std::size_t downs = 0;
    for (std::size_t at = text.find(" down\n"); at != std::string::npos;
         at = text.find(" down\n", at + 1)) {
        ++downs;
    }
    ASSERT_GE(downs, 1U) << "the d-pad gave no key:\n" << text;
    EXPECT_GE(downs, 2U) << "the held d-pad did not repeat:\n" << text;

    // The same game headless, from the recording: the same screen at the end.
    testing::HeadlessRun replay;
    replay.put_file("game.txt", std::vector<std::uint8_t>(text.begin(), text.end()));
    const std::string shot = std::to_string(ended_ms) + ":end.raw";
    ASSERT_EQ(replay.run_args({"--headless", "--script", "game.txt", "--shot", shot}), 0)
        << replay.error_text();
    EXPECT_EQ(testing::read_raw_screen(replay.dir() / "end.raw").pixels, last_screen.pixels);
    // ... and without the d-pad's key the snake would be elsewhere.
    replay.put_file("game.txt", {'#', ' ',  'e', 'p', 'o', 'c', 'h', ' ', '1', '0', '0',
                                 '0', '\n', '0', ' ', 'e', 'n', 't', 'e', 'r', '\n'});
    ASSERT_EQ(replay.run_args({"--headless", "--script", "game.txt", "--shot", shot}), 0);
    EXPECT_NE(testing::read_raw_screen(replay.dir() / "end.raw").pixels, last_screen.pixels);
}

// --no-gamepad: the same pad, pressed the same way, does nothing.
TEST(SdlGamepad, NoGamepadLeavesThePadAlone) {
    testing::HeadlessRun dir;
    const PadRun run = play_with_a_pad(dir, false);
    if (!run.window_opened) {
        GTEST_SKIP() << "no window on SDL's dummy video driver";
    }
    ASSERT_TRUE(run.plugged) << "SDL made no virtual joystick: " << SDL_GetError();
    EXPECT_EQ(run.recording, "# epoch 1000\n0 enter\n");
}

// A pad SDL does not know, and a mapping for it in SDL's format.
constexpr const char* UNKNOWN_PAD_GUID = "05000000c0111100c011000000010000";
std::string unknown_pad_mapping() {
    return std::string(UNKNOWN_PAD_GUID) +
           ",Coilix Mapped Pad,a:b0,b:b1,dpup:h0.1,platform:" + SDL_GetPlatform() + ",\n";
}

struct MappingsCase {
    const char* name{""};
    std::function<void(const std::filesystem::path&)> put{};  // at the mappings file's path
    bool mapped{false};                                       // the unknown pad is known afterwards
    const char* message{""};  // a part of the one line on standard error; "" for none
};

class GamepadMappings : public ::testing::TestWithParam<MappingsCase> {};

// Whatever lies at the mappings file's name, the gamepads start at once: the
// mappings are added when they are a regular file of a sensible size, and
// anything else is named in one line.
TEST_P(GamepadMappings, AreAddedOrNamedWithoutHoldingTheGameUp) {
    const MappingsCase& test = GetParam();
    const testing::HeadlessRun dir;
    test.put(dir.dir() / SdlGamepads::MAPPINGS_FILE);
    ::testing::internal::CaptureStderr();
    std::string error;
    auto pads = SdlGamepads::open(DataFolder(dir.dir()), error);
    const std::string error_text = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(pads) << error;
    char* mapping =
        SDL_GameControllerMappingForGUID(SDL_JoystickGetGUIDFromString(UNKNOWN_PAD_GUID));
    EXPECT_EQ(mapping != nullptr, test.mapped);
    SDL_free(mapping);
    if (*test.message == '\0') {
        EXPECT_EQ(error_text, "");
    } else {
        EXPECT_EQ(error_text.rfind("coilix: the gamepad mappings in ", 0), 0U) << error_text;
        EXPECT_NE(error_text.find(test.message), std::string::npos) << error_text;
        EXPECT_EQ(std::count(error_text.begin(), error_text.end(), '\n'), 1) << error_text;
    }
}

void put_text(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

INSTANTIATE_TEST_SUITE_P(
    Files, GamepadMappings,
    ::testing::Values(MappingsCase{"None", [](const std::filesystem::path&) {}, false, ""},
                      MappingsCase{"AMapping",
                                   [](const std::filesystem::path& path) {
                                       put_text(path, "# a pad of ours\n" + unknown_pad_mapping());
                                   },
                                   true, ""},
                      // SDL opened it and waited for a writer that never came.
                      MappingsCase{
                          "AFifo",
                          [](const std::filesystem::path& path) { ::mkfifo(path.c_str(), 0600); },
                          false, "is not a regular file"},
                      MappingsCase{"AFolder",
                                   [](const std::filesystem::path& path) {
                                       std::filesystem::create_directory(path);
                                   },
                                   false, "is not a regular file"},
                      // Read no further than the limit, so not into memory whole.
                      MappingsCase{"LargerThanAMebibyte",
                                   [](const std::filesystem::path& path) {
                                       std::string text = unknown_pad_mapping();
                                       text.resize(SdlGamepads::MOST_MAPPINGS_BYTES + 1, '\n');
                                       put_text(path, text);
                                   },
                                   false, "is larger than 1 MiB"},
                      MappingsCase{"JustAMebibyte",
                                   [](const std::filesystem::path& path) {
                                       std::string text = unknown_pad_mapping();
                                       text.resize(SdlGamepads::MOST_MAPPINGS_BYTES, '\n');
                                       put_text(path, text);
                                   },
                                   true, ""}),
    [](const ::testing::TestParamInfo<MappingsCase>& test_case) { return test_case.param.name; });

}  // namespace
}  // namespace coilix

#endif
