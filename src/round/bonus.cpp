#include "round/bonus.h"

#include "round/mongooses.h"
#include "round/status_line.h"
#include "screen/layout.h"

namespace coilix {

namespace {

constexpr std::uint8_t BONUS_POINTS = 10;
// "BONUS" flashes green then red nine times, each colour to its own note of
// the alarm and for FLASH_MS.
constexpr int BONUS_FLASHES = 9;
constexpr int FLASH_MS = 50;
constexpr int GREEN_FLASH_HZ = 650;
constexpr int RED_FLASH_HZ = 550;
constexpr int GREEN = 1;
constexpr int RED = 2;
constexpr int MESSAGE_X = 142;

}  // namespace

void check_bonus(Machine& machine, const GameSettings& settings, Board& board, RoundState& round) {
    if (round.rabbits_since_bonus != level_row(settings.level).rabbits_per_bonus) {
        return;
    }
    award_bonus(machine, settings.sound_on, round.score, BONUS_POINTS);
    round.rabbits_since_bonus = 0;
    clear_mongooses(machine, settings, board, round);
    // The BONUS message has wiped the status line.
    show_status(machine, settings.level, round);
}

// "BONUS" flashes green and red in the message bar to a two-note alarm.
void award_bonus(Machine& machine, std::uint8_t sound_on, std::int32_t& score,
                 std::uint8_t points) {
    const bool sound = sound_on != 0;
    score += points;
    for (int flash = 0; flash < BONUS_FLASHES; ++flash) {
        if (sound) {
            tone_start(machine, GREEN_FLASH_HZ);
        }
        show_message(machine, MESSAGE_X, GREEN, "BONUS");
        wait_ms(machine, FLASH_MS);
        if (sound) {
            tone_start(machine, RED_FLASH_HZ);
        }
        show_message(machine, MESSAGE_X, RED, "BONUS");
        wait_ms(machine, FLASH_MS);
    }
    tone_stop(machine);
}

}  // namespace coilix
