#pragma once

#include "screen/machine.h"
#include "state/game.h"
#include "state/game_settings.h"
#include "state/snake_ring.h"

namespace coilix {

// The end of the round: animation, place in the table, victory or a key.
void end_round(Game& game);
// Every node of the snake turns into a mongoose, one at a time, and is freed.
void play_death_animation(Machine& machine, const GameSettings& settings, SnakeRing& snake);

}  // namespace coilix
