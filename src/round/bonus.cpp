#include "round/creatures.h"
#include "round/round_end.h"
#include "screen/layout.h"

namespace coilix {

void check_bonus(Game& game) {
    RoundState& round = game.round;
    if (round.rabbits_since_bonus != level_row(game.settings.level).rabbits_per_bonus) {
        return;
    }
    award_bonus(game, 10);
    round.rabbits_since_bonus = 0;
    clear_mongooses(game);
    // The BONUS message has wiped the status line.
    show_status(game);
}

// "BONUS" flashes green and red in the message bar to a two-note alarm.
void award_bonus(Game& game, std::uint8_t points) {
    Machine& machine = game.machine;
    const bool sound = game.settings.sound_on != 0;
    game.round.score += points;
    constexpr int MESSAGE_X = 142;
    constexpr int FLASH_MS = 50;
    for (int flash = 0; flash < 9; ++flash) {
        if (sound) {
            tone_start(machine, 650);
        }
        show_message(machine, MESSAGE_X, 1, "BONUS");
        wait_ms(machine, FLASH_MS);
        if (sound) {
            tone_start(machine, 550);
        }
        show_message(machine, MESSAGE_X, 2, "BONUS");
        wait_ms(machine, FLASH_MS);
    }
    tone_stop(machine);
}

}  // namespace coilix
