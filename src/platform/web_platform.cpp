#include "platform/web_platform.h"

#include <algorithm>
#include <cmath>
#include <ctime>

#include "platform/hid_keyboard.h"
#include "platform/pc_key_buffer.h"
#include "platform/web_files.h"
#include "platform/web_host.h"
#include "platform/web_screen.h"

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
    // ticks keep their length on average whatever the timers round to.
    bool wait_ms(int delay_ms) override {
        const double start_ms = web::now_ms();
        const bool follows_a_wait = start_ms - last_wake_ms_ < CHAIN_BREAK_MS;
        const double owed_ms =
            follows_a_wait ? std::clamp(last_wake_ms_ - last_deadline_ms_, 0.0, MAX_OWED_MS) : 0.0;
        last_deadline_ms_ = start_ms + std::max(delay_ms, 0) - owed_ms;
        web::sleep_until(last_deadline_ms_, false);
        last_wake_ms_ = web::now_ms();
        screen_.follow_viewport();
        game_ms_ += std::max(delay_ms, 0);
        return true;
    }

    void tone_start(int freq_hz) override { web::speaker_tone(freq_hz, game_ms_); }
    void tone_stop() override { web::speaker_tone(0, game_ms_); }

    bool key_waiting() override {
        take_keys();
        return !keys_.empty();
    }

    std::optional<KeyPress> read_key() override {
        const double start_ms = web::now_ms();
        const double start_game_ms = game_ms_;
        take_keys();
        bool waited_for_keyboard = false;
        while (keys_.empty()) {
            if (script_ && !script_->keys.empty()) {
                const auto next_ms = static_cast<double>(script_->keys.front().time_ms);
                web::sleep_until(start_ms + (next_ms - start_game_ms), false);
                game_ms_ = std::max(game_ms_, next_ms);
            } else {
                waited_for_keyboard = true;
                web::sleep_until(web::now_ms() + KEY_WAIT_SLICE_MS, true);
            }
            screen_.follow_viewport();
            take_keys();
        }
        if (waited_for_keyboard) {
            game_ms_ = std::max(game_ms_, start_game_ms + (web::now_ms() - start_ms));
        }
        return keys_.pop();
    }

    // A page is left by closing it; the game never has to end early.
    bool quit_requested() const override { return false; }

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

    void take_keys() {
        if (script_) {
            while (!script_->keys.empty() &&
                   static_cast<double>(script_->keys.front().time_ms) <= game_ms_) {
                keys_.push(script_->keys.front().key);
                script_->keys.pop_front();
            }
        }
        web::HostKey host{};
        while (web::next_key(host)) {
            const KeyModifiers mods{host.shift, host.ctrl, host.alt, host.caps_lock,
                                    host.num_lock};
            if (is_fullscreen_toggle_usage(host.usage, mods)) {
                if (!host.repeat) {
                    web::toggle_fullscreen();
                }
                continue;
            }
            if (!real_keyboard()) {
                continue;
            }
            if (const auto key = pc_key_for_usage(host.usage, mods, host.letter)) {
                keys_.push(*key);
            }
        }
    }

    WebScreen screen_{};
    PcKeyBuffer keys_{};
    std::optional<KeyScript> script_{};
    std::int64_t epoch_s_{0};
    double game_ms_{0.0};  // the sum of the game's waits and waits for keys
    double last_deadline_ms_{0.0};
    double last_wake_ms_{-1e9};
};

}  // namespace

std::unique_ptr<Platform> open_web_platform(WebOptions options) {
    return std::make_unique<WebPlatform>(std::move(options));
}

}  // namespace coilix
