#include "round/steering.h"

#include "platform/pc_keyboard.h"
#include "screen/keyboard.h"

namespace coilix {

std::uint8_t read_scan_code(Machine& machine) {
    return read_bios_key(machine).scan_code;
}

// All four configured keys are compared in both control modes and in this
// order, so when two of them share a scan code the earlier one wins.
KeyIndex key_index(const GameSettings& settings, Direction& direction, std::uint8_t scan_code) {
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
        direction = Direction::DIR_STOP;
        return KeyIndex::KEY_ESC;
    }
    return KeyIndex::KEY_OTHER;
}

std::uint8_t steer(Machine& machine, const GameSettings& settings, Direction& direction,
                   std::uint8_t piece) {
    const KeyIndex key = key_index(settings, direction, read_scan_code(machine));
    if (key == KeyIndex::KEY_ESC || key == KeyIndex::KEY_OTHER) {
        return piece;
    }
    const std::size_t current = dir_number(direction);
    if (current >= FourKeyDirection.size()) {
        return piece;  // the round is already over
    }
    if (settings.control_mode == CONTROL_FOUR_KEYS) {
        const std::size_t k = static_cast<std::size_t>(key);
        // The new direction is stored before it is tested: a reversing key stops the round.
        direction = FourKeyDirection[current][k];
        if (direction == Direction::DIR_STOP) {
            return piece;
        }
        return FourKeyPiece[current][k];
    }
    if (key == KeyIndex::KEY_UP || key == KeyIndex::KEY_DOWN) {
        return piece;  // not steering keys in two-key mode
    }
    const std::size_t turn = key == KeyIndex::KEY_LEFT ? 0 : 1;
    direction = TwoKeyDirection[current][turn];
    return TwoKeyPiece[current][turn];
}

}  // namespace coilix
