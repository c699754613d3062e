#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "platform/frame_buffer.h"
#include "platform/keyboard/pc_key_buffer.h"
#include "platform/platform.h"
#include "platform/replay/key_script.h"

namespace coilix {

// The clock of a replay that runs as fast as it can: only the game's waits
// move it, and a wait for a key jumps to the next scripted one. The script's
// keys enter the buffer at their times, the screen is shot at the times asked
// for, and the run ends where the script does: its keys used up, its window
// closed, or the time limit passed. It reads no device.
class VirtualClock {
  public:
    // Called with the number of the shot (its place among the times given)
    // and the screen it shows.
    using TakeShot = std::function<void(std::size_t shot, const FrameBuffer& frame)>;

    VirtualClock(KeyScript script, std::int64_t max_ms,
                 const std::vector<std::int64_t>& shot_times_ms, TakeShot take_shot);

    // The screen that shots show until the next one is presented.
    void present(const FrameBuffer& frame) { frame_ = &frame; }
    const FrameBuffer* presented() const { return frame_; }

    // False: the run is over.
    bool wait_ms(int delay_ms);
    bool key_waiting();
    // Empty: the run is over.
    std::optional<KeyPress> read_key();

    // A recording of a window that was closed: the game has learnt it, as the
    // window told it, at its first wait or its first keyboard read with no key.
    bool closed() const { return closed_; }
    std::int64_t now_ms() const { return now_ms_; }
    std::int64_t clock_seconds(std::int64_t epoch_s) const { return epoch_s + now_ms_ / 1000; }

    // Ends the run at the next wait or keyboard read: an output that could
    // not be kept makes going on useless.
    void stop() { stopped_ = true; }

    // Takes the shots still due, of the screen as it stands at the end.
    void finish(const FrameBuffer& final_frame);

  private:
    // Moves the clock to end_ms, taking the shots of [now, end_ms) first.
    void advance_to(std::int64_t end_ms);
    void take_arrived_keys();
    // A recorded window's closing is next: every key before it has come.
    bool closing_next() const {
        return script_.closed_ms && taken_keys_ >= script_.keys_before_closed;
    }

    struct Shot {
        std::int64_t time_ms{0};
        std::size_t number{0};
    };

    KeyScript script_{};
    std::int64_t max_ms_{0};
    std::vector<Shot> shots_{};  // sorted by time
    std::size_t next_shot_{0};
    TakeShot take_shot_{};
    std::int64_t now_ms_{0};
    const FrameBuffer* frame_{nullptr};
    PcKeyBuffer buffer_{};
    std::size_t taken_keys_{0};  // scripted keys that have come so far
    bool closed_{false};
    bool stopped_{false};
};

}  // namespace coilix
