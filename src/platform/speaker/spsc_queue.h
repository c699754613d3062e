#pragma once

#include <array>
#include <atomic>
#include <cstddef>

namespace coilix {

// A queue of fixed capacity between exactly one producing thread and one
// consuming thread. Neither side allocates, locks or waits: a push into a
// full queue fails at once and leaves the choice of what to do to the caller.
// T must be cheap to copy.
template <typename T, std::size_t Capacity>
class SpscQueue {
    static_assert(Capacity >= 2 && (Capacity & (Capacity - 1)) == 0,
                  "the capacity must be a power of two");

  public:
    // Producer only. False when the queue is full; nothing changes then.
    bool try_push(const T& item) {
        const std::size_t tail = tail_.load(std::memory_order_relaxed);
        if (tail - head_.load(std::memory_order_acquire) == Capacity) {
            return false;
        }
        slots_[tail & (Capacity - 1)] = item;
        tail_.store(tail + 1, std::memory_order_release);
        return true;
    }

    // Consumer only. The oldest item, left in the queue; null when empty.
    const T* front() const {
        const std::size_t head = head_.load(std::memory_order_relaxed);
        if (head == tail_.load(std::memory_order_acquire)) {
            return nullptr;
        }
        return &slots_[head & (Capacity - 1)];
    }

    // Consumer only; the queue must not be empty.
    void pop() {
        head_.store(head_.load(std::memory_order_relaxed) + 1, std::memory_order_release);
    }

    static constexpr std::size_t capacity() { return Capacity; }

  private:
    // Apart, so that the two threads do not fight over one cache line.
    alignas(64) std::atomic<std::size_t> head_{0};  // next to read
    alignas(64) std::atomic<std::size_t> tail_{0};  // next to write
    alignas(64) std::array<T, Capacity> slots_{};
};

}  // namespace coilix
