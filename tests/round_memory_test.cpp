// A snake node that cannot be had ends the program with status 1 and one
// line, and leaves no node behind: at set-up and when a rabbit is eaten.
#include <gtest/gtest.h>

#include <cstddef>
#include <new>

#include "round/snake.h"
#include "round_fixture.h"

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
            set_up_round(f.game);
            ADD_FAILURE() << "set-up went on without its node";
        } catch (const ProgramEnd& end) {
            EXPECT_EQ(end.exit_status, 1);
            EXPECT_EQ(end.message, "out of memory for the snake");
        }
        nothrow_allocations_until_failure = -1;
        // The nodes made so far hang from round.head and go with the game
        // (LeakSanitizer checks that in the sanitizer build).
        if (failing == 0) {
            EXPECT_EQ(f.round().head, nullptr);
        } else {
            EXPECT_NE(f.round().head, nullptr);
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

TEST(RoundMemory, MakeNodeSetsItsFiveFields) {
    SnakeNode* const node = make_node(63, 37, Direction::DIR_LEFT, SPR_BEND_NW, 0);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->x, 63);
    EXPECT_EQ(node->y, 37);
    EXPECT_EQ(node->dir, Direction::DIR_LEFT);
    EXPECT_EQ(node->piece, SPR_BEND_NW);
    EXPECT_EQ(node->visible, 0);
    delete node;
}

}  // namespace
}  // namespace coilix
