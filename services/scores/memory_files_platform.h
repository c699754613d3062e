#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "platform/headless/headless_platform.h"

namespace coilix::scores {

// The headless backend with its files kept in memory: a replay starts from
// no files, as a ranked run starts in a fresh folder, and what it saves is
// read back from here, never from a disk that other replays share.
class MemoryFilesPlatform final : public Platform {
  public:
    explicit MemoryFilesPlatform(HeadlessPlatform& headless) : headless_(headless) {}

    void present(const FrameBuffer& frame) override { headless_.present(frame); }
    bool wait_ms(int delay_ms) override { return headless_.wait_ms(delay_ms); }
    void tone_start(int freq_hz) override { headless_.tone_start(freq_hz); }
    void tone_stop() override { headless_.tone_stop(); }
    bool key_waiting() override { return headless_.key_waiting(); }
    std::optional<KeyPress> read_key() override { return headless_.read_key(); }
    bool quit_requested() const override { return headless_.quit_requested(); }
    std::int64_t clock_seconds() override { return headless_.clock_seconds(); }

    FileReadResult read_file(const std::string& name, std::size_t max_bytes) override {
        const auto found = files_.find(name);
        if (found == files_.end()) {
            return {FileReadStatus::cannot_open, {}, {}};
        }
        const std::size_t size = std::min(max_bytes, found->second.size());
        return {
            FileReadStatus::ok,
            std::vector<std::uint8_t>(found->second.begin(),
                                      found->second.begin() + static_cast<std::ptrdiff_t>(size)),
            {}};
    }

    FileWriteResult replace_file(const std::string& name,
                                 std::span<const std::uint8_t> bytes) override {
        files_[name].assign(bytes.begin(), bytes.end());
        return {FileWriteStatus::ok, {}};
    }

    // The file's bytes as last saved, empty when it was never saved.
    const std::vector<std::uint8_t>* file(const std::string& name) const {
        const auto found = files_.find(name);
        return found == files_.end() ? nullptr : &found->second;
    }

  private:
    HeadlessPlatform& headless_;
    std::map<std::string, std::vector<std::uint8_t>> files_{};
};

}  // namespace coilix::scores
