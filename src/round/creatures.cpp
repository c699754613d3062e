#include "round/creatures.h"

namespace coilix {

void place_rabbit(Game& /*game*/, int /*slot*/, bool /*on_board*/) {}
void step_mongoose(Game& /*game*/, int /*slot*/, bool /*on_board*/) {}
void draw_holes(Game& /*game*/) {}
void clear_mongooses(Game& /*game*/) {}
void bite_sound(Game& /*game*/) {}
void catch_sound(Game& /*game*/) {}

}  // namespace coilix
