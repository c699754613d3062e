#pragma once

#include "state/game.h"

namespace coilix {

// A loop that runs the round may take the whole game ...
void play_round(Game& game);
// ... a rule may not.
void check_bonus(Game& game);
// Nor one whose parameters run over two lines.
void step_mongoose(Machine& machine, const GameSettings& settings, Board& board, int slot,
                   const Game& game);

}  // namespace coilix
