// How much of one core the speaker's rendering takes while a tone plays, and
// how long a started tone takes to reach the audio device.
//
//   speaker_bench [seconds-of-sound]
//
// The delay part plays tones into a steady device of its own (a thread that
// asks for samples exactly on time, as a sound card's clock would), then
// through the SDL audio device named by SDL_AUDIODRIVER (the disk driver
// writing to /dev/null when none is given and none opens; it paces itself
// with sleeps of whole milliseconds, so it runs about 4 % fast and unevenly).

#include <SDL.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/speaker/speaker_model.h"
#include "platform/window/sdl_speaker.h"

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

double now_ms(std::chrono::steady_clock::time_point origin) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - origin)
        .count();
}

void report_delays(const char* what, std::vector<double> delays, const SpeakerStats& s) {
    std::sort(delays.begin(), delays.end());
    std::printf("  %s: %zu tones: median %.1f ms, max %.1f ms (late changes %lld, resyncs %lld)\n",
                what, delays.size(), delays[delays.size() / 2], s.max_start_delay_ms,
                static_cast<long long>(s.late_changes), static_cast<long long>(s.resyncs));
}

// The game's side: tones of 60 ms with 40 ms of silence between, each wait
// ending on an absolute schedule as the window's waits do, so that game time
// keeps step with real time.
template <typename Start, typename Stop, typename Stats>
std::vector<double> play_tones(int tones, Start start, Stop stop, Stats stats) {
    std::vector<double> delays;
    auto deadline = std::chrono::steady_clock::now();
    double game_ms = 0.0;
    for (int i = 0; i < tones; ++i) {
        start(440 + i, game_ms);
        deadline += std::chrono::milliseconds(60);
        std::this_thread::sleep_until(deadline);
        game_ms += 60.0;
        delays.push_back(stats().last_start_delay_ms);
        stop(game_ms);
        deadline += std::chrono::milliseconds(40);
        std::this_thread::sleep_until(deadline);
        game_ms += 40.0;
    }
    return delays;
}

// The model alone on a virtual clock: a device whose callbacks come exactly
// on time and a game whose calls come exactly at their game time. What the
// delay and the resyncs are when nothing else runs on the machine.
void bench_delay_virtual(int tones) {
    SpeakerModel model{SpeakerSettings{}};
    std::vector<float> buffer(FRAMES);
    const double period_ms = 1000.0 * FRAMES / RATE_HZ;
    const double start_ms = 300.0;
    std::vector<double> delays;
    int calls = 0;  // start, stop, start, stop, ...
    for (std::int64_t k = 0;
         calls < 2 * tones || static_cast<double>(k) * period_ms < start_ms + tones * 100.0 + 50.0;
         ++k) {
        const double at_ms = static_cast<double>(k) * period_ms;
        while (calls < 2 * tones) {
            const double game_ms = (calls / 2) * 100.0 + (calls % 2) * 60.0;
            if (start_ms + game_ms > at_ms) {
                break;
            }
            if (calls % 2 == 0) {
                model.start_tone(440 + calls / 2, game_ms, start_ms + game_ms);
            } else {
                delays.push_back(model.stats().last_start_delay_ms);
                model.stop_tone(game_ms, start_ms + game_ms);
            }
            ++calls;
        }
        model.render(buffer, at_ms);
    }
    report_delays("a steady device, virtual time", delays, model.stats());
}

// A steady device: callbacks of FRAMES samples exactly on time, from a thread
// of their own, as a sound card's clock would ask for them.
void bench_delay_steady(int tones) {
    SpeakerModel model{SpeakerSettings{}};
    const auto origin = std::chrono::steady_clock::now();
    std::atomic<bool> running{true};
    std::thread device([&] {
        std::vector<float> buffer(FRAMES);
        auto next = origin;
        std::int64_t k = 0;
        while (running.load()) {
            model.render(buffer, now_ms(origin));
            ++k;
            next = origin + std::chrono::microseconds(k * FRAMES * 1'000'000LL / RATE_HZ);
            std::this_thread::sleep_until(next);
        }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const auto delays = play_tones(
        tones, [&](int hz, double game_ms) { model.start_tone(hz, game_ms, now_ms(origin)); },
        [&](double game_ms) { model.stop_tone(game_ms, now_ms(origin)); },
        [&] { return model.stats(); });
    running.store(false);
    device.join();
    report_delays("a steady device", delays, model.stats());
}

void bench_delay(int tones) {
    std::printf("Delay from start-tone to its first sample:\n");
    bench_delay_virtual(tones);
    std::printf("  (in real time, the machine's own lateness in waking threads adds to these)\n");
    bench_delay_steady(tones);
    if (std::getenv("SDL_AUDIODRIVER") == nullptr) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0 || SDL_GetNumAudioDevices(0) <= 0) {
            setenv("SDL_AUDIODRIVER", "disk", 1);
            setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
        }
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    SdlSpeaker speaker{SoundSettings{}};  // the defaults, as a player gets them
    if (!speaker.has_sound()) {
        std::printf("  SDL: no audio device\n");
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // let the device settle
    const auto delays = play_tones(
        tones, [&](int hz, double game_ms) { speaker.start_tone(hz, game_ms); },
        [&](double game_ms) { speaker.stop_tone(game_ms); }, [&] { return speaker.stats(); });
    const std::string what = std::string("SDL driver ") + SDL_GetCurrentAudioDriver();
    report_delays(what.c_str(), delays, speaker.stats());
}

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 60.0;
    bench_render(seconds);
    bench_delay(50);
    return 0;
}
