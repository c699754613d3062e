#pragma once

#include <cstdint>

#include "state/game.h"

namespace coilix {

// The status line: level, length and score.
void show_status(Game& game);
// The mongoose schedule, once per tick.
void advance_spawn(Game& game);
// The snake came up through the hole whose owner was about to come out.
void catch_mongoose(Game& game);
// The BONUS check, once per tick.
void check_bonus(Game& game);
void award_bonus(Game& game, std::uint8_t points);
// The end of the round: animation, place in the table, victory or a key.
void end_round(Game& game);
void play_death_animation(Game& game);
// The place 0 to 9 the round's score earns in its level's table, or 10.
int score_rank(const Game& game);

}  // namespace coilix
