#pragma once

#include <cstdint>

#include "state/round_state.h"
#include "state/game.h"

namespace coilix {

// A rabbit for which a full field had no empty cell waits off the field, in
// column 0, until its next move is due.
inline constexpr std::uint8_t RABBIT_OFF_FIELD_X = 0;

inline bool rabbit_on_field(const RabbitSlot& rabbit) {
    return rabbit.x != RABBIT_OFF_FIELD_X;
}

// Puts rabbit `slot` on a random empty cell; on_board: take it off its cell first.
void place_rabbit(Game& game, int slot, bool on_board);
// One random step of mongoose `slot`; on_board false for its first step out of a hole.
void step_mongoose(Game& game, int slot, bool on_board);
// True when a mongoose at (x, y) has somewhere to go: one of the nine targets
// around it (its own cell included) lies off the field or is empty or snake.
bool mongoose_can_step(const Board& board, int x, int y);
// Draws the four holes by copying, the selected one as occupied.
void draw_holes(Game& game);
// The BONUS's removal of every mongoose (not on level 1).
void clear_mongooses(Game& game);
void bite_sound(Game& game);
void catch_sound(Game& game);

}  // namespace coilix
