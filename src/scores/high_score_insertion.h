#pragma once

#include <cstdint>

#include "screen/console.h"
#include "state/high_score_table.h"

namespace coilix {

// Puts a new entry at `place` (0 to 9) of the level's ten: the entries from
// `place` on move down one and the tenth is lost. The name goes in exactly as
// the line input left it (room byte, count, characters, zero), over a name
// cleared only up to its first zero byte, so an entry keeps whatever bytes
// followed that zero. A place of 10 or more changes nothing.
void insert_entry(HighScoreTable& table, int level, std::uint8_t place, const LineBuffer& name,
                  std::int32_t score);

}  // namespace coilix
