// The speaker model on a fake clock: where each change lands on the sample
// clock, and what the rendered wave looks like.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "platform/speaker/speaker_model.h"
#include "platform/speaker/tone_scheduler.h"

namespace coilix {
namespace {

constexpr double RATE_HZ = 48000.0;
constexpr double PER_MS = RATE_HZ / 1000.0;

// ---------------------------------------------------------------------------
// The scheduler alone: game time in, sample positions out.

// Plays game calls into a scheduler while the audio clock follows real time,
// which runs overhead_ms ahead of game time at every wait.
class SchedulerRun {
  public:
    explicit SchedulerRun(ToneTiming timing = {}) : scheduler_(timing) {}

    void start(int freq_hz) { post(freq_hz); }
    void stop() { post(0); }
    void wait(double ms, double overhead_ms = 0.0) {
        game_ms_ += ms;
        real_ms_ += ms + overhead_ms;
    }
    void idle(double ms) { real_ms_ += ms; }  // a wait for a key: no game time
    // The device's clock falls back by ms (it stalled, then went on from
    // where it stopped).
    void clock_falls_back(double ms) { clock_back_ms_ += ms; }

    const std::vector<ToneEvent>& events() const { return events_; }
    const ToneScheduler& scheduler() const { return scheduler_; }
    // How far ahead of the audio clock each change was placed when it was made.
    const std::vector<double>& leads_ms() const { return leads_ms_; }

  private:
    void post(int freq_hz) {
        // The device started 1 s before the game.
        const double audio_now_ms = real_ms_ + 1000.0 - clock_back_ms_;
        if (auto e = scheduler_.schedule(freq_hz, game_ms_, audio_now_ms * PER_MS, PER_MS)) {
            events_.push_back(*e);
            leads_ms_.push_back(e->position_samples / PER_MS - audio_now_ms);
        }
    }

