#pragma once

#include "state/game.h"

namespace coilix {

void bite_sound(Game& game);
void catch_sound(Game& game);

}  // namespace coilix
