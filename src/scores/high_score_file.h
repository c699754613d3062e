#pragma once

#include <cstdint>
#include <string_view>

#include "platform/platform.h"
#include "screen/console.h"
#include "state/high_score_table.h"

namespace coilix {

inline constexpr const char* HIGH_SCORE_FILE = "clx.dat";

// The table in clx.dat, loaded at start-up. No file gives empty tables; a
// short file fills the start of the table and leaves the rest empty; bytes
// past the table are ignored. Something at clx.dat that cannot be opened for
// reading (no read permission, a folder, a FIFO) gives empty tables too, with
// one line on standard error: the game goes on and never writes over it. A
// file that opens but cannot be read ends the program: going on would let the
// next save overwrite the scores it holds.
HighScoreTable load_scores(Platform& platform);

// Writes the table to clx.dat after a new entry. The old file is replaced
// only by a complete new one; a read-only clx.dat is never replaced. A save
// that fails says so on standard error, and the game goes on with the new
// entry in memory, to be written by the next save.
void save_scores(Platform& platform, const HighScoreTable& scores);

// Puts the new entry of a round's `score` at `place` of the level's table and
// saves the table, as save_scores does. Where another copy of the game may
// have saved meanwhile (another tab of the page), the entry goes into the
// table as that left it, at the place the score earns there, so that the
// other copy's entry stays; scores then holds that table.
void save_new_entry(Platform& platform, HighScoreTable& scores, int level, std::uint8_t place,
                    const LineBuffer& name, std::int32_t score);

// The line on standard error for a failed save (without the program's prefix).
inline constexpr std::string_view SAVE_FAILED_TEXT = "cannot save the high scores: ";

// Ends the start-up line about a clx.dat that cannot be read.
inline constexpr std::string_view UNREADABLE_FILE_TEXT =
    "; starting with empty high scores, and the file will not be written over";

}  // namespace coilix
