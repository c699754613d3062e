#pragma once

namespace coilix {

// The game's rules as one number, for ranked runs: a recording is judged
// only by a build with the same number, so this goes up with every change
// that could make the same keys and epoch end in another high-score table
// (a rule, a timing, the random numbers, the table's file). Changes to the
// window, the sound or the options leave it alone.
inline constexpr int RULES_VERSION = 1;

}  // namespace coilix
