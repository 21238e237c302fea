#pragma once

// The queues between the game loop and an endpoint's network thread: a
// bounded queue with a reliable (briefly waiting) and a non-waiting put, and
// a latest-only slot is the same queue of capacity 1 with PutLatest.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>

namespace hw::multiplayer {

template <class T>
class BoundedQueue {
public:
    explicit BoundedQueue(size_t capacity) : cap(capacity) {}

    bool TryPush(T v) {
        std::lock_guard l(mu);
        if (q.size() >= cap) return false;
        q.push_back(std::move(v));
        return true;
    }

    // Waits up to timeout for room; gives up early once cancelled() holds
    // (checked whenever Wake is called).
    bool PushWait(T v, std::chrono::milliseconds timeout, const std::function<bool()>& cancelled) {
        std::unique_lock l(mu);
        const auto until = std::chrono::steady_clock::now() + timeout;
        while (q.size() >= cap) {
            if (cancelled()) return false;
            if (room.wait_until(l, until) == std::cv_status::timeout && q.size() >= cap) return false;
        }
        q.push_back(std::move(v));
        return true;
    }

    // Keeps only the newest element.
    void PutLatest(T v) {
        std::lock_guard l(mu);
        while (q.size() >= cap && !q.empty()) q.pop_front();
        q.push_back(std::move(v));
    }

    std::optional<T> TryPop() {
        std::lock_guard l(mu);
        if (q.empty()) return std::nullopt;
        T v = std::move(q.front());
        q.pop_front();
        room.notify_all();
        return v;
    }

    void Clear() {
        std::lock_guard l(mu);
        q.clear();
        room.notify_all();
    }

    void Wake() {
        std::lock_guard l(mu);
        room.notify_all();
    }

    size_t Size() const {
        std::lock_guard l(mu);
        return q.size();
    }
    size_t Capacity() const { return cap; }

private:
    mutable std::mutex mu;
    std::condition_variable room;
    std::deque<T> q;
    size_t cap;
};

}  // namespace hw::multiplayer
