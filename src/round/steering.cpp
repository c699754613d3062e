#include "round/steering.h"

#include "platform/pc_keyboard.h"
#include "screen/keyboard.h"

namespace coilix {

std::uint8_t read_scan_code(Machine& machine) {
    return read_bios_key(machine).scan_code;
}

// All four configured keys are compared in both control modes and in this
// order, so when two of them share a scan code the earlier one wins.
KeyIndex key_index(Game& game, std::uint8_t scan_code) {
    const GameSettings& settings = game.settings;
    if (scan_code == settings.key_up) {
        return KeyIndex::KEY_UP;
    }
    if (scan_code == settings.key_right) {
        return KeyIndex::KEY_RIGHT;
    }
    if (scan_code == settings.key_down) {
        return KeyIndex::KEY_DOWN;
    }
    if (scan_code == settings.key_left) {
        return KeyIndex::KEY_LEFT;
    }
    if (scan_code == scan::ESC) {
        game.round.direction = Direction::DIR_STOP;
        return KeyIndex::KEY_ESC;
    }
    return KeyIndex::KEY_OTHER;
}

std::uint8_t steer(Game& game, std::uint8_t piece) {
    const KeyIndex key = key_index(game, read_scan_code(game.machine));
    if (key == KeyIndex::KEY_ESC || key == KeyIndex::KEY_OTHER) {
        return piece;
    }
    const std::size_t current = dir_number(game.round.direction);
    if (current >= FourKeyDirection.size()) {
        return piece;  // the round is already over
    }
    if (game.settings.control_mode == CONTROL_FOUR_KEYS) {
        const std::size_t k = static_cast<std::size_t>(key);
        // The new direction is stored before it is tested: a reversing key stops the round.
        game.round.direction = FourKeyDirection[current][k];
        if (game.round.direction == Direction::DIR_STOP) {
            return piece;
        }
        return FourKeyPiece[current][k];
    }
    if (key == KeyIndex::KEY_UP || key == KeyIndex::KEY_DOWN) {
        return piece;  // not steering keys in two-key mode
    }
    const std::size_t turn = key == KeyIndex::KEY_LEFT ? 0 : 1;
    game.round.direction = TwoKeyDirection[current][turn];
    return TwoKeyPiece[current][turn];
}

}  // namespace coilix
