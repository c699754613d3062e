#include "round/end_of_round.h"

#include "scores/high_score_screen.h"
#include "scores/score_rank.h"
#include "scores/victory_screen.h"
#include "screen/keyboard.h"
#include "screen/layout.h"

namespace coilix {

namespace {

// The death animation: one click and one step for each node.
constexpr int DEATH_TONE_HZ = 500;
constexpr int DEATH_STEP_MS = 40;
// Lets the last picture of the animation stand before a key can end it.
constexpr int AFTER_ANIMATION_MS = 100;

}  // namespace

void end_round(Game& game) {
    play_death_animation(game.machine, game.settings, game.round.snake);
    const int place = score_rank(game.scores, game.settings.level, game.round.score);
    if (place < HIGH_SCORE_PLACES) {
        show_victory(game.machine, game.settings, game.saved_title_area, game.scores,
                     game.round.score, static_cast<std::uint8_t>(place));
        show_high_scores(game.machine, game.settings, game.scores);
    } else {
        // The field stays on the screen until a key; a key pressed during
        // the animation already counts.
        wait_ms(game.machine, AFTER_ANIMATION_MS);
        read_char_waiting_silently(game.machine);
    }
}

// Every node of the ring turns into a mongoose, head first, then from the
// tail on, and is released as it goes; the ring frees the rest if the run
// ends during a wait.
void play_death_animation(Machine& machine, const GameSettings& settings, SnakeRing& snake) {
    bool head_first = true;
    while (!snake.empty()) {
        if (settings.sound_on != 0) {
            tone_start(machine, DEATH_TONE_HZ);
        }
        const SnakeNode node = head_first ? snake.release_head() : snake.release_tail();
        head_first = false;
        paint_cell(machine, node.x, node.y, SPR_MONGOOSE);
        tone_stop(machine);
        wait_ms(machine, DEATH_STEP_MS);
    }
}

}  // namespace coilix
