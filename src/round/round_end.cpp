#include "round/round_end.h"

namespace coilix {

void show_status(Game& /*game*/) {}
void advance_spawn(Game& /*game*/) {}
void catch_mongoose(Game& /*game*/) {}
void check_bonus(Game& /*game*/) {}
void award_bonus(Game& /*game*/, std::uint8_t /*points*/) {}
void end_round(Game& /*game*/) {}
void play_death_animation(Game& /*game*/) {}
int score_rank(const Game& /*game*/) { return 10; }

}  // namespace coilix
