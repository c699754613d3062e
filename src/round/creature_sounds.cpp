#include "round/creature_sounds.h"

namespace coilix {

namespace {

// The bite: a high note, then a sweep down one hertz a step.
constexpr int BITE_NOTE_HZ = 350;
constexpr int BITE_NOTE_MS = 60;
constexpr int BITE_SWEEP_FROM_HZ = 200;
constexpr int BITE_SWEEP_TO_HZ = 101;
constexpr int BITE_SWEEP_STEP_MS = 6;

// The catch: chirps at random pitches from CHIRP_LOW_HZ up, below
// CHIRP_LOW_HZ + CHIRP_SPREAD_HZ, each followed by a short silence.
constexpr int CATCH_CHIRPS = 5;
constexpr int CHIRP_LOW_HZ = 400;
constexpr int CHIRP_SPREAD_HZ = 300;
constexpr int CHIRP_MS = 60;
constexpr int CHIRP_GAP_MS = 10;

}  // namespace

// A short high note, then a falling sweep: the snake has been bitten.
void bite_sound(Machine& machine, std::uint8_t sound_on) {
    if (sound_on == 0) {
        return;
    }
    tone_start(machine, BITE_NOTE_HZ);
    wait_ms(machine, BITE_NOTE_MS);
    for (int freq_hz = BITE_SWEEP_FROM_HZ; freq_hz >= BITE_SWEEP_TO_HZ; --freq_hz) {
        tone_start(machine, freq_hz);
        wait_ms(machine, BITE_SWEEP_STEP_MS);
    }
    tone_stop(machine);
}

// Five random chirps: a mongoose caught in its hole.
void catch_sound(Machine& machine, std::uint8_t sound_on) {
    if (sound_on == 1) {
        for (int chirp = 0; chirp < CATCH_CHIRPS; ++chirp) {
            tone_start(machine, CHIRP_LOW_HZ + machine.random.next() % CHIRP_SPREAD_HZ);
            wait_ms(machine, CHIRP_MS);
            tone_stop(machine);
            wait_ms(machine, CHIRP_GAP_MS);
        }
    }
    tone_stop(machine);
}

}  // namespace coilix
