#include "replay_verifier.h"

#include <memory>
#include <utility>

#include "memory_files_platform.h"
#include "platform/replay/key_script.h"
#include "scores/high_score_file.h"
#include "scores/written_entries.h"
#include "shell/program.h"
#include "state/game.h"

namespace coilix::scores {

std::vector<TableEntry> entries_of(const std::vector<std::uint8_t>& clx_dat) {
    std::vector<TableEntry> entries;
    for (WrittenEntry& entry : written_entries(table_from_bytes(clx_dat))) {
        entries.push_back({entry.level, entry.place, std::move(entry.name), entry.score});
    }
    return entries;
}

std::variant<ReplayResult, ReplayFailure> replay_recording(const std::string& recording,
                                                           std::int64_t epoch_s,
                                                           std::int64_t max_game_ms) {
    auto parsed = parse_key_script(recording);
    if (const auto* error = std::get_if<ScriptError>(&parsed)) {
        return ReplayFailure{"the recording is not a key script: " + error->message};
    }
    HeadlessOptions options;
    options.script = std::get<KeyScript>(std::move(parsed));
    options.epoch_s = epoch_s;
    options.max_ms = max_game_ms;
    std::string error;
    auto headless = HeadlessPlatform::open(std::move(options), error);
    if (!headless) {
        return ReplayFailure{error};
    }
    MemoryFilesPlatform platform(*headless);
    auto game = std::make_unique<Game>(platform);
    run_program(*game);
    ReplayResult result;
    result.game_ms = headless->now_ms();
    if (const auto* clx_dat = platform.file(HIGH_SCORE_FILE)) {
        result.table = entries_of(*clx_dat);
    }
    return result;
}

}  // namespace coilix::scores
