#include "platform/window/window_platform.h"

#include <SDL.h>
#ifdef __linux__
#include <time.h>
#endif

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/display/screenshot_file.h"
#include "platform/os/data_folder.h"
#include "platform/os/process.h"
#include "platform/realtime/live_play.h"
#include "platform/window/sdl_gamepads.h"
#include "platform/window/sdl_keyboard.h"
#include "platform/window/sdl_speaker.h"
#include "platform/window/sdl_window.h"
#include "platform/window/window_state.h"
#include "platform/window/window_state_file.h"
#include "platform/window/x11/display_wait.h"
#include "platform/window/x11/monotonic_timespec.h"

namespace coilix {

namespace {

using Clock = std::chrono::steady_clock;
using Millis = std::chrono::duration<double, std::milli>;

// A wait sleeps on the display's events until this close to its end, so that
// the window answers at once, then sleeps the rest in a short sleep that wakes
// at the deadline itself: a long sleep can wake late on a busy or virtual
// machine, by over two milliseconds at times, a short one does not. No
// spinning: it would cost a share of a core.
constexpr auto EVENT_SLEEP_MARGIN = std::chrono::milliseconds(3);
// A wait that the game starts this soon after the last one ended continues
// the last one's schedule: the game's own work between two waits (drawing
// included) does not lengthen a tick, and neither does a wait that woke late.
constexpr auto SCHEDULE_GAP = std::chrono::milliseconds(4);
// ... but a tick is never cut shorter than this to catch up.
constexpr auto MAX_CATCH_UP = std::chrono::milliseconds(4);

// The steady clock in the milliseconds the game's timeline counts in.
double steady_ms(Clock::time_point at) {
    return Millis(at.time_since_epoch()).count();
}

Clock::time_point time_point_of(double real_ms) {
    return Clock::time_point(std::chrono::duration_cast<Clock::duration>(Millis(real_ms)));
}

// Window events after which the window must be drawn again as a whole.
bool uncovers_or_resizes(const SDL_WindowEvent& event) {
    switch (event.event) {
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_DISPLAY_CHANGED:
            return true;
        default:
            return false;
    }
}

// Sleeps until the steady clock reaches deadline, in one call where the
// kernel can (steady_clock is CLOCK_MONOTONIC there).
void sleep_to(Clock::time_point deadline) {
#ifdef __linux__
    const timespec until = monotonic_timespec(deadline);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
    }
#else
    std::this_thread::sleep_until(deadline);
#endif
}

// SDL's library state for the life of the backend; shut down last.
struct SdlLibrary {
    SdlLibrary() = default;
    ~SdlLibrary() { SDL_Quit(); }
    SdlLibrary(const SdlLibrary&) = delete;
    SdlLibrary& operator=(const SdlLibrary&) = delete;
};

class WindowPlatform final : public Platform, private LiveDevice {
  public:
    WindowPlatform(std::unique_ptr<SdlLibrary> library, std::unique_ptr<SdlWindow> window,
                   const WindowOptions& options)
        : library_(std::move(library)),
          window_(std::move(window)),
          display_wait_(DisplayWait::open(window_->sdl_window())),
          gamepads_wanted_(options.settings.input.gamepad),
          data_folder_(options.data_folder),
          window_state_folder_(options.window_state_folder),
          focus_(options.settings.focus),
          sound_(options.settings.sound),
          live_(*this, {options.script, options.epoch_s, options.recorder,
                        options.settings.input.key_repeat}) {}

    ~WindowPlatform() override {
        if (window_state_folder_) {
            keep_window_state(*window_state_folder_, window_->state());
        }
        if (window_->display_lost()) {
            // Closing a window waits for the display's answer, which never
            // comes from a display that is gone: SDL would spin for good.
            // The process is ending; the window and SDL's video state go
            // with it, unclosed. The speaker still closes its device.
            speaker_.reset();
            static_cast<void>(window_.release());
            static_cast<void>(library_.release());
        }
    }
    WindowPlatform(const WindowPlatform&) = delete;
    WindowPlatform& operator=(const WindowPlatform&) = delete;

    void present(const FrameBuffer& frame) override {
        // Only copied here: the screen goes to the window inside the wait or
        // read that follows, so that its cost is part of the wait, not added
        // to it.
        pending_frame_ = frame;
        frame_pending_ = true;
        draw_pending_ = true;
    }

