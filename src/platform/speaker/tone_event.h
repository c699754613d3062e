#pragma once

namespace coilix {

// One change of the speaker, placed on the audio sample clock.
struct ToneEvent {
    double position_samples{0.0};  // where on the audio sample clock the change happens
    int freq_hz{0};                // the new tone; 0 silences the speaker
    bool from_silence{false};      // a tone starting after silence
    double call_real_ms{0.0};      // when the game asked for it (to measure the delay)
};

}  // namespace coilix
