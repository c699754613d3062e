#include "platform/speaker/band_limited_step.h"

#include <cmath>
#include <cstddef>
#include <numbers>
#include <vector>

namespace coilix {

namespace {

// The step's band edge as a fraction of the sample rate: below the half the
// rate with room for the window's transition.
constexpr double CUTOFF = 0.42;
// Integration points per table point.
constexpr int FINE = 16;

double blackman(double x, double half_width) {
    const double u = (x + half_width) / (2.0 * half_width);  // 0 .. 1
    return 0.42 - 0.5 * std::cos(2.0 * std::numbers::pi * u) +
           0.08 * std::cos(4.0 * std::numbers::pi * u);
}

double windowed_sinc(double x) {
    const double arg = 2.0 * CUTOFF * x;
    const double sinc =
        arg == 0.0 ? 1.0 : std::sin(std::numbers::pi * arg) / (std::numbers::pi * arg);
    return 2.0 * CUTOFF * sinc * blackman(x, BandLimitedStep::HALF_WIDTH);
}

}  // namespace

BandLimitedStep::BandLimitedStep() {
    // Integrate the impulse from the left edge, then scale so the step ends at 1.
    constexpr std::size_t points = 2 * HALF_WIDTH * PHASES;
    constexpr double dx = 1.0 / (PHASES * FINE);
    std::vector<double> step(points + 1, 0.0);
    double sum = 0.0;
    double x = -HALF_WIDTH;
    for (std::size_t i = 1; i <= points; ++i) {
        for (int k = 0; k < FINE; ++k) {
            sum += 0.5 * (windowed_sinc(x) + windowed_sinc(x + dx)) * dx;
            x += dx;
        }
        step[i] = sum;
    }
    for (std::size_t i = 0; i <= points; ++i) {
        const double at = -HALF_WIDTH + static_cast<double>(i) / PHASES;
        const double ideal = at >= 0.0 ? 1.0 : 0.0;
        table_[i] = static_cast<float>(step[i] / sum - ideal);
    }
    table_[points + 1] = table_[points];
}

float BandLimitedStep::residual(double x) const {
    const double at = (x + HALF_WIDTH) * PHASES;
    if (at <= 0.0 || at >= 2 * HALF_WIDTH * PHASES) {
        return 0.0f;
    }
    const auto i = static_cast<std::size_t>(at);
    const float frac = static_cast<float>(at - static_cast<double>(i));
    // Across the jump the table's two neighbours sit on either side of it;
    // interpolating there would smear the ideal step into the correction.
    constexpr std::size_t jump = HALF_WIDTH * PHASES;
    if (i == jump - 1) {
        return table_[i] + (table_[i + 1] + 1.0f - table_[i]) * frac - (x >= 0.0 ? 1.0f : 0.0f);
    }
    return table_[i] + (table_[i + 1] - table_[i]) * frac;
}

}  // namespace coilix
