#pragma once

// A platform for unit tests: keys from a queue, waits and tones recorded,
// files in memory.

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace coilix::testing {

class FakePlatform : public Platform {
  public:
    struct Call {
        enum class Kind { wait, tone, stop } kind{Kind::wait};
        int value{0};  // ms of a wait, Hz of a tone
        bool operator==(const Call&) const = default;
    };

    std::deque<KeyPress> keys{};
    // When the keys run out: the player closed the window (true) or the run
    // is simply over (false).
    bool close_when_keys_run_out{false};
    std::vector<Call> calls{};
    std::int64_t now_ms{0};
    std::int64_t epoch_s{0};
    std::map<std::string, std::vector<std::uint8_t>> files{};
    std::optional<FileReadStatus> read_failure{};
    std::string read_error_text{};  // the reason a failed read gives
    std::optional<FileWriteResult> write_failure{};
    int presents{0};
    // Each show_waiting_for_key: what it said, and how many keys were left.
    struct WaitingShown {
        bool waiting{false};
        std::size_t keys_left{0};
        bool operator==(const WaitingShown&) const = default;
    };
    std::vector<WaitingShown> waiting_shown{};

    void press(char c) { keys.push_back(KeyPress{0, static_cast<std::uint8_t>(c)}); }
    void press(std::uint8_t scan_code, std::uint8_t char_code) {
        keys.push_back(KeyPress{scan_code, char_code});
    }

    void present(const FrameBuffer&) override { ++presents; }
    bool wait_ms(int delay_ms) override {
        calls.push_back({Call::Kind::wait, delay_ms});
        now_ms += delay_ms;
        return !closed_;
    }
    void tone_start(int freq_hz) override { calls.push_back({Call::Kind::tone, freq_hz}); }
    void tone_stop() override { calls.push_back({Call::Kind::stop, 0}); }
    bool key_waiting() override { return !keys.empty(); }
    std::optional<KeyPress> read_key() override {
        if (keys.empty()) {
            closed_ = close_when_keys_run_out;
            return std::nullopt;
        }
        const KeyPress key = keys.front();
        keys.pop_front();
        return key;
    }
    void show_waiting_for_key(bool waiting) override {
        waiting_shown.push_back({waiting, keys.size()});
    }
    bool quit_requested() const override { return closed_; }
    std::int64_t clock_seconds() override { return epoch_s + now_ms / 1000; }
    FileReadResult read_file(const std::string& name, std::size_t max_bytes) override {
        if (read_failure) {
            return {*read_failure, {}, read_error_text};
        }
        const auto found = files.find(name);
        if (found == files.end()) {
            return {FileReadStatus::cannot_open, {}};
        }
        std::vector<std::uint8_t> bytes = found->second;
        if (bytes.size() > max_bytes) {
            bytes.resize(max_bytes);
        }
        return {FileReadStatus::ok, bytes};
    }
    FileWriteResult replace_file(const std::string& name,
                                 std::span<const std::uint8_t> bytes) override {
        if (write_failure) {
            return *write_failure;
        }
        files[name].assign(bytes.begin(), bytes.end());
        return {FileWriteStatus::ok, {}};
    }

    // Total of all waits, in ms.
    int waited_ms() const {
        int total = 0;
        for (const Call& call : calls) {
            total += call.kind == Call::Kind::wait ? call.value : 0;
        }
        return total;
    }

  private:
    bool closed_{false};
};

}  // namespace coilix::testing
