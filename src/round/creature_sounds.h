#pragma once

#include <cstdint>

#include "screen/machine.h"

namespace coilix {

// Both are silent unless sound_on is set.
void bite_sound(Machine& machine, std::uint8_t sound_on);
void catch_sound(Machine& machine, std::uint8_t sound_on);

}  // namespace coilix
