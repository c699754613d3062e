// Measures the window backend on its own: how much longer than asked its
// ticks last and how much processor time waiting and drawing cost. Run it
// under a real or virtual X display; see README.md.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include <sys/prctl.h>
#include <time.h>

#include "platform/window/window_platform.h"
#include "process_cpu.h"

namespace {

using Clock = std::chrono::steady_clock;

double percentile(std::vector<double> values, double fraction) {
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1));
    return values[index];
}

// A screen with some of everything: the four colours in bands and a grid.
void paint_test_screen(coilix::FrameBuffer& frame) {
    for (int y = 0; y < coilix::FrameBuffer::height; ++y) {
        for (int x = 0; x < coilix::FrameBuffer::width; ++x) {
            const bool grid = x % 16 == 0 || y % 16 == 0;
            frame.at(x, y) = static_cast<std::uint8_t>(grid ? 1 : (x / 80 + y / 50) % 4);
        }
    }
}

// Moves a 5 x 5 block one cell a step, by XOR, as the round moves its sprites.
void step_block(coilix::FrameBuffer& frame, int step) {
    auto xor_block = [&](int cell) {
        const int cx = 2 + 5 * (cell % 63);
        const int cy = 1 + 5 * ((cell / 63) % 37);
        for (int y = 0; y < 5; ++y) {
            for (int x = 0; x < 5; ++x) {
                frame.at(cx + x, cy + y) ^= 2;
            }
        }
    };
    if (step > 0) {
        xor_block(step - 1);
    }
    xor_block(step);
}

void print_lateness(std::vector<double> late_ms) {
    std::printf("  overshoot median %.3f ms, 99th percentile %.3f ms, max %.3f ms, min %.3f ms\n",
                percentile(late_ms, 0.5), percentile(late_ms, 0.99),
                *std::max_element(late_ms.begin(), late_ms.end()),
                *std::min_element(late_ms.begin(), late_ms.end()));
}

void print_cpu(double cpu_s, double wall_s) {
    std::printf("  CPU %.2f %% of one core (%.3f s over %.1f s)\n", 100.0 * cpu_s / wall_s, cpu_s,
                wall_s);
}

// The floor for this machine at this moment: plain sleeps of the kernel, with
// the same timer slack the window backend asks for, no window, no drawing.
// Its CPU is what the system charges a thread for waking this often and doing
// nothing else: a thread that wakes every tick (or every buffer of sound)
// costs at least that much.
int run_sleeps(int count, int delay_ms) {
    prctl(PR_SET_TIMERSLACK, 1000UL, 0, 0, 0);
    const double cpu_start = cpu_seconds();
    const Clock::time_point wall_start = Clock::now();
    std::vector<double> late_ms;
    const timespec delay{delay_ms / 1000, (delay_ms % 1000) * 1'000'000L};
    for (int i = 0; i < count; ++i) {
        const Clock::time_point call = Clock::now();
        clock_nanosleep(CLOCK_MONOTONIC, 0, &delay, nullptr);
        late_ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - call).count() -
                          delay_ms);
    }
    const double wall_s = std::chrono::duration<double>(Clock::now() - wall_start).count();
    const double cpu_s = cpu_seconds() - cpu_start;
    std::printf("sleeps: %d plain kernel sleeps of %d ms (the floor on this machine now)\n", count,
                delay_ms);
    print_lateness(late_ms);
    print_cpu(cpu_s, wall_s);
    return 0;
}

int run(std::string_view mode, int count, int delay_ms) {
    if (mode == "sleeps") {
        return run_sleeps(count, delay_ms);
    }
    std::string error;
    auto platform = coilix::open_window_platform(coilix::WindowOptions{}, error);
    if (!platform) {
        std::fprintf(stderr, "window_bench: %s\n", error.c_str());
        return 1;
    }
    coilix::FrameBuffer frame;
    paint_test_screen(frame);
    platform->present(frame);
    platform->wait_ms(200);  // let the window settle before measuring

    // A tick is measured from the end of one wait to the end of the next, so
    // that whatever the game does between them (presenting, in `frames`)
    // counts as it would in a round.
    std::vector<double> late_ms;
    late_ms.reserve(static_cast<std::size_t>(count));
    std::vector<double> present_us;
    present_us.reserve(static_cast<std::size_t>(count));
    const double cpu_start = cpu_seconds();
    const Clock::time_point wall_start = Clock::now();
    Clock::time_point tick_start = wall_start;
    for (int i = 0; i < count; ++i) {
        if (mode == "frames") {
            step_block(frame, i);
            const Clock::time_point before = Clock::now();
            platform->present(frame);
            present_us.push_back(
                std::chrono::duration<double, std::micro>(Clock::now() - before).count());
        }
        if (!platform->wait_ms(delay_ms)) {
            break;
        }
        const Clock::time_point tick_end = Clock::now();
        late_ms.push_back(std::chrono::duration<double, std::milli>(tick_end - tick_start).count() -
                          delay_ms);
        tick_start = tick_end;
    }
    const double wall_s = std::chrono::duration<double>(Clock::now() - wall_start).count();
    const double cpu_s = cpu_seconds() - cpu_start;
    if (late_ms.empty()) {
        std::fprintf(stderr, "window_bench: the window was closed\n");
        return 1;
    }
    std::printf("%s: %zu ticks of %d ms%s\n", std::string(mode).c_str(), late_ms.size(), delay_ms,
                mode == "frames" ? ", a changed screen in each" : "");
    print_lateness(late_ms);
    print_cpu(cpu_s, wall_s);
    if (!present_us.empty()) {
        std::printf("  present() median %.2f us, 99th percentile %.2f us\n",
                    percentile(present_us, 0.5), percentile(present_us, 0.99));
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string_view mode = argc > 1 ? argv[1] : "waits";
    if (mode != "waits" && mode != "frames" && mode != "sleeps") {
        std::fprintf(stderr, "usage: window_bench [waits|frames|sleeps] [COUNT] [DELAY_MS]\n");
        return 2;
    }
    const int count = argc > 2 ? std::atoi(argv[2]) : 1000;
    const int delay_ms = argc > 3 ? std::atoi(argv[3]) : 50;
    return run(mode, std::max(count, 1), std::max(delay_ms, 1));
}
