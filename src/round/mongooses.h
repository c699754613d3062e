#pragma once

#include "screen/machine.h"
#include "state/game_settings.h"
#include "state/round_state.h"

namespace coilix {

// One random step of mongoose `slot`; on_board false for its first step out of a hole.
void step_mongoose(Machine& machine, const GameSettings& settings, Board& board, RoundState& round,
                   int slot, bool on_board);
// True when a mongoose at (x, y) has somewhere to go: one of the nine targets
// around it (its own cell included) lies off the field or is empty or snake.
bool mongoose_can_step(const Board& board, int x, int y);
// The BONUS's removal of every mongoose (not on level 1).
void clear_mongooses(Machine& machine, const GameSettings& settings, Board& board,
                     RoundState& round);

}  // namespace coilix
