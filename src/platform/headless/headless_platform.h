#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/os/data_folder.h"
#include "platform/platform.h"
#include "platform/replay/key_script.h"
#include "platform/replay/run_outputs.h"
#include "platform/replay/virtual_clock.h"

namespace coilix {

struct ScreenShot {
    std::int64_t time_ms{0};
    std::string path{};
    bool operator==(const ScreenShot&) const = default;
};

struct HeadlessOptions {
    KeyScript script{};
    std::int64_t epoch_s{0};
    std::vector<ScreenShot> shots{};
    std::optional<std::string> end_shot{};
    std::optional<std::string> tones_path{};
    // Every round played to its end, a line each.
    std::optional<std::string> result_path{};
    std::int64_t max_ms{3'600'000};
    // Where clx.dat and the other saved files live.
    DataFolder data_folder{};
};

// The backend without window, audio or real time: the replay's virtual clock,
// with the screens and tones written to files.
class HeadlessPlatform final : public Platform {
  public:
    // Fails (empty, error set, naming the file and the reason) when a screen
    // file or the tone log cannot be written.
    static std::unique_ptr<HeadlessPlatform> open(HeadlessOptions options, std::string& error);

    void present(const FrameBuffer& frame) override { clock_.present(frame); }
    bool wait_ms(int delay_ms) override;
    void tone_start(int freq_hz) override;
    void tone_stop() override;
    bool key_waiting() override;
    std::optional<KeyPress> read_key() override;
    // Only a recording of a window that was closed asks for the end.
    bool quit_requested() const override { return clock_.closed(); }
    std::int64_t clock_seconds() override;
    void round_began(int level) override;
    void round_ended(std::int32_t score) override;
    FileReadResult read_file(const std::string& name, std::size_t max_bytes) override;
    FileWriteResult replace_file(const std::string& name,
                                 std::span<const std::uint8_t> bytes) override;

    // Writes the shots still due and the end shot of the screen as it stands
    // at the end, and closes the tone log. False if a file could not be
    // written; write_error() then names it. A failed write also ends the run
    // at the next wait or keyboard read.
    bool finish(const FrameBuffer& final_frame);
    const std::string& write_error() const { return write_error_; }

    std::int64_t now_ms() const { return clock_.now_ms(); }

  private:
    explicit HeadlessPlatform(HeadlessOptions options);

    void log_tone(int freq_hz);
    void write_screen(const std::string& path, const FrameBuffer& frame);
    // Keeps the first output that could not be written, and ends the run.
    void note_write_error(std::string error);

    HeadlessOptions options_;
    VirtualClock clock_;
    std::unique_ptr<LineLog> tone_log_{};
    std::unique_ptr<LineLog> result_log_{};
    std::int64_t round_begin_ms_{0};
    int round_level_{0};
    std::string write_error_{};  // the first file that could not be written
};

}  // namespace coilix
