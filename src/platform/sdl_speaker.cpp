#include "platform/sdl_speaker.h"

namespace coilix {

// Silent until the audio model lands.
struct SdlSpeaker::Impl {};

SdlSpeaker::SdlSpeaker() : impl_(std::make_unique<Impl>()) {}
SdlSpeaker::~SdlSpeaker() = default;
void SdlSpeaker::start_tone(int /*freq_hz*/, double /*game_time_ms*/) {}
void SdlSpeaker::stop_tone(double /*game_time_ms*/) {}

}  // namespace coilix
