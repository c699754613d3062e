#pragma once

#include <cstdint>

#include "platform/pc_keyboard.h"

namespace coilix {

inline constexpr std::uint8_t CONTROL_TWO_KEYS = 0;
inline constexpr std::uint8_t CONTROL_FOUR_KEYS = 1;

// The steering keys the run starts with, which Esc also gives back at the key
// set-up: the numeric keypad's 8, 2, 4 and 6 (the cursor keys share their
// scan codes) and, for the two turns, its 1 and 2.
inline constexpr std::uint8_t DEFAULT_KEY_UP = scan::UP;
inline constexpr std::uint8_t DEFAULT_KEY_DOWN = scan::DOWN;
inline constexpr std::uint8_t DEFAULT_KEY_LEFT = scan::LEFT;
inline constexpr std::uint8_t DEFAULT_KEY_RIGHT = scan::RIGHT;
inline constexpr std::uint8_t DEFAULT_TURN_LEFT = scan::END;
inline constexpr std::uint8_t DEFAULT_TURN_RIGHT = scan::DOWN;

// The settings of the run, chosen at the keyboard and never stored.
struct GameSettings {
    std::uint8_t sound_on{1};
    std::uint8_t level{1};
    std::uint8_t control_mode{CONTROL_FOUR_KEYS};
    std::uint8_t key_up{DEFAULT_KEY_UP};
    std::uint8_t key_down{DEFAULT_KEY_DOWN};
    std::uint8_t key_left{DEFAULT_KEY_LEFT};
    std::uint8_t key_right{DEFAULT_KEY_RIGHT};
};

}  // namespace coilix
