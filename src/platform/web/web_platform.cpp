#include "platform/web/web_platform.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <limits>

#include "platform/keyboard/hid_keyboard.h"
#include "platform/keyboard/key_input.h"
#include "platform/realtime/game_timeline.h"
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

class WebPlatform final : public Platform {
  public:
    explicit WebPlatform(WebOptions options)
        : script_(std::move(options.script)), epoch_s_(options.epoch_s) {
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
        const double end_ms = game_ms_ + std::max(delay_ms, 0);
        timeline_.begin_wait(start_ms, game_ms_, end_ms);
        do {
            web::sleep_until(deadline_ms, true);
            take_host_keys();
            const double held_before_ms = timeline_.held_ms(web::now_ms());
            hold_while_paused();
            deadline_ms += timeline_.held_ms(web::now_ms()) - held_before_ms;
        } while (web::now_ms() < deadline_ms);
        timeline_.end_wait();
        last_deadline_ms_ = deadline_ms;
        last_wake_ms_ = web::now_ms();
        web::note_wait_end();
        screen_.follow_viewport();
        game_ms_ = end_ms;
        take_keys();
        return true;
    }

    void tone_start(int freq_hz) override {
        sounding_hz_ = freq_hz;
        web::speaker_tone(freq_hz, game_ms_);
    }
    void tone_stop() override {
        sounding_hz_ = 0;
        web::speaker_tone(0, game_ms_);
    }

    bool key_waiting() override {
        take_host_keys();
        take_keys();
        return !input_.empty();
    }

    std::optional<KeyPress> read_key() override {
        const double start_ms = web::now_ms();
        const double start_game_ms = game_ms_;
        take_host_keys();
        take_keys();
        bool waited_for_keyboard = false;
        timeline_.begin_wait(start_ms, start_game_ms, std::numeric_limits<double>::max());
        while (input_.empty()) {
            const double now_ms = web::now_ms();
            if (script_ && !script_->keys.empty()) {
                const auto next_ms = static_cast<double>(script_->keys.front().time_ms);
                web::sleep_until(timeline_.real_ms_at(next_ms, now_ms), true);
                take_host_keys();
                hold_while_paused();
                if (timeline_.game_ms_at(web::now_ms(), game_ms_) >= next_ms) {
                    game_ms_ = std::max(game_ms_, next_ms);
                }
            } else {
                waited_for_keyboard = true;
                // A held key repeats while the game waits for a key: wake for it.
                double deadline_ms = now_ms + KEY_WAIT_SLICE_MS;
                if (const std::optional<double> repeat_ms = input_.next_repeat_ms()) {
                    deadline_ms = std::min(deadline_ms, timeline_.real_ms_at(*repeat_ms, now_ms));
                }
                web::sleep_until(deadline_ms, true);
                take_host_keys();
                hold_while_paused();
                input_.advance_to(game_now_ms());
            }
            screen_.follow_viewport();
            take_keys();
        }
        if (waited_for_keyboard) {
            game_ms_ = std::max(game_ms_, game_now_ms());
        }
        timeline_.end_wait();
        return input_.pop();
    }

    // A page is left by closing it; the game never has to end early.
    bool quit_requested() const override { return false; }

    void show_waiting_for_key(bool waiting) override { web::show_waiting_for_key(waiting); }

    std::int64_t clock_seconds() override {
        if (script_) {
            return epoch_s_ + static_cast<std::int64_t>(std::floor(game_ms_ / 1000.0));
        }
        return static_cast<std::int64_t>(std::time(nullptr));
    }

    FileReadResult read_file(const std::string& name, std::size_t max_bytes) override {
        return read_saved_file(name, max_bytes);
    }

    FileWriteResult replace_file(const std::string& name,
                                 std::span<const std::uint8_t> bytes) override {
        return replace_saved_file(name, bytes);
    }

  private:
    // The real keyboard counts once the replay has handed over all its keys.
    bool real_keyboard() const { return !script_ || script_->keys.empty(); }

    double game_now_ms() const { return timeline_.game_ms_at(web::now_ms(), game_ms_); }

    // Brings the keyboard up to the game's time: the held key's repeats due
    // by now and the scripted keys, which enter once the game's time reaches
    // theirs (one that finds the buffer full is lost, like a real one).
    void take_keys() {
        input_.advance_to(game_ms_);
        if (script_) {
            while (!script_->keys.empty() &&
                   static_cast<double>(script_->keys.front().time_ms) <= game_ms_) {
                input_.enter(script_->keys.front().key);
                script_->keys.pop_front();
            }
        }
    }

    // The page's key events, each at the game time of the moment it
    // happened. That moment is the event's own timeStamp, not when the game
    // takes it: the page's thread hands events over only between the game's
    // stretches of work and drawing, and in a busy or throttled tab that is
    // tens of milliseconds late, by different amounts for a press and its
    // release, which would move the first repeat and the end of the held key.
    void take_host_keys() {
        const bool was_paused = input_.paused();
        HidKeyEvent event;
        double at_ms = 0.0;
        while (web::next_key(event, at_ms)) {
            if (is_fullscreen_toggle_usage(event.usage, event.mods)) {
                if (event.action == KeyAction::press) {
                    web::toggle_fullscreen();
                }
                continue;
            }
            if (real_keyboard()) {
                type_key_event(event, input_, timeline_.game_ms_at(at_ms, game_ms_));
            } else {
                replay_key_event(event, input_);
            }
        }
        if (input_.paused() != was_paused) {
            web::show_paused(input_.paused());
        }
    }

    // The Pause key holds the game until the next key press: no game time
    // passes and the speaker is silent, while the page still follows its
    // size and F11.
    void hold_while_paused() {
        if (!input_.paused()) {
            return;
        }
        timeline_.begin_hold(web::now_ms());
        if (sounding_hz_ != 0) {
            web::speaker_tone(0, game_ms_);
        }
        while (input_.paused()) {
            web::sleep_until(web::now_ms() + KEY_WAIT_SLICE_MS, true);
            screen_.follow_viewport();
            take_host_keys();
        }
        timeline_.end_hold(web::now_ms());
        if (sounding_hz_ != 0) {
            web::speaker_tone(sounding_hz_, game_ms_);
        }
    }

    WebScreen screen_{};
    KeyInput input_{};
    GameTimeline timeline_{};
    std::optional<KeyScript> script_{};
    std::int64_t epoch_s_{0};
    int sounding_hz_{0};   // the tone the game has on, 0 for none
    double game_ms_{0.0};  // the sum of the game's waits and waits for keys
    double last_deadline_ms_{0.0};
    double last_wake_ms_{-1e9};
};

}  // namespace

std::unique_ptr<Platform> open_web_platform(WebOptions options) {
    return std::make_unique<WebPlatform>(std::move(options));
}

}  // namespace coilix
