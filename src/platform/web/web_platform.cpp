#include "platform/web/web_platform.h"

#include <algorithm>
#include <utility>

#include "platform/keyboard/hid_keyboard.h"
#include "platform/keyboard/key_input.h"
#include "platform/realtime/live_play.h"
#include "platform/web/files.h"
#include "platform/web/host.h"
#include "platform/web/screen.h"

namespace coilix {

namespace {

// A wait called this long after the previous one ended does not make up for
// that one's lateness: the game was waiting for a key in between.
constexpr double CHAIN_BREAK_MS = 50.0;
// The most lateness one wait makes up for: a hidden tab's timers are a second
// late, and the game should not then rush.
constexpr double MAX_OWED_MS = 20.0;
// How long a wait for a key sleeps before it looks at the page's size again.
constexpr double KEY_WAIT_SLICE_MS = 250.0;

class WebPlatform final : public Platform, private LiveDevice {
  public:
    explicit WebPlatform(WebOptions options)
        : live_(*this, {std::move(options.script), options.epoch_s, std::move(options.recorder),
                        KeyRepeat::pc, true}) {
        screen_.follow_viewport();
    }

    void present(const FrameBuffer& frame) override { screen_.show(frame); }

    // A wait lasts its length from the moment it is called, as on the PC (the
    // game's own work is not taken off). The browser's timers fire late, by a
    // millisecond or more; that lateness is taken off the next wait, so that
    // ticks keep their length on average whatever the timers round to. Keys
    // wake it, so that each gets its place in the wait's game time and Pause
    // holds the game at once.
    bool wait_ms(int delay_ms) override {
        const double start_ms = web::now_ms();
        const bool follows_a_wait = start_ms - last_wake_ms_ < CHAIN_BREAK_MS;
        const double owed_ms =
            follows_a_wait ? std::clamp(last_wake_ms_ - last_deadline_ms_, 0.0, MAX_OWED_MS) : 0.0;
        double deadline_ms = start_ms + std::max(delay_ms, 0) - owed_ms;
        live_.begin_wait(start_ms, delay_ms);
        do {
            web::sleep_until(deadline_ms, true);
            take_host_keys();
            deadline_ms += live_.hold();
        } while (web::now_ms() < deadline_ms);
        last_deadline_ms_ = deadline_ms;
        last_wake_ms_ = web::now_ms();
        web::note_wait_end();
        screen_.follow_viewport();
        live_.end_wait(true);
        return true;
    }

    void tone_start(int freq_hz) override { live_.tone(freq_hz); }
    void tone_stop() override { live_.tone(0); }

    bool key_waiting() override {
        take_host_keys();
        return live_.key_waiting();
    }

    std::optional<KeyPress> read_key() override { return live_.read_key(); }

    // A page is left by closing it; the game never has to end early.
    bool quit_requested() const override { return false; }

    void show_waiting_for_key(bool waiting) override { web::show_waiting_for_key(waiting); }

    std::int64_t clock_seconds() override { return live_.clock_seconds(); }

    FileReadResult read_file(const std::string& name, std::size_t max_bytes) override {
        return read_saved_file(name, max_bytes);
    }

    FileWriteResult replace_file(const std::string& name,
                                 std::span<const std::uint8_t> bytes) override {
        return replace_saved_file(name, bytes);
    }

    // The page's other tabs share the stored files.
    FileWriteResult update_file(const std::string& name, std::size_t max_bytes,
                                const FileChange& change) override {
        return update_saved_file(name, max_bytes, change);
    }

  private:
    // The live play's view of the page.
    double real_ms() const override { return web::now_ms(); }
    void sound(int freq_hz, double game_ms) override { web::speaker_tone(freq_hz, game_ms); }
    void take_events() override { take_host_keys(); }
    // The Pause key holds the game until the next key press, while the page
    // still follows its size and F11.
    bool held() const override { return live_.input().paused(); }
    void wait_while_held() override {
        web::sleep_until(web::now_ms() + KEY_WAIT_SLICE_MS, true);
        screen_.follow_viewport();
        take_host_keys();
    }
    bool sleep_until(double until_ms) override {
        web::sleep_until(until_ms, true);
        take_host_keys();
        live_.hold();
        screen_.follow_viewport();
        return true;
    }
    void wait_for_keyboard() override {
        // A held key repeats while the game waits for a key: wake for it.
        double deadline_ms = web::now_ms() + KEY_WAIT_SLICE_MS;
        if (const std::optional<double> repeat_ms = live_.input().next_repeat_ms()) {
            deadline_ms = std::min(deadline_ms, live_.real_ms_at(*repeat_ms));
        }
        web::sleep_until(deadline_ms, true);
        take_host_keys();
        live_.hold();
        screen_.follow_viewport();
    }
    bool quit() const override { return false; }

    // The page's key events, each at the game time of the moment it
    // happened. That moment is the event's own timeStamp, not when the game
    // takes it: the page's thread hands events over only between the game's
    // stretches of work and drawing, and in a busy or throttled tab that is
    // tens of milliseconds late, by different amounts for a press and its
    // release, which would move the first repeat and the end of the held key.
    void take_host_keys() {
        KeyInput& input = live_.input();
        const bool was_paused = input.paused();
        HidKeyEvent event;
        double at_ms = 0.0;
        while (web::next_key(event, at_ms)) {
            if (is_fullscreen_toggle_usage(event.usage, event.mods)) {
                if (event.action == KeyAction::press) {
                    web::toggle_fullscreen();
                }
                continue;
            }
            if (live_.real_keyboard()) {
                type_key_event(event, input, live_.game_ms_at(at_ms));
            } else {
                replay_key_event(event, input);
            }
        }
        if (input.paused() != was_paused) {
            web::show_paused(input.paused());
        }
    }

    WebScreen screen_{};
    double last_deadline_ms_{0.0};
    double last_wake_ms_{-1e9};
    LivePlay live_;  // last: it holds a reference to this page
};

}  // namespace

std::unique_ptr<Platform> open_web_platform(WebOptions options) {
    return std::make_unique<WebPlatform>(std::move(options));
}

}  // namespace coilix
