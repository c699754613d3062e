#include "scores/score_rank.h"

namespace coilix {

// The first place whose score is strictly lower: an equal score goes below
// the older entry, and a score equal to the tenth does not enter.
int score_rank(const HighScoreTable& scores, int level, std::int32_t score) {
    for (int place = 0; place < HIGH_SCORE_PLACES; ++place) {
        if (entry_score(scores, level, place) < score) {
            return place;
        }
    }
    return HIGH_SCORE_PLACES;
}

}  // namespace coilix
