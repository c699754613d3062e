#include "round/round_end.h"
#include "scores/high_score_screen.h"
#include "scores/victory_screen.h"
#include "screen/keyboard.h"
#include "screen/layout.h"

namespace coilix {

void end_round(Game& game) {
    play_death_animation(game);
    const int place = score_rank(game);
    if (place < HIGH_SCORE_PLACES) {
        show_victory(game, static_cast<std::uint8_t>(place));
        show_high_scores(game);
    } else {
        // The field stays on the screen until a key; a key pressed during
        // the animation already counts.
        wait_ms(game.machine, 100);
        read_char(game.machine);
    }
}

// Every node of the ring turns into a mongoose, head first, then from the
// tail on, and is released as it goes.
void play_death_animation(Game& game) {
    RoundState& round = game.round;
    if (round.head == nullptr) {
        return;
    }
    // Open the ring before the node that precedes the head: the nodes still
    // to be released then always form a list from round.head, which
    // release_snake can free if the run ends during a wait below.
    SnakeNode* last = round.head;
    while (last->next != round.head) {
        last = last->next;
    }
    last->next = nullptr;

    Machine& machine = game.machine;
    while (round.head != nullptr) {
        SnakeNode* const node = round.head;
        if (game.settings.sound_on != 0) {
            tone_start(machine, 500);
        }
        round.head = node->next;
        paint_cell(machine, node->x, node->y, SPR_MONGOOSE);
        delete node;
        tone_stop(machine);
        wait_ms(machine, 40);
    }
}

}  // namespace coilix
