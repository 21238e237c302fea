#include "internal/platformwait/platformwait.hpp"

namespace hw::platformwait {

Periodic::Periodic(Clock::duration period) : period(period), next(Clock::now() + period) {}

bool Periodic::Wait() {
    std::unique_lock l(mu);
    if (stopped.load()) return false;
    done.wait_until(l, next, [this] { return stopped.load(); });
    if (stopped.load()) return false;
    auto now = Clock::now();
    // Like a ticker whose channel holds one tick: the next one stays on the grid.
    next += period;
    if (next <= now) next = now + period - (now - next) % period;
    return true;
}

void Periodic::Stop() {
    std::call_once(stopOnce, [this] {
        {
            std::lock_guard l(mu);
            stopped.store(true);
        }
        done.notify_all();
    });
}

std::unique_ptr<Periodic> NewPeriodic(Periodic::Clock::duration period) { return std::make_unique<Periodic>(period); }

}  // namespace hw::platformwait
