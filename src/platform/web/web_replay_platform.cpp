#include <memory>
#include <string>
#include <utility>

#include "platform/replay/run_outputs.h"
#include "platform/replay/virtual_clock.h"
#include "platform/web/files.h"
#include "platform/web/host.h"
#include "platform/web/screen.h"
#include "platform/web/web_platform.h"

namespace coilix {

namespace {

// Gives the browser its turn this often (real time), so that the page stays
// alive while a long script replays at full speed.
constexpr double YIELD_EVERY_MS = 50.0;

// The headless runner's virtual clock, keys and tone log, with the canvas
// instead of screen files: a shot reads the canvas back at the moment the
// headless runner would write its file. Where the headless runner's run ends
// (the script used up, the time limit passed) this one ends in place: the
// game would unwind by an exception, which the browser's build leaves out
// for its size.
class ReplayPlatform final : public Platform, public WebReplay {
  public:
    explicit ReplayPlatform(WebReplayOptions options)
        : shot_times_ms_(std::move(options.shot_times_ms)),
          clock_(std::move(options.script), options.max_ms, shot_times_ms_,
                 [this](std::size_t shot, const FrameBuffer&) {
                     // The canvas shows the screen the shot is of.
                     web::take_shot(shot_times_ms_[shot]);
                 }),
          epoch_s_(options.epoch_s),
          tone_log_path_(std::move(options.tone_log_path)) {
        screen_.follow_viewport();
        last_yield_ms_ = web::now_ms();
    }

    bool open_tone_log(std::string& error) {
        if (tone_log_path_.empty()) {
            return true;
        }
        tone_log_ = LineLog::open(tone_log_path_, error);
        return tone_log_ != nullptr;
    }

    Platform& platform() override { return *this; }

    void finish(const FrameBuffer& final_frame) override {
        if (finished_) {
            return;
        }
        finished_ = true;
        screen_.show(final_frame);
        clock_.finish(final_frame);
        if (tone_log_) {
            tone_log_->close();
        }
    }

    void present(const FrameBuffer& frame) override {
        screen_.show(frame);
        clock_.present(frame);
    }

    bool wait_ms(int delay_ms) override {
        if (!clock_.wait_ms(delay_ms)) {
            end_run();
        }
        give_browser_its_turn();
        return true;
    }

    void tone_start(int freq_hz) override { log_tone(freq_hz); }
    void tone_stop() override { log_tone(0); }

    bool key_waiting() override { return clock_.key_waiting(); }

    std::optional<KeyPress> read_key() override {
        const bool will_wait = !clock_.key_waiting();
        std::optional<KeyPress> key = clock_.read_key();
        if (!key) {
            end_run();
        }
        if (will_wait) {
            give_browser_its_turn();
        }
        return key;
    }

    bool quit_requested() const override { return false; }
    std::int64_t clock_seconds() override { return clock_.clock_seconds(epoch_s_); }

    FileReadResult read_file(const std::string& name, std::size_t max_bytes) override {
        return read_saved_file(name, max_bytes);
    }
    FileWriteResult replace_file(const std::string& name,
                                 std::span<const std::uint8_t> bytes) override {
        return replace_saved_file(name, bytes);
    }

  private:
    void log_tone(int freq_hz) {
        if (tone_log_ && !tone_log_->write(tone_line(clock_.now_ms(), freq_hz)).empty()) {
            clock_.stop();  // as the headless runner stops
        }
    }

    // As the headless runner ends: status 0, the screen as it stands.
    void end_run() {
        const FrameBuffer* presented = clock_.presented();
        finish(presented != nullptr ? *presented : FrameBuffer{});
        web::run_finished(0, tone_log_path_.c_str());
        web::sleep_forever();
    }

    void give_browser_its_turn() {
        if (web::now_ms() - last_yield_ms_ >= YIELD_EVERY_MS) {
            web::sleep_until(0.0, false);
            last_yield_ms_ = web::now_ms();
        }
    }

    std::vector<std::int64_t> shot_times_ms_;
    VirtualClock clock_;
    std::int64_t epoch_s_{0};
    std::string tone_log_path_;
    std::unique_ptr<LineLog> tone_log_{};
    WebScreen screen_{};
    bool finished_{false};
    double last_yield_ms_{0.0};
};

}  // namespace

std::unique_ptr<WebReplay> open_web_replay(WebReplayOptions options, std::string& error) {
    auto replay = std::make_unique<ReplayPlatform>(std::move(options));
    if (!replay->open_tone_log(error)) {
        return nullptr;
    }
    return replay;
}

}  // namespace coilix
