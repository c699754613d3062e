#include "scores/high_score_file.h"

namespace coilix {

void load_scores(Game& /*game*/) {}
void save_scores(Game& /*game*/) {}

}  // namespace coilix
