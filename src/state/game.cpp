/*
 * Frees the snake's nodes with the game, reading each link before its node is deleted and stopping
 * at the first node or null.
 */
#include "state/game.h"

namespace coilix {

Game::~Game() {
    release_snake(round);
}

void release_snake(RoundState& round) {
    SnakeNode* const first = round.head;
    if (first == nullptr) {
        return;
    }
    SnakeNode* node = first;
    do {
        SnakeNode* const next = node->next;
        delete node;
        node = next;
    } while (node != nullptr && node != first);
    round.head = nullptr;
}

}  // namespace coilix
