#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "platform/keyboard/key_input.h"
#include "platform/platform.h"
#include "platform/realtime/game_timeline.h"
#include "platform/replay/key_recorder.h"
#include "platform/replay/key_script.h"
#include "platform/settings/settings.h"

namespace coilix {

// What the live play needs of a backend: its clock, its speaker, and its ways
// of waiting while answering its own events (drawing, the window's size, the
// keys, which it hands to LivePlay::input()).
class LiveDevice {
  public:
    virtual ~LiveDevice() = default;
    // A steady clock, in milliseconds.
    virtual double real_ms() const = 0;
    // The speaker from game time game_ms on: freq_hz, or silence for 0.
    virtual void sound(int freq_hz, double game_ms) = 0;
    // Takes the events that have come.
    virtual void take_events() = 0;
    // Whether the game must stand still: the Pause key, or what else the
    // backend holds it for.
    virtual bool held() const = 0;
    // While held: waits for the next events and answers them.
    virtual void wait_while_held() = 0;
    // Sleeps towards real moment until_ms, answering events meanwhile and
    // holding the game while it is held; may wake early. False once the
    // run is over.
    virtual bool sleep_until(double until_ms) = 0;
    // Sleeps until the player does something or a held key repeats.
    virtual void wait_for_keyboard() = 0;
    // The player has asked to end the program.
    virtual bool quit() const = 0;
};

struct LiveOptions {
    // A replay: scripted keys enter the buffer at their game time; the real
    // keyboard takes over once the script is used up.
    std::optional<KeyScript> script{};
    // With a script or a recording, the clock reads epoch_s + game seconds,
    // as a replay on the virtual clock does, so that both draw the same
    // random numbers.
    std::int64_t epoch_s{0};
    // Where the game is recorded as it is played; none: not recorded.
    std::shared_ptr<KeyRecorder> recorder{};
    KeyRepeat key_repeat{KeyRepeat::pc};
    // A key waited for comes at a whole millisecond, and at least one on,
    // so that a recording of the game replays it where it came.
    bool whole_ms_key_times{true};
};

// The game played in real time, the same in every backend that has one: the
// game's time as the sum of its waits and waits for keys, the keys (scripted
// ones at their game time, the keyboard's at the moment they happened), the
// clock, the tone the game has on, and the hold of the Pause key, which no
// game time passes in. It reads no clock but the device's, so it runs on a
// fake one.
class LivePlay {
  public:
    LivePlay(LiveDevice& device, LiveOptions options);

    KeyInput& input() { return input_; }
    const KeyInput& input() const { return input_; }
    // The real keyboard counts once the replay has handed over all its keys.
    bool real_keyboard() const { return !script_ || script_->keys.empty(); }
    // The sum of the game's waits and waits for keys.
    double game_ms() const { return game_ms_; }
    // The game time that real moment at_ms counts as: inside a wait, as far
    // into it as real time has gone; between waits, the game's time.
    double game_ms_at(double at_ms) const { return timeline_.game_ms_at(at_ms, game_ms_); }
    double game_now_ms() const { return game_ms_at(device_.real_ms()); }
    // The real moment the current wait reaches game time at_game_ms.
    double real_ms_at(double at_game_ms) const {
        return timeline_.real_ms_at(at_game_ms, device_.real_ms());
    }

    // The game waits delay_ms from real moment real_start_ms.
    void begin_wait(double real_start_ms, int delay_ms);
    // A completed wait moves the game's time to its end and takes the keys
    // that came during it, which count as coming then.
    void end_wait(bool completed);
    // Holds the game while the device holds it: no game time passes and the
    // speaker is silent. Returns the real time it held, which a wait in
    // progress adds to its end.
    double hold();

    // 0 stops the tone.
    void tone(int freq_hz);
    bool key_waiting();
    // Waits for the next key; empty once the run is over.
    std::optional<KeyPress> read_key();
    std::int64_t clock_seconds() const;
    // The game has learnt that the run is over: when, in its time, goes into
    // the recording, so that the replay ends there too.
    void note_closing();

  private:
    // Brings the keyboard up to the game's time: the held key's repeats due
    // by now and the scripted keys.
    void take_keys();
    // Scripted keys enter the buffer once the game's time reaches theirs; one
    // that finds the buffer full is lost, like a real one.
    void feed_script();

    LiveDevice& device_;
    std::optional<KeyScript> script_{};
    std::int64_t epoch_s_{0};
    std::shared_ptr<KeyRecorder> recorder_{};
    bool closing_noted_{false};
    bool whole_ms_key_times_{true};
    KeyInput input_{};
    // The stretch of real time the game is waiting through and the time it
    // was held, which game time skips.
    GameTimeline timeline_{};
    double wait_end_ms_{0.0};
    int sounding_hz_{0};  // the tone the game has on, 0 for none
    double game_ms_{0.0};
};

}  // namespace coilix
