/*
 * Runs a scripted game on simulated time. Waits and key reads go through advance_to, which takes
 * the shots that fall due before it moves the clock. Keys pass from the script to the buffer once
 * their time is reached, and their count tells when a recorded closing is next. Once a wait or
 * read has reported the end, the caller hands the last screen to finish for the remaining shots.
 */
#include "platform/replay/virtual_clock.h"

#include <algorithm>
#include <utility>

namespace coilix {

VirtualClock::VirtualClock(KeyScript script, std::int64_t max_ms,
                           const std::vector<std::int64_t>& shot_times_ms, TakeShot take_shot)
    : script_(std::move(script)), max_ms_(max_ms), take_shot_(std::move(take_shot)) {
    for (std::size_t i = 0; i < shot_times_ms.size(); ++i) {
        shots_.push_back({shot_times_ms[i], i});
    }
    // Stable, so shots asked for at the same time keep the order they were given in.
    std::stable_sort(shots_.begin(), shots_.end(),
                     [](const Shot& a, const Shot& b) { return a.time_ms < b.time_ms; });
}

void VirtualClock::advance_to(std::int64_t end_ms) {
    // A shot due exactly at end_ms is left for a later advance, so it shows what the game presents
    // at that moment: a wait from 50 to 100 leaves a shot at 100.
    while (next_shot_ < shots_.size() && shots_[next_shot_].time_ms < end_ms) {
        if (shots_[next_shot_].time_ms >= now_ms_ && frame_ != nullptr) {
            take_shot_(shots_[next_shot_].number, *frame_);
        }
        ++next_shot_;
    }
    now_ms_ = end_ms;
}

bool VirtualClock::wait_ms(int delay_ms) {
    const std::int64_t end_ms = now_ms_ + std::max(delay_ms, 0);
    if (closed_ || (closing_next() && now_ms_ >= *script_.closed_ms)) {
        closed_ = true;
        return false;
    }
    // A wait may end on the limit but not pass it: at 990 with a limit of 1000, waiting 10
    // succeeds, while 11 fails and leaves the clock at 990.
    if (end_ms > max_ms_ || stopped_) {
        return false;
    }
    advance_to(end_ms);
    return !stopped_;
}

void VirtualClock::take_arrived_keys() {
    auto& keys = script_.keys;
    while (!keys.empty() && keys.front().time_ms <= now_ms_) {
        buffer_.push(keys.front().key);  // a full buffer drops it
        keys.pop_front();
        ++taken_keys_;
    }
}

bool VirtualClock::key_waiting() {
    take_arrived_keys();
    return !buffer_.empty();
}

std::optional<KeyPress> VirtualClock::read_key() {
    if (stopped_) {
        return std::nullopt;
    }
    take_arrived_keys();
    if (buffer_.empty()) {
        const auto& keys = script_.keys;
        if (closing_next() && *script_.closed_ms <= max_ms_) {
            // The window was closed while the game waited for this key.
            advance_to(std::max(now_ms_, *script_.closed_ms));
            closed_ = true;
            return std::nullopt;
        }
        if (keys.empty() || keys.front().time_ms > max_ms_) {
            return std::nullopt;
        }
        // Keys due by now were already taken, so this key lies in the future and the clock cannot
        // run backwards.
        advance_to(keys.front().time_ms);
        take_arrived_keys();
    }
    return buffer_.pop();
}

void VirtualClock::finish(const FrameBuffer& final_frame) {
    for (; next_shot_ < shots_.size(); ++next_shot_) {
        take_shot_(shots_[next_shot_].number, final_frame);
    }
}

}  // namespace coilix
