#pragma once

#include <cstdint>

#include "screen/image.h"
#include "screen/machine.h"
#include "state/game_settings.h"
#include "state/high_score_table.h"
#include "state/round_state.h"

namespace coilix {

// The one program state. Only the loops that run the program (the menu, a
// round, its end) take it whole; each rule they call takes the records it
// uses, in the order they stand here (the machine, or just its platform or
// screen, first), then its own values.
struct Game {
    explicit Game(Platform& platform) : machine(platform) {}
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    Machine machine;
    GameSettings settings{};
    Image saved_title_area{};  // SavedTitleArea: the snake's head of the title
    HighScoreTable scores{};
    Board board{};
    RoundState round{};
};

}  // namespace coilix
