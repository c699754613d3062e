#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <span>

#include "platform/settings/settings.h"
#include "platform/speaker/audio_clock.h"
#include "platform/speaker/shared_snapshot.h"
#include "platform/speaker/speaker_filter.h"
#include "platform/speaker/spsc_queue.h"
#include "platform/speaker/square_wave_synth.h"
#include "platform/speaker/tone_event.h"
#include "platform/speaker/tone_scheduler.h"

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
    std::int64_t lost_changes{0};  // left out because the queue was full
    std::int64_t starts_measured{0};
    double last_start_delay_ms{0.0};  // from the call to its first sample's turn at the device
    double max_start_delay_ms{0.0};
};

// The PC speaker as the game sees it: start and stop calls stamped with game
// time go in on the game's thread, samples come out on the audio thread a
// short fixed lead later, each change at its own sample. Real time is passed
// in by the caller, so the model runs as well on a fake clock.
//
// The audio thread never allocates, locks or waits: changes reach it through
// a queue of fixed size, and where its clock stands goes back through a
// snapshot that it overwrites without waiting.
class SpeakerModel {
  public:
    // Changes that the queue holds between two callbacks; more than the game's
    // longest burst in one instant (the BONUS sweep's 1,499 steps).
    static constexpr std::size_t QUEUE_CAPACITY = 4096;

    explicit SpeakerModel(const SpeakerSettings& settings);

    // Game thread. When the audio thread has not emptied the queue in time
    // (a stalled device), the newest change that found it full is kept and
    // sent with the next call or flush(); the changes before it are lost, so a
    // stalled burst loses steps from its middle but always ends on the tone
    // the game asked for last.
    void start_tone(int freq_hz, double game_time_ms, double real_time_ms);
    void stop_tone(double game_time_ms, double real_time_ms);
    void flush();
    SpeakerStats stats() const;

    // Audio thread: the device wants out.size() samples, asked for at real_time_ms.
    void render(std::span<float> out, double real_time_ms);

    // Any thread. Muted, the wave goes on being made, unheard, so that the
    // tones stay in step with the game when the sound comes back.
    void set_muted(bool muted) { muted_.store(muted, std::memory_order_relaxed); }

  private:
    void post(int freq_hz, double game_time_ms, double real_time_ms);

    SpeakerSettings settings_;
    std::atomic<bool> muted_{false};

    // Between the threads.
    SpscQueue<ToneEvent, QUEUE_CAPACITY> queue_{};
    SharedSnapshot<AudioClock> published_clock_;
    std::atomic<std::int64_t> rendered_samples_{0};
    std::atomic<std::int64_t> late_changes_{0};
    std::atomic<std::int64_t> starts_measured_{0};
    std::atomic<double> last_start_delay_ms_{0.0};
    std::atomic<double> max_start_delay_ms_{0.0};

    // Game thread only.
    ToneScheduler scheduler_;
    std::optional<ToneEvent> overflow_{};
    std::int64_t lost_changes_{0};

    // Audio thread only.
    // How far a queued change goes from its own place: the late changes
    // before it moved it, the silences since took some of that back.
    double shift_for(const ToneEvent& event) const;

    AudioClock clock_;
    double late_shift_samples_{0.0};   // how far late changes have moved the queue
    double last_wanted_samples_{0.0};  // the last change's own place, before moving
    SquareWaveSynth synth_;
    SpeakerFilter filter_;
    std::int64_t rendered_{0};
};

}  // namespace coilix