    ToneScheduler scheduler_;
    std::vector<ToneEvent> events_{};
    std::vector<double> leads_ms_{};
    double game_ms_{0.0};
    double real_ms_{0.0};
    double clock_back_ms_{0.0};
};

double gap_ms(const ToneEvent& a, const ToneEvent& b) {
    return (b.position_samples - a.position_samples) / PER_MS;
}

void play_bite_sound(SchedulerRun& run) {
    run.start(350);
    run.wait(60);
    for (int f = 200; f >= 101; --f) {
        run.start(f);
        run.wait(6);
    }
    run.stop();
}

TEST(ToneScheduler, HeldTonesLastExactlyAsLongAsTheGameHeldThem) {
    SchedulerRun run;
    play_bite_sound(run);
    run.wait(120);
    for (int i = 0; i < 9; ++i) {  // the BONUS
        run.start(650);
        run.wait(50);
        run.start(550);
        run.wait(50);
    }
    run.stop();
    run.wait(100);
    for (double held_ms : {7.0, 60.0, 600.0, 10000.0}) {
        run.start(440);
        run.wait(held_ms);
        run.stop();
        run.wait(30);
    }

    const auto& e = run.events();
    ASSERT_EQ(e.size(), 1u + 100u + 1u + 18u + 1u + 8u);
    EXPECT_DOUBLE_EQ(gap_ms(e[0], e[1]), 60.0);
    for (std::size_t i = 1; i <= 100; ++i) {
        EXPECT_DOUBLE_EQ(gap_ms(e[i], e[i + 1]), 6.0) << "bite step " << i;
    }
    EXPECT_EQ(e[101].freq_hz, 0);
    for (std::size_t i = 102; i < 120; ++i) {
        EXPECT_DOUBLE_EQ(gap_ms(e[i], e[i + 1]), 50.0) << "BONUS half " << i - 102;
        EXPECT_EQ(e[i].freq_hz, (i - 102) % 2 == 0 ? 650 : 550);
    }
    const double held[] = {7.0, 60.0, 600.0, 10000.0};
    for (std::size_t k = 0; k < 4; ++k) {
        EXPECT_DOUBLE_EQ(gap_ms(e[121 + 2 * k], e[122 + 2 * k]), held[k]);
    }
    EXPECT_EQ(run.scheduler().resyncs(), 0);
}

TEST(ToneScheduler, CallsThatChangeNothingAreNotQueued) {
    SchedulerRun run;
    run.stop();  // the catch sound's closing stop with nothing sounding
    run.start(400);
    run.start(400);
    run.wait(10);
    run.stop();
    run.stop();
    ASSERT_EQ(run.events().size(), 2u);
}

// Tones started and ended in one game instant, each with the game's pause that
// follows it (the tick after a rabbit, the 40 ms of a death click, the 120 ms
// after a mongoose is swept away).
TEST(ToneScheduler, InstantTonesGetALengthOfTheirOwnWithoutDrift) {
    const ToneTiming timing{};
    SchedulerRun run(timing);
    run.start(1300);  // a rabbit eaten
    run.stop();
    run.wait(120);
    for (int node = 0; node < 3; ++node) {  // the death animation
        run.start(500);
        run.stop();
        run.wait(40);
    }
    for (int j = 1; j <= 1499; ++j) {  // a mongoose swept away
        run.start(2000 + j);
    }
    run.stop();
    run.wait(120);
    run.start(440);  // an ordinary tone afterwards
    run.wait(60);
    run.stop();

    const auto& e = run.events();
    ASSERT_EQ(e.size(), 2u + 6u + 1500u + 2u);
    EXPECT_DOUBLE_EQ(gap_ms(e[0], e[1]), timing.lone_tone_ms);  // the blip
    EXPECT_DOUBLE_EQ(gap_ms(e[0], e[2]), 120.0);                // paid back by the tick
    for (std::size_t node = 0; node < 3; ++node) {
        EXPECT_DOUBLE_EQ(gap_ms(e[2 + 2 * node], e[3 + 2 * node]), timing.lone_tone_ms);
        EXPECT_DOUBLE_EQ(gap_ms(e[2 + 2 * node], e[4 + 2 * node]), 40.0);
    }
    const std::size_t sweep = 8;
    const double sweep_ms = gap_ms(e[sweep], e[sweep + 1499]);
    EXPECT_NEAR(sweep_ms, timing.lone_tone_ms + 1498 * timing.run_step_ms, 1e-6);
    EXPECT_GE(sweep_ms, 30.0);
    EXPECT_LE(sweep_ms, 100.0);
    for (std::size_t i = sweep + 1; i < sweep + 1499; ++i) {
        ASSERT_GT(e[i + 1].position_samples, e[i].position_samples) << "step " << i - sweep;
    }
    // The tone after the sweep is back in step with the game.
    EXPECT_DOUBLE_EQ(gap_ms(e[sweep], e[sweep + 1500]), 120.0);
    EXPECT_DOUBLE_EQ(gap_ms(e[sweep + 1500], e[sweep + 1501]), 60.0);
    EXPECT_EQ(run.scheduler().debt_samples(), 0.0);
    EXPECT_EQ(run.scheduler().resyncs(), 0);
}

TEST(ToneScheduler, InstantToneBeforeAHeldOneIsPaidBackAtTheNextSilence) {
    SchedulerRun run;
    run.start(1300);  // the last rabbit before a BONUS, in the same tick
    run.stop();
    for (int i = 0; i < 9; ++i) {
        run.start(650);
        run.wait(50);
        run.start(550);
        run.wait(50);
    }
    run.stop();
    run.wait(60);
    run.start(440);

    const auto& e = run.events();
    ASSERT_EQ(e.size(), 2u + 18u + 2u);
    EXPECT_DOUBLE_EQ(gap_ms(e[0], e[1]), 4.0);
    for (std::size_t i = 2; i < 20; ++i) {
        EXPECT_DOUBLE_EQ(gap_ms(e[i], e[i + 1]), 50.0);
    }
    EXPECT_DOUBLE_EQ(gap_ms(e[0], e[21]), 900.0 + 60.0);
}

TEST(ToneScheduler, WaitForAKeyResyncsAtTheNextToneAndKeepsLengths) {
    SchedulerRun run;
    run.start(650);
    run.wait(50);
    run.stop();
    run.idle(10000);  // "press any key": real time runs, game time stands
    run.start(550);
    const double lead = run.leads_ms().back();
    run.wait(50);
    run.stop();

    const auto& e = run.events();
    ASSERT_EQ(e.size(), 4u);
    EXPECT_EQ(run.scheduler().resyncs(), 1);
    EXPECT_DOUBLE_EQ(lead, ToneTiming{}.lead_ms);
    EXPECT_DOUBLE_EQ(gap_ms(e[0], e[1]), 50.0);
    EXPECT_DOUBLE_EQ(gap_ms(e[2], e[3]), 50.0);
}

TEST(ToneScheduler, GameFallingBehindRealTimeIsCaughtUpInSilences) {
    // Each tick's drawing takes 1.5 ms that game time does not count.
    const ToneTiming timing{};
    SchedulerRun run(timing);
    std::size_t blip_pairs = 0;
    for (int tick = 0; tick < 400; ++tick) {
        if (tick % 7 == 0) {
            run.start(1300);
            run.stop();
            ++blip_pairs;
        }
        if (tick % 50 == 0) {
            play_bite_sound(run);
        }
        run.wait(60, 1.5);
    }
    for (double lead : run.leads_ms()) {
        EXPECT_GE(lead, timing.min_lead_ms - 1e-9);
        EXPECT_LE(lead, timing.max_lead_ms + timing.lone_tone_ms + 1e-9);  // + a blip owed
    }
    EXPECT_GT(run.scheduler().resyncs(), 0);
    // Every bite step still lasts its 6 ms: the mapping moved only in silences.
    const auto& e = run.events();
    int steps = 0;
    for (std::size_t i = 0; i + 1 < e.size(); ++i) {
        if (e[i].freq_hz >= 101 && e[i].freq_hz <= 200 && e[i + 1].freq_hz != 0) {
            EXPECT_DOUBLE_EQ(gap_ms(e[i], e[i + 1]), 6.0);
            ++steps;
        }
    }
    EXPECT_EQ(steps, 8 * 99);
    EXPECT_GT(blip_pairs, 0u);
}

TEST(ToneScheduler, ADeviceClockThatFallsBackNeverMergesTwoClicks) {
    // The death clicks, 40 ms apart, while the device stalls and its clock
    // comes back 100 ms behind the changes already queued.
    const ToneTiming timing{};
    SchedulerRun run(timing);
    constexpr int CLICKS = 12;
    for (int click = 0; click < CLICKS; ++click) {
        if (click == 3) {
            run.clock_falls_back(100.0);
        }
        run.start(500);
        run.stop();
        run.wait(40);
    }
    const auto& e = run.events();
    ASSERT_EQ(e.size(), 2u * CLICKS);
    EXPECT_GT(run.scheduler().resyncs(), 0);
    for (std::size_t i = 0; i + 1 < e.size(); i += 2) {
        EXPECT_DOUBLE_EQ(gap_ms(e[i], e[i + 1]), timing.lone_tone_ms) << "click " << i / 2;
        if (i + 2 < e.size()) {
            // The silence keeps at least half of the 40 ms the game waited.
            EXPECT_GE(gap_ms(e[i + 1], e[i + 2]), 20.0) << "after click " << i / 2;
        }
    }
    // The mapping has come back within its bounds by the last click.
    EXPECT_LE(run.leads_ms().back(), timing.max_lead_ms + timing.lone_tone_ms);
}

TEST(ToneScheduler, ADeviceClockRunningSlowLeavesTheBiteWholeAndCatchesUpInTheSilence) {
    // The device takes 5 % fewer samples than its rate says, all through the
    // bite: by its end the sound is 30 ms later than it should be.
    const ToneTiming timing{};
    SchedulerRun run(timing);
    run.start(350);
    run.clock_falls_back(3.0);
    run.wait(60);
    for (int f = 200; f >= 101; --f) {
        run.start(f);
        run.clock_falls_back(0.3);
        run.wait(6);
    }
    run.stop();
    run.wait(100);
    run.start(500);

    const auto& e = run.events();
    ASSERT_EQ(e.size(), 1u + 100u + 1u + 1u);
    EXPECT_DOUBLE_EQ(gap_ms(e[0], e[1]), 60.0);
    for (std::size_t i = 1; i <= 100; ++i) {
        EXPECT_DOUBLE_EQ(gap_ms(e[i], e[i + 1]), 6.0) << "bite step " << i;
    }
    EXPECT_GT(run.leads_ms()[101], timing.max_lead_ms);
    // The silence, long enough to give back all of it, puts the next tone on time.
    EXPECT_NEAR(run.leads_ms().back(), timing.lead_ms, 1e-6);
    EXPECT_EQ(run.scheduler().resyncs(), 1);
}

TEST(ToneScheduler, ADeviceThatStallsMidToneIsPulledBackThenAndThere) {
    // A stall far longer than any drift: waiting for a silence would leave
    // the rest of the sweep that much late.
    const ToneTiming timing{};
    SchedulerRun run(timing);
    run.start(350);
    run.wait(60);
    for (int f = 200; f >= 101; --f) {
        if (f == 180) {
            run.clock_falls_back(150.0);
        }
        run.start(f);
        run.wait(6);
    }
    run.stop();

    const auto& e = run.events();
    ASSERT_EQ(e.size(), 1u + 100u + 1u);
    for (std::size_t i = 1; i <= 100; ++i) {
        // Each step pulled back keeps at least half its length.
        EXPECT_GE(gap_ms(e[i], e[i + 1]), 3.0) << "bite step " << i;
    }
    EXPECT_GT(run.scheduler().resyncs(), 0);
    EXPECT_LE(run.leads_ms().back(), timing.max_lead_ms + timing.held_drift_ms);
}

// ---------------------------------------------------------------------------
// The whole model: a fake game and a fake audio device on one fake clock.

struct GameStep {
    enum class Kind { start, stop, wait, idle };
    Kind kind{Kind::wait};
    double value{0.0};  // Hz for start, ms for wait and idle
};

GameStep start(int hz) {
    return {GameStep::Kind::start, static_cast<double>(hz)};
}
GameStep stop() {
    return {GameStep::Kind::stop, 0.0};
}
GameStep wait(double ms) {
    return {GameStep::Kind::wait, ms};
}

struct FakeDevice {
    int frames{256};
    double jitter_ms{0.0};  // each callback comes up to this much late or early
    int stall_every{0};     // every so many callbacks one comes stall_ms late...
    double stall_ms{0.0};   // ... and the next one right after it, on schedule
    unsigned seed{1};
    double game_starts_ms{30.0};
    double tail_ms{150.0};
};

struct Rendered {
    std::vector<float> samples{};
    SpeakerStats stats{};
};

Rendered play(const std::vector<GameStep>& steps, const FakeDevice& device,
              SpeakerSettings settings = {}) {
    struct Call {
        double real_ms;
        double game_ms;
        int freq_hz;
    };
    std::vector<Call> calls;
    double game_ms = 0.0;
    double real_ms = device.game_starts_ms;
    for (const GameStep& s : steps) {
        switch (s.kind) {
            case GameStep::Kind::start:
                calls.push_back({real_ms, game_ms, static_cast<int>(s.value)});
                break;
            case GameStep::Kind::stop:
                calls.push_back({real_ms, game_ms, 0});
                break;
            case GameStep::Kind::wait:
                game_ms += s.value;
                real_ms += s.value;
                break;
            case GameStep::Kind::idle:
                real_ms += s.value;
                break;
        }
    }
    const double end_ms = real_ms + device.tail_ms;

    SpeakerModel model(settings);
    Rendered result;
    std::mt19937 rng(device.seed);
    std::uniform_real_distribution<double> jitter(-device.jitter_ms, device.jitter_ms);
    const double period_ms = device.frames / PER_MS;
    std::vector<float> buffer(static_cast<std::size_t>(device.frames));
    std::size_t next_call = 0;
    double last_ms = 0.0;
    for (int k = 0; k * period_ms < end_ms; ++k) {
        double at_ms = k * period_ms + jitter(rng);
        if (device.stall_every > 0 && k % device.stall_every == device.stall_every - 1) {
            at_ms += device.stall_ms;
        }
        at_ms = std::max(at_ms, last_ms);
        last_ms = at_ms;
        for (; next_call < calls.size() && calls[next_call].real_ms <= at_ms; ++next_call) {
            const Call& c = calls[next_call];
            if (c.freq_hz == 0) {
                model.stop_tone(c.game_ms, c.real_ms);
            } else {
                model.start_tone(c.freq_hz, c.game_ms, c.real_ms);
            }
        }
        model.render(buffer, at_ms);
        result.samples.insert(result.samples.end(), buffer.begin(), buffer.end());
    }
    result.stats = model.stats();
    return result;
}

SpeakerSettings raw_wave() {
    SpeakerSettings s;
    s.speaker_band = false;
    return s;
}

// Stretches of sound: runs of samples above threshold, joined across gaps
// shorter than join (the wave's own zero crossings).
struct Span {
    std::size_t begin{0};
    std::size_t end{0};
    double ms() const { return static_cast<double>(end - begin) / PER_MS; }
};

std::vector<Span> sounding_spans(const std::vector<float>& s, float threshold, std::size_t join) {
    std::vector<Span> spans;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (std::abs(s[i]) < threshold) {
            continue;
        }
        if (!spans.empty() && i - spans.back().end <= join) {
            spans.back().end = i + 1;
        } else {
            spans.push_back({i, i + 1});
        }
    }
    return spans;
}

// Frequency from upward zero crossings, interpolated, over [begin, end).
double crossing_frequency_hz(const std::vector<float>& s, std::size_t begin, std::size_t end) {
    std::vector<double> ups;
    for (std::size_t i = begin + 1; i < end; ++i) {
        if (s[i - 1] < 0.0f && s[i] >= 0.0f) {
            ups.push_back(static_cast<double>(i - 1) + s[i - 1] / (s[i - 1] - s[i]));
        }
    }
    if (ups.size() < 2) {
        return 0.0;
    }
    return static_cast<double>(ups.size() - 1) * RATE_HZ / (ups.back() - ups.front());
}

double goertzel_power(const std::vector<float>& s, std::size_t begin, std::size_t end,
                      double freq_hz) {
    const double w = 2.0 * std::numbers::pi * freq_hz / RATE_HZ;
    const double coeff = 2.0 * std::cos(w);
    double s1 = 0.0;
    double s2 = 0.0;
    for (std::size_t i = begin; i < end; ++i) {
        const double s0 = s[i] + coeff * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    return s1 * s1 + s2 * s2 - coeff * s1 * s2;
}

float max_step(const std::vector<float>& s, std::size_t begin, std::size_t end) {
    float worst = 0.0f;
    for (std::size_t i = std::max<std::size_t>(begin, 1); i < end && i < s.size(); ++i) {
        worst = std::max(worst, std::abs(s[i] - s[i - 1]));
    }
    return worst;
}

TEST(SpeakerModel, LateOrEarlyCallbacksChangeNothing) {
    std::vector<GameStep> game = {start(350), wait(60)};
    for (int f = 200; f >= 101; --f) {
        game.push_back(start(f));
        game.push_back(wait(6));
    }
    game.push_back(stop());
    game.push_back(wait(37));
    game.push_back(start(1300));
    game.push_back(stop());
    game.push_back(wait(120));
    for (int i = 0; i < 4; ++i) {
        game.push_back(start(650));
        game.push_back(wait(50));
        game.push_back(start(550));
        game.push_back(wait(50));
    }
    game.push_back(stop());

    const Rendered steady = play(game, FakeDevice{});
    FakeDevice jittery;
    jittery.jitter_ms = 2.5;
    jittery.seed = 7;
    const Rendered shaken = play(game, jittery);
    FakeDevice stalling;
    stalling.stall_every = 6;
    stalling.stall_ms = 4.5;
    const Rendered stalled = play(game, stalling);
    FakeDevice coarse;
    coarse.frames = 1024;
    coarse.jitter_ms = 1.5;
    const Rendered big = play(game, coarse);

    auto first_sound = [](const std::vector<float>& s) {
        return static_cast<std::size_t>(
            std::find_if(s.begin(), s.end(), [](float v) { return std::abs(v) > 1e-6f; }) -
            s.begin());
    };
    const std::size_t a = first_sound(steady.samples);
    const double expected_ms = 0.98 * 1000.0;
    for (const Rendered* other : {&shaken, &stalled, &big}) {
        SCOPED_TRACE(other == &shaken    ? "callbacks up to 2.5 ms early or late"
                     : other == &stalled ? "a callback 4.5 ms late now and then"
                                         : "buffers of 1,024 frames");
        EXPECT_EQ(other->stats.late_changes, 0);
        EXPECT_EQ(other->stats.resyncs, 0);
        const std::size_t b = first_sound(other->samples);
        ASSERT_LT(b, other->samples.size());
        const std::size_t n = static_cast<std::size_t>(expected_ms * PER_MS);
        ASSERT_LE(a + n, steady.samples.size());
        ASSERT_LE(b + n, other->samples.size());
        float worst = 0.0f;
        for (std::size_t i = 0; i < n; ++i) {
            worst = std::max(worst, std::abs(steady.samples[a + i] - other->samples[b + i]));
        }
        EXPECT_LT(worst, 1e-4f);
    }
    // And the sound follows its call by the lead, well within 30 ms.
    EXPECT_GT(steady.stats.starts_measured, 0);
    EXPECT_LE(steady.stats.max_start_delay_ms, 30.0);
    EXPECT_LE(shaken.stats.max_start_delay_ms, 30.0);
    EXPECT_LE(stalled.stats.max_start_delay_ms, 30.0);
}

TEST(SpeakerModel, HeldToneSoundsForItsWaitAtItsFrequency) {
    struct Case {
        int freq_hz;
        double held_ms;
    };
    for (const Case c : {Case{101, 200}, Case{350, 60}, Case{650, 50}, Case{1300, 120},
                         Case{2001, 100}, Case{3499, 300}}) {
        const Rendered r =
            play({start(c.freq_hz), wait(c.held_ms), stop()}, FakeDevice{}, raw_wave());
        const auto spans = sounding_spans(r.samples, 0.05f, 24);
        ASSERT_EQ(spans.size(), 1u) << c.freq_hz;
        EXPECT_NEAR(spans[0].ms(), c.held_ms, 0.1) << c.freq_hz;
        EXPECT_NEAR(crossing_frequency_hz(r.samples, spans[0].begin, spans[0].end), c.freq_hz,
                    c.freq_hz * 0.002)
            << c.freq_hz;
    }
}

TEST(SpeakerModel, ThroughTheSpeakerBandTheFrequencyIsKeptAndTheLevelSane) {
    for (int freq_hz : {101, 200, 350, 500, 1300, 2500, 3499}) {
        const Rendered r = play({start(freq_hz), wait(400), stop()}, FakeDevice{});
        const auto spans = sounding_spans(r.samples, 0.01f, 480);
        ASSERT_FALSE(spans.empty()) << freq_hz;
        const std::size_t mid_begin = spans[0].begin + static_cast<std::size_t>(100 * PER_MS);
        const std::size_t mid_end = spans[0].begin + static_cast<std::size_t>(350 * PER_MS);
        const double at = goertzel_power(r.samples, mid_begin, mid_end, freq_hz);
        for (double off : {0.9, 0.95, 1.05, 1.1}) {
            EXPECT_GT(at, 20.0 * goertzel_power(r.samples, mid_begin, mid_end, freq_hz * off))
                << freq_hz << " against " << off;
        }
        float peak = 0.0f;
        for (float v : r.samples) {
            peak = std::max(peak, std::abs(v));
        }
        EXPECT_LT(peak, 0.5f) << freq_hz;
        EXPECT_GT(peak, 0.05f) << freq_hz;
    }
}

TEST(SpeakerModel, HighTonesDoNotFoldBackIntoWhistles) {
    // The 13th harmonic of 3499 Hz lies at 45,487 Hz; sampled naively at
    // 48 kHz it would come back at 2,513 Hz only 22 dB below the tone.
    const Rendered r = play({start(3499), wait(500), stop()}, FakeDevice{}, raw_wave());
    const auto spans = sounding_spans(r.samples, 0.05f, 24);
    ASSERT_EQ(spans.size(), 1u);
    const std::size_t b = spans[0].begin + 2400;
    const std::size_t e = spans[0].end - 2400;
    const double tone = goertzel_power(r.samples, b, e, 3499);
    for (double alias_hz : {2513.0, 48000.0 - 11 * 3499.0, 17 * 3499.0 - 48000.0}) {
        const double ratio_db = 10.0 * std::log10(goertzel_power(r.samples, b, e, alias_hz) / tone);
        EXPECT_LT(ratio_db, -60.0) << alias_hz;
    }
}

TEST(SpeakerModel, StartsStopsAndChangesNeverJumpMoreThanTheWavesOwnEdges) {
    for (bool band : {false, true}) {
        for (int freq_hz : {101, 1300, 3499}) {
            SpeakerSettings settings;
            settings.speaker_band = band;
            // Stops fall at odd places of the wave; changes keep its phase.
            const Rendered r = play({start(freq_hz), wait(43.3), stop(), wait(20), start(freq_hz),
                                     wait(37.1), start(freq_hz / 2 + 50), wait(31.7), stop()},
                                    FakeDevice{}, settings);
            const auto spans = sounding_spans(r.samples, 1e-4f, 480);
            ASSERT_GE(spans.size(), 1u);
            // The steady wave's own largest step, measured well inside the first tone.
            const std::size_t mid = spans[0].begin + static_cast<std::size_t>(10 * PER_MS);
            const float own = max_step(r.samples, mid, mid + static_cast<std::size_t>(30 * PER_MS));
            ASSERT_GT(own, 0.0f);
            EXPECT_LE(max_step(r.samples, 0, r.samples.size()), own * 1.02f)
                << freq_hz << (band ? " through the band" : " raw");
        }
    }
}

TEST(SpeakerModel, InstantTonesAreHeard) {
    const ToneTiming timing{};
    // A rabbit eaten: 1300 Hz started and stopped with no wait.
    {
        const Rendered r = play({start(1300), stop(), wait(120)}, FakeDevice{}, raw_wave());
        const auto spans = sounding_spans(r.samples, 0.05f, 24);
        ASSERT_EQ(spans.size(), 1u);
        EXPECT_NEAR(spans[0].ms(), timing.lone_tone_ms, 0.1);
        EXPECT_NEAR(crossing_frequency_hz(r.samples, spans[0].begin, spans[0].end), 1300, 15);
    }
    // A mongoose swept away: 1,499 rising steps with no wait, then 120 ms.
    {
        std::vector<GameStep> game;
        for (int j = 1; j <= 1499; ++j) {
            game.push_back(start(2000 + j));
        }
        game.push_back(stop());
        game.push_back(wait(120));
        const Rendered r = play(game, FakeDevice{}, raw_wave());
        const auto spans = sounding_spans(r.samples, 0.05f, 24);
        ASSERT_EQ(spans.size(), 1u);
        EXPECT_NEAR(spans[0].ms(), timing.lone_tone_ms + 1498 * timing.run_step_ms, 0.1);
        const std::size_t quarter = (spans[0].end - spans[0].begin) / 4;
        const double low = crossing_frequency_hz(
            r.samples, spans[0].begin + static_cast<std::size_t>(timing.lone_tone_ms * PER_MS),
            spans[0].begin + quarter * 2);
        const double high = crossing_frequency_hz(r.samples, spans[0].end - quarter, spans[0].end);
        EXPECT_GT(high, low + 500);
        EXPECT_GT(low, 1950);
        EXPECT_LT(high, 3550);
    }
    // The death animation: a 500 Hz click per node, 40 ms apart.
    {
        std::vector<GameStep> game;
        for (int node = 0; node < 6; ++node) {
            game.push_back(start(500));
            game.push_back(stop());
            game.push_back(wait(40));
        }
        const Rendered r = play(game, FakeDevice{}, raw_wave());
        const auto spans = sounding_spans(r.samples, 0.05f, 24);
        ASSERT_EQ(spans.size(), 6u);
        for (std::size_t i = 0; i < spans.size(); ++i) {
            EXPECT_NEAR(spans[i].ms(), timing.lone_tone_ms, 0.1);
            if (i > 0) {
                EXPECT_EQ(spans[i].begin - spans[i - 1].begin,
                          static_cast<std::size_t>(40 * PER_MS));
            }
        }
    }
}

// A game thread held up between reading the clock and handing over its
// calls (a busy machine) delivers changes whose place is already played. A
// short tone must still sound for its own length, and the next one after it.
TEST(SpeakerModel, ChangesThatArriveTooLateKeepTheirLengths) {
    const ToneTiming timing{};
    SpeakerModel model(raw_wave());
    constexpr int FRAMES = 256;
    const double period_ms = FRAMES / PER_MS;
    std::vector<float> buffer(FRAMES);
    std::vector<float> samples;
    int period = 0;
    const auto render_until = [&](double until_ms) {
        for (; period * period_ms < until_ms; ++period) {
            model.render(buffer, period * period_ms);
            samples.insert(samples.end(), buffer.begin(), buffer.end());
        }
    };
    render_until(200.0);
    for (int click = 0; click < 3; ++click) {
        // Stamped 40 ms before they reach the model: beyond the lead.
        const double stamped_ms = period * period_ms - 40.0;
        model.start_tone(500, 40.0 * click, stamped_ms);
        model.stop_tone(40.0 * click, stamped_ms);
        render_until(period * period_ms + 40.0);
    }
    render_until(period * period_ms + 100.0);

    EXPECT_GT(model.stats().late_changes, 0);
    const auto spans = sounding_spans(samples, 0.05f, 24);
    ASSERT_EQ(spans.size(), 3u);
    for (const Span& span : spans) {
        EXPECT_NEAR(span.ms(), timing.lone_tone_ms, 0.1);
    }
}

// The death clicks after a held tone, on a busy machine: the game thread is
// held up now and then between reading the clock and handing a change over,
// and the device keeps no steady pace (a driver that paces itself with
// sleeps). Whatever comes late, every click still sounds on its own: a
// silence that gives the lost time back keeps half its length.
TEST(SpeakerModel, ClicksThatComeLateNeverMergeWithTheNextOne) {
    constexpr int CLICKS = 8;
    constexpr unsigned SCENARIOS = 400;
    std::vector<float> buffer(256);
    for (unsigned seed = 1; seed <= SCENARIOS; ++seed) {
        std::mt19937 rng(seed);
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        struct Call {
            double real_ms;
            double game_ms;
            int freq_hz;
            double handed_over_ms;  // later than real_ms when the game was held up
        };
        std::vector<Call> calls;
        double game_ms = 0.0;
        double real_ms = 100.0;
        const auto call = [&](int freq_hz) {
            const double held_ms = unit(rng) < 0.3 ? unit(rng) * 45.0 : 0.0;
            calls.push_back({real_ms, game_ms, freq_hz, real_ms + held_ms});
            real_ms += 0.05;
        };
        // A wait that the game may wake from late.
        const auto game_waits = [&](double ms) {
            game_ms += ms;
            real_ms += ms + (unit(rng) < 0.3 ? unit(rng) * 40.0 : 0.0);
        };
        call(200);
        game_ms += 300.0;
        real_ms += 300.0 + unit(rng) * 50.0;
        call(0);
        game_waits(60);
        for (int click = 0; click < CLICKS; ++click) {
            call(500);
            real_ms += unit(rng) < 0.2 ? unit(rng) * 20.0 : 0.2;  // drawing
            call(0);
            game_waits(40);
        }

        SpeakerModel model{SpeakerSettings{}};
        std::vector<float> samples;
        double at_ms = 0.0;
        double pace_ms = 5.0;
        std::size_t next = 0;
        while (at_ms < real_ms + 300.0) {
            if (unit(rng) < 0.05) {
                pace_ms = 4.5 + unit(rng) * 6.0;
            }
            at_ms += pace_ms + (unit(rng) < 0.05 ? unit(rng) * 30.0 : 0.0);
            // One game thread: a change held up holds up the ones after it.
            for (; next < calls.size() && calls[next].handed_over_ms <= at_ms; ++next) {
                const Call& c = calls[next];
                if (c.freq_hz == 0) {
                    model.stop_tone(c.game_ms, c.real_ms);
                } else {
                    model.start_tone(c.freq_hz, c.game_ms, c.real_ms);
                }
            }
            model.render(buffer, at_ms);
            samples.insert(samples.end(), buffer.begin(), buffer.end());
        }
        // Counted as the window's sound test counts them.
        const auto spans = sounding_spans(samples, 0.01f, static_cast<std::size_t>(2 * PER_MS));
        ASSERT_EQ(spans.size(), 1u + CLICKS)
            << "scenario " << seed << ", " << model.stats().late_changes << " late changes";
    }
}

TEST(SpeakerModel, SilenceIsExactlyZero) {
    const Rendered r = play({wait(100), stop(), wait(100)}, FakeDevice{});
    EXPECT_TRUE(std::all_of(r.samples.begin(), r.samples.end(), [](float v) { return v == 0.0f; }));
}

float peak_of(const std::vector<float>& samples) {
    float peak = 0.0f;
    for (float v : samples) {
        peak = std::max(peak, std::abs(v));
    }
    return peak;
}

// The player's volume scales the level and nothing else; the default is the
// level the speaker always had.
TEST(SpeakerModel, VolumeScalesTheLevel) {
    const auto at_volume = [](int percent, bool filter) {
        SoundSettings sound;
        sound.volume_percent = percent;
        sound.speaker_filter = filter;
        return play({start(500), wait(200), stop()}, FakeDevice{},
                    speaker_settings_for(sound, static_cast<int>(RATE_HZ)))
            .samples;
    };
    EXPECT_EQ(speaker_settings_for(SoundSettings{}, 48000).amplitude, SpeakerSettings{}.amplitude);
    EXPECT_TRUE(speaker_settings_for(SoundSettings{}, 48000).speaker_band);
    for (const bool filter : {false, true}) {
        const std::vector<float> full = at_volume(100, filter);
        const std::vector<float> quarter = at_volume(25, filter);
        ASSERT_EQ(full.size(), quarter.size());
        ASSERT_GT(peak_of(full), 0.05f);
        for (std::size_t i = 0; i < full.size(); ++i) {
            ASSERT_NEAR(quarter[i], full[i] * 0.25f, 1e-6f) << "sample " << i;
        }
        EXPECT_EQ(peak_of(at_volume(0, filter)), 0.0f);
    }
}

// The speaker's band takes away what a small cone cannot play; without it a
// 50 Hz square wave keeps its fundamental.
TEST(SpeakerModel, FilterOffPassesTheFundamentalOfALowTone) {
    const auto fundamental = [](bool filter) {
        SoundSettings sound;
        sound.speaker_filter = filter;
        const Rendered r = play({start(50), wait(1000), stop()}, FakeDevice{},
                                speaker_settings_for(sound, static_cast<int>(RATE_HZ)));
        const auto spans = sounding_spans(r.samples, 0.005f, 2400);
        EXPECT_FALSE(spans.empty());
        if (spans.empty()) {
            return 0.0;
        }
        // A second of whole periods, well inside the tone.
        const std::size_t begin = spans[0].begin + static_cast<std::size_t>(200 * PER_MS);
        const std::size_t end = begin + static_cast<std::size_t>(600 * PER_MS);
        return goertzel_power(r.samples, begin, end, 50.0);
    };
    const double bare = fundamental(false);
    const double filtered = fundamental(true);
    // An ideal square wave of amplitude A has a fundamental of 4A/pi.
    const double n = 600 * PER_MS;
    const double amplitude = 4.0 * SpeakerSettings{}.amplitude / std::numbers::pi;
    const double expected = (amplitude * n / 2.0) * (amplitude * n / 2.0);
    EXPECT_NEAR(bare / expected, 1.0, 0.05);
    EXPECT_LT(filtered, bare / 4.0);
}

// Muted, the device gets silence, and the tones stay in step: sound that
// comes back mid-tone is the tone as it would have been.
TEST(SpeakerModel, MutedIsSilentAndUnmutingResumesInStep) {
    SpeakerModel muted_model(raw_wave());
    SpeakerModel heard_model(raw_wave());
    std::vector<float> muted(480);
    std::vector<float> heard(480);
    muted_model.set_muted(true);
    for (SpeakerModel* model : {&muted_model, &heard_model}) {
        model->start_tone(440, 0.0, 0.0);
    }
    for (int k = 0; k < 40; ++k) {
        if (k == 20) {
            muted_model.set_muted(false);
        }
        const double at_ms = k * 10.0;
        muted_model.render(muted, at_ms);
        heard_model.render(heard, at_ms);
        if (k < 20) {
            ASSERT_EQ(peak_of(muted), 0.0f) << "period " << k;
        } else {
            ASSERT_EQ(muted, heard) << "period " << k;
        }
    }
    EXPECT_GT(peak_of(heard), 0.1f);
}

}  // namespace
}  // namespace coilix
