#include "round/play_round.h"

#include "round/bonus.h"
#include "round/end_of_round.h"
#include "round/enter_cell.h"
#include "round/mongoose_schedule.h"
#include "round/mongooses.h"
#include "round/rabbits.h"
#include "round/round_setup.h"
#include "round/snake_movement.h"
#include "round/status_line.h"
#include "round/steering.h"
#include "screen/keyboard.h"
#include "screen/layout.h"

namespace coilix {

namespace {

void age_rabbits(Game& game) {
    for (int i = 0; i < RABBIT_COUNT; ++i) {
        RabbitSlot& rabbit = game.round.rabbits[static_cast<std::size_t>(i)];
        ++rabbit.age;
        if (rabbit.age == TUNABLES.rabbit_lifetime) {
            place_rabbit(game, i, true);
        }
    }
}

void age_mongooses(Game& game) {
    for (int i = 0; i < game.round.mongoose_count; ++i) {
        MongooseSlot& mongoose = game.round.mongooses[static_cast<std::size_t>(i)];
        ++mongoose.age;
        if (mongoose.age == TUNABLES.mongoose_step_period) {
            step_mongoose(game, i, true);
        }
    }
}

}  // namespace

TickOutcome play_tick(Game& game) {
    RoundState& round = game.round;
    // One key a tick at most; faster keys wait in the keyboard buffer.
    if (key_waiting(game.machine)) {
        round.pending_piece = steer(game, round.pending_piece);
    }
    if (round.direction == Direction::DIR_STOP) {
        return TickOutcome::stopped;
    }
    tail_step(game);
    neck_step(game);
    move_head(round);
    enter_cell(game);
    // Drawn in every tick, underground and in the tick of death as well.
    draw_cell(game.machine, round.head_x, round.head_y,
              static_cast<std::uint8_t>(SPR_HEAD_UP + dir_number(round.direction)));
    // The rest of the tick runs also when the snake has just died.
    age_rabbits(game);
    age_mongooses(game);
    advance_spawn(game);
    check_bonus(game);
    wait_ms(game.machine, round.tick_ms);
    return round.alive != 0 ? TickOutcome::go_on : TickOutcome::died;
}

void play_round(Game& game) {
    set_up_round(game);
    game.round.score = 0;
    show_status(game.machine, game.settings.level, game.round);
    while (play_tick(game) == TickOutcome::go_on) {
    }
    end_round(game);
}

}  // namespace coilix
