#include "round/score_rank.h"

#include "state/high_score_table.h"

namespace coilix {

// The first place whose score is strictly lower: an equal score goes below
// the older entry, and a score equal to the tenth does not enter.
int score_rank(const Game& game) {
    for (int place = 0; place < HIGH_SCORE_PLACES; ++place) {
        if (entry_score(game.scores, game.settings.level, place) < game.round.score) {
            return place;
        }
    }
    return HIGH_SCORE_PLACES;
}

}  // namespace coilix
