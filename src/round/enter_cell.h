#pragma once

#include "screen/machine.h"
#include "state/game_settings.h"
#include "state/round_state.h"

namespace coilix {

// What the head meets in the cell it has just moved to (head_x, head_y):
// empty ground, its own body, a mongoose, a rabbit or a hole, above ground or
// underground.
void enter_cell(Machine& machine, const GameSettings& settings, Board& board, RoundState& round);

// The head takes over the oldest node (the old tail or the spare) at its new cell.
void advance_head(RoundState& round, std::uint8_t visible);

// Above ground on a rabbit: the snake grows by one node and the rabbit goes elsewhere.
void eat_rabbit(Machine& machine, const GameSettings& settings, Board& board, RoundState& round);

// Any hole leads down or up; the marked hole catches its owner or bites.
void enter_hole(Machine& machine, const GameSettings& settings, Board& board, RoundState& round);

}  // namespace coilix
