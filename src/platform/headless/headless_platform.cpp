#include "platform/headless/headless_platform.h"

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "platform/display/screen_file.h"
#include "platform/os/data_folder.h"
#include "platform/os/files.h"

namespace coilix {

namespace {

std::string reason_of_last_error() {
    return errno != 0 ? std::strerror(errno) : "write failed";
}

// Why the file cannot be written, or empty when it can: checked before the
// run, so that a run is never wasted on an output that could not be kept.
// Opening for appending neither empties an existing file nor leaves a new one.
std::string output_problem(const std::string& path) {
    std::error_code error;
    const std::filesystem::path file_path = path_from_utf8(path);
    if (std::filesystem::is_directory(file_path, error)) {
        return "cannot write " + path + ": " + std::strerror(EISDIR);
    }
    const bool existed = std::filesystem::exists(file_path, error);
    errno = 0;
    std::FILE* file = open_file(path, "ab");
    if (file == nullptr) {
        return "cannot write " + path + ": " + reason_of_last_error();
    }
    std::fclose(file);
    if (!existed) {
        std::filesystem::remove(file_path, error);
    }
    return {};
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
    for (const std::string& path : outputs) {
        error = output_problem(path);
        if (!error.empty()) {
            return nullptr;
        }
    }
    std::unique_ptr<HeadlessPlatform> platform(new HeadlessPlatform(std::move(options)));
    if (platform->options_.tones_path) {
        errno = 0;
        platform->tones_ = open_file(*platform->options_.tones_path, "wb");
        if (platform->tones_ == nullptr) {
            error =
                "cannot write " + *platform->options_.tones_path + ": " + reason_of_last_error();
            return nullptr;
        }
    }
    return platform;
}

void HeadlessPlatform::write_screen(const std::string& path, const FrameBuffer& frame) {
    errno = 0;
    if (!write_screen_file(path, frame) && write_error_.empty()) {
        write_error_ = "cannot write " + path + ": " + reason_of_last_error();
    }
}

HeadlessPlatform::HeadlessPlatform(HeadlessOptions options) : options_(std::move(options)) {
    pending_shots_ = options_.shots;
    std::stable_sort(
        pending_shots_.begin(), pending_shots_.end(),
        [](const ScreenShot& a, const ScreenShot& b) { return a.time_ms < b.time_ms; });
}

void HeadlessPlatform::present(const FrameBuffer& frame) {
    frame_ = &frame;
}

void HeadlessPlatform::advance_to(std::int64_t end_ms) {
    while (next_shot_ < pending_shots_.size() && pending_shots_[next_shot_].time_ms < end_ms) {
        if (pending_shots_[next_shot_].time_ms >= now_ms_ && frame_ != nullptr) {
            write_screen(pending_shots_[next_shot_].path, *frame_);
        }
        ++next_shot_;
    }
    now_ms_ = end_ms;
}

bool HeadlessPlatform::wait_ms(int delay_ms) {
    const std::int64_t end_ms = now_ms_ + std::max(delay_ms, 0);
    if (closed_ || (closing_next() && now_ms_ >= *options_.script.closed_ms)) {
        closed_ = true;
        return false;
    }
    if (end_ms > options_.max_ms || !write_error_.empty()) {
        return false;
    }
    advance_to(end_ms);
    // A screen or tone file that could not be written ends the run: going
    // on would only produce output that is not kept.
    return write_error_.empty();
}

void HeadlessPlatform::log_tone(int freq_hz) {
    if (tones_ != nullptr) {
        errno = 0;
        const bool failed =
            std::fprintf(tones_, "%" PRId64 " %d\n", now_ms_, freq_hz) < 0 || std::ferror(tones_);
        if (failed && write_error_.empty()) {
            write_error_ = "cannot write " + *options_.tones_path + ": " + reason_of_last_error();
        }
    }
}

void HeadlessPlatform::tone_start(int freq_hz) {
    log_tone(freq_hz);
}

void HeadlessPlatform::tone_stop() {
    log_tone(0);
}

void HeadlessPlatform::take_arrived_keys() {
    auto& keys = options_.script.keys;
    while (!keys.empty() && keys.front().time_ms <= now_ms_) {
        buffer_.push(keys.front().key);  // a full buffer drops it
        keys.pop_front();
        ++taken_keys_;
    }
}

bool HeadlessPlatform::key_waiting() {
    take_arrived_keys();
    return !buffer_.empty();
}

std::optional<KeyPress> HeadlessPlatform::read_key() {
    if (!write_error_.empty()) {
        return std::nullopt;
    }
    take_arrived_keys();
    if (buffer_.empty()) {
        const auto& keys = options_.script.keys;
        if (closing_next() && *options_.script.closed_ms <= options_.max_ms) {
            // The window was closed while the game waited for this key.
            advance_to(std::max(now_ms_, *options_.script.closed_ms));
            closed_ = true;
            return std::nullopt;
        }
        if (keys.empty() || keys.front().time_ms > options_.max_ms) {
            return std::nullopt;
        }
        advance_to(keys.front().time_ms);
        take_arrived_keys();
    }
    return buffer_.pop();
}

std::int64_t HeadlessPlatform::clock_seconds() {
    return options_.epoch_s + now_ms_ / 1000;
}

FileReadResult HeadlessPlatform::read_file(const std::string& name, std::size_t max_bytes) {
    return options_.data_folder.read(name, max_bytes);
}

FileWriteResult HeadlessPlatform::replace_file(const std::string& name,
                                               std::span<const std::uint8_t> bytes) {
    return options_.data_folder.replace(name, bytes);
}

bool HeadlessPlatform::finish(const FrameBuffer& final_frame) {
    for (; next_shot_ < pending_shots_.size(); ++next_shot_) {
        write_screen(pending_shots_[next_shot_].path, final_frame);
    }
    if (options_.end_shot) {
        write_screen(*options_.end_shot, final_frame);
    }
    if (tones_ != nullptr) {
        errno = 0;
        const bool failed = std::ferror(tones_) != 0;
        if ((std::fclose(tones_) != 0 || failed) && write_error_.empty()) {
            write_error_ = "cannot write " + *options_.tones_path + ": " + reason_of_last_error();
        }
        tones_ = nullptr;
    }
    return write_error_.empty();
}

}  // namespace coilix
