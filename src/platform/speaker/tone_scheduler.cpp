#include "platform/speaker/tone_scheduler.h"

#include <algorithm>
#include <cmath>

namespace coilix {

std::optional<ToneEvent> ToneScheduler::schedule(int freq_hz, double game_time_ms,
                                                 double audio_now_samples, double samples_per_ms,
                                                 double device_period_ms) {
    freq_hz = std::max(freq_hz, 0);
    if (freq_hz == sounding_freq_hz_) {
        return std::nullopt;
    }

    const double gap_ms = anchored_ ? std::max(0.0, game_time_ms - last_game_ms_) : 0.0;
    double base = last_base_samples_ + gap_ms * samples_per_ms;

    // The segment that this change closes: the tone or silence since the last one.
    double own_samples = 0.0;
    if (anchored_ && gap_ms == 0.0 && sounding_freq_hz_ != 0) {
        // The game held this tone for no time at all: give it a length of its own,
        // owed to the game until a later silence pays it back.
        const double wanted_ms = instant_run_ == 0 ? timing_.lone_tone_ms : timing_.run_step_ms;
        const double max_debt = timing_.max_debt_ms * samples_per_ms;
        own_samples = std::clamp(wanted_ms * samples_per_ms, 0.0, max_debt - debt_samples_);
        debt_samples_ += own_samples;
        ++instant_run_;
    } else if (gap_ms > 0.0) {
        instant_run_ = 0;
        if (sounding_freq_hz_ == 0 && debt_samples_ > 0.0) {
            const double spare =
                (gap_ms - std::min(gap_ms, timing_.min_silence_ms)) * samples_per_ms;
            debt_samples_ -= std::min(debt_samples_, spare);
        }
    }

    // A change must reach the queue before the callback that renders its place.
    const double min_lead_ms =
        std::max(timing_.min_lead_ms, device_period_ms + timing_.buffer_margin_ms / 4.0);
    const double target_lead_ms =
        std::max(timing_.lead_ms, device_period_ms + timing_.buffer_margin_ms);
    const double max_lead_ms =
        std::max(timing_.max_lead_ms, target_lead_ms + timing_.max_lead_ms - timing_.lead_ms);

    const double lead_ms = (base - audio_now_samples) / samples_per_ms;
    const bool after_silence = sounding_freq_hz_ == 0 && gap_ms > 0.0;
    // Too little lead is mended at once: the change would miss its place.
    // Too much is heard only as lateness, and moving the mapping back
    // mid-tone would cut the tone short.
    const double pull_back_lead_ms =
        sounding_freq_hz_ == 0 ? max_lead_ms : max_lead_ms + timing_.held_drift_ms;
    const bool resync =
        !anchored_ || lead_ms < min_lead_ms || lead_ms > pull_back_lead_ms ||
        (after_silence && std::abs(lead_ms - target_lead_ms) > timing_.resync_tolerance_ms);
    double position = 0.0;
    if (resync) {
        // Game time and audio time have parted (a wait for a key, a slow frame):
        // lay the game's time afresh; what was owed is dropped with the old mapping.
        // On a whole sample, so the wave does not depend on when the callbacks came.
        position = std::round(audio_now_samples + target_lead_ms * samples_per_ms);
        if (anchored_) {
            // Pulled back (the device's clock fell behind, or restarted after a
            // stall): the tone or silence that this change closes keeps at least
            // half its length, so that two clicks never merge into one and no
            // held tone shrinks to nothing. Later changes take the rest back.
            const double kept = std::max(own_samples, gap_ms * samples_per_ms / 2.0);
            position = std::max(position, last_position_samples_ + kept);
            ++resyncs_;
        }
        debt_samples_ = 0.0;
        base = position;
        anchored_ = true;
    } else {
        position = std::max(base + debt_samples_, last_position_samples_);
    }

    last_game_ms_ = game_time_ms;
    last_base_samples_ = base;
    last_position_samples_ = position;
    const bool from_silence = sounding_freq_hz_ == 0;
    sounding_freq_hz_ = freq_hz;
    return ToneEvent{position, freq_hz, from_silence, 0.0};
}

}  // namespace coilix
