#pragma once

#include <cstdint>
#include <memory>

#include "platform/settings/settings.h"
#include "platform/speaker/speaker_model.h"

namespace coilix {

// The PC speaker of the window backend, played through SDL audio.
// Each call is stamped with the game's own time (the sum of its waits).
class SdlSpeaker {
  public:
    // Opens the audio device; without one, prints one line on standard error
    // and stays silent.
    explicit SdlSpeaker(const SoundSettings& sound);
    ~SdlSpeaker();
    SdlSpeaker(const SdlSpeaker&) = delete;
    SdlSpeaker& operator=(const SdlSpeaker&) = delete;

    void start_tone(int freq_hz, double game_time_ms);
    void stop_tone(double game_time_ms);
    // Hands over a change that found the audio queue full; call it now and
    // then (the platform does, in every wait).
    void flush();

    // False when no audio device could be opened.
    bool has_sound() const;
    void set_muted(bool muted);
    // Timing figures of the sound so far (all zero without a device).
    SpeakerStats stats() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace coilix
