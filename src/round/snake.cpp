#include "round/snake.h"

#include <new>

#include "screen/machine.h"

namespace coilix {

SnakeNode* make_node(std::uint8_t x, std::uint8_t y, Direction dir, std::uint8_t piece,
                     std::uint8_t visible) {
    // A snake that cannot grow cannot go on: the round has no way to continue
    // without the node, so the program ends where it stands.
    SnakeNode* const node = new (std::nothrow) SnakeNode{};
    if (node == nullptr) {
        throw ProgramEnd{1, "out of memory for the snake"};
    }
    node->x = x;
    node->y = y;
    node->dir = dir;
    node->piece = piece;
    node->visible = visible;
    return node;
}

}  // namespace coilix
