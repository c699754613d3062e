#include "platform/window/sdl_speaker.h"

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <span>
#include <string>

#include "platform/os/process.h"

namespace coilix {

namespace {
constexpr int WANTED_RATE_HZ = 48000;

// The device's buffer in frames: the power of two nearest above the player's
// milliseconds, as devices prefer; the default 5 ms gives 256 frames, short
// enough that a tone follows its call closely, long enough for the callback
// to keep up.
Uint16 buffer_frames(int buffer_ms) {
    const int wanted = WANTED_RATE_HZ * buffer_ms / 1000;
    int frames = 16;
    while (frames < wanted && frames < 32768) {
        frames *= 2;
    }
    return static_cast<Uint16>(frames);
}

}  // namespace

struct SdlSpeaker::Impl {
    SDL_AudioDeviceID device{0};
    std::unique_ptr<SpeakerModel> model{};
    std::chrono::steady_clock::time_point origin{std::chrono::steady_clock::now()};

    double real_ms() const {
        const auto elapsed = std::chrono::steady_clock::now() - origin;
        return std::chrono::duration<double, std::milli>(elapsed).count();
    }

    static void SDLCALL fill(void* user, Uint8* stream, int len) {
        auto* self = static_cast<Impl*>(user);
        const std::span out(reinterpret_cast<float*>(stream),
                            static_cast<std::size_t>(len) / sizeof(float));
        self->model->render(out, self->real_ms());
    }

    bool open(const SoundSettings& sound, std::string& error) {
        // Audio libraries that SDL loads (ALSA above all) write their own
        // diagnostics while SDL looks for a device; on a machine without a
        // sound card that would be several lines of noise. The game reports
        // the outcome itself, in one line.
        const QuietStandardError quiet;
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            error = SDL_GetError();
            return false;
        }
        SDL_AudioSpec wanted{};
        wanted.freq = WANTED_RATE_HZ;
        wanted.format = AUDIO_F32SYS;
        wanted.channels = 1;
        wanted.samples = buffer_frames(sound.audio_buffer_ms);
        wanted.callback = &Impl::fill;
        wanted.userdata = this;
        SDL_AudioSpec got{};
        device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &got, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
        if (device == 0) {
            error = SDL_GetError();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return false;
        }
        model = std::make_unique<SpeakerModel>(speaker_settings_for(sound, got.freq));
        SDL_PauseAudioDevice(device, 0);
        return true;
    }
};

SdlSpeaker::SdlSpeaker(const SoundSettings& sound) : impl_(std::make_unique<Impl>()) {
    std::string error;
    if (!impl_->open(sound, error)) {
        for (char& c : error) {
            if (c == '\n' || c == '\r') {
                c = ' ';
            }
        }
        std::fprintf(stderr, "coilix: no sound: %s\n",
                     error.empty() ? "cannot open an audio device" : error.c_str());
    }
}

SdlSpeaker::~SdlSpeaker() {
    if (impl_->device != 0) {
        SDL_CloseAudioDevice(impl_->device);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

void SdlSpeaker::start_tone(int freq_hz, double game_time_ms) {
    if (impl_->model) {
        impl_->model->start_tone(freq_hz, game_time_ms, impl_->real_ms());
    }
}

void SdlSpeaker::stop_tone(double game_time_ms) {
    if (impl_->model) {
        impl_->model->stop_tone(game_time_ms, impl_->real_ms());
    }
}

void SdlSpeaker::flush() {
    if (impl_->model) {
        impl_->model->flush();
    }
}

bool SdlSpeaker::has_sound() const {
    return impl_->model != nullptr;
}

void SdlSpeaker::set_muted(bool muted) {
    if (impl_->model) {
        impl_->model->set_muted(muted);
    }
}

SpeakerStats SdlSpeaker::stats() const {
    return impl_->model ? impl_->model->stats() : SpeakerStats{};
}

}  // namespace coilix
