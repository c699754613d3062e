#pragma once

#include "screen/machine.h"
#include "state/game.h"
#include "state/game_settings.h"
#include "state/round_state.h"

namespace coilix {

// How a tick ended.
enum class TickOutcome {
    go_on,    // the snake lives and moves on
    stopped,  // Esc or a reversing key: the round ends before the snake moves
    died      // the tick ran in full and the snake is dead
};

// One tick of the round: a key, the snake's move, the creatures, the
// schedule, the bonus check and the pause.
TickOutcome play_tick(Machine& machine, const GameSettings& settings, Board& board,
                      RoundState& round);

// Plays one round from set-up to its end, victory screen included.
void play_round(Game& game);

}  // namespace coilix
