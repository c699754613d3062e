/*
 * Runs one round as a series of ticks that share the board and the RoundState. play_round prepares
 * both, repeats play_tick until it reports a stop or a death, then hands over to the end of the
 * round. Within a tick the key sets direction and neck piece, the snake moves, and then the
 * creatures, schedule and bonus follow.
 */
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

// place_rabbit sets the age back to 0, so the equality test matches once per lifetime. A rabbit
// waiting off the field ages too and so gets another try.
void age_rabbits(Machine& machine, Board& board, RoundState& round) {
    for (RabbitSlot& rabbit : round.rabbits) {
        ++rabbit.age;
        if (rabbit.age == TUNABLES.rabbit_lifetime) {
            place_rabbit(machine, board, rabbit, true);
        }
    }
}

void age_mongooses(Machine& machine, const GameSettings& settings, Board& board,
                   RoundState& round) {
    for (int i = 0; i < round.mongoose_count; ++i) {
        MongooseSlot& mongoose = round.mongooses[static_cast<std::size_t>(i)];
        ++mongoose.age;
        if (mongoose.age == TUNABLES.mongoose_step_period) {
            step_mongoose(machine, settings, board, round, i, true);
        }
    }
}

}  // namespace

TickOutcome play_tick(Machine& machine, const GameSettings& settings, Board& board,
                      RoundState& round) {
    // One key a tick at most; faster keys wait in the keyboard buffer.
    if (key_waiting(machine)) {
        // Must precede the move: steer changes the direction by reference and returns the piece
        // neck_step draws. Moving right with up pressed in four-key mode gives DIR_UP and
        // SPR_BEND_NW.
        round.pending_piece = steer(machine, settings, round.direction, round.pending_piece);
    }
    if (round.direction == Direction::DIR_STOP) {
        return TickOutcome::stopped;
    }
    // The tail leaves first, so the head may enter the cell it frees. neck_step needs the old head
    // position, so it runs before move_head.
    tail_step(machine, board, round);
    neck_step(machine, round);
    move_head(round);
    enter_cell(machine, settings, board, round);
    // Drawn in every tick, underground and in the tick of death as well.
    draw_cell(machine, round.head_x, round.head_y,
              static_cast<std::uint8_t>(SPR_HEAD_UP + dir_number(round.direction)));
    // The rest of the tick runs also when the snake has just died.
    age_rabbits(machine, board, round);
    age_mongooses(machine, settings, board, round);
    advance_spawn(machine, settings, board, round);
    check_bonus(machine, settings, board, round);
    wait_ms(machine, round.tick_ms);
    return round.alive != 0 ? TickOutcome::go_on : TickOutcome::died;
}

void play_round(Game& game) {
    set_up_round(game.machine, game.settings, game.board, game.round);
    // set_up_round leaves the score alone, and show_status prints it.
    game.round.score = 0;
    note_round_began(game.machine, game.settings.level);
    show_status(game.machine, game.settings.level, game.round);
    while (play_tick(game.machine, game.settings, game.board, game.round) == TickOutcome::go_on) {
    }
    note_round_ended(game.machine, game.round.score);
    end_round(game);
}

}  // namespace coilix
