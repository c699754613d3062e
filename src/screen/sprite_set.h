#pragma once

#include "screen/machine.h"

namespace coilix {

// Cuts the sprite set and the level frames out of their stored strips, by
// putting each strip on the screen and taking its pieces back with getimage.
void build_sprite_set(Machine& machine);

}  // namespace coilix
