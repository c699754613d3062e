#pragma once

#include <cstdint>

#include "shell/game.h"

namespace coilix {

// The class of a steering key; 0 to 3 equal the Direction of its four-key meaning.
enum class KeyIndex : std::uint8_t {
    KEY_UP = 0,
    KEY_RIGHT = 1,
    KEY_DOWN = 2,
    KEY_LEFT = 3,
    KEY_ESC = 4,
    KEY_OTHER = 5
};

// Waits for the next key from the keyboard service and returns its scan code.
std::uint8_t read_scan_code(Game& game);

// Classifies a scan code against the configured keys (up, right, down, left,
// then Esc, which also sets the direction to DIR_STOP).
KeyIndex key_index(Game& game, std::uint8_t scan_code);

// Reads one key and returns the body piece for the neck; may change direction.
std::uint8_t steer(Game& game, std::uint8_t piece);

}  // namespace coilix
