/*
 * Runs the game on a virtual clock and writes its screens, tones and rounds to files. open checks
 * the output paths before it builds the object and opens the logs; during the run the clock calls
 * back with a shot that is due, while tones and rounds add log lines stamped with the clock's
 * time. Failed output writes meet in note_write_error, which keeps the first and stops the clock.
 * finish comes last, since it closes the logs and gives the verdict.
 */
#include "platform/headless/headless_platform.h"

#include <cerrno>
#include <utility>

#include "platform/display/screen_file.h"
#include "platform/os/data_folder.h"

namespace coilix {

namespace {

// Keeps the order of shots, because the clock names a shot by its index and the constructor's
// callback looks that index up in options_.shots.
std::vector<std::int64_t> times_of(const std::vector<ScreenShot>& shots) {
    std::vector<std::int64_t> times_ms;
    for (const ScreenShot& shot : shots) {
        times_ms.push_back(shot.time_ms);
    }
    return times_ms;
}

}  // namespace

std::unique_ptr<HeadlessPlatform> HeadlessPlatform::open(HeadlessOptions options,
                                                         std::string& error) {
    std::vector<std::string> outputs;
    for (const ScreenShot& shot : options.shots) {
        outputs.push_back(shot.path);
    }
    if (options.end_shot) {
        outputs.push_back(*options.end_shot);
    }
    if (options.tones_path) {
        outputs.push_back(*options.tones_path);
    }
    if (options.result_path) {
        outputs.push_back(*options.result_path);
    }
    // The paths are checked first, so a bad one, even the last, is reported before a log is
    // opened.
    for (const std::string& path : outputs) {
        error = output_problem(path);
        if (!error.empty()) {
            return nullptr;
        }
    }
    std::unique_ptr<HeadlessPlatform> platform(new HeadlessPlatform(std::move(options)));
    if (platform->options_.tones_path) {
        platform->tone_log_ = LineLog::open(*platform->options_.tones_path, error);
        if (!platform->tone_log_) {
            return nullptr;
        }
    }
    if (platform->options_.result_path) {
        platform->result_log_ = LineLog::open(*platform->options_.result_path, error);
        if (!platform->result_log_) {
            return nullptr;
        }
    }
    return platform;
}

// options_ is declared before clock_, so it is filled before its script is moved on into the
// clock; swapping the two members would break this. The callback holds this, so the object must
// stay at one address.
HeadlessPlatform::HeadlessPlatform(HeadlessOptions options)
    : options_(std::move(options)),
      clock_(std::move(options_.script), options_.max_ms, times_of(options_.shots),
             [this](std::size_t shot, const FrameBuffer& frame) {
                 write_screen(options_.shots[shot].path, frame);
             }) {}

void HeadlessPlatform::note_write_error(std::string error) {
    if (!error.empty() && write_error_.empty()) {
        write_error_ = std::move(error);
        // Going on would only produce output that is not kept.
        clock_.stop();
    }
}

void HeadlessPlatform::write_screen(const std::string& path, const FrameBuffer& frame) {
    // A value left from an earlier call must not pass for the reason of this failure.
    errno = 0;
    if (!write_screen_file(path, frame)) {
        note_write_error(cannot_write(path));
    }
}

bool HeadlessPlatform::wait_ms(int delay_ms) {
    return clock_.wait_ms(delay_ms);
}

void HeadlessPlatform::log_tone(int freq_hz) {
    if (tone_log_) {
        note_write_error(tone_log_->write(tone_line(clock_.now_ms(), freq_hz)));
    }
}

void HeadlessPlatform::tone_start(int freq_hz) {
    log_tone(freq_hz);
}

void HeadlessPlatform::tone_stop() {
    log_tone(0);
}

bool HeadlessPlatform::key_waiting() {
    return clock_.key_waiting();
}

std::optional<KeyPress> HeadlessPlatform::read_key() {
    return clock_.read_key();
}

std::int64_t HeadlessPlatform::clock_seconds() {
    return clock_.clock_seconds(options_.epoch_s);
}

void HeadlessPlatform::round_began(int level) {
    round_begin_ms_ = clock_.now_ms();
    round_level_ = level;
}

// A line is written only here, so a round cut short leaves none.
void HeadlessPlatform::round_ended(std::int32_t score) {
    if (result_log_) {
        note_write_error(
            result_log_->write(round_line(round_begin_ms_, clock_.now_ms(), round_level_, score)));
    }
}

FileReadResult HeadlessPlatform::read_file(const std::string& name, std::size_t max_bytes) {
    return options_.data_folder.read(name, max_bytes);
}

FileWriteResult HeadlessPlatform::replace_file(const std::string& name,
                                               std::span<const std::uint8_t> bytes) {
    return options_.data_folder.replace(name, bytes);
}

bool HeadlessPlatform::finish(const FrameBuffer& final_frame) {
    clock_.finish(final_frame);
    if (options_.end_shot) {
        write_screen(*options_.end_shot, final_frame);
    }
    // Closing can fail too, so it comes before the result is read. The reset leaves nothing for a
    // second finish to close, and later tones are not logged.
    if (tone_log_) {
        note_write_error(tone_log_->close());
        tone_log_.reset();
    }
    if (result_log_) {
        note_write_error(result_log_->close());
        result_log_.reset();
    }
    return write_error_.empty();
}

}  // namespace coilix
