#include <algorithm>
#include <deque>
#include <string>

#include "platform/headless/headless_platform.h"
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
    ReplayPlatform(std::unique_ptr<HeadlessPlatform> clock, WebReplayOptions options)
        : clock_(std::move(clock)),
          shots_(options.shot_times_ms.begin(), options.shot_times_ms.end()),
          tone_log_path_(options.tone_log_path) {
        std::sort(shots_.begin(), shots_.end());
        screen_.follow_viewport();
        last_yield_ms_ = web::now_ms();
    }

    Platform& platform() override { return *this; }

    void finish(const FrameBuffer& final_frame) override {
        if (finished_) {
            return;
        }
        finished_ = true;
        screen_.show(final_frame);
        while (!shots_.empty()) {
            web::take_shot(shots_.front());
            shots_.pop_front();
        }
        clock_->finish(final_frame);
    }

    void present(const FrameBuffer& frame) override {
        presented_ = &frame;
        screen_.show(frame);
        clock_->present(frame);
    }

    bool wait_ms(int delay_ms) override {
        const std::int64_t start_ms = clock_->now_ms();
        if (!clock_->wait_ms(delay_ms)) {
            end_run();
        }
        shoot_until(start_ms, clock_->now_ms());
        give_browser_its_turn();
        return true;
    }

    void tone_start(int freq_hz) override { clock_->tone_start(freq_hz); }
    void tone_stop() override { clock_->tone_stop(); }

    bool key_waiting() override { return clock_->key_waiting(); }

    std::optional<KeyPress> read_key() override {
        const std::int64_t start_ms = clock_->now_ms();
        const bool will_wait = !clock_->key_waiting();
        std::optional<KeyPress> key = clock_->read_key();
        if (!key) {
            end_run();
        }
        if (will_wait) {
            shoot_until(start_ms, clock_->now_ms());
            give_browser_its_turn();
        }
        return key;
    }

    bool quit_requested() const override { return false; }
    std::int64_t clock_seconds() override { return clock_->clock_seconds(); }

    FileReadResult read_file(const std::string& name, std::size_t max_bytes) override {
        return read_saved_file(name, max_bytes);
    }
    FileWriteResult replace_file(const std::string& name,
                                 std::span<const std::uint8_t> bytes) override {
        return replace_saved_file(name, bytes);
    }

  private:
    // As the headless runner ends: status 0, the screen as it stands.
    void end_run() {
        finish(presented_ != nullptr ? *presented_ : FrameBuffer{});
        web::run_finished(0, tone_log_path_.c_str());
        web::sleep_forever();
    }

    // The shots of [start_ms, end_ms): the canvas shows the screen of the
    // wait that covered them.
    void shoot_until(std::int64_t start_ms, std::int64_t end_ms) {
        while (!shots_.empty() && shots_.front() < end_ms) {
            if (shots_.front() >= start_ms && presented_ != nullptr) {
                web::take_shot(shots_.front());
            }
            shots_.pop_front();
        }
    }

    void give_browser_its_turn() {
        if (web::now_ms() - last_yield_ms_ >= YIELD_EVERY_MS) {
            web::sleep_until(0.0, false);
            last_yield_ms_ = web::now_ms();
        }
    }

    std::unique_ptr<HeadlessPlatform> clock_;
    WebScreen screen_{};
    std::deque<std::int64_t> shots_;
    std::string tone_log_path_;
    const FrameBuffer* presented_{nullptr};
    bool finished_{false};
    double last_yield_ms_{0.0};
};

}  // namespace

std::unique_ptr<WebReplay> open_web_replay(WebReplayOptions options, std::string& error) {
    HeadlessOptions headless;
    headless.script = options.script;
    headless.epoch_s = options.epoch_s;
    headless.max_ms = options.max_ms;
    if (!options.tone_log_path.empty()) {
        headless.tones_path = options.tone_log_path;
    }
    auto clock = HeadlessPlatform::open(std::move(headless), error);
    if (!clock) {
        return nullptr;
    }
    return std::make_unique<ReplayPlatform>(std::move(clock), std::move(options));
}

}  // namespace coilix
