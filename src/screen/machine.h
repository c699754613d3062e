#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/platform.h"
#include "screen/graphics.h"
#include "screen/random.h"
#include "screen/sprites.h"

namespace coilix {

// Thrown to end the program from wherever it stands: the player closed the
// window, a scripted run is over, or a failure the program cannot survive.
struct ProgramEnd {
    int exit_status{0};
    std::string message{};  // one line for standard error, or empty
};

// The console's text output on the graphics screen: a cursor over the grid
// of 8 x 8 text cells, column and row counted from 1.
struct Console {
    int column{1};
    int row{1};
    std::uint8_t text_colour{3};
};

// The machine as the game sees it: the screen with the graphics library's
// state, the console, the keyboard, the speaker, the clock and the sprites.
struct Machine {
    explicit Machine(Platform& platform_) : platform(platform_) {}

    Platform& platform;
    Graphics graphics{};
    Console console{};
    // The scan code of an extended key whose 0 was already read as a character.
    std::optional<std::uint8_t> pending_scan_code{};
    Random random{};
    SpriteSet sprite_set{};
    LevelFrames level_frames{};
};

// Shows the screen and waits; ends the program when the run is over.
void wait_ms(Machine& machine, int delay_ms);
void tone_start(Machine& machine, int freq_hz);
void tone_stop(Machine& machine);
std::int64_t clock_seconds(Machine& machine);
// Marks a round's beginning and end for a backend that reports rounds.
void note_round_began(Machine& machine, int level);
void note_round_ended(Machine& machine, std::int32_t score);

}  // namespace coilix
