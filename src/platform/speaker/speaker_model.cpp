/*
 * Places the game's tone calls on the audio clock and renders them as samples. A call is scheduled
 * against the clock that render() last published, then queued, or held in overflow_ while the
 * queue is full. Before drawing a sample, render() hands the synth the queued changes whose
 * shifted place is due. A late change pushes later ones back through late_shift_samples_, and
 * silences wear that shift down again.
 */
#include "platform/speaker/speaker_model.h"

#include <algorithm>

namespace coilix {

namespace {
// Frequencies the wave can be drawn at without folding over.
constexpr int MIN_FREQ_HZ = 20;
}  // namespace

// Volume scales the default peak of 0.2: 100 keeps it, 50 gives 0.1. Band edges and timing keep
// their defaults.
SpeakerSettings speaker_settings_for(const SoundSettings& sound, int sample_rate_hz) {
    SpeakerSettings settings;
    settings.sample_rate_hz = sample_rate_hz;
    settings.amplitude = settings.amplitude * static_cast<float>(sound.volume_percent) / 100.0f;
    settings.speaker_band = sound.speaker_filter;
    return settings;
}

// A clock is published from the start, so that a tone posted before the first render() has one to
// be placed against.
SpeakerModel::SpeakerModel(const SpeakerSettings& settings)
    : settings_(settings),
      published_clock_(AudioClock(settings.sample_rate_hz)),
      scheduler_(settings.timing),
      clock_(settings.sample_rate_hz),
      synth_(settings.sample_rate_hz, settings.amplitude),
      filter_(settings.sample_rate_hz, settings.band_low_hz, settings.band_high_hz) {}

void SpeakerModel::start_tone(int freq_hz, double game_time_ms, double real_time_ms) {
    // Two fifths of the rate stays below the half where a wave folds over: 48000 gives 19200. The
    // clamp also raises 0 to 20 Hz, so only stop_tone() posts silence.
    const int max_freq_hz = settings_.sample_rate_hz * 2 / 5;
    post(std::clamp(freq_hz, MIN_FREQ_HZ, max_freq_hz), game_time_ms, real_time_ms);
}

void SpeakerModel::stop_tone(double game_time_ms, double real_time_ms) {
    post(0, game_time_ms, real_time_ms);
}

// Needed when no further call follows: a stop left in overflow_ would let its tone sound on.
void SpeakerModel::flush() {
    if (overflow_ && queue_.try_push(*overflow_)) {
        overflow_.reset();
    }
}

void SpeakerModel::post(int freq_hz, double game_time_ms, double real_time_ms) {
    // The held change is older than this one, so it must enter the queue first.
    flush();
    const AudioClock clock = published_clock_.load();
    auto event = scheduler_.schedule(freq_hz, game_time_ms, clock.now_samples(real_time_ms),
                                     clock.samples_per_ms(), clock.period_ms());
    if (!event) {
        return;
    }
    event->call_real_ms = real_time_ms;
    if (overflow_) {
        ++lost_changes_;  // replaced by a newer one before the queue had room
        overflow_ = event;
    } else if (!queue_.try_push(*event)) {
        overflow_ = event;
    }
}

double SpeakerModel::shift_for(const ToneEvent& event) const {
    if (!event.from_silence || late_shift_samples_ <= 0.0) {
        return late_shift_samples_;
    }
    // The silence before a tone gives the time back, but keeps at least half
    // its length: taken back all at once, it could shrink to nothing, and
    // two clicks would sound as one.
    const double silence = std::max(0.0, event.position_samples - last_wanted_samples_);
    // With a shift of 100 samples and a silence of 80, 40 are taken back: the shift falls to 60
    // and 40 samples of silence remain.
    return late_shift_samples_ - std::min(late_shift_samples_, silence / 2.0);
}

void SpeakerModel::render(std::span<float> out, double real_time_ms) {
    const auto frames = static_cast<int>(out.size());
    clock_.on_period(rendered_, frames, real_time_ms);
    published_clock_.store(clock_);

    const double ms_per_sample = 1000.0 / settings_.sample_rate_hz;
    const double output_lag_ms = BandLimitedStep::HALF_WIDTH * ms_per_sample;
    std::int64_t late = 0;
    int starts = 0;
    double last_delay_ms = 0.0;
    double max_delay_ms = 0.0;
    // Where earlier callbacks stopped drawing; taken once, so that changes falling inside this
    // buffer do not count as late.
    const double first_time = synth_.time_samples();
    for (int i = 0; i < frames; ++i) {
        const auto due = static_cast<double>(synth_.next_sample_time());
        for (const ToneEvent* queued = queue_.front();
             queued != nullptr && queued->position_samples + shift_for(*queued) <= due;
             queued = queue_.front()) {
            ToneEvent event = *queued;
            queue_.pop();
            // Must come before last_wanted_samples_ is overwritten, because shift_for() measures
            // the silence from the previous change.
            late_shift_samples_ = shift_for(event);
            last_wanted_samples_ = event.position_samples;
            event.position_samples += late_shift_samples_;
            // With 480 samples drawn and due at 481, a change at 470 adds 11 to the shift, so a
            // stop placed at 500 moves to 511.
            if (event.position_samples < first_time) {
                ++late;
                // Its place is already played (one of the threads was held
                // up longer than the lead): it sounds now, and the changes
                // after it move along with it, so that a short tone keeps its
                // length instead of shrinking to nothing between two samples.
                late_shift_samples_ += due - event.position_samples;
                event.position_samples = due;
            }
            if (event.from_silence) {
                const double delay_ms =
                    real_time_ms - event.call_real_ms + i * ms_per_sample + output_lag_ms;
                last_delay_ms = delay_ms;
                max_delay_ms = std::max(max_delay_ms, delay_ms);
                ++starts;
            }
            synth_.set_tone(event.freq_hz, event.position_samples);
        }
        const float sample = synth_.next_sample();
        out[static_cast<std::size_t>(i)] =
            settings_.speaker_band ? filter_.process(sample) : sample;
    }
    if (muted_.load(std::memory_order_relaxed)) {
        std::fill(out.begin(), out.end(), 0.0f);
    }
    rendered_ += frames;

    rendered_samples_.store(rendered_, std::memory_order_relaxed);
    if (late > 0) {
        late_changes_.fetch_add(late, std::memory_order_relaxed);
    }
    if (starts > 0) {
        starts_measured_.fetch_add(starts, std::memory_order_relaxed);
        last_start_delay_ms_.store(last_delay_ms, std::memory_order_relaxed);
        // A separate load and store are enough, because only the audio thread writes the maximum.
        if (max_delay_ms > max_start_delay_ms_.load(std::memory_order_relaxed)) {
            max_start_delay_ms_.store(max_delay_ms, std::memory_order_relaxed);
        }
    }
}

// The resync and lost counts are plain game-thread fields, so call this there. The atomics are
// read one by one and may straddle a callback.
SpeakerStats SpeakerModel::stats() const {
    SpeakerStats stats;
    stats.rendered_samples = rendered_samples_.load(std::memory_order_relaxed);
    stats.late_changes = late_changes_.load(std::memory_order_relaxed);
    stats.resyncs = scheduler_.resyncs();
    stats.lost_changes = lost_changes_;
    stats.starts_measured = starts_measured_.load(std::memory_order_relaxed);
    stats.last_start_delay_ms = last_start_delay_ms_.load(std::memory_order_relaxed);
    stats.max_start_delay_ms = max_start_delay_ms_.load(std::memory_order_relaxed);
    return stats;
}

}  // namespace coilix
