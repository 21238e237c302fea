/*
 * Converts elapsed time into a count of fixed ticks per frame and measures the real frame and tick
 * rates. UpdateFrame reads the time relative to base, asks calcCountFromTPS for the count and
 * closes a measuring window after a full second. The mutex guards this state, while the requested
 * rate is atomic and can change without it.
 */
#include "fork/drovik/internal/clock/clock.hpp"

#include <algorithm>
#include <chrono>

#include "internal/core/panic.hpp"

namespace drovik::clock {

Clock::Clock(std::function<std::int64_t()> now) : nowFn(std::move(now)) {
    base = nowFn();
    lastNow = tickBase = measureStart = 0;
}

// At 60 ticks a second, 50 ms gives 60 * 50,000,000 / 1e9 = 3. A changed rate resets the base, as
// does the first call, since prevTPS starts at 0.
int Clock::calcCountFromTPS(std::int64_t tps, std::int64_t now) {
    if (tps == 0) return 0;
    if (tps < 0) hw::panicf("clock: tps must >= 0");
    std::int64_t d = now - tickBase;
    // The base can run ahead of now after a frame that came early.
    if (d < 0) return 0;
    // Long gaps (stalls, start-up) are dropped, not caught up.
    std::int64_t limit = std::max<std::int64_t>(5'000'000'000 / tps, 83'333'333);
    bool reset = d > limit || tps != prevTPS;
    std::int64_t count = reset ? 0 : tps * d / 1'000'000'000;
    prevTPS = tps;
    // A frame of 16,666,666 ns divides to 0 at 60 TPS; rounding up beyond half a tick makes it 1.
    if (count == 0 && d > (1'000'000'000 / tps) / 2) count = 1;
    if (reset) {
        tickBase = now;
    } else {
        // Advancing by whole ticks instead of to now carries the remainder into the next frame.
        tickBase += count * 1'000'000'000 / tps;
    }
    return static_cast<int>(count);
}

int Clock::UpdateFrame() {
    std::lock_guard lock(m);
    std::int64_t now = nowFn() - base;
    if (now < lastNow) hw::panicf("clock: lastNow must be older than n");
    lastNow = now;

    std::int64_t tps = ticksPerSecond.load();
    int count = 0;
    if (tps == -1) {
        count = 1;
    } else if (tps > 0) {
        count = calcCountFromTPS(tps, now);
    }
    frames++;
    ticks += count;

    if (now < measureStart) hw::panicf("clock: lastUpdated must be older than now");
    if (std::int64_t elapsed = now - measureStart; elapsed > 999'999'999) {
        actualFPS = static_cast<double>(frames) * 1e9 / static_cast<double>(elapsed);
        actualTPS = static_cast<double>(ticks) * 1e9 / static_cast<double>(elapsed);
        measureStart = now;
        frames = 0;
        ticks = 0;
    }
    return count;
}

double Clock::ActualFPS() {
    std::lock_guard lock(m);
    return actualFPS;
}

double Clock::ActualTPS() {
    std::lock_guard lock(m);
    return actualTPS;
}

Clock& Default() {
    static Clock c([] {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    });
    return c;
}

}  // namespace drovik::clock
