#include "round/status_line.h"

#include "screen/console.h"
#include "screen/layout.h"

namespace coilix {

// Printed at a text cell, so it shares the message bar's pixel rows: a
// message wipes it and the BONUS prints it again.
void show_status(Machine& machine, int level, const RoundState& round) {
    print_at(machine, 1, StatusLineRow, " Level %i  Length %i  Score %i  ",
             {level, round.length, round.score});
}

}  // namespace coilix