    bool wait_ms(int delay_ms) override {
        events_current_ = false;
        const Clock::time_point now = Clock::now();
        const auto delay = std::chrono::milliseconds(std::max(delay_ms, 0));
        Clock::time_point start = now;
        if (on_schedule_ && now - last_wait_end_ <= SCHEDULE_GAP &&
            now - last_deadline_ <= MAX_CATCH_UP) {
            start = last_deadline_;
        }
        const Clock::time_point deadline = start + delay;
        if (quit_) {
            live_.note_closing();
            return false;
        }
        live_.begin_wait(steady_ms(start), delay_ms);
        const bool waited = wait_until(deadline);
        if (!waited) {
            live_.end_wait(false);
            live_.note_closing();
            return false;
        }
        last_deadline_ = deadline;
        last_wait_end_ = Clock::now();
        on_schedule_ = true;
        // Keys that came during the wait are seen first now, so that is their
        // time, in the recording as in a replay of it.
        live_.end_wait(true);
        return true;
    }

    void tone_start(int freq_hz) override { live_.tone(freq_hz); }
    void tone_stop() override { live_.tone(0); }

    bool key_waiting() override {
        // Right after a wait that took the display's events up to its end,
        // looking again would find nothing new, at the cost of several calls
        // to the system each tick.
        if (!std::exchange(events_current_, false)) {
            handle_pending_events();
        }
        // A closed window is learnt at the next wait or read, where a replay
        // of the recording learns it too.
        return live_.key_waiting();
    }

    std::optional<KeyPress> read_key() override {
        events_current_ = false;
        on_schedule_ = false;  // the ticks after a key wait keep a schedule of their own
        return live_.read_key();
    }

    bool quit_requested() const override { return quit_; }

    void show_waiting_for_key(bool waiting) override { window_->show_waiting_for_key(waiting); }

    std::string failure() const override {
        return window_->display_lost() ? "the connection to the display was lost" : "";
    }

    std::int64_t clock_seconds() override { return live_.clock_seconds(); }

    FileReadResult read_file(const std::string& name, std::size_t max_bytes) override {
        return data_folder_.read(name, max_bytes);
    }

    FileWriteResult replace_file(const std::string& name,
                                 std::span<const std::uint8_t> bytes) override {
        return data_folder_.replace(name, bytes);
    }

  private:
    // The live play's view of the window.
    double real_ms() const override { return steady_ms(Clock::now()); }
    void sound(int freq_hz, double game_ms) override {
        if (freq_hz != 0) {
            speaker().start_tone(freq_hz, game_ms);
        } else {
            speaker().stop_tone(game_ms);
        }
    }
    void take_events() override { handle_pending_events(); }
    bool sleep_until(double until_ms) override { return wait_until(time_point_of(until_ms)); }
    void wait_for_keyboard() override { wait_for_event(); }
    bool quit() const override { return quit_; }

    // Print Screen: the screen the game last handed over, which is the one
    // the player sees.
    void save_screen() {
        const std::string said = save_screenshot(
            pending_frame_, screenshot_folder(std::getenv("XDG_PICTURES_DIR"), data_folder_),
            std::time(nullptr));
        std::fprintf(stderr, "coilix: %s\n", said.c_str());
    }

    void key_event(const SDL_KeyboardEvent& event) {
        if (event.type == SDL_KEYDOWN && is_fullscreen_toggle(event.keysym)) {
            if (event.repeat == 0) {
                window_->toggle_fullscreen();
            }
            return;
        }
        if (is_print_screen(event.keysym)) {
            if (event.type == SDL_KEYDOWN && event.repeat == 0) {
                save_screen();
            }
            return;
        }
        const bool was_paused = live_.input().paused();
        if (live_.real_keyboard()) {
            type_key(event, live_.input(), live_.game_now_ms());
        } else if (const std::optional<HidKeyEvent> hid_event = hid_event_of(event)) {
            replay_key_event(*hid_event, live_.input());
        }
        show_if_paused(was_paused);
    }

    void show_if_paused(bool was_paused) {
        if (live_.input().paused() != was_paused) {
            window_->show_paused(live_.input().paused());
        }
    }

    // A gamepad is a keyboard with few keys: while a replay hands over its
    // keys, its buttons do nothing, as the keyboard's do.
    void gamepad_event(const SDL_Event& event) {
        if (!gamepads_) {
            return;
        }
        const bool plugging =
            event.type == SDL_CONTROLLERDEVICEADDED || event.type == SDL_CONTROLLERDEVICEREMOVED;
        if (!plugging && !live_.real_keyboard()) {
            return;
        }
        const bool was_paused = live_.input().paused();
        gamepads_->handle(event, live_.input(), live_.game_now_ms());
        show_if_paused(was_paused);
    }

