#include "scores/high_score_screen.h"

namespace coilix {

void show_high_scores(Game& /*game*/) {}

}  // namespace coilix
