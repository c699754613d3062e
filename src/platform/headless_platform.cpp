/*
 * Runs the game in simulated time, with screens and tones going to files. now_ms_ moves only in
 * advance_to, which wait_ms calls for a delay and read_key calls to jump to the next scripted key;
 * it writes the shots passed on the way from the frame last presented. finish writes what is left
 * and reports whether a write failed.
 */
#include "platform/headless_platform.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>

#include "platform/data_folder.h"
#include "platform/screen_file.h"

namespace coilix {

std::unique_ptr<HeadlessPlatform> HeadlessPlatform::open(HeadlessOptions options,
                                                         std::string& error) {
    std::unique_ptr<HeadlessPlatform> platform(new HeadlessPlatform(std::move(options)));
    if (platform->options_.tones_path) {
        platform->tones_ = std::fopen(platform->options_.tones_path->c_str(), "w");
        if (platform->tones_ == nullptr) {
            error = "cannot write the tone log " + *platform->options_.tones_path;
            return nullptr;
        }
    }
    return platform;
}

HeadlessPlatform::HeadlessPlatform(HeadlessOptions options) : options_(std::move(options)) {
    pending_shots_ = options_.shots;
    // advance_to walks the shots with one index, so they must be in time order; the stable sort
    // keeps shots of the same millisecond in the order given.
    std::stable_sort(
        pending_shots_.begin(), pending_shots_.end(),
        [](const ScreenShot& a, const ScreenShot& b) { return a.time_ms < b.time_ms; });
}

// Only the address is kept: the frame must outlive its use here, and a shot shows its pixels as
// they are when the shot is written.
void HeadlessPlatform::present(const FrameBuffer& frame) {
    frame_ = &frame;
}

void HeadlessPlatform::advance_to(std::int64_t end_ms) {
    // The end is exclusive. With now_ms_ at 100 and a wait of 50, shots at 100 to 149 are written,
    // and one at 150 waits for what is drawn next.
    while (next_shot_ < pending_shots_.size() && pending_shots_[next_shot_].time_ms < end_ms) {
        if (pending_shots_[next_shot_].time_ms >= now_ms_ && frame_ != nullptr) {
            files_ok_ = write_screen_file(pending_shots_[next_shot_].path, *frame_) && files_ok_;
        }
        ++next_shot_;
    }
    now_ms_ = end_ms;
}

bool HeadlessPlatform::wait_ms(int delay_ms) {
    const std::int64_t end_ms = now_ms_ + std::max(delay_ms, 0);
    // Time stands still on a refusal. With max_ms 1000 and now_ms_ 990, a wait of 10 succeeds and
    // one of 11 fails.
    if (end_ms > options_.max_ms) {
        return false;
    }
    advance_to(end_ms);
    return true;
}

void HeadlessPlatform::log_tone(int freq_hz) {
    if (tones_ != nullptr) {
        std::fprintf(tones_, "%" PRId64 " %d\n", now_ms_, freq_hz);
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
    }
}

bool HeadlessPlatform::key_waiting() {
    take_arrived_keys();
    return !buffer_.empty();
}

std::optional<KeyPress> HeadlessPlatform::read_key() {
    take_arrived_keys();
    if (buffer_.empty()) {
        const auto& keys = options_.script.keys;
        if (keys.empty() || keys.front().time_ms > options_.max_ms) {
            return std::nullopt;
        }
        // The keys up to now_ms_ are already taken, so this key lies ahead and time only moves
        // forward.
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
        files_ok_ = write_screen_file(pending_shots_[next_shot_].path, final_frame) && files_ok_;
    }
    if (options_.end_shot) {
        files_ok_ = write_screen_file(*options_.end_shot, final_frame) && files_ok_;
    }
    if (tones_ != nullptr) {
        // fclose writes out what is still buffered, so its result counts as a write's.
        files_ok_ = std::fclose(tones_) == 0 && files_ok_;
        tones_ = nullptr;
    }
    return files_ok_;
}

}  // namespace coilix
