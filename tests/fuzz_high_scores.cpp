// Any bytes at all as clx.dat: loading them, drawing the high-score screen of
// every level and putting a victory into the table must stay inside the
// program's buffers and keep the table's rules.
//
// A short run is part of the tests when built with -DCOILIX_FUZZ=ON (Clang);
// for a longer one, from whole tables and longer files (new inputs go to the
// first folder, so the seeds stay as they are):
//   mkdir -p corpus
//   build-fuzz/tests/fuzz_high_scores -max_total_time=600 -max_len=1400
//       -len_control=0 corpus tests/fuzz_high_scores_seeds
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "scores/high_score_file.h"
#include "scores/high_score_screen.h"
#include "scores/score_rank.h"
#include "scores/victory_screen.h"
#include "state/game.h"
#include "support/fake_platform.h"

namespace {

using coilix::Game;
using coilix::HIGH_SCORE_ENTRY_BYTES;
using coilix::HIGH_SCORE_LEVELS;
using coilix::HIGH_SCORE_PLACES;
using coilix::HIGH_SCORE_TABLE_BYTES;
using coilix::KeyPress;

void check(bool holds) {
    if (!holds) {
        std::abort();
    }
}

// Every pixel holds a colour number 0 to 3 (or-ing them, as comparing each
// one would cost the fuzzer most of its time).
void check_screen(const Game& game) {
    std::uint8_t bits = 0;
    for (const std::uint8_t colour : game.machine.graphics.frame.pixels) {
        bits = static_cast<std::uint8_t>(bits | colour);
    }
    check(bits <= 3);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    coilix::testing::FakePlatform platform;
    platform.files[coilix::HIGH_SCORE_FILE].assign(data, data + size);
    Game game(platform);

    game.scores = coilix::load_scores(platform);
    std::vector<std::uint8_t> expected(HIGH_SCORE_TABLE_BYTES, 0);
    for (std::size_t i = 0; i < size && i < HIGH_SCORE_TABLE_BYTES; ++i) {
        expected[i] = data[i];
    }
    check(std::vector<std::uint8_t>(game.scores.bytes.begin(), game.scores.bytes.end()) ==
          expected);

    for (int level = 1; level <= HIGH_SCORE_LEVELS; ++level) {
        game.settings.level = static_cast<std::uint8_t>(level);
        platform.keys.push_back(KeyPress{57, ' '});
        coilix::show_high_scores(game.machine, game.settings, game.scores);
        check_screen(game);
    }

    // A victory on a level the input picks, with a score taken from its last bytes.
    const int level = size > 0 ? data[0] % HIGH_SCORE_LEVELS + 1 : 1;
    game.settings.level = static_cast<std::uint8_t>(level);
    std::uint32_t score_bits = 0;
    for (std::size_t i = 0; i < 4 && i < size; ++i) {
        score_bits = score_bits << 8 | data[size - 1 - i];
    }
    game.round.score = static_cast<std::int32_t>(score_bits);
    const int place = coilix::score_rank(game.scores, game.settings.level, game.round.score);
    if (place < HIGH_SCORE_PLACES) {
        const coilix::HighScoreTable before = game.scores;
        for (const char c : {'f', 'u', 'z', 'z', '\r'}) {
            platform.keys.push_back(KeyPress{0, static_cast<std::uint8_t>(c)});
        }
        coilix::show_victory(game.machine, game.settings, game.saved_title_area, game.scores,
                             game.round.score, static_cast<std::uint8_t>(place));
        check_screen(game);
        check(coilix::entry_score(game.scores, level, place) == game.round.score);
        check(coilix::entry_name(game.scores, level, place) == "fuzz");
        // Only the level's entries from the place on have changed.
        const std::size_t first_changed = coilix::entry_offset(level, place);
        const std::size_t level_end =
            coilix::entry_offset(level, 0) + HIGH_SCORE_ENTRY_BYTES * HIGH_SCORE_PLACES;
        for (std::size_t i = 0; i < HIGH_SCORE_TABLE_BYTES; ++i) {
            check(i >= first_changed && i < level_end ? true
                                                      : game.scores.bytes[i] == before.bytes[i]);
        }
        check(platform.files[coilix::HIGH_SCORE_FILE].size() == HIGH_SCORE_TABLE_BYTES);
        platform.keys.push_back(KeyPress{57, ' '});
        coilix::show_high_scores(game.machine, game.settings, game.scores);
        check_screen(game);
    }
    return 0;
}
