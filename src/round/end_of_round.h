#pragma once

#include "state/game.h"

namespace coilix {

// The end of the round: animation, place in the table, victory or a key.
void end_round(Game& game);
void play_death_animation(Game& game);

}  // namespace coilix
