#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/frame_buffer.h"
#include "platform/platform.h"
#include "platform/replay/key_script.h"

namespace coilix {

// Exit statuses of the program beside the game's own.
inline constexpr int EXIT_FAILURE_STATUS = 1;
inline constexpr int EXIT_BAD_USAGE = 2;

// One line on standard error, after the program's name.
void report(const std::string& message);

// The key script at path, or empty after reporting why it cannot be read.
std::optional<KeyScript> load_script_or_report(const std::string& path);

// The clock at time 0 of a game on a replay's clock: the one asked for, else
// the one the replayed script was recorded at, else otherwise_s. Every
// backend takes it so, so that a shared recording is the same game anywhere.
std::int64_t game_epoch_s(std::optional<std::int64_t> asked_s, const KeyScript& script,
                          std::int64_t otherwise_s = 0);

// Says, once the game has ended with the screen as it stands, why the run
// failed after all (an output that could not be written, the display gone);
// empty when it did not.
using FinishRun = std::function<std::string(const FrameBuffer& final_frame)>;

// Makes the game on platform and runs it to its end, then lets the backend
// finish. Returns the game's exit status, or EXIT_FAILURE_STATUS after
// reporting a failure.
int launch_game(Platform& platform, const FinishRun& finish = {});

}  // namespace coilix
