/*
 * Passes functions to a loop thread through a single slot guarded by one mutex and condition
 * variable, with two counters telling senders when their item was taken and when it has run.
 */
#include "fork/drovik/internal/thread/thread.hpp"

namespace drovik::thread {

void OSThread::hand(std::function<void()> f, bool sync) {
    std::unique_lock lock(m);
    // One item at a time: wait until the slot is free.
    cv.wait(lock, [&] { return !hasItem; });
    item = std::move(f);
    itemSync = sync;
    hasItem = true;
    // The slot is ours, so the next take is this item: with taken at 5 the ticket is 6.
    std::uint64_t ticket = taken + 1;
    cv.notify_all();
    if (sync) {
        cv.wait(lock, [&] { return done >= ticket; });
    } else {
        cv.wait(lock, [&] { return taken >= ticket; });
    }
}

void OSThread::Call(const std::function<void()>& f) { hand(f, true); }

void OSThread::CallAsync(std::function<void()> f) { hand(std::move(f), false); }

void OSThread::Loop(std::stop_token stop) {
    // The plain condition variable knows nothing of stop tokens, so this callback wakes it.
    std::stop_callback wake(stop, [this] {
        std::lock_guard lock(m);
        cv.notify_all();
    });
    for (;;) {
        std::unique_lock lock(m);
        cv.wait(lock, [&] { return hasItem || stop.stop_requested(); });
        // An item already in the slot still runs after a stop request.
        if (!hasItem) return;
        auto f = std::move(item);
        bool sync = itemSync;
        hasItem = false;
        taken++;
        std::uint64_t ticket = taken;
        cv.notify_all();
        lock.unlock();
        f();
        if (sync) {
            lock.lock();
            done = ticket;
            cv.notify_all();
        }
    }
}

void NoopThread::LoopUntil(std::stop_token stop) {
    std::mutex wm;
    std::condition_variable_any wcv;
    std::unique_lock lock(wm);
    wcv.wait(lock, stop, [] { return false; });
}

}  // namespace drovik::thread
