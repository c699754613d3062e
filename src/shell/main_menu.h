#pragma once

#include "state/game.h"

namespace coilix {

// Start-up, then the main menu until the player quits. Ends by returning.
void run_main_menu(Game& game);

}  // namespace coilix
