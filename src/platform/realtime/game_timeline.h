#pragma once

#include <optional>

namespace coilix {

// How the game's time follows real time while a backend waits for it: a wait
// covers a stretch of game time, and real time that the game is held (the
// Pause key, a window without the focus) counts for none. A key event inside
// a wait gets its game time from here. Real times are milliseconds of any
// steady clock the backend reads; this reads none, so it runs on a fake one.
class GameTimeline {
  public:
    // The game waits from real moment real_ms through game time start_ms up
    // to end_ms (which may be the largest double: a wait for a key).
    void begin_wait(double real_ms, double start_ms, double end_ms);
    void end_wait() { wait_.reset(); }

    void begin_hold(double real_ms);
    void end_hold(double real_ms);
    bool holding() const { return hold_began_ms_.has_value(); }
    // Real time held since the start, a hold in progress counted up to real_ms.
    double held_ms(double real_ms) const;

    // The game time that real moment real_ms counts as: inside a wait, as far
    // into it as real time has gone less the time held, never outside it;
    // between waits, between_ms (the game's own time).
    double game_ms_at(double real_ms, double between_ms) const;
    // The real moment at which the current wait reaches game time game_ms,
    // if the game is held no longer than it has been by now_real_ms.
    double real_ms_at(double game_ms, double now_real_ms) const;

  private:
    struct Wait {
        double real_start_ms{0.0};
        double held_before_ms{0.0};
        double start_ms{0.0};
        double end_ms{0.0};
    };
    std::optional<Wait> wait_{};
    double held_ms_{0.0};  // in holds that have ended
    std::optional<double> hold_began_ms_{};
};

}  // namespace coilix
