#pragma once

namespace coilix {

// The small speaker's band: a gentle high-pass for the cone that cannot move
// air at low pitches and a two-pole low-pass for the treble it cannot follow.
class SpeakerFilter {
  public:
    SpeakerFilter(double sample_rate_hz, double low_edge_hz, double high_edge_hz);

    float process(float in);

  private:
    // High-pass, one pole.
    double hp_gain_{0.0};
    double hp_last_in_{0.0};
    double hp_last_out_{0.0};
    // Low-pass, biquad (Butterworth).
    double b0_{0.0};
    double b1_{0.0};
    double b2_{0.0};
    double a1_{0.0};
    double a2_{0.0};
    double z1_{0.0};
    double z2_{0.0};
};

}  // namespace coilix
