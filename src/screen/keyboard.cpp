/*
 * Hands out key presses from the platform, showing the frame before each wait. A key without a
 * character takes two read_char calls, and pending_scan_code carries the second value between
 * them.
 */
#include "screen/keyboard.h"

namespace coilix {

std::uint8_t read_char(Machine& machine) {
    if (machine.pending_scan_code) {
        const std::uint8_t scan_code = *machine.pending_scan_code;
        // Cleared here so that the call after this one waits for a fresh key.
        machine.pending_scan_code.reset();
        return scan_code;
    }
    const KeyPress key = read_bios_key(machine);
    if (key.char_code == 0) {
        machine.pending_scan_code = key.scan_code;
    }
    return key.char_code;
}

KeyPress read_bios_key(Machine& machine) {
    machine.platform.present(machine.graphics.frame);
    const std::optional<KeyPress> key = machine.platform.read_key();
    if (!key) {
        throw ProgramEnd{};
    }
    return *key;
}

std::uint8_t read_char_waiting_silently(Machine& machine) {
    machine.platform.show_waiting_for_key(true);
    const std::uint8_t char_code = read_char(machine);
    machine.platform.show_waiting_for_key(false);
    return char_code;
}

bool key_waiting(Machine& machine) {
    return machine.platform.key_waiting();
}

}  // namespace coilix
