// The game played in real time, on a fake clock: game time, scripted keys at
// their game times, the replay's clock, the Pause hold and the tone under it,
// keys waited for on the keyboard.
#include "platform/realtime/live_play.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "support/headless_run.h"

namespace coilix {
namespace {

constexpr KeyPress KEY_A{0x1E, 'a'};
constexpr KeyPress KEY_B{0x30, 'b'};

struct Sound {
    int freq_hz{0};
    double game_ms{0.0};
    bool operator==(const Sound&) const = default;
};

// A backend whose clock moves only when it sleeps, with a stretch of real
// time the game is held for and key presses at real moments.
class FakeDevice final : public LiveDevice {
  public:
    double now_ms{1000.0};
    double hold_from_ms{-1.0};
    double hold_to_ms{-1.0};
    std::vector<std::pair<double, KeyPress>> presses{};  // by real time
    double handover_lag_ms{0.0};                         // how late a press reaches a wait for keys
    std::vector<Sound> sounds{};
    LivePlay* live{nullptr};

    double real_ms() const override { return now_ms; }
    void sound(int freq_hz, double game_ms) override { sounds.push_back({freq_hz, game_ms}); }
    void take_events() override {
        while (!presses.empty() && presses.front().first <= now_ms) {
            const auto [at_ms, key] = presses.front();
            presses.erase(presses.begin());
            live->input().key_down(key.scan_code, key, false, live->game_ms_at(at_ms));
            live->input().key_up(key.scan_code, live->game_ms_at(at_ms));
        }
    }
    bool held() const override { return now_ms >= hold_from_ms && now_ms < hold_to_ms; }
    void wait_while_held() override { now_ms = hold_to_ms; }
    bool sleep_until(double until_ms) override {
        sleep_alone(until_ms);
        live->hold();
        return true;
    }
    void wait_for_keyboard() override {
        now_ms = presses.empty() ? now_ms + 250.0
                                 : std::max(now_ms, presses.front().first + handover_lag_ms);
        take_events();
        live->hold();
    }
    bool quit() const override { return false; }

    // Wakes at the hold's start if it comes first, as the Pause key wakes a
    // backend's sleep.
    void sleep_alone(double until_ms) {
        now_ms = now_ms < hold_from_ms && hold_from_ms < until_ms ? hold_from_ms
                                                                  : std::max(now_ms, until_ms);
        take_events();
    }

