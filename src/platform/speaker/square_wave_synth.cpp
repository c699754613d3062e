/*
 * Draws the square wave by tracking phase and level from edge to edge. Each jump adds only its
 * band-limited correction to a ring of samples, and next_sample() adds the ideal level when the
 * wave reaches that sample. Both set_tone() and next_sample() advance the wave through
 * run_until(), so time never runs backwards.
 */
#include "platform/speaker/square_wave_synth.h"

#include <algorithm>
#include <cmath>

namespace coilix {

namespace {
constexpr std::int64_t RING_MASK = 63;
}  // namespace

SquareWaveSynth::SquareWaveSynth(double sample_rate_hz, float amplitude)
    : sample_rate_hz_(sample_rate_hz), amplitude_(amplitude) {}

void SquareWaveSynth::add_step(double at, float delta) {
    constexpr int half = BandLimitedStep::HALF_WIDTH;
    const auto first = static_cast<std::int64_t>(std::floor(at)) - half + 1;
    const auto last = static_cast<std::int64_t>(std::floor(at)) + half;
    for (std::int64_t n = first; n <= last; ++n) {
        // A slot may collect corrections from several nearby jumps, so they are summed.
        ring_[n & RING_MASK] += delta * step_.residual(static_cast<double>(n) - at);
    }
}

void SquareWaveSynth::run_until(double end) {
    if (freq_hz_ == 0) {
        time_ = std::max(time_, end);
        return;
    }
    const double step = freq_hz_ / sample_rate_hz_;  // cycles per sample
    while (time_ < end) {
        const double edge = phase_ < 0.5 ? 0.5 : 1.0;
        const double edge_time = time_ + (edge - phase_) / step;
        // At 1000 Hz and 48000 samples a second, an edge comes every 24 samples. One exactly at
        // end is still drawn.
        if (edge_time > end) {
            phase_ += (end - time_) * step;
            time_ = end;
            return;
        }
        const float delta = edge == 0.5 ? -2.0f * amplitude_ : 2.0f * amplitude_;
        add_step(edge_time, delta);
        level_ += delta;
        // Set exactly, so that rounding neither builds up nor finds the same edge twice.
        phase_ = edge == 0.5 ? 0.5 : 0.0;
        time_ = edge_time;
    }
}

void SquareWaveSynth::set_tone(int freq_hz, double at_samples) {
    // A jump must fall after the last sample already given its ideal level,
    // or that sample would miss the jump that its correction assumes.
    const double drawn = static_cast<double>(next_ - 1);
    run_until(std::max({at_samples, time_, std::nextafter(drawn, drawn + 1.0)}));
    if (freq_hz > 0 && freq_hz_ == 0) {
        phase_ = 0.0;
        add_step(time_, amplitude_ - level_);
        level_ = amplitude_;
    } else if (freq_hz == 0 && freq_hz_ != 0) {
        add_step(time_, -level_);
        level_ = 0.0f;
    }
    // Changed last, because run_until() above must draw the old tone up to the change.
    freq_hz_ = freq_hz;
}

float SquareWaveSynth::next_sample() {
    run_until(static_cast<double>(next_));
    ring_[next_ & RING_MASK] += level_;
    // Later jumps reach back no further than the slot after this one, so it is complete and can be
    // cleared for reuse.
    const std::int64_t out = next_ - BandLimitedStep::HALF_WIDTH;
    const float sample = ring_[out & RING_MASK];
    ring_[out & RING_MASK] = 0.0f;
    ++next_;
    return sample;
}

}  // namespace coilix
