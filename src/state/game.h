#pragma once

#include <cstdint>

#include "state/round_state.h"
#include "state/high_score_table.h"
#include "screen/image.h"
#include "screen/machine.h"

namespace coilix {

inline constexpr std::uint8_t CONTROL_TWO_KEYS = 0;
inline constexpr std::uint8_t CONTROL_FOUR_KEYS = 1;

// The settings of the run, chosen at the keyboard and never stored.
struct GameSettings {
    std::uint8_t sound_on{1};
    std::uint8_t level{1};
    std::uint8_t control_mode{CONTROL_FOUR_KEYS};
    std::uint8_t key_up{72};
    std::uint8_t key_down{80};
    std::uint8_t key_left{75};
    std::uint8_t key_right{77};
};

// The one program state, passed to every operation of the game.
struct Game {
    explicit Game(Platform& platform) : machine(platform) {}
    ~Game();
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    Machine machine;
    GameSettings settings{};
    Image saved_title_area{};  // SavedTitleArea: the snake's head of the title
    HighScoreTable scores{};
    Board board{};
    RoundState round{};
};

// Releases a snake ring left over by a round that did not reach its end.
void release_snake(RoundState& round);

}  // namespace coilix
