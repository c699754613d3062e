/*
 * Carries a run from its inputs to an exit status: the backends load a script and settle the clock
 * here, then hand over a platform on which the game is built, run and finished.
 */
#include "app/launch.h"

#include <cstdio>
#include <memory>
#include <utility>
#include <variant>

#include "shell/program.h"
#include "state/game.h"

namespace coilix {

void report(const std::string& message) {
    std::fprintf(stderr, "coilix: %s\n", message.c_str());
}

std::optional<KeyScript> load_script_or_report(const std::string& path) {
    auto loaded = load_key_script(path);
    if (const auto* error = std::get_if<ScriptError>(&loaded)) {
        report(error->message);
        return std::nullopt;
    }
    return std::get<KeyScript>(std::move(loaded));
}

std::int64_t game_epoch_s(std::optional<std::int64_t> asked_s, const KeyScript& script,
                          std::int64_t otherwise_s) {
    return asked_s.value_or(script.epoch_s.value_or(otherwise_s));
}

int launch_game(Platform& platform, const FinishRun& finish) {
    // The game's state holds whole screens: the heap, not the stack, holds it.
    auto game = std::make_unique<Game>(platform);
    const int status = run_program(*game);
    // An empty finish, the default, must not be called: it would throw. The frame belongs to game,
    // which lives until this function returns. A failure replaces whatever status the game ended
    // with.
    if (finish) {
        if (const std::string failure = finish(game->machine.graphics.frame); !failure.empty()) {
            report(failure);
            return EXIT_FAILURE_STATUS;
        }
    }
    return status;
}

}  // namespace coilix
