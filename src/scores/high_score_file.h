#pragma once

#include <string_view>

#include "state/game.h"

namespace coilix {

inline constexpr const char* HIGH_SCORE_FILE = "clx.dat";

// Loads clx.dat into the table at start-up. No file (or one that cannot be
// opened) gives empty tables; a short file fills the start of the table and
// leaves the rest empty; bytes past the table are ignored. A file that opens
// but cannot be read ends the program: going on with empty tables would let
// the next save overwrite the scores it holds.
void load_scores(Game& game);

// Writes the table to clx.dat after a new entry. The old file is replaced
// only by a complete new one; a read-only clx.dat is never replaced. A save
// that fails says so on standard error, and the game goes on with the new
// entry in memory, to be written by the next save.
void save_scores(Game& game);

// The line on standard error for a failed save (without the program's prefix).
inline constexpr std::string_view SAVE_FAILED_TEXT = "cannot save the high scores: ";

}  // namespace coilix
