#pragma once

// Which rules version the service issues runs under and judges by: the one
// of the game program it verifies with, read from that program.

#include <string>
#include <variant>

namespace coilix::scores {

// Runs `GAME --rules-version` and reads the number it prints; on failure a
// reason a person can read.
std::variant<int, std::string> rules_of_game(const std::string& game_path);

// The game program the service uses when none is configured: the one built
// alongside it, when it is still there; empty otherwise.
std::string built_game();

// The rules version linked into this program.
int linked_rules();

}  // namespace coilix::scores
