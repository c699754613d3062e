#pragma once

#include <cstdint>

namespace coilix {

// Where the audio device's sample clock stands at a given real time, told by
// the arrival of its callbacks. A delay-locked loop smooths their jitter, so a
// callback that comes a little late or early does not move the clock.
class AudioClock {
  public:
    explicit AudioClock(double nominal_rate_hz = 48000.0);

    // The callback asked for frames samples starting at first_sample at real_ms.
    void on_period(std::int64_t first_sample, int frames, double real_ms);

    // The sample the device is about to take at real_ms.
    double now_samples(double real_ms) const;

    // Samples in one real millisecond. The nominal rate unless the device runs
    // clearly off it (a file-writing driver that paces itself with sleeps).
    double samples_per_ms() const;

    // Real time between two callbacks; 0 before the first.
    double period_ms() const { return started_ ? period_ms_ : 0.0; }

  private:
    void restart(std::int64_t first_sample, int frames, double real_ms);

    double nominal_per_ms_{48.0};
    bool started_{false};
    std::int64_t period_first_sample_{0};
    int frames_{0};
    double period_start_ms_{0.0};  // smoothed real time of the current period's start
    double next_start_ms_{0.0};    // predicted real time of the next period's start
    double period_ms_{0.0};        // smoothed length of one period
    double gain_b_{0.0};
    double gain_c_{0.0};
    // The device's rate, measured over seconds so that jitter does not show.
    std::int64_t rate_base_sample_{0};
    double rate_base_ms_{0.0};
    double rate_ratio_{1.0};  // measured rate / nominal rate
};

}  // namespace coilix
