#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/replay/key_recorder.h"
#include "platform/replay/key_script.h"

namespace coilix {

struct WebOptions {
    // Replayed on the real clock, then the keyboard takes over (as the
    // window's --script).
    std::optional<KeyScript> script{};
    std::int64_t epoch_s{0};
    // Where the game is recorded as it is played, for the page to download.
    std::shared_ptr<KeyRecorder> recorder{};
};

// The browser backend: the page's canvas, keyboard, speaker and storage, and
// waits that give the browser its turn.
std::unique_ptr<Platform> open_web_platform(WebOptions options);

struct WebReplayOptions {
    KeyScript script{};
    std::int64_t epoch_s{0};
    std::vector<std::int64_t> shot_times_ms{};
    std::int64_t max_ms{3'600'000};
    std::string tone_log_path{};
};

// The browser backend on the virtual clock of the headless runner: the keys of
// a script at their virtual times, the canvas read back at the shot times, the
// tone log in a file. Runs as fast as the browser lets it.
class WebReplay {
  public:
    virtual ~WebReplay() = default;
    virtual Platform& platform() = 0;
    // Shows the screen as it stands at the end, reads the canvas for the shots
    // still due and closes the tone log.
    virtual void finish(const FrameBuffer& final_frame) = 0;
};
std::unique_ptr<WebReplay> open_web_replay(WebReplayOptions options, std::string& error);

}  // namespace coilix
