#pragma once

#include <cstdint>

namespace coilix {

enum class Direction : std::uint8_t {
    DIR_UP = 0,
    DIR_RIGHT = 1,
    DIR_DOWN = 2,
    DIR_LEFT = 3,
    DIR_STOP = 4
};

inline constexpr std::uint8_t dir_number(Direction d) {
    return static_cast<std::uint8_t>(d);
}

// One cell of the snake. The ring runs from the oldest node (the tail) by
// `next` to the newest (the head), whose `next` is the tail again.
struct SnakeNode {
    std::uint8_t x{0};
    std::uint8_t y{0};
    Direction dir{Direction::DIR_RIGHT};
    std::uint8_t piece{0};    // the body piece drawn at this cell
    std::uint8_t visible{1};  // 0: passed underground, nothing drawn or marked
    SnakeNode* next{nullptr};
};

// The snake's nodes, owned: whatever is left when the ring goes away (a round
// ended by closing the window, a test) is freed with it. The links stay plain
// pointers inside the nodes because the rules walk them from the head.
class SnakeRing {
  public:
    SnakeRing() = default;
    ~SnakeRing() { clear(); }
    SnakeRing(const SnakeRing&) = delete;
    SnakeRing& operator=(const SnakeRing&) = delete;

    bool empty() const { return head_ == nullptr; }
    // The newest node; its `next` is the tail. Null when empty.
    SnakeNode* head() { return head_; }
    const SnakeNode* head() const { return head_; }
    SnakeNode* tail() { return head_ == nullptr ? nullptr : head_->next; }
    const SnakeNode* tail() const { return head_ == nullptr ? nullptr : head_->next; }

    // A new node with the fields of `node` goes between the head and the tail
    // and becomes the head: the snake is one node longer. When no memory is
    // left for it the program ends (ProgramEnd, status 1) and the ring stays
    // as it was.
    SnakeNode& grow_at_head(const SnakeNode& node);

    // The tail becomes the head, to be moved to the head's new cell: the
    // snake moves on without growing.
    SnakeNode& step_tail_to_head();

    // Take one node out and free it, returning its fields (with `next` null).
    // The death animation takes the head, then the tail again and again.
    SnakeNode release_head();
    SnakeNode release_tail();

    void clear();

  private:
    SnakeNode* head_{nullptr};
};

}  // namespace coilix
