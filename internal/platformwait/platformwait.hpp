#pragma once

// A stoppable periodic clock: long-lived tasks wait on it instead of
// sleeping, so that stopping them wakes them at once.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace hw::platformwait {

class Periodic {
public:
    using Clock = std::chrono::steady_clock;

    // The ticker starts now: the first tick is one period from now.
    explicit Periodic(Clock::duration period);
    Periodic(const Periodic&) = delete;
    Periodic& operator=(const Periodic&) = delete;

    // Waits for the next tick or for Stop; true only for a tick while still
    // running. Ticks missed while nobody waited collapse into one.
    bool Wait();
    // Once: marks it stopped and wakes a waiting Wait with false.
    void Stop();
    void Close() { Stop(); }
    bool Stopped() const { return stopped.load(); }
    Clock::duration Period() const { return period; }

private:
    const Clock::duration period;
    Clock::time_point next;
    std::mutex mu;
    std::condition_variable done;
    std::atomic<bool> stopped{false};
    std::once_flag stopOnce;
};

std::unique_ptr<Periodic> NewPeriodic(Periodic::Clock::duration period);

}  // namespace hw::platformwait
