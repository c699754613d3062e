#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/frame_buffer.h"

namespace coilix {

// One key as the PC's keyboard service delivers it.
struct KeyPress {
    std::uint8_t scan_code{0};
    std::uint8_t char_code{0};
};

// How many keys the keyboard buffer holds, as the BIOS buffer did.
inline constexpr std::size_t KEY_BUFFER_CAPACITY = 15;

// cannot_open: nothing is there, the usual first run. unreadable: something
// is there (a file without read permission, a folder, a FIFO, a device, a
// link that cannot be followed) that must never be written over. read_error:
// the file opened but reading it failed.
enum class FileReadStatus { ok, cannot_open, unreadable, read_error };

struct FileReadResult {
    FileReadStatus status{FileReadStatus::cannot_open};
    std::vector<std::uint8_t> bytes{};
    std::string error{};  // why it is unreadable or the read failed, for stderr
};

enum class FileWriteStatus { ok, read_only, failed };

struct FileWriteResult {
    FileWriteStatus status{FileWriteStatus::failed};
    std::string error{};  // why a failed write failed, for the one line on stderr
};

// What a change makes of a file: its new bytes, from the file as it stands
// (latest), or from the game's own copy when latest is null.
using FileChange = std::function<std::vector<std::uint8_t>(const FileReadResult* latest)>;

// Everything the game needs from the machine. The game never knows which
// backend (window, headless or browser) runs it.
class Platform {
  public:
    virtual ~Platform() = default;

    // Hands the current screen to the backend. The game calls it right before
    // every wait and every keyboard read that may wait.
    virtual void present(const FrameBuffer& frame) = 0;

    // Waits delay_ms milliseconds. False: the run is over (window closed,
    // time limit passed) and the game must end.
    virtual bool wait_ms(int delay_ms) = 0;

    virtual void tone_start(int freq_hz) = 0;
    virtual void tone_stop() = 0;

    // True while a key waits in the buffer; does not remove it.
    virtual bool key_waiting() = 0;

    // Waits for the next key and removes it from the buffer. Empty: the run
    // is over (window closed, script used up).
    virtual std::optional<KeyPress> read_key() = 0;

    // The game waits for any key on a screen that does not ask for one (the
    // end of a round that makes no high score): true before that wait, false
    // after it. A backend with a place beside the picture says so there;
    // the picture itself stays as the game drew it.
    virtual void show_waiting_for_key(bool waiting) { (void)waiting; }

    // A round of play begins at level, and ends with score, the moment the
    // snake dies (before the death animation). Only a backend that reports a
    // run's rounds listens: the headless runner's --result, which the world
    // scores service reads when it replays a recording.
    virtual void round_began(int level) { (void)level; }
    virtual void round_ended(std::int32_t score) { (void)score; }

    // True once the player has asked to end the program (closed the window).
    // A line input takes what was typed so far as if Enter had been pressed.
    virtual bool quit_requested() const = 0;

    // Why the run ended against the player's will (the display went away),
    // for one line on standard error and exit status 1; empty when it ended
    // as the player chose.
    virtual std::string failure() const { return {}; }

    // Seconds since 1 January 1970 (or the replay's epoch).
    virtual std::int64_t clock_seconds() = 0;

    // Files by bare name in the current directory, bytes unchanged.
    virtual FileReadResult read_file(const std::string& name, std::size_t max_bytes) = 0;
    // Replaces the file as a whole; never leaves a short file behind, and
    // never writes over anything that read_file finds unreadable.
    virtual FileWriteResult replace_file(const std::string& name,
                                         std::span<const std::uint8_t> bytes) = 0;
    // Replaces the file with what `change` makes of it, as one step that no
    // other copy of the game running alongside this one comes between. Where
    // such a copy shares the files (another tab of the page), the change is
    // given the file as it stands then, which that copy may have replaced
    // since this one read it; elsewhere the game's own copy is the latest and
    // the change is given null.
    virtual FileWriteResult update_file(const std::string& name, std::size_t max_bytes,
                                        const FileChange& change) {
        static_cast<void>(max_bytes);
        const std::vector<std::uint8_t> bytes = change(nullptr);
        return replace_file(name, bytes);
    }
};

}  // namespace coilix
