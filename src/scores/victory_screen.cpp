#include "scores/victory_screen.h"

namespace coilix {

void show_victory(Game& /*game*/, std::uint8_t /*place*/) {}
void play_victory_animation(Game& /*game*/, int /*x*/, int /*y*/) {}

}  // namespace coilix
