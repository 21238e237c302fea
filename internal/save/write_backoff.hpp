#pragma once

// When a caller (the game loop) may try a failing durable write again: a
// first delay after the first failure, doubling to a ceiling, so a broken
// disk costs one blocking write per interval, not one per update.

#include <algorithm>
#include <chrono>

namespace hw::save {

class DurableWriteBackoff {
public:
    using Clock = std::chrono::steady_clock;
    DurableWriteBackoff(std::chrono::milliseconds first, std::chrono::milliseconds most)
        : first(first), most(most), delay(first) {}
    bool Due(Clock::time_point now) const { return !waiting || now >= nextTry; }
    void Failed(Clock::time_point now) {
        if (waiting) delay = std::min(delay * 2, most);
        waiting = true;
        nextTry = now + delay;
    }
    void Succeeded() { waiting = false, delay = first; }
    std::chrono::milliseconds Delay() const { return delay; }

private:
    std::chrono::milliseconds first, most;
    bool waiting = false;
    std::chrono::milliseconds delay;
    Clock::time_point nextTry{};
};

}  // namespace hw::save
