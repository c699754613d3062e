#include "round/creatures.h"

namespace coilix {

// A short high note, then a falling sweep: the snake has been bitten.
void bite_sound(Game& game) {
    if (game.settings.sound_on == 0) {
        return;
    }
    Machine& machine = game.machine;
    tone_start(machine, 350);
    wait_ms(machine, 60);
    for (int freq_hz = 200; freq_hz >= 101; --freq_hz) {
        tone_start(machine, freq_hz);
        wait_ms(machine, 6);
    }
    tone_stop(machine);
}

// Five random chirps: a mongoose caught in its hole.
void catch_sound(Game& game) {
    Machine& machine = game.machine;
    if (game.settings.sound_on == 1) {
        for (int chirp = 0; chirp < 5; ++chirp) {
            tone_start(machine, 400 + machine.random.next() % 300);
            wait_ms(machine, 60);
            tone_stop(machine);
            wait_ms(machine, 10);
        }
    }
    tone_stop(machine);
}

}  // namespace coilix
