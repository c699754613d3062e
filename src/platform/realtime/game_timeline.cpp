/*
 * Converts between real and game time by treating a wait as a straight stretch with the holds cut
 * out. The held total only grows; a wait keeps the total from its own start, and the difference is
 * the time held within it.
 */
#include "platform/realtime/game_timeline.h"

#include <algorithm>

namespace coilix {

void GameTimeline::begin_wait(double real_ms, double start_ms, double end_ms) {
    wait_ = Wait{real_ms, held_ms(real_ms), start_ms, end_ms};
}

void GameTimeline::begin_hold(double real_ms) {
    // A repeated call keeps the first start, so the hold is counted in full.
    if (!hold_began_ms_) {
        hold_began_ms_ = real_ms;
    }
}

void GameTimeline::end_hold(double real_ms) {
    if (hold_began_ms_) {
        held_ms_ += std::max(real_ms - *hold_began_ms_, 0.0);
        hold_began_ms_.reset();
    }
}

double GameTimeline::held_ms(double real_ms) const {
    return held_ms_ + (hold_began_ms_ ? std::max(real_ms - *hold_began_ms_, 0.0) : 0.0);
}

double GameTimeline::game_ms_at(double real_ms, double between_ms) const {
    if (!wait_) {
        return between_ms;
    }
    const double held = held_ms(real_ms) - wait_->held_before_ms;
    // A wait from real 1000 and game 500, with 30 held: at real 1080, 80 - 30 = 50 have passed, so
    // the game is at 550.
    const double passed_ms = real_ms - wait_->real_start_ms - held;
    return std::clamp(wait_->start_ms + std::max(passed_ms, 0.0), wait_->start_ms, wait_->end_ms);
}

double GameTimeline::real_ms_at(double game_ms, double now_real_ms) const {
    if (!wait_) {
        return now_real_ms;
    }
    const double held = held_ms(now_real_ms) - wait_->held_before_ms;
    return wait_->real_start_ms + held + (game_ms - wait_->start_ms);
}

}  // namespace coilix
