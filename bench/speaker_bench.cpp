// How much of one core the speaker's rendering takes while a tone plays, and
// how long a started tone takes to reach the audio device.
//
//   speaker_bench [seconds-of-sound]
//
// The delay part opens the SDL audio device named by SDL_AUDIODRIVER (the
// disk driver writing to /dev/null when none is given and none opens).

#include <SDL.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/sdl_speaker.h"
#include "platform/speaker_model.h"

namespace {

using namespace coilix;

double thread_cpu_ms() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1000.0 + static_cast<double>(ts.tv_nsec) / 1e6;
}

constexpr int RATE_HZ = 48000;
constexpr int FRAMES = 256;

// Renders seconds of sound of a game pattern, buffer by buffer, as the device
// would ask for it; returns the share of one core the rendering took.
double render_share(double seconds, const std::function<void(SpeakerModel&, double)>& game) {
    SpeakerModel model{SpeakerSettings{}};
    std::vector<float> buffer(FRAMES);
    const int periods = static_cast<int>(seconds * RATE_HZ / FRAMES);
    const double period_ms = 1000.0 * FRAMES / RATE_HZ;
    double render_ms = 0.0;
    float sink = 0.0f;
    for (int k = 0; k < periods; ++k) {
        const double now_ms = k * period_ms;
        game(model, now_ms);
        const double t0 = thread_cpu_ms();
        model.render(buffer, now_ms);
        render_ms += thread_cpu_ms() - t0;
        sink += buffer[static_cast<std::size_t>(k % FRAMES)];
    }
    if (sink == 12345.0f) {
        std::puts("");
    }
    return render_ms / (seconds * 1000.0);
}

void bench_render(double seconds) {
    std::printf("Render cost (share of one core while sound plays, %d-frame buffers):\n", FRAMES);
    for (int freq_hz : {101, 1300, 3499}) {
        bool started = false;
        const double share = render_share(seconds, [&](SpeakerModel& m, double now_ms) {
            if (!started) {
                m.start_tone(freq_hz, now_ms, now_ms);
                started = true;
            }
        });
        std::printf("  steady %4d Hz tone      %6.3f %%\n", freq_hz, share * 100.0);
    }
    // The bite's falling sweep over and over: a change every 6 ms.
    {
        double next_ms = 0.0;
        int step = 0;
        const double share = render_share(seconds, [&](SpeakerModel& m, double now_ms) {
            while (next_ms <= now_ms) {
                m.start_tone(200 - step % 100, next_ms, now_ms);
                next_ms += 6.0;
                ++step;
            }
        });
        std::printf("  6 ms sweep steps        %6.3f %%\n", share * 100.0);
    }
    // The BONUS sweep: 1,499 instant steps, then 120 ms, over and over.
    {
        double next_ms = 0.0;
        const double share = render_share(seconds, [&](SpeakerModel& m, double now_ms) {
            while (next_ms <= now_ms) {
                for (int j = 1; j <= 1499; ++j) {
                    m.start_tone(2000 + j, next_ms, now_ms);
                }
                m.stop_tone(next_ms, now_ms);
                next_ms += 120.0;
            }
        });
        std::printf("  1,499-step sweeps       %6.3f %%\n", share * 100.0);
    }
}

void bench_delay(int tones) {
    if (std::getenv("SDL_AUDIODRIVER") == nullptr) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0 || SDL_GetNumAudioDevices(0) <= 0) {
            setenv("SDL_AUDIODRIVER", "disk", 1);
            setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
        }
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    SdlSpeaker speaker{SoundSettings{}};  // the defaults, as a player gets them
    if (!speaker.has_sound()) {
        std::printf("Delay: no audio device\n");
        return;
    }
    std::printf("Delay from start-tone to its first sample (driver %s):\n",
                SDL_GetCurrentAudioDriver());
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // let the device settle
    std::vector<double> delays;
    double game_ms = 0.0;
    for (int i = 0; i < tones; ++i) {
        speaker.start_tone(440 + i, game_ms);
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        game_ms += 60.0;
        delays.push_back(speaker.stats().last_start_delay_ms);
        speaker.stop_tone(game_ms);
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
        game_ms += 40.0;
    }
    std::sort(delays.begin(), delays.end());
    const SpeakerStats s = speaker.stats();
    std::printf("  %d tones: median %.1f ms, max %.1f ms (late changes %lld, resyncs %lld)\n",
                tones, delays[delays.size() / 2], s.max_start_delay_ms,
                static_cast<long long>(s.late_changes), static_cast<long long>(s.resyncs));
}

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 60.0;
    bench_render(seconds);
    bench_delay(50);
    return 0;
}
