/*
 * Passes timing, sound and round notices on to the platform behind Machine.
 */
#include "screen/machine.h"

namespace coilix {

void wait_ms(Machine& machine, int delay_ms) {
    // Drawing changes only the frame in memory, so it is presented first to be visible during the
    // delay.
    machine.platform.present(machine.graphics.frame);
    if (!machine.platform.wait_ms(delay_ms)) {
        throw ProgramEnd{};
    }
}

void tone_start(Machine& machine, int freq_hz) {
    machine.platform.tone_start(freq_hz);
}

void tone_stop(Machine& machine) {
    machine.platform.tone_stop();
}

std::int64_t clock_seconds(Machine& machine) {
    return machine.platform.clock_seconds();
}

void note_round_began(Machine& machine, int level) {
    machine.platform.round_began(level);
}

void note_round_ended(Machine& machine, std::int32_t score) {
    machine.platform.round_ended(score);
}

}  // namespace coilix
