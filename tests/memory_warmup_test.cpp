#include "platform/window/memory_warmup.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <vector>

namespace coilix {
namespace {

// The window's pixels may already hold a picture when they are warmed up:
// the warm-up must leave every byte as it was, at the edges of a range that
// neither starts nor ends on a page as well as inside it.
TEST(MemoryWarmupTest, LeavesTheContentsAsTheyWere) {
    std::vector<std::uint8_t> memory(3 * 4096 + 123);
    std::iota(memory.begin(), memory.end(), std::uint8_t{7});
    const std::vector<std::uint8_t> before = memory;
    MemoryWarmup warmup;
    warmup.start(memory.data() + 5, memory.size() - 5);
    warmup.finish();
    EXPECT_EQ(memory, before);
}

// A second start waits for the first; finishing twice, or never starting,
// is harmless; the destructor waits for a warm-up still under way.
TEST(MemoryWarmupTest, StartsFinishesAndEndsInAnyOrder) {
    std::vector<std::uint8_t> first(64 * 4096, 1);
    std::vector<std::uint8_t> second(1, 2);
    {
        MemoryWarmup warmup;
        warmup.finish();
        warmup.start(first.data(), first.size());
        warmup.start(second.data(), second.size());
        warmup.finish();
        warmup.finish();
        warmup.start(first.data(), first.size());
    }
    EXPECT_EQ(first, std::vector<std::uint8_t>(64 * 4096, 1));
    EXPECT_EQ(second, std::vector<std::uint8_t>(1, 2));
}

}  // namespace
}  // namespace coilix
