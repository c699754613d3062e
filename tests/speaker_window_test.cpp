// The window backend's sound, end to end: the real program replays a key
// script with SDL's dummy video and its disk audio driver, and the samples it
// wrote are measured. The same script run headless tells which tones to expect.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include "support/headless_run.h"

namespace coilix {
namespace {

using testing::HeadlessRun;
using testing::ToneCall;

constexpr double RATE_HZ = 48000.0;  // what the speaker asks of the device
constexpr double PER_MS = RATE_HZ / 1000.0;

// Level 4, a few turns, two rabbits eaten (at 10.98 s and 12.84 s of game
// time) and a mongoose met at 20.76 s; then the name, the table and quit.
constexpr const char* BITE_SCRIPT = R"(300 l
2800 l
5300 l
7800 p
8784 up
9308 left
10779 down
11960 right
12958 down
13549 left
14459 down
15920 right
16662 up
17117 right
18596 down
19587 right
20288 up
23000 enter
24000 space
25000 q
)";
constexpr const char* BITE_EPOCH = "76252";

// Sound switched off on the title, then a round ended with Esc.
constexpr const char* SILENT_SCRIPT = R"(300 s
800 p
5000 esc
6000 space
6500 q
)";
constexpr const char* SILENT_EPOCH = "6";

// Runs the window backend in run's directory; empty when it wrote no sound.
std::vector<float> play_in_window(const HeadlessRun& run, const std::string& script,
                                  const std::string& epoch) {
    {
        std::ofstream out(run.dir() / "window_script.txt");
        out << script;
    }
    const std::string command = "cd '" + run.dir().string() +
                                "' && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=disk "
                                "SDL_DISKAUDIOFILE=audio.raw timeout 120 '" COILIX_EXE
                                "' --script window_script.txt --epoch " +
                                epoch + " 2>window_stderr.txt";
    if (std::system(command.c_str()) != 0) {
        return {};
    }
    std::ifstream in(run.dir() / "audio.raw", std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    std::vector<float> samples(bytes.size() / sizeof(float));
    std::copy_n(bytes.data(), samples.size() * sizeof(float),
                reinterpret_cast<char*>(samples.data()));
    return samples;
}

struct Span {
    std::size_t begin{0};
    std::size_t end{0};
    double ms() const { return static_cast<double>(end - begin) / PER_MS; }
};

// Stretches of sound, joined across quiet gaps shorter than 2 ms.
std::vector<Span> sounding_spans(const std::vector<float>& s) {
    std::vector<Span> spans;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (std::abs(s[i]) < 0.01f) {
            continue;
        }
        if (!spans.empty() && i - spans.back().end <= static_cast<std::size_t>(2 * PER_MS)) {
            spans.back().end = i + 1;
        } else {
            spans.push_back({i, i + 1});
        }
    }
    return spans;
}

