#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "platform/platform.h"

namespace coilix {

// Writes a game as it is played, in the key-script format that --script
// reads: the clock's start on the first line, then every key that entered
// the keyboard buffer with the game time it did so at. Each line goes to the
// file at once, so a crash or a closed window keeps the game so far.
class KeyRecorder {
  public:
    // Empty, with error set to a line naming the file and why, when it
    // cannot be written.
    static std::unique_ptr<KeyRecorder> open(const std::string& path, std::int64_t epoch_s,
                                             std::string& error);
    ~KeyRecorder();
    KeyRecorder(const KeyRecorder&) = delete;
    KeyRecorder& operator=(const KeyRecorder&) = delete;

    // A write that fails (a full disk, a file size limit) stops the
    // recording: the file is cut back to its last whole line, so that a
    // replay never reads half a line as another key, and standard error
    // says so once. The game goes on.
    void record(std::int64_t time_ms, KeyPress key);
    // The game stood still at game time at_ms for held_ms of real time (the
    // Pause key, or a window without the focus). No game time passes in a
    // hold, so a replay has no use for it; the line is a comment to it. The
    // world scores service reads it to tell the time a game was held from
    // the time before it was started.
    void paused(std::int64_t at_ms, std::int64_t held_ms);
    // The player closed the window at game time time_ms, which a replay
    // follows: a name being typed is kept, and the game ends.
    void closed(std::int64_t time_ms);

    // True once a write has failed: the recording lacks the game's end, and
    // the program must not end as if all had gone well.
    bool failed() const { return failed_; }

  private:
    KeyRecorder(std::FILE* file, std::string path) : file_(file), path_(std::move(path)) {}
    // Appends a whole line; false, with the file closed and cut back to the
    // lines before it, when the line could not be written.
    bool write_line(const std::string& line, std::string& error);

    std::FILE* file_{nullptr};
    std::string path_{};
    std::uintmax_t whole_bytes_{0};  // the file's length up to its last whole line
    bool failed_{false};
};

}  // namespace coilix