    void handle_event(const SDL_Event& event) {
        switch (event.type) {
            case SDL_QUIT:
                quit_ = true;
                break;
            case SDL_WINDOWEVENT:
                if (uncovers_or_resizes(event.window)) {
                    window_->invalidate();
                    draw_pending_ = true;
                }
                if (event.window.event == SDL_WINDOWEVENT_MOVED ||
                    event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                    window_->keep_fullscreen_covering();
                }
                if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
                    event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
                    focus_changed(event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED);
                }
                break;
            case SDL_RENDER_TARGETS_RESET:
                window_->targets_lost();
                draw_pending_ = true;
                break;
            case SDL_RENDER_DEVICE_RESET:
                window_->device_lost();
                draw_pending_ = true;
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                key_event(event.key);
                break;
            case SDL_CONTROLLERDEVICEADDED:
            case SDL_CONTROLLERDEVICEREMOVED:
            case SDL_CONTROLLERBUTTONDOWN:
            case SDL_CONTROLLERBUTTONUP:
            case SDL_CONTROLLERAXISMOTION:
                gamepad_event(event);
                break;
            default:
                break;
        }
    }

    // One look at the display's connection, then the events it brought:
    // SDL_PollEvent would look again for each event, and once more at the end.
    void handle_pending_events() {
        SDL_PumpEvents();
        SDL_Event event;
        while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
            handle_event(event);
        }
    }

    // Changes that would not be drawn by the deadline wait for the next wait.
    void draw_if_pending(Clock::time_point deadline = Clock::time_point::max()) {
        if (draw_pending_) {
            draw_pending_ = false;
            if (frame_pending_) {
                frame_pending_ = false;
                window_->take(pending_frame_);
            }
            window_->draw(deadline);
            draw_pending_ = window_->draw_due();
            open_gamepads();
            speaker();
        }
    }

    void open_gamepads() {
        if (!gamepads_wanted_) {
            return;
        }
        gamepads_wanted_ = false;
        std::string why;
        gamepads_ = SdlGamepads::open(data_folder_, why);
        if (!gamepads_) {
            std::fprintf(stderr, "coilix: %s\n", why.c_str());
        }
    }

    // Opening the audio device can take tens of milliseconds, so it waits
    // until the first screen is up, unless a tone comes first.
    SdlSpeaker& speaker() {
        if (!speaker_) {
            speaker_ = std::make_unique<SdlSpeaker>(sound_);
            speaker_->set_muted(muted());
        }
        return *speaker_;
    }

    bool muted() const { return focus_.mute_when_inactive && !has_focus_; }

    void focus_changed(bool has_focus) {
        has_focus_ = has_focus;
        if (speaker_) {
            speaker_->set_muted(muted());
        }
    }

    // On the Pause key, and while another window has the focus if the
    // player asked for that, the game stands still while the window still
    // answers (redraws, fullscreen, closing, the key that ends the pause).
    bool held() const override {
        return ((focus_.pause_when_inactive && !has_focus_) || live_.input().paused()) && !quit_;
    }

    void wait_while_held() override {
        draw_if_pending();
        SDL_Event event;
        if (SDL_WaitEvent(&event) != 0) {
            handle_event(event);
        }
    }

    // Blocks until SDL has an event for us, drawing first what is due.
    void wait_for_event() {
        handle_pending_events();
        live_.hold();
        draw_if_pending();
        if (quit_ || !live_.input().empty()) {
            return;
        }
        SDL_Event event;
        const std::optional<double> repeat_ms = live_.input().next_repeat_ms();
        if (!repeat_ms) {
            if (SDL_WaitEvent(&event) != 0) {
                handle_event(event);
            }
        } else {
            // A held key repeats while the game waits for a key: wake for it.
            const double left_ms = std::ceil(*repeat_ms - live_.game_now_ms());
            if (left_ms >= 1.0 &&
                SDL_WaitEventTimeout(&event, static_cast<int>(std::min(left_ms, 1.0e6))) != 0) {
                handle_event(event);
            }
        }
        handle_pending_events();
    }

    // False once the window has been closed.
    bool wait_until(Clock::time_point deadline) {
        for (;;) {
            handle_pending_events();
            if (quit_) {
                return false;
            }
            if (held()) {
                deadline += std::chrono::duration_cast<Clock::duration>(Millis(live_.hold()));
                continue;
            }
            draw_if_pending(deadline);
            if (speaker_) {
                speaker_->flush();
            }
            if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) == SDL_TRUE) {
                continue;  // one came while drawing (a lost display's quit, say)
            }
            if (display_wait_ && !(gamepads_ && SdlGamepads::any_plugged_in())) {
                const Clock::time_point now = Clock::now();
                const Clock::time_point early =
                    deadline - now > EVENT_SLEEP_MARGIN ? deadline - EVENT_SLEEP_MARGIN : deadline;
                if (now >= deadline || (!display_wait_->until(early) &&
                                        (early == deadline || !display_wait_->until(deadline)))) {
                    // Anything the display sent by the deadline has been taken.
                    events_current_ = true;
                    return !quit_;
                }
                continue;  // the display sent something: take it, then sleep on
            }
            const auto left = deadline - Clock::now() - EVENT_SLEEP_MARGIN;
            const auto left_ms = std::chrono::duration_cast<std::chrono::milliseconds>(left);
            if (left_ms.count() < 1) {
                break;
            }
            SDL_Event event;
            if (SDL_WaitEventTimeout(&event, static_cast<int>(left_ms.count())) == 0) {
                break;  // nothing came: only the last stretch is left to sleep
            }
            handle_event(event);
        }
        sleep_to(deadline);
        return !quit_;
    }

    std::unique_ptr<SdlLibrary> library_;
    std::unique_ptr<SdlWindow> window_;
    std::unique_ptr<DisplayWait> display_wait_;  // empty: SDL's own wait
    bool events_current_{false};                 // no event can have come since the wait ended
    // Opened once the first screen is up: looking for devices takes
    // milliseconds that the title need not wait for.
    bool gamepads_wanted_{false};
    std::unique_ptr<SdlGamepads> gamepads_{};
    std::unique_ptr<SdlSpeaker> speaker_{};
    DataFolder data_folder_{};
    std::optional<DataFolder> window_state_folder_{};
    FocusSettings focus_{};
    SoundSettings sound_{};
    // Until the window manager says otherwise: a window without one, or one
    // that opened behind another, still plays as it always did.
    bool has_focus_{true};
    bool quit_{false};
    bool draw_pending_{true};
    bool on_schedule_{false};
    Clock::time_point last_deadline_{};
    Clock::time_point last_wait_end_{};
    FrameBuffer pending_frame_{};
    bool frame_pending_{false};
    LivePlay live_;  // last: it holds a reference to this window
};

