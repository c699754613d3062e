// The PC keyboard before the game reads it: a held key's repeat on a fake
// game clock, the 15-key buffer dropping repeats, and the Pause key.
#include "platform/keyboard/key_input.h"

#include "platform/keyboard/hid_keyboard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

namespace coilix {
namespace {

constexpr KeyPress UP{72, 0};
constexpr KeyPress LETTER_L{38, 'l'};
constexpr int UP_ID = 82;
constexpr int L_ID = 15;
constexpr int SHIFT_ID = 225;

// The game time of every key that enters the buffer while the clock runs
// from 0 to until_ms in steps of step_ms, the game reading each key at once.
struct Arrival {
    double at_ms{0.0};
    KeyPress key{};
};

std::vector<Arrival> run_clock(KeyInput& input, double until_ms, double step_ms) {
    std::vector<Arrival> arrivals;
    for (double now_ms = 0.0; now_ms <= until_ms; now_ms += step_ms) {
        input.advance_to(now_ms);
        while (const std::optional<KeyPress> key = input.pop()) {
            arrivals.push_back({now_ms, *key});
        }
    }
    return arrivals;
}

TEST(Typematic, AHeldKeyRepeatsAfterHalfASecondThenTenPointNineASecond) {
    KeyInput input;
    input.key_down(UP_ID, UP, false, 100.0);
    // The desktop's own repeats do not count on the PC's keyboard.
    input.key_down(UP_ID, UP, true, 400.0);
    input.key_down(UP_ID, UP, true, 440.0);
    const std::vector<Arrival> arrivals = run_clock(input, 1500.0, 1.0);
    // 100 (the press), then 600 and every 91.74 ms up to 1500.
    const int repeats = 1 + static_cast<int>(std::floor((1500.0 - 600.0) / TYPEMATIC_PERIOD_MS));
    ASSERT_EQ(arrivals.size(), static_cast<std::size_t>(1 + repeats));
    EXPECT_EQ(arrivals[0].at_ms, 0.0) << "the press waits in the buffer for the first look";
    for (int i = 0; i < repeats; ++i) {
        const double due_ms = 600.0 + i * 1000.0 / 10.9;
        const Arrival& arrival = arrivals[static_cast<std::size_t>(1 + i)];
        EXPECT_EQ(arrival.at_ms, std::ceil(due_ms)) << "repeat " << i;
        EXPECT_EQ(arrival.key.scan_code, UP.scan_code);
    }
    EXPECT_NEAR(input.next_repeat_ms().value(), 600.0 + repeats * TYPEMATIC_PERIOD_MS, 1e-9);
}

// Each repeat is counted from the press: a clock that looks only now and
// then gets all repeats due, none lost and none extra.
TEST(Typematic, ALateLookDeliversEveryRepeatDueAndNoMore) {
    KeyInput fine;
    KeyInput coarse;
    fine.key_down(UP_ID, UP, false, 0.0);
    coarse.key_down(UP_ID, UP, false, 0.0);
    EXPECT_EQ(run_clock(fine, 3000.0, 1.0).size(), run_clock(coarse, 3000.0, 150.0).size());
}

TEST(Typematic, OnlyTheLastKeyPressedRepeatsAndItsReleaseEndsIt) {
    KeyInput input;
    input.key_down(UP_ID, UP, false, 0.0);
    input.key_down(L_ID, LETTER_L, false, 200.0);
    input.key_up(UP_ID, 300.0);  // the other key: no effect on L's repeat
    input.advance_to(750.0);
    std::vector<KeyPress> keys;
    while (const auto key = input.pop()) {
        keys.push_back(*key);
    }
    ASSERT_EQ(keys.size(), 3U);
    EXPECT_EQ(keys[0].scan_code, UP.scan_code);
    EXPECT_EQ(keys[1].scan_code, LETTER_L.scan_code);
    EXPECT_EQ(keys[2].scan_code, LETTER_L.scan_code) << "L repeats at 700";
    // Released at 780: the repeat due at 791.7 never comes.
    input.key_up(L_ID, 780.0);
    input.advance_to(5000.0);
    EXPECT_TRUE(input.empty());
    EXPECT_FALSE(input.next_repeat_ms());

    // Shift pressed while L is held: L stops, and Shift types nothing.
    input.key_down(L_ID, LETTER_L, false, 6000.0);
    input.key_down(SHIFT_ID, std::nullopt, false, 6100.0);
    input.advance_to(9000.0);
    ASSERT_TRUE(input.pop());
    EXPECT_TRUE(input.empty());
}

TEST(Typematic, RepeatsIntoAFullBufferAreDroppedLikePresses) {
    KeyInput input;
    input.key_down(UP_ID, UP, false, 0.0);
    input.advance_to(10'000.0);  // about 104 repeats; nobody reads
    std::size_t held = 0;
    while (input.pop()) {
        ++held;
    }
    EXPECT_EQ(held, KEY_BUFFER_CAPACITY);
    // Only the keys that entered are told to a recording.
    EXPECT_EQ(input.take_entered().size(), KEY_BUFFER_CAPACITY);
    // Room again: the next repeat enters.
    input.advance_to(10'000.0 + TYPEMATIC_PERIOD_MS);
    EXPECT_EQ(input.take_entered().size(), 1U);
}

TEST(Typematic, DesktopRepeatPassesTheDesktopsRepeatsOnAndMakesNoneOfItsOwn) {
    KeyInput input(KeyRepeat::desktop);
    input.key_down(UP_ID, UP, false, 0.0);
    input.key_down(UP_ID, UP, true, 250.0);
    input.key_down(UP_ID, UP, true, 280.0);
    input.advance_to(5000.0);
    EXPECT_EQ(input.take_entered().size(), 3U);
    EXPECT_FALSE(input.next_repeat_ms());
}

// Pause: the held key stops repeating, the next key press ends the pause and
// enters nothing; keys that type nothing and the desktop's repeats do not
// end it. The key that ended it repeats when held, as on a PC.
TEST(PauseKey, TheNextKeyPressEndsThePauseWithoutEnteringTheBuffer) {
    for (const KeyRepeat repeat : {KeyRepeat::pc, KeyRepeat::desktop}) {
        KeyInput input(repeat);
        input.key_down(UP_ID, UP, false, 0.0);
        ASSERT_TRUE(input.pop());
        ASSERT_EQ(input.take_entered().size(), 1U);
        input.pause_key();
        EXPECT_TRUE(input.paused());
        EXPECT_FALSE(input.next_repeat_ms());
        input.advance_to(2000.0);
        input.key_down(SHIFT_ID, std::nullopt, false, 100.0);
        input.key_down(UP_ID, UP, true, 100.0);
        EXPECT_TRUE(input.paused());
        input.key_down(L_ID, LETTER_L, false, 100.0);
        EXPECT_FALSE(input.paused());
        EXPECT_TRUE(input.empty()) << "the key that ends the pause is eaten";
        EXPECT_TRUE(input.take_entered().empty());
        if (repeat == KeyRepeat::pc) {
            EXPECT_NEAR(input.next_repeat_ms().value(), 600.0, 1e-9);
        }
        // Pause pressed twice: the second press ends it.
        input.pause_key();
        input.pause_key();
        EXPECT_FALSE(input.paused());
    }
}

// The real keyboard while a replay hands over its keys types nothing; Pause
// pauses the replay (Break does not), and only the next real press ends it.
TEST(PauseKey, InAReplayRealKeysOnlyPauseAndEndThePause) {
    KeyInput input;
    const auto event = [](int usage, KeyAction action, KeyModifiers mods = {}) {
        return HidKeyEvent{usage, mods, '\0', action};
    };
    replay_key_event(event(UP_ID, KeyAction::press), input);
    replay_key_event(event(hid::PAUSE, KeyAction::press, {.ctrl = true}), input);
    EXPECT_FALSE(input.paused()) << "Break";
    replay_key_event(event(hid::PAUSE, KeyAction::press), input);
    EXPECT_TRUE(input.paused());
    replay_key_event(event(hid::PAUSE, KeyAction::release), input);
    replay_key_event(event(UP_ID, KeyAction::repeat), input);
    replay_key_event(event(SHIFT_ID, KeyAction::press), input);
    EXPECT_TRUE(input.paused()) << "a release, a repeat and Shift do not end it";
    replay_key_event(event(L_ID, KeyAction::press), input);
    EXPECT_FALSE(input.paused());
    EXPECT_TRUE(input.take_entered().empty()) << "no real key entered the buffer";
}

}  // namespace
}  // namespace coilix
