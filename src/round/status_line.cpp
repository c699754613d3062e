#include "round/status_line.h"

#include "screen/console.h"
#include "screen/layout.h"

namespace coilix {

// Printed at a text cell, so it shares the message bar's pixel rows: a
// message wipes it and the BONUS prints it again.
void show_status(Game& game) {
    print_at(game.machine, 1, StatusLineRow, " Level %i  Length %i  Score %i  ",
             {game.settings.level, game.round.length, game.round.score});
}

}  // namespace coilix