// SDL's video drivers that show something to a person. Without them SDL would
// fall back to drawing off screen, and the game would run where no one sees it.
// SDL_VIDEODRIVER in the environment still chooses freely.
std::string real_display_drivers() {
    std::string list;
    const bool wayland_possible =
        std::getenv("XDG_RUNTIME_DIR") != nullptr ||
        (std::getenv("WAYLAND_DISPLAY") != nullptr && std::getenv("WAYLAND_DISPLAY")[0] == '/');
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
        const std::string name = SDL_GetVideoDriver(i);
        if (name == "offscreen" || name == "dummy" || name == "evdev" ||
            (name == "wayland" && !wayland_possible)) {
            continue;
        }
        list += (list.empty() ? "" : ",") + name;
    }
    return list;
}

}  // namespace

std::unique_ptr<Platform> open_window_platform(const WindowOptions& options, std::string& error) {
    // This is the game's thread, which does all the waiting.
    prepare_for_window();
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    SDL_SetHint(SDL_HINT_APP_NAME, "Coilix");
    // A windowed game should not switch the desktop's compositor off.
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    const std::string drivers = real_display_drivers();
    if (drivers.empty()) {
        error = "cannot open a window: this SDL library has no display driver";
        return nullptr;
    }
    SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
    bool video_ready = false;
    {
        const PlainLocaleForDisplay plain_locale;
        video_ready = SDL_Init(SDL_INIT_VIDEO) == 0;
    }
    if (!video_ready) {
        error = std::string("cannot open a window: no display found (") + SDL_GetError() + ")";
        SDL_Quit();
        return nullptr;
    }
    auto library = std::make_unique<SdlLibrary>();
    // The game reads keys, not text; no input method should take them.
    SDL_StopTextInput();
    CommandLineWindow asked;
    if (options.fullscreen_given) {
        asked.fullscreen = options.settings.display.fullscreen;
    }
    if (options.display_given) {
        asked.display = options.settings.display.display;
    }
    const std::optional<WindowState> remembered = with_command_line(
        options.window_state_folder ? read_window_state(*options.window_state_folder)
                                    : std::nullopt,
        asked);
    std::unique_ptr<SdlWindow> window =
        SdlWindow::open(options.settings.display, remembered, error);
    if (!window) {
        return nullptr;
    }
    return std::make_unique<WindowPlatform>(std::move(library), std::move(window), options);
}

}  // namespace coilix
