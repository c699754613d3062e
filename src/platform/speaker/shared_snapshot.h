#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace coilix {

// A small value that one thread publishes and others read, where the writer
// must never wait (the audio thread): a sequence lock. The writer bumps the
// sequence to odd, stores, bumps it to even; a reader copies and tries again
// if the sequence moved meanwhile. Stored as atomic words, so that the copy a
// reader throws away is no data race either.
template <typename T>
class SharedSnapshot {
    static_assert(std::is_trivially_copyable_v<T>, "the value is copied byte for byte");
    static constexpr std::size_t WORDS =
        (sizeof(T) + sizeof(std::uint64_t) - 1) / sizeof(std::uint64_t);

  public:
    explicit SharedSnapshot(const T& value = T{}) { store(value); }

    // The one writer. Never waits.
    void store(const T& value) {
        std::array<std::uint64_t, WORDS> words{};
        std::memcpy(words.data(), &value, sizeof(T));
        const std::uint32_t sequence = sequence_.load(std::memory_order_relaxed);
        sequence_.store(sequence + 1, std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_release);
        for (std::size_t i = 0; i < WORDS; ++i) {
            words_[i].store(words[i], std::memory_order_relaxed);
        }
        sequence_.store(sequence + 2, std::memory_order_release);
    }

    // Any reader. Repeats only while a store is under way, which takes a few
    // nanoseconds.
    T load() const {
        std::array<std::uint64_t, WORDS> words{};
        for (;;) {
            const std::uint32_t before = sequence_.load(std::memory_order_acquire);
            for (std::size_t i = 0; i < WORDS; ++i) {
                words[i] = words_[i].load(std::memory_order_relaxed);
            }
            std::atomic_thread_fence(std::memory_order_acquire);
            const std::uint32_t after = sequence_.load(std::memory_order_relaxed);
            if (before == after && before % 2 == 0) {
                break;
            }
        }
        T value;
        std::memcpy(static_cast<void*>(&value), words.data(), sizeof(T));
        return value;
    }

  private:
    std::atomic<std::uint32_t> sequence_{0};
    std::array<std::atomic<std::uint64_t>, WORDS> words_{};
};

}  // namespace coilix
