#include "platform/realtime/live_play.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <limits>
#include <utility>
#include <vector>

namespace coilix {

LivePlay::LivePlay(LiveDevice& device, LiveOptions options)
    : device_(device),
      script_(std::move(options.script)),
      epoch_s_(options.epoch_s),
      recorder_(std::move(options.recorder)),
      whole_ms_key_times_(options.whole_ms_key_times),
      input_(options.key_repeat) {}

void LivePlay::begin_wait(double real_start_ms, int delay_ms) {
    wait_end_ms_ = game_ms_ + static_cast<double>(std::max(delay_ms, 0));
    timeline_.begin_wait(real_start_ms, game_ms_, wait_end_ms_);
}

void LivePlay::end_wait(bool completed) {
    timeline_.end_wait();
    if (completed) {
        game_ms_ = wait_end_ms_;
        take_keys();
    }
}

double LivePlay::hold() {
    if (!device_.held()) {
        return 0.0;
    }
    const double held_before_ms = timeline_.held_ms(device_.real_ms());
    const double at_game_ms = game_now_ms();
    timeline_.begin_hold(device_.real_ms());
    if (sounding_hz_ != 0) {
        device_.sound(0, game_ms_);
    }
    while (device_.held()) {
        device_.wait_while_held();
    }
    timeline_.end_hold(device_.real_ms());
    if (sounding_hz_ != 0 && !device_.quit()) {
        device_.sound(sounding_hz_, game_ms_);
    }
    const double held_ms = timeline_.held_ms(device_.real_ms()) - held_before_ms;
    if (recorder_) {
        recorder_->paused(std::llround(at_game_ms), std::llround(held_ms));
    }
    return held_ms;
}

void LivePlay::tone(int freq_hz) {
    sounding_hz_ = freq_hz;
    device_.sound(freq_hz, game_ms_);
}

bool LivePlay::key_waiting() {
    take_keys();
    return !input_.empty();
}

std::optional<KeyPress> LivePlay::read_key() {
    const double start_real_ms = device_.real_ms();
    const double start_game_ms = game_ms_;
    device_.take_events();
    take_keys();
    bool waited_for_keyboard = false;
    timeline_.begin_wait(start_real_ms, start_game_ms, std::numeric_limits<double>::max());
    while (!device_.quit() && input_.empty()) {
        if (script_ && !script_->keys.empty()) {
            const auto next_ms = static_cast<double>(script_->keys.front().time_ms);
            if (!device_.sleep_until(real_ms_at(next_ms))) {
                break;
            }
            if (game_now_ms() >= next_ms) {
                game_ms_ = std::max(game_ms_, next_ms);
                feed_script();
            }
        } else {
            waited_for_keyboard = true;
            device_.wait_for_keyboard();
            input_.advance_to(game_now_ms());
        }
    }
    const double waited_ms = game_now_ms() - start_game_ms;
    timeline_.end_wait();
    if (waited_for_keyboard && !whole_ms_key_times_) {
        // The key came when it was typed: the time the backend took to hand
        // it over (a browser busy with its own work) is no game time, else a
        // short tap would already be held past its first repeat.
        const double typed_ms = std::max(input_.last_typed_ms(), start_game_ms);
        game_ms_ = std::max(game_ms_, std::min(start_game_ms + waited_ms, typed_ms));
    } else if (waited_for_keyboard) {
        // Whole milliseconds, and at least one: a key that had to be waited
        // for is never due at a time the game already looked at, so that a
        // replay of the recording finds it where this run did.
        game_ms_ = start_game_ms + std::max(1.0, std::round(waited_ms));
    }
    take_keys();
    if (input_.empty()) {
        note_closing();  // the run ended while the game waited
        return std::nullopt;
    }
    return input_.pop();
}

std::int64_t LivePlay::clock_seconds() const {
    if (script_ || recorder_) {
        return epoch_s_ + static_cast<std::int64_t>(std::floor(game_ms_ / 1000.0));
    }
    return static_cast<std::int64_t>(std::time(nullptr));
}

void LivePlay::note_closing() {
    if (recorder_ && !closing_noted_) {
        recorder_->closed(std::llround(game_ms_));
        closing_noted_ = true;
    }
}

void LivePlay::feed_script() {
    if (!script_) {
        return;
    }
    while (!script_->keys.empty() &&
           static_cast<double>(script_->keys.front().time_ms) <= game_ms_) {
        input_.enter(script_->keys.front().key);
        script_->keys.pop_front();
    }
}

void LivePlay::take_keys() {
    input_.advance_to(game_ms_);
    feed_script();
    const std::vector<KeyPress> entered = input_.take_entered();
    if (recorder_) {
        for (const KeyPress key : entered) {
            recorder_->record(std::llround(game_ms_), key);
        }
    }
}

}  // namespace coilix
