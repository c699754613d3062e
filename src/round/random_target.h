#pragma once

#include <optional>

#include "screen/random.h"

namespace coilix {

// Misses after which a random search stops drawing and scans for a cell instead.
inline constexpr long RANDOM_DRAW_LIMIT = 1'000'000;

struct CellTarget {
    int x{0};
    int y{0};
};

// Draws targets until `accept` takes one. `candidate(i)`, i from 0 to
// candidate_count - 1, lists every target the draws can give.
//
// When no candidate is acceptable the search draws nothing and gives nothing,
// so that a full field cannot hang the game. When some are but the draws keep
// missing them (a crowded field), it stops after draw_limit misses and takes
// the first acceptable candidate in a scan from a random start.
template <typename Draw, typename Accept, typename Candidate>
std::optional<CellTarget> draw_target(Random& random, long draw_limit, int candidate_count,
                                      Draw draw, Accept accept, Candidate candidate) {
    bool any_acceptable = false;
    for (int i = 0; i < candidate_count && !any_acceptable; ++i) {
        any_acceptable = accept(candidate(i));
    }
    if (!any_acceptable) {
        return std::nullopt;
    }
    for (long misses = 0; misses < draw_limit; ++misses) {
        const CellTarget target = draw(random);
        if (accept(target)) {
            return target;
        }
    }
    const int start = random.next() % candidate_count;
    for (int i = 0; i < candidate_count; ++i) {
        const CellTarget target = candidate((start + i) % candidate_count);
        if (accept(target)) {
            return target;
        }
    }
    return std::nullopt;
}

}  // namespace coilix
