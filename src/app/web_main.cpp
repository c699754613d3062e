// The entry point of the page: the page's script passes the options it read
// from the address (a key script, its epoch, the replay's shot times) or a
// ranked run's, runs the game on the browser backend, recording it as it is
// played, and reports the end of the run (and a ranked run's table).
#include <cstdint>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "app/launch.h"
#include "app/options.h"
#include "platform/replay/key_recorder.h"
#include "platform/replay/key_script.h"
#include "platform/web/files.h"
#include "platform/web/host.h"
#include "platform/web/web_platform.h"
#include "scores/high_score_file.h"
#include "scores/written_entries.h"

namespace {

using coilix::EXIT_BAD_USAGE;

// In the page's memory, apart from the saved files; the page offers it for
// download (web/host.js).
constexpr const char* RECORDING_PATH = "/recording.keys";

// Hands the page the table a ranked run left in its folder (the current
// directory, which the page made empty and keeps in memory only), for the
// submission. False, with the reason reported, when it cannot be read.
bool claim_ranked_table() {
    const coilix::FileReadResult file =
        coilix::read_saved_file(coilix::HIGH_SCORE_FILE, coilix::HIGH_SCORE_TABLE_BYTES);
    if (file.status == coilix::FileReadStatus::cannot_open) {
        return true;  // the run left no score
    }
    if (file.status != coilix::FileReadStatus::ok) {
        coilix::report("cannot read the ranked run's high scores: " + file.error);
        return false;
    }
    for (const coilix::WrittenEntry& entry :
         coilix::written_entries(coilix::table_from_bytes(file.bytes))) {
        coilix::web::claim_entry(entry.level, entry.place, entry.name.data(),
                                 static_cast<int>(entry.name.size()), entry.score);
    }
    return true;
}

int run(const coilix::PageOptions& options) {
    std::optional<coilix::KeyScript> script;
    if (options.script_path) {
        script = coilix::load_script_or_report(*options.script_path);
        if (!script) {
            return EXIT_BAD_USAGE;
        }
    }
    const coilix::KeyScript no_script;
    const std::int64_t epoch_s =
        coilix::game_epoch_s(options.epoch_s, script ? *script : no_script);
    if (!options.replay) {
        // The game is recorded as it is played, for the page's download: its
        // clock starts now, or where a replayed script's does, as the
        // window's --record.
        const std::int64_t live_epoch_s =
            script ? epoch_s
                   : coilix::game_epoch_s(options.epoch_s, no_script,
                                          static_cast<std::int64_t>(std::time(nullptr)));
        std::string error;
        std::shared_ptr<coilix::KeyRecorder> recorder =
            coilix::KeyRecorder::open(RECORDING_PATH, live_epoch_s, error);
        if (!recorder) {
            coilix::report(error);
            if (options.ranked) {
                return coilix::EXIT_FAILURE_STATUS;  // a ranked run is its recording
            }
        }
        auto platform = coilix::open_web_platform({std::move(script), live_epoch_s, recorder});
        const int status = coilix::launch_game(*platform);
        if (!options.ranked || status != 0) {
            return status;
        }
        // A recording cut short must not be submitted as the whole game.
        if (recorder->failed() || !claim_ranked_table()) {
            return coilix::EXIT_FAILURE_STATUS;
        }
        return status;
    }
    coilix::WebReplayOptions replay_options;
    replay_options.script = std::move(*script);
    replay_options.epoch_s = epoch_s;
    replay_options.shot_times_ms = options.shot_times_ms;
    replay_options.max_ms = options.max_ms;
    replay_options.tone_log_path = options.tone_log_path;
    std::string error;
    auto replay = coilix::open_web_replay(std::move(replay_options), error);
    if (!replay) {
        coilix::report(error);
        return EXIT_BAD_USAGE;
    }
    return coilix::launch_game(replay->platform(), [&](const coilix::FrameBuffer& final_frame) {
        replay->finish(final_frame);
        return std::string();
    });
}

}  // namespace

int main(int argc, char** argv) {
    coilix::prepare_saved_files();
    auto parsed = coilix::parse_page_options(std::vector<std::string>(argv + 1, argv + argc));
    int status = EXIT_BAD_USAGE;
    std::string tone_log_path;
    if (const auto* error = std::get_if<coilix::OptionError>(&parsed)) {
        coilix::report(error->message);
    } else {
        const auto& options = std::get<coilix::PageOptions>(parsed);
        tone_log_path = options.tone_log_path;
        status = run(options);
    }
    coilix::web::run_finished(status, tone_log_path.c_str());
    return status;
}
