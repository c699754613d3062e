#include "round/steering.h"

#include "screen/keyboard.h"

namespace coilix {

std::uint8_t read_scan_code(Game& game) { return read_bios_key(game.machine).scan_code; }

KeyIndex key_index(Game& /*game*/, std::uint8_t /*scan_code*/) { return KeyIndex::KEY_OTHER; }

std::uint8_t steer(Game& /*game*/, std::uint8_t piece) { return piece; }

}  // namespace coilix
