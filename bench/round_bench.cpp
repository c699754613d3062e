// Measures the round's tick loop without a backend: a level-5 round with
// mongooses out, sound off, on a platform whose waits return at once. Reports
// ticks a second, the time of one tick's work (median, 99th percentile,
// worst) and the allocations made by ticks, which must be one node per rabbit
// eaten and nothing else.
//
//   round_bench [ticks]      (default 2,000,000)

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

#include "process_cpu.h"
#include "round/play_round.h"
#include "round/round_setup.h"
#include "screen/sprite_set.h"
#include "state/game.h"
#include "support/bot_player.h"

namespace {

// Running total of allocations, raised in the two single-object forms of operator new below; the
// loop in main takes the difference across one tick. Relaxed order is enough because only the
// count matters, and no other data is published through it.
std::atomic<long> allocations{0};

}  // namespace

// Replaces the global operator for the whole program, so allocations made inside the game code and
// the standard containers are counted too. malloc may return null for a size of zero, which would
// look like a failure here, so zero asks for one byte.
void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}
// Passes on to the single-object form and adds nothing itself, so an array counts once, not twice.
void* operator new[](std::size_t size) {
    return operator new(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
    return operator new(size, tag);
}
// Every form of new above takes its memory from malloc, so every form of delete must give it back
// with free. Releases are not counted.
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

using Clock = std::chrono::steady_clock;

// A machine whose waits take no time and whose keys come from the bench's
// own player, one at a time, without allocating.
class InstantPlatform final : public coilix::Platform {
  public:
    // Holds at most one key: main fills or clears it before each tick, and read_key empties it, so
    // a tick can't receive the same key twice.
    std::optional<coilix::KeyPress> next_key{};
    std::int64_t seconds{1000};

    void present(const coilix::FrameBuffer&) override {}
    bool wait_ms(int) override { return true; }
    void tone_start(int) override {}
    void tone_stop() override {}
    bool key_waiting() override { return next_key.has_value(); }
    std::optional<coilix::KeyPress> read_key() override {
        const auto key = next_key;
        next_key.reset();
        return key;
    }
    bool quit_requested() const override { return false; }
    // The clock moves with calls, not with time: the first call gives 1000, the next 1001.
    std::int64_t clock_seconds() override { return seconds++; }
    coilix::FileReadResult read_file(const std::string&, std::size_t) override { return {}; }
    coilix::FileWriteResult replace_file(const std::string&,
                                         std::span<const std::uint8_t>) override {
        return {};
    }
};

}  // namespace

int main(int argc, char** argv) {
    const long total_ticks = argc > 1 ? std::atol(argv[1]) : 2'000'000;
    InstantPlatform platform;
    coilix::Game game(platform);
    coilix::build_sprite_set(game.machine);
    game.settings.level = 5;
    game.settings.sound_on = 0;

    std::vector<double> tick_us;
    // Reserved up front so that the vector never grows and copies itself in the middle of the
    // timed loop.
    tick_us.reserve(static_cast<std::size_t>(total_ticks));
    long rounds = 0;
    long rabbits = 0;
    long tick_allocations = 0;
    long mongoose_ticks = 0;
    long longest_round = 0;
    long round_ticks = 0;

    const auto start_round = [&] {
        coilix::set_up_round(game.machine, game.settings, game.board, game.round);
        game.round.score = 0;
        ++rounds;
        round_ticks = 0;
    };
    coilix::testing::BotPlayer player(1);
    start_round();
    const double cpu_begin = cpu_seconds();
    const Clock::time_point begin = Clock::now();
    for (long t = 0; t < total_ticks; ++t) {
        // The player chooses before the counter and the clock are read, so its work stays out of
        // the tick's figures, though not out of the loop's total time.
        platform.next_key = player.choose_key(game);
        const std::int16_t length_before = game.round.length;
        const long allocations_before = allocations.load(std::memory_order_relaxed);
        const Clock::time_point tick_begin = Clock::now();
        const coilix::TickOutcome outcome =
            coilix::play_tick(game.machine, game.settings, game.board, game.round);
        const Clock::time_point tick_end = Clock::now();
        tick_allocations += allocations.load(std::memory_order_relaxed) - allocations_before;
        // Growth in length stands for rabbits eaten. This has to be taken before start_round,
        // which sets up the same round object again.
        rabbits += game.round.length - length_before;
        tick_us.push_back(std::chrono::duration<double, std::micro>(tick_end - tick_begin).count());
        mongoose_ticks += game.round.mongoose_count > 0 ? 1 : 0;
        longest_round = std::max(longest_round, ++round_ticks);
        if (outcome != coilix::TickOutcome::go_on) {
            start_round();  // a new round, set-up not counted as tick work
        }
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - begin).count();
    const double cpu = cpu_seconds() - cpu_begin;

    std::sort(tick_us.begin(), tick_us.end());
    // Needs tick_us sorted. The index is rounded down: with 2,000,000 samples, 0.5 gives 999,999.5
    // and so element 999,999, the lower of the two middle ones.
    const auto at = [&](double fraction) {
        return tick_us[static_cast<std::size_t>(fraction *
                                                static_cast<double>(tick_us.size() - 1))];
    };
    std::printf("ticks                 %ld in %ld rounds (longest %ld ticks)\n", total_ticks,
                rounds, longest_round);
    std::printf("ticks with mongooses  %.1f %%\n",
                100.0 * static_cast<double>(mongoose_ticks) / static_cast<double>(total_ticks));
    std::printf(
        "ticks a second        %.0f wall, %.0f processor time (loop with player,\n"
        "                      timing and the set-up of new rounds)\n",
        static_cast<double>(total_ticks) / seconds, static_cast<double>(total_ticks) / cpu);
    // upper_bound finds the first time above 100, so a tick of exactly 100 us is not counted.
    std::printf(
        "ticks over 100 us     %ld (the machine's other work shows here)\n",
        static_cast<long>(tick_us.end() - std::upper_bound(tick_us.begin(), tick_us.end(), 100.0)));
    std::printf("one tick's work, us   median %.3f  p99 %.3f  p99.9 %.3f  worst %.1f\n", at(0.5),
                at(0.99), at(0.999), tick_us.back());
    std::printf("allocations in ticks  %ld for %ld rabbits eaten (extra %ld)\n", tick_allocations,
                rabbits, tick_allocations - rabbits);
    // The rate is wall time with player and set-up included: 2,000,000 ticks must finish within 10
    // s. Allocations must match exactly, so too few fail as well as too many.
    const bool ok = static_cast<double>(total_ticks) / seconds >= 200'000 && at(0.5) < 20.0 &&
                    tick_allocations == rabbits;
    std::printf("%s\n", ok ? "PASS" : "FAIL");
    return ok ? 0 : 1;
}
