// How the game thread and the audio thread hand things to each other without
// locks: the queue of changes, the published audio clock, and what happens
// when the audio thread falls behind.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <thread>
#include <vector>

#include "platform/speaker/shared_snapshot.h"
#include "platform/speaker/speaker_model.h"
#include "platform/speaker/spsc_queue.h"

namespace coilix {
namespace {

TEST(SpscQueue, KeepsOrderAcrossThreadsAndRefusesWhenFull) {
    SpscQueue<std::uint64_t, 64> queue;
    for (std::uint64_t i = 0; i < 64; ++i) {
        ASSERT_TRUE(queue.try_push(i));
    }
    EXPECT_FALSE(queue.try_push(64)) << "a full queue takes nothing";
    for (std::uint64_t i = 0; i < 64; ++i) {
        ASSERT_NE(queue.front(), nullptr);
        ASSERT_EQ(*queue.front(), i);
        queue.pop();
    }
    EXPECT_EQ(queue.front(), nullptr);

    constexpr std::uint64_t COUNT = 200'000;
    std::thread producer([&] {
        for (std::uint64_t i = 0; i < COUNT;) {
            if (queue.try_push(i)) {
                ++i;
            } else {
                std::this_thread::yield();
            }
        }
    });
    std::uint64_t expected = 0;
    bool in_order = true;
    while (expected < COUNT) {
        if (const std::uint64_t* item = queue.front()) {
            in_order = in_order && *item == expected;
            queue.pop();
            ++expected;
        } else {
            std::this_thread::yield();
        }
    }
    producer.join();
    EXPECT_TRUE(in_order);
}

struct Triple {
    std::int64_t a{0};
    double b{0.0};
    std::int64_t c{0};
};

TEST(SharedSnapshot, ReadersNeverSeeAHalfWrittenValue) {
    SharedSnapshot<Triple> shared;
    constexpr std::int64_t COUNT = 200'000;
    std::thread writer([&] {
        for (std::int64_t n = 1; n <= COUNT; ++n) {
            shared.store(Triple{n, static_cast<double>(n) * 0.5, -n});
        }
    });
    std::int64_t last = 0;
    bool consistent = true;
    bool forward = true;
    while (last < COUNT) {
        const Triple t = shared.load();
        consistent = consistent && t.b == static_cast<double>(t.a) * 0.5 && t.c == -t.a;
        forward = forward && t.a >= last;
        last = t.a;
    }
    writer.join();
    EXPECT_TRUE(consistent);
    EXPECT_TRUE(forward);
}

// An audio device that stalls while the game plays a burst longer than the
// queue: steps from the middle are lost, but the speaker ends as the game
// left it, and it never blocks the game.
TEST(SpeakerModel, BurstIntoAFullQueueEndsOnTheGamesLastCall) {
    SpeakerSettings settings;
    settings.speaker_band = false;
    SpeakerModel model(settings);
    std::vector<float> buffer(256);
    model.render(buffer, 0.0);  // the device starts, then stalls

    const int burst = static_cast<int>(SpeakerModel::QUEUE_CAPACITY) + 500;
    for (int i = 0; i < burst; ++i) {
        model.start_tone(2000 + i % 1000, 10.0, 6.0);
    }
    model.stop_tone(10.0, 6.0);
    EXPECT_GT(model.stats().lost_changes, 0);

    // The device comes back: everything queued plays, then the stop.
    double now_ms = 5.333;
    std::vector<float> tail;
    for (int k = 0; k < 100; ++k) {
        model.flush();
        model.render(buffer, now_ms);
        now_ms += 5.333;
        if (k >= 80) {  // past the burst, its instant steps and their lengths
            tail.insert(tail.end(), buffer.begin(), buffer.end());
        }
    }
    const float loudest = *std::max_element(
        tail.begin(), tail.end(), [](float a, float b) { return std::abs(a) < std::abs(b); });
    EXPECT_EQ(loudest, 0.0f) << "the last call was a stop: the speaker must fall silent";
}

}  // namespace
}  // namespace coilix