    // A backend's wait: to its deadline, which a hold pushes back.
    void wait(int delay_ms) {
        double deadline_ms = now_ms + delay_ms;
        live->begin_wait(now_ms, delay_ms);
        do {
            sleep_alone(deadline_ms);
            deadline_ms += live->hold();
        } while (now_ms < deadline_ms);
        live->end_wait(true);
    }
};

KeyScript script_of(std::vector<ScriptedKey> keys, std::optional<std::int64_t> epoch_s) {
    KeyScript script;
    script.keys.assign(keys.begin(), keys.end());
    script.epoch_s = epoch_s;
    return script;
}

bool same_key(std::optional<KeyPress> key, KeyPress expected) {
    return key && key->scan_code == expected.scan_code && key->char_code == expected.char_code;
}

TEST(LivePlay, ScriptedKeysComeAtTheirGameTimeOnTheReplaysClock) {
    FakeDevice device;
    LivePlay live(device, {script_of({{0, KEY_A}, {2500, KEY_B}}, 1'700'000'000), 1'700'000'000});
    device.live = &live;
    EXPECT_TRUE(same_key(live.read_key(), KEY_A));
    EXPECT_EQ(live.game_ms(), 0.0);
    device.wait(1000);
    EXPECT_EQ(live.game_ms(), 1000.0);
    EXPECT_FALSE(live.key_waiting()) << "B is due at 2500 only";
    EXPECT_EQ(live.clock_seconds(), 1'700'000'001);
    EXPECT_TRUE(same_key(live.read_key(), KEY_B));
    EXPECT_EQ(live.game_ms(), 2500.0);
    EXPECT_EQ(device.now_ms, 1000.0 + 2500.0) << "the key came in real time";
    EXPECT_EQ(live.clock_seconds(), 1'700'000'002);
    EXPECT_TRUE(live.real_keyboard()) << "the script is used up";
}

TEST(LivePlay, APauseHoldsGameTimeAndSilencesTheToneUnderIt) {
    FakeDevice device;
    LivePlay live(device, {});
    device.live = &live;
    live.tone(440);
    device.hold_from_ms = 1030.0;
    device.hold_to_ms = 1530.0;
    device.wait(100);
    EXPECT_EQ(device.now_ms, 1600.0) << "the hold's 500 ms are added to the wait";
    EXPECT_EQ(live.game_ms(), 100.0);
    EXPECT_EQ(device.sounds, (std::vector<Sound>{{440, 0.0}, {0, 0.0}, {440, 0.0}}));
    live.tone(0);
    device.hold_from_ms = 1650.0;
    device.hold_to_ms = 1700.0;
    device.wait(100);
    EXPECT_EQ(device.sounds.size(), 4U) << "no tone to silence or resume";
    EXPECT_EQ(device.now_ms, 1750.0);
}

// A hold goes into the recording as the game time it began at and the real
// time it lasted, in a wait and in a wait for a key alike.
TEST(LivePlay, AHoldIsRecordedWithItsGameTimeAndRealLength) {
    testing::HeadlessRun dir;
    const std::string path = (dir.dir() / "game.txt").string();
    std::string error;
    std::shared_ptr<KeyRecorder> recorder = KeyRecorder::open(path, 77, error);
    ASSERT_TRUE(recorder) << error;
    FakeDevice device;
    LiveOptions options;
    options.epoch_s = 77;
    options.recorder = recorder;
    LivePlay live(device, std::move(options));
    device.live = &live;
    device.hold_from_ms = 1030.0;
    device.hold_to_ms = 1530.0;
    device.wait(100);
    // The Pause key pressed right after A, while the game waits for a key.
    device.hold_from_ms = 3000.0;
    device.hold_to_ms = 3650.0;
    device.presses.push_back({3000.0, KEY_A});
    EXPECT_TRUE(same_key(live.read_key(), KEY_A));
    EXPECT_EQ(testing::HeadlessRun::text_of(path),
              "# epoch 77\n# pause 30 500\n# pause 1500 650\n1500 a\n");
}

TEST(LivePlay, AKeyWaitedForComesAtAWholeMillisecondAndNeverAtOnce) {
    FakeDevice device;
    LivePlay live(device, {});
    device.live = &live;
    device.presses = {{1000.3, KEY_A}, {1250.6 + 600.0, KEY_B}};
    EXPECT_TRUE(same_key(live.read_key(), KEY_A));
    EXPECT_EQ(live.game_ms(), 1.0);
    EXPECT_TRUE(same_key(live.read_key(), KEY_B));
    EXPECT_EQ(live.game_ms(), 1.0 + 850.0) << "from 1000.3 on, 850.3 rounded";
}

TEST(LivePlay, AKeyHandedOverLateKeepsTheGameTimeItWasTypedAt) {
    FakeDevice device;
    LivePlay live(device, {.whole_ms_key_times = false});
    device.live = &live;
    device.handover_lag_ms = 600.0;
    device.presses = {{1300.5, KEY_A}};
    EXPECT_TRUE(same_key(live.read_key(), KEY_A));
    EXPECT_EQ(device.now_ms, 1900.5);
    EXPECT_EQ(live.game_ms(), 300.5) << "the 600 ms the key took to arrive are no game time";
}

TEST(LivePlay, WithoutAScriptOrRecordingTheClockIsTheSystems) {
    FakeDevice device;
    LivePlay live(device, {.epoch_s = 5});
    device.live = &live;
    EXPECT_GT(live.clock_seconds(), 1'000'000'000);
}

}  // namespace
}  // namespace coilix
