#pragma once

// The fixed-tick clock the run loop asks how many ticks a frame runs.

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>

namespace drovik::clock {

// The tick clock: how many fixed ticks a frame runs, and the measured frame
// and tick rates over the last full second.
class Clock {
public:
    // now answers monotonic nanoseconds; the clock's base is its first answer.
    explicit Clock(std::function<std::int64_t()> now);

    // Ticks due in this frame. Called once per frame.
    int UpdateFrame();
    double ActualFPS();
    double ActualTPS();

    // 60 normally; -1 runs one tick a frame, 0 none.
    void SetTPS(std::int64_t tps) { ticksPerSecond.store(tps); }
    std::int64_t TPS() const { return ticksPerSecond.load(); }

private:
    int calcCountFromTPS(std::int64_t tps, std::int64_t now);

    std::function<std::int64_t()> nowFn;
    std::int64_t base = 0;
    std::atomic<std::int64_t> ticksPerSecond{60};
    std::mutex m;
    std::int64_t lastNow = 0;
    std::int64_t tickBase = 0;
    std::int64_t prevTPS = 0;
    std::int64_t measureStart = 0;
    std::int64_t frames = 0;
    std::int64_t ticks = 0;
    double actualFPS = 0;
    double actualTPS = 0;
};

// The process-wide clock on the steady clock, built at first use.
Clock& Default();
inline int UpdateFrame() { return Default().UpdateFrame(); }
inline double ActualFPS() { return Default().ActualFPS(); }
inline double ActualTPS() { return Default().ActualTPS(); }

}  // namespace drovik::clock
