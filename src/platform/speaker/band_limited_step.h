#pragma once

#include <array>

namespace coilix {

// The difference between a band-limited unit step and the ideal one, as a
// table. Adding it around each jump of a square wave removes the harmonics
// above the band that would otherwise fold back as whistles.
class BandLimitedStep {
  public:
    static constexpr int HALF_WIDTH = 16;  // samples on each side of the jump
    static constexpr int PHASES = 64;      // table points per sample

    BandLimitedStep();

    // The correction at x samples after the jump, |x| < HALF_WIDTH; the ideal
    // step counts a sample at x = 0 as after the jump.
    float residual(double x) const;

  private:
    std::array<float, 2 * HALF_WIDTH * PHASES + 2> table_{};
};

}  // namespace coilix
