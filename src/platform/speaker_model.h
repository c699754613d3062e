#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <span>
#include <vector>

#include "platform/audio_clock.h"
#include "platform/settings.h"
#include "platform/speaker_filter.h"
#include "platform/square_wave_synth.h"
#include "platform/tone_event.h"
#include "platform/tone_scheduler.h"

namespace coilix {

struct SpeakerSettings {
    int sample_rate_hz{48000};
    // Peak of the square wave before the speaker's band; the filter's
    // overshoot at low pitches stays below twice this.
    float amplitude{0.2f};
    bool speaker_band{true};
    double band_low_hz{120.0};
    double band_high_hz{4300.0};
    ToneTiming timing{};
};

// The model's settings for the player's sound choices: the default volume is
// the level the speaker always had.
SpeakerSettings speaker_settings_for(const SoundSettings& sound, int sample_rate_hz);

struct SpeakerStats {
    std::int64_t rendered_samples{0};
    std::int64_t late_changes{0};  // changes that arrived after their place was rendered
    std::int64_t resyncs{0};
    std::int64_t starts_measured{0};
    double last_start_delay_ms{0.0};  // from the call to its first sample's turn at the device
    double max_start_delay_ms{0.0};
};

// The PC speaker as the game sees it: start and stop calls stamped with game
// time go in on the game's thread, samples come out on the audio thread a
// short fixed lead later, each change at its own sample. Real time is passed
// in by the caller, so the model runs as well on a fake clock.
class SpeakerModel {
  public:
    explicit SpeakerModel(const SpeakerSettings& settings);

    // Game thread.
    void start_tone(int freq_hz, double game_time_ms, double real_time_ms);
    void stop_tone(double game_time_ms, double real_time_ms);

    // Audio thread: the device wants out.size() samples, asked for at real_time_ms.
    void render(std::span<float> out, double real_time_ms);

    SpeakerStats stats() const;

    // Any thread. Muted, the wave goes on being made, unheard, so that the
    // tones stay in step with the game when the sound comes back.
    void set_muted(bool muted) { muted_.store(muted, std::memory_order_relaxed); }

  private:
    void post(int freq_hz, double game_time_ms, double real_time_ms);

    SpeakerSettings settings_;
    std::atomic<bool> muted_{false};

    mutable std::mutex mutex_;
    // Guarded by mutex_.
    AudioClock clock_;
    ToneScheduler scheduler_;
    std::vector<ToneEvent> incoming_{};
    SpeakerStats stats_{};

    // Audio thread only.
    std::vector<ToneEvent> pending_{};
    std::size_t pending_next_{0};
    SquareWaveSynth synth_;
    SpeakerFilter filter_;
    std::int64_t rendered_{0};
};

}  // namespace coilix
