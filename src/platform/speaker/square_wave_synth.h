#pragma once

#include <array>
#include <cstdint>

#include "platform/speaker/band_limited_step.h"

namespace coilix {

// The speaker's square wave, one tone at a time, with every jump drawn as a
// band-limited step. A tone starts on a rising edge, a change of pitch keeps
// the wave's phase, and a stop lets the cone fall back to rest; so no jump is
// ever larger than the wave's own edges.
//
// Time runs in samples. Output lags the wave by BandLimitedStep::HALF_WIDTH
// samples, the time each step needs to be complete on both sides.
class SquareWaveSynth {
  public:
    SquareWaveSynth(double sample_rate_hz, float amplitude);

    // The time up to which the wave is drawn.
    double time_samples() const { return time_; }
    // The sample that next_sample() draws up to.
    std::int64_t next_sample_time() const { return next_; }

    // Changes the tone at at_samples (not before the time already drawn).
    // freq_hz 0 stops it.
    void set_tone(int freq_hz, double at_samples);

    // Draws the wave up to the next sample and returns the output sample.
    float next_sample();

  private:
    void run_until(double end);
    void add_step(double at, float delta);

    BandLimitedStep step_{};
    double sample_rate_hz_;
    float amplitude_;
    int freq_hz_{0};
    double phase_{0.0};  // cycles, 0 .. 1; the wave is high below 0.5
    float level_{0.0f};
    double time_{0.0};
    std::int64_t next_{1};
    static constexpr int RING = 64;  // > 2 * HALF_WIDTH + 1, a power of two
    std::array<float, RING> ring_{};
};

}  // namespace coilix
