#include "platform/speaker_model.h"

#include <algorithm>

namespace coilix {

namespace {
// Enough for the longest burst of changes the game makes between two audio
// callbacks (a sweep of 1,499 steps), so the audio thread need not allocate.
constexpr std::size_t QUEUE_RESERVE = 8192;
// Frequencies the wave can be drawn at without folding over.
constexpr int MIN_FREQ_HZ = 20;
}  // namespace

SpeakerSettings speaker_settings_for(const SoundSettings& sound, int sample_rate_hz) {
    SpeakerSettings settings;
    settings.sample_rate_hz = sample_rate_hz;
    settings.amplitude = settings.amplitude * static_cast<float>(sound.volume_percent) / 100.0f;
    settings.speaker_band = sound.speaker_filter;
    return settings;
}

SpeakerModel::SpeakerModel(const SpeakerSettings& settings)
    : settings_(settings),
      clock_(settings.sample_rate_hz),
      scheduler_(settings.timing),
      synth_(settings.sample_rate_hz, settings.amplitude),
      filter_(settings.sample_rate_hz, settings.band_low_hz, settings.band_high_hz) {
    incoming_.reserve(QUEUE_RESERVE);
    pending_.reserve(2 * QUEUE_RESERVE);
}

void SpeakerModel::start_tone(int freq_hz, double game_time_ms, double real_time_ms) {
    const int max_freq_hz = settings_.sample_rate_hz * 2 / 5;
    post(std::clamp(freq_hz, MIN_FREQ_HZ, max_freq_hz), game_time_ms, real_time_ms);
}

void SpeakerModel::stop_tone(double game_time_ms, double real_time_ms) {
    post(0, game_time_ms, real_time_ms);
}

void SpeakerModel::post(int freq_hz, double game_time_ms, double real_time_ms) {
    const std::lock_guard lock(mutex_);
    auto event = scheduler_.schedule(freq_hz, game_time_ms, clock_.now_samples(real_time_ms),
                                     clock_.samples_per_ms(), clock_.period_ms());
    if (event) {
        event->call_real_ms = real_time_ms;
        incoming_.push_back(*event);
    }
    stats_.resyncs = scheduler_.resyncs();
}

void SpeakerModel::render(std::span<float> out, double real_time_ms) {
    const auto frames = static_cast<int>(out.size());
    {
        const std::lock_guard lock(mutex_);
        clock_.on_period(rendered_, frames, real_time_ms);
        pending_.erase(pending_.begin(), pending_.begin() + static_cast<long>(pending_next_));
        pending_next_ = 0;
        pending_.insert(pending_.end(), incoming_.begin(), incoming_.end());
        incoming_.clear();
    }

    const double ms_per_sample = 1000.0 / settings_.sample_rate_hz;
    const double output_lag_ms = BandLimitedStep::HALF_WIDTH * ms_per_sample;
    std::int64_t late = 0;
    int starts = 0;
    double last_delay_ms = 0.0;
    double max_delay_ms = 0.0;
    const double first_time = synth_.time_samples();
    for (int i = 0; i < frames; ++i) {
        const auto due = static_cast<double>(synth_.next_sample_time());
        while (pending_next_ < pending_.size() &&
               pending_[pending_next_].position_samples + late_shift_samples_ <= due) {
            ToneEvent event = pending_[pending_next_++];
            event.position_samples += late_shift_samples_;
            if (event.position_samples < first_time) {
                ++late;
                // Its place is already played (the audio thread was held up
                // longer than the lead): it sounds now, and the changes after
                // it move along with it, so that a short tone keeps its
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
    if (pending_next_ == pending_.size()) {
        late_shift_samples_ = 0.0;  // caught up: later changes keep their own places
    }

    const std::lock_guard lock(mutex_);
    stats_.rendered_samples = rendered_;
    stats_.late_changes += late;
    if (starts > 0) {
        stats_.starts_measured += starts;
        stats_.last_start_delay_ms = last_delay_ms;
        stats_.max_start_delay_ms = std::max(stats_.max_start_delay_ms, max_delay_ms);
    }
}

SpeakerStats SpeakerModel::stats() const {
    const std::lock_guard lock(mutex_);
    return stats_;
}

}  // namespace coilix
