// A snake node that cannot be had ends the program with status 1 and one
// line, and leaves no node behind: at set-up and when a rabbit is eaten.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

#include "round_fixture.h"
#include "state/snake_ring.h"

namespace {

// The snake's nodes are the only nothrow allocations of a round; when armed,
// the n-th one from now fails.
int nothrow_allocations_until_failure = -1;

}  // namespace

void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    if (nothrow_allocations_until_failure == 0) {
        nothrow_allocations_until_failure = -1;
        return nullptr;
    }
    if (nothrow_allocations_until_failure > 0) {
        --nothrow_allocations_until_failure;
    }
    try {
        return ::operator new(size);
    } catch (...) {
        return nullptr;
    }
}

namespace coilix {
namespace {

using testing::RoundFixture;

TEST(RoundMemory, NoNodeForTheSnakeEndsTheProgramWithStatusOneAtSetUp) {
    for (int failing = 0; failing < 6; ++failing) {
        SCOPED_TRACE(::testing::Message() << "node " << failing);
        RoundFixture f;
        nothrow_allocations_until_failure = failing;
        try {
            set_up_round(f.game.machine, f.game.settings, f.game.board, f.game.round);
            ADD_FAILURE() << "set-up went on without its node";
        } catch (const ProgramEnd& end) {
            EXPECT_EQ(end.exit_status, 1);
            EXPECT_EQ(end.message, "out of memory for the snake");
        }
        nothrow_allocations_until_failure = -1;
        // The nodes made so far stay in the ring and go with the game
        // (LeakSanitizer checks that in the sanitizer build).
        if (failing == 0) {
            EXPECT_TRUE(f.round().snake.empty());
        } else {
            EXPECT_FALSE(f.round().snake.empty());
        }
    }
}

TEST(RoundMemory, NoNodeForAnEatenRabbitEndsTheProgramAndKeepsTheRingWhole) {
    RoundFixture f;
    f.set_up();
    f.park_rabbits();
    f.move_rabbit(0, {7, 1});
    nothrow_allocations_until_failure = 0;
    try {
        f.tick();
        ADD_FAILURE() << "the snake grew without a node";
    } catch (const ProgramEnd& end) {
        EXPECT_EQ(end.exit_status, 1);
        EXPECT_EQ(end.message, "out of memory for the snake");
    }
    nothrow_allocations_until_failure = -1;
    EXPECT_EQ(f.ring().size(), 6u);
}

// The ring's own operations, with the order the rules rely on: growing puts
// the new node between head and tail, stepping makes the tail the head, and
// the death animation takes the head, then the tail again and again.
TEST(SnakeRing, GrowStepAndReleaseKeepTheOrderOfTheSnake) {
    SnakeRing ring;
    EXPECT_TRUE(ring.empty());
    EXPECT_EQ(ring.tail(), nullptr);
    const SnakeNode& first = ring.grow_at_head({63, 37, Direction::DIR_LEFT, SPR_BEND_NW, 0});
    EXPECT_EQ(first.next, &first) << "one node is a ring by itself";
    EXPECT_EQ(first.x, 63);
    EXPECT_EQ(first.y, 37);
    EXPECT_EQ(first.dir, Direction::DIR_LEFT);
    EXPECT_EQ(first.piece, SPR_BEND_NW);
    EXPECT_EQ(first.visible, 0);
    for (std::uint8_t x = 2; x <= 4; ++x) {
        ring.grow_at_head({x, 1, Direction::DIR_RIGHT, SPR_BODY_H, 1});
    }
    const auto order = [&ring] {
        std::vector<int> xs;
        const SnakeNode* node = ring.tail();
        do {
            xs.push_back(node->x);
            node = node->next;
        } while (node != ring.tail());
        return xs;
    };
    EXPECT_EQ(order(), (std::vector<int>{63, 2, 3, 4}));
    EXPECT_EQ(ring.head()->x, 4);

    SnakeNode& moved = ring.step_tail_to_head();
    EXPECT_EQ(&moved, ring.head());
    EXPECT_EQ(order(), (std::vector<int>{2, 3, 4, 63}));

    std::vector<int> released{ring.release_head().x};
    while (!ring.empty()) {
        const SnakeNode node = ring.release_tail();
        EXPECT_EQ(node.next, nullptr);
        released.push_back(node.x);
    }
    EXPECT_EQ(released, (std::vector<int>{63, 2, 3, 4}));
    EXPECT_EQ(ring.head(), nullptr);
}

TEST(SnakeRing, ReleasingTheHeadOfALoneNodeEmptiesTheRing) {
    SnakeRing ring;
    ring.grow_at_head({5, 6, Direction::DIR_UP, SPR_BODY_V, 1});
    EXPECT_EQ(ring.release_head().y, 6);
    EXPECT_TRUE(ring.empty());
    // A ring dropped while full frees its nodes (checked by LeakSanitizer).
    SnakeRing full;
    for (std::uint8_t x = 1; x <= 9; ++x) {
        full.grow_at_head({x, 1, Direction::DIR_RIGHT, SPR_BODY_H, 1});
    }
}

}  // namespace
}  // namespace coilix
