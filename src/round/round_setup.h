#pragma once

#include "screen/machine.h"
#include "state/game_settings.h"
#include "state/round_state.h"

namespace coilix {

// Clears the screen and frames the field, builds the six-cell snake in the top
// row, clears the board, takes the level's values, draws the holes and places
// the five rabbits. Everything of the round is set except the score.
void set_up_round(Machine& machine, const GameSettings& settings, Board& board, RoundState& round);

}  // namespace coilix
