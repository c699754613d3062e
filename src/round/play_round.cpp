#include "round/play_round.h"

namespace coilix {

void play_round(Game& /*game*/) {}

}  // namespace coilix
