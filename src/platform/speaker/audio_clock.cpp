#include "platform/speaker/audio_clock.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace coilix {

namespace {

// How quickly the loop follows the device; low enough to ignore jitter.
constexpr double LOOP_BANDWIDTH_HZ = 1.0;
// A callback this far from where the loop expects it means the device stalled
// or restarted: start measuring afresh.
constexpr double RESTART_ERROR_MS = 40.0;
// Rates this close to nominal are taken as nominal, so durations stay exact.
constexpr double RATE_DEAD_BAND = 0.01;
constexpr double RATE_STEPS_PER_UNIT = 200.0;  // measured rates snap to 0.5 % steps
constexpr double RATE_LIMIT = 0.10;
// The rate is measured over at least this long, and the base moves on after
// twice as long, so a slow drift of the device is followed.
constexpr double RATE_BASE_MS = 3000.0;

}  // namespace

AudioClock::AudioClock(double nominal_rate_hz) : nominal_per_ms_(nominal_rate_hz / 1000.0) {}

void AudioClock::restart(std::int64_t first_sample, int frames, double real_ms) {
    started_ = true;
    frames_ = frames;
    period_first_sample_ = first_sample;
    period_ms_ = frames / nominal_per_ms_;
    period_start_ms_ = real_ms;
    rate_base_sample_ = first_sample;
    rate_base_ms_ = real_ms;
    rate_ratio_ = 1.0;
    next_start_ms_ = real_ms + period_ms_;
    const double omega = 2.0 * std::numbers::pi * LOOP_BANDWIDTH_HZ * period_ms_ / 1000.0;
    gain_b_ = std::numbers::sqrt2 * omega;
    gain_c_ = omega * omega;
}

void AudioClock::on_period(std::int64_t first_sample, int frames, double real_ms) {
    const bool continues = started_ && frames == frames_ &&
                           first_sample == period_first_sample_ + frames_ &&
                           std::abs(real_ms - next_start_ms_) < RESTART_ERROR_MS;
    if (!continues) {
        restart(first_sample, frames, real_ms);
        return;
    }
    const double error_ms = real_ms - next_start_ms_;
    period_first_sample_ = first_sample;
    period_start_ms_ = next_start_ms_;
    next_start_ms_ += gain_b_ * error_ms + period_ms_;
    period_ms_ += gain_c_ * error_ms;

    const double base_ms = period_start_ms_ - rate_base_ms_;
    if (base_ms >= RATE_BASE_MS) {
        rate_ratio_ =
            static_cast<double>(first_sample - rate_base_sample_) / base_ms / nominal_per_ms_;
        if (base_ms >= 2.0 * RATE_BASE_MS) {
            rate_base_sample_ = first_sample;
            rate_base_ms_ = period_start_ms_;
        }
    }
}

double AudioClock::now_samples(double real_ms) const {
    if (!started_) {
        return 0.0;
    }
    const double span_ms = std::max(next_start_ms_ - period_start_ms_, 1e-3);
    return static_cast<double>(period_first_sample_) +
           (real_ms - period_start_ms_) / span_ms * frames_;
}

double AudioClock::samples_per_ms() const {
    if (!started_) {
        return nominal_per_ms_;
    }
    const double ratio = rate_ratio_;
    if (std::abs(ratio - 1.0) < RATE_DEAD_BAND) {
        return nominal_per_ms_;
    }
    const double snapped = std::round(ratio * RATE_STEPS_PER_UNIT) / RATE_STEPS_PER_UNIT;
    return nominal_per_ms_ * std::clamp(snapped, 1.0 - RATE_LIMIT, 1.0 + RATE_LIMIT);
}

}  // namespace coilix
