#include "state/snake_ring.h"

#include <cassert>
#include <new>

#include "screen/machine.h"

namespace coilix {

SnakeNode& SnakeRing::grow_at_head(const SnakeNode& node) {
    // A snake that cannot grow cannot go on: the round has no way to continue
    // without the node, so the program ends where it stands.
    auto* const added = new (std::nothrow) SnakeNode{node};
    if (added == nullptr) {
        throw ProgramEnd{1, "out of memory for the snake"};
    }
    if (head_ == nullptr) {
        added->next = added;
    } else {
        added->next = head_->next;
        head_->next = added;
    }
    head_ = added;
    return *added;
}

SnakeNode& SnakeRing::step_tail_to_head() {
    assert(head_ != nullptr);
    head_ = head_->next;
    return *head_;
}

SnakeNode SnakeRing::release_head() {
    assert(head_ != nullptr);
    SnakeNode* const old_head = head_;
    // Once per round, at its end: walking round to the node before the head
    // costs one pass over the snake.
    SnakeNode* before = old_head;
    while (before->next != old_head) {
        before = before->next;
    }
    if (before == old_head) {
        head_ = nullptr;
    } else {
        before->next = old_head->next;
        head_ = before;
    }
    SnakeNode fields = *old_head;
    fields.next = nullptr;
    delete old_head;
    return fields;
}

SnakeNode SnakeRing::release_tail() {
    assert(head_ != nullptr);
    SnakeNode* const old_tail = head_->next;
    if (old_tail == head_) {
        head_ = nullptr;
    } else {
        head_->next = old_tail->next;
    }
    SnakeNode fields = *old_tail;
    fields.next = nullptr;
    delete old_tail;
    return fields;
}

void SnakeRing::clear() {
    while (head_ != nullptr) {
        release_tail();
    }
}

}  // namespace coilix
