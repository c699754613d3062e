#pragma once

#include <cstdint>
#include <optional>

#include "platform/speaker/tone_event.h"

namespace coilix {

// How game time is laid onto the audio sample clock.
struct ToneTiming {
    // How far behind the game the speaker sounds: room for the audio callback
    // to arrive early without a change being missed. A device's own buffer
    // raises it (buffer_margin_ms below); with 5.3 ms buffers that gives 9.3.
    double lead_ms{9.0};
    // Outside these bounds the mapping is set afresh at once, even mid-tone.
    double min_lead_ms{6.0};
    double max_lead_ms{21.0};
    // Past max_lead_ms while a tone sounds (a device whose clock runs slow),
    // the mapping waits for the next silence to be moved back, so that a held
    // tone or a sweep keeps its length. Only this far past it (a device that
    // stalled or restarted) is it pulled back mid-tone.
    double held_drift_ms{80.0};
    // A drift beyond this is corrected at the start of a tone after a silence,
    // where moving the mapping cannot be heard.
    double resync_tolerance_ms{4.0};
    // A device with long buffers needs more lead than lead_ms: at least one
    // buffer plus this margin for callbacks that come early. Only below one
    // buffer plus a quarter of it is the mapping set afresh mid-tone: the
    // device clock's estimate wobbles by a millisecond or two.
    double buffer_margin_ms{4.0};
    // Tones that the game starts and ends in the same instant (no wait between)
    // took the original machine's drawing time; they get a length of their own.
    // The first such tone of an instant (the rabbit's blip, a death click):
    double lone_tone_ms{4.0};
    // Each further one of the same instant (the steps of the BONUS sweep):
    double run_step_ms{0.04};
    // Never owe the game more than this; further instant tones are left out.
    double max_debt_ms{250.0};
    // A silence that gives up time to pay back that length keeps at least this.
    double min_silence_ms{2.0};
};

// Turns the game's tone calls, stamped with game time, into changes on the
// audio sample clock. Game thread only; the caller supplies where the audio
// clock stands and how many samples a millisecond holds.
class ToneScheduler {
  public:
    explicit ToneScheduler(const ToneTiming& timing) : timing_(timing) {}

    // freq_hz 0 stops the tone. Empty when the call changes nothing (a stop
    // while silent, the same tone again).
    // device_period_ms: how much the audio device takes in one callback.
    std::optional<ToneEvent> schedule(int freq_hz, double game_time_ms, double audio_now_samples,
                                      double samples_per_ms, double device_period_ms = 0.0);

    // How often the mapping from game time to samples was set afresh.
    std::int64_t resyncs() const { return resyncs_; }
    // The extra length of instant tones not yet paid back by a silence (samples).
    double debt_samples() const { return debt_samples_; }

  private:
    ToneTiming timing_;
    bool anchored_{false};
    double last_game_ms_{0.0};
    double last_base_samples_{0.0};      // the last change as game time places it
    double last_position_samples_{0.0};  // ... and where it really went
    double debt_samples_{0.0};
    int sounding_freq_hz_{0};
    int instant_run_{0};  // instant tones so far in the current game instant
    std::int64_t resyncs_{0};
};

}  // namespace coilix