double goertzel_power(const std::vector<float>& s, std::size_t begin, std::size_t end,
                      double freq_hz) {
    const double coeff = 2.0 * std::cos(2.0 * std::numbers::pi * freq_hz / RATE_HZ);
    double s1 = 0.0;
    double s2 = 0.0;
    for (std::size_t i = begin; i < end && i < s.size(); ++i) {
        const double s0 = s[i] + coeff * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    return s1 * s1 + s2 * s2 - coeff * s1 * s2;
}

std::size_t count_starts(const std::vector<ToneCall>& tones, int freq_hz) {
    return static_cast<std::size_t>(std::count_if(
        tones.begin(), tones.end(), [&](const ToneCall& t) { return t.freq_hz == freq_hz; }));
}

TEST(SpeakerWindow, RabbitBlipBiteSweepAndDeathClicksSoundAsTheGamePlaysThem) {
    HeadlessRun run;
    const auto reference = run.run(BITE_SCRIPT, {}, {"--epoch", BITE_EPOCH});
    ASSERT_EQ(reference.exit_status, 0);
    const std::size_t eaten = count_starts(reference.tones, 1300);
    const std::size_t clicks = count_starts(reference.tones, 500);
    ASSERT_EQ(eaten, 2u);
    ASSERT_EQ(count_starts(reference.tones, 350), 1u);
    ASSERT_GT(clicks, 5u);

    const std::vector<float> samples = play_in_window(run, BITE_SCRIPT, BITE_EPOCH);
    ASSERT_FALSE(samples.empty()) << "the window run failed or wrote no sound";

    float peak = 0.0f;
    for (float v : samples) {
        ASSERT_TRUE(std::isfinite(v));
        peak = std::max(peak, std::abs(v));
    }
    EXPECT_LT(peak, 0.5f);
    EXPECT_GT(peak, 0.05f);

    // Blip, blip, the bite, then one click per node of the snake.
    const std::vector<Span> spans = sounding_spans(samples);
    std::string found;
    for (const Span& span : spans) {
        found += " " + std::to_string(static_cast<double>(span.begin) / PER_MS) + " ms (" +
                 std::to_string(span.ms()) + " ms)";
    }
    ASSERT_EQ(spans.size(), eaten + 1 + clicks) << "sounds at" << found;

    // The device's clock against the game's, over the nine seconds from the
    // first blip to the bite: each may sit a few milliseconds off its place,
    // which over that stretch is lost. SDL's disk driver paces itself with
    // sleeps of whole milliseconds, 5 for each buffer of 5.33 ms, so its
    // clock runs up to 256/240 of real time; on a busy machine the sleeps run
    // long, and it falls well behind.
    const auto first_at = [&](int freq_hz) {
        return std::find_if(reference.tones.begin(), reference.tones.end(),
                            [&](const ToneCall& t) { return t.freq_hz == freq_hz; })
            ->time_ms;
    };
    const double game_span_ms = static_cast<double>(first_at(350) - first_at(1300));
    ASSERT_GT(game_span_ms, 5000.0);
    const double scale =
        static_cast<double>(spans[eaten].begin - spans[0].begin) / PER_MS / game_span_ms;
    ASSERT_GT(scale, 0.5);
    ASSERT_LT(scale, 256.0 / 240.0 + 0.005);

    for (std::size_t i = 0; i < eaten; ++i) {
        const Span& blip = spans[i];
        // 4 ms of tone and the speaker's short ring.
        EXPECT_GT(blip.ms() / scale, 3.5) << "blip " << i;
        EXPECT_LT(blip.ms() / scale, 9.0) << "blip " << i;
        const double at = goertzel_power(samples, blip.begin, blip.end, 1300);
        for (double other : {900.0, 1800.0}) {
            EXPECT_GT(at, 4.0 * goertzel_power(samples, blip.begin, blip.end, other))
                << "blip " << i << " against " << other << " Hz";
        }
    }

    // The bite: 60 ms of 350 Hz, then 100 steps of 6 ms falling from 200 Hz;
    // longer only where a busy machine held the game's waits up.
    const Span& bite = spans[eaten];
    EXPECT_GT(bite.ms() / scale, 648.0);
    EXPECT_LT(bite.ms() / scale, 3 * 660.0);
    const std::size_t first_part = bite.begin + static_cast<std::size_t>(55 * PER_MS * scale);
    const double at_350 = goertzel_power(samples, bite.begin, first_part, 350);
    EXPECT_GT(at_350, 4.0 * goertzel_power(samples, bite.begin, first_part, 200));
    EXPECT_GT(at_350, 4.0 * goertzel_power(samples, bite.begin, first_part, 500));

    for (std::size_t i = eaten + 1; i < spans.size(); ++i) {
        EXPECT_LT(spans[i].ms() / scale, 9.0) << "click " << i - eaten - 1;
    }
}

TEST(SpeakerWindow, SoundSwitchedOffOnTheTitleGivesSilence) {
    HeadlessRun run;
    const auto reference = run.run(SILENT_SCRIPT, {}, {"--epoch", SILENT_EPOCH});
    ASSERT_EQ(reference.exit_status, 0);
    for (const ToneCall& t : reference.tones) {
        ASSERT_EQ(t.freq_hz, 0);  // only the stops that are made with sound off too
    }
    const std::vector<float> samples = play_in_window(run, SILENT_SCRIPT, SILENT_EPOCH);
    // At least the round's time; SDL's disk driver may fall behind real time
    // on a busy machine, so not all of the run's 6.5 s.
    ASSERT_GT(samples.size(), static_cast<std::size_t>(2000 * PER_MS));
    EXPECT_TRUE(std::all_of(samples.begin(), samples.end(), [](float v) { return v == 0.0f; }));
}

}  // namespace
}  // namespace coilix
