#pragma once

#include "state/game.h"

namespace coilix {

// How a tick ended.
enum class TickOutcome {
    go_on,    // the snake lives and moves on
    stopped,  // Esc or a reversing key: the round ends before the snake moves
    died      // the tick ran in full and the snake is dead
};

// One tick of the round: a key, the snake's move, the creatures, the
// schedule, the bonus check and the pause.
TickOutcome play_tick(Game& game);

// Plays one round from set-up to its end, victory screen included.
void play_round(Game& game);

}  // namespace coilix
