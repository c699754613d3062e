#pragma once

#include "screen/machine.h"
#include "state/round_state.h"

namespace coilix {

// The status line: level, length and score.
void show_status(Machine& machine, int level, const RoundState& round);

}  // namespace coilix
