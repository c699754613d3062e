/*
 * Narrows the sound to a band: a first-order high-pass takes out the lows, then a second-order
 * low-pass the highs. The constructor works out the coefficients, and process() carries state from
 * sample to sample, so one stream's samples must go through one object in order.
 */
#include "platform/speaker/speaker_filter.h"

#include <cmath>
#include <numbers>

namespace coilix {

namespace {
// Below this a decaying state is noise; flushing it keeps the arithmetic fast.
constexpr double TINY = 1e-18;

double flush(double v) {
    return std::abs(v) < TINY ? 0.0 : v;
}
}  // namespace

SpeakerFilter::SpeakerFilter(double sample_rate_hz, double low_edge_hz, double high_edge_hz) {
    const double dt = 1.0 / sample_rate_hz;
    const double rc = 1.0 / (2.0 * std::numbers::pi * low_edge_hz);
    hp_gain_ = rc / (rc + dt);

    const double w0 = 2.0 * std::numbers::pi * high_edge_hz / sample_rate_hz;
    constexpr double q = 1.0 / std::numbers::sqrt2;  // Butterworth
    const double alpha = std::sin(w0) / (2.0 * q);
    const double cosw = std::cos(w0);
    // Dividing by a0 lets process() leave y unscaled.
    const double a0 = 1.0 + alpha;
    b0_ = (1.0 - cosw) / 2.0 / a0;
    b1_ = (1.0 - cosw) / a0;
    b2_ = b0_;
    a1_ = -2.0 * cosw / a0;
    a2_ = (1.0 - alpha) / a0;
}

float SpeakerFilter::process(float in) {
    const double x = in;
    const double hp = hp_gain_ * (hp_last_out_ + x - hp_last_in_);
    hp_last_in_ = x;
    hp_last_out_ = flush(hp);

    // Transposed direct form II.
    const double y = b0_ * hp + z1_;
    // z1_ needs the z2_ of the previous sample, so it is updated first.
    z1_ = flush(b1_ * hp - a1_ * y + z2_);
    z2_ = flush(b2_ * hp - a2_ * y);
    return static_cast<float>(y);
}

}  // namespace coilix
