#pragma once

// The main, render and no-op threads the run loop hands work to.

#include <condition_variable>
#include <functional>
#include <mutex>
#include <stop_token>

namespace drovik::thread {

// A place where functions run: the window system's main thread, the render
// thread, or (NoopThread) the caller itself.
class Thread {
public:
    virtual ~Thread() = default;
    // Runs f there and waits until it has run.
    virtual void Call(const std::function<void()>& f) = 0;
    // Hands f over and returns once the loop has taken it.
    virtual void CallAsync(std::function<void()> f) = 0;
    // Runs handed-in functions until stop is requested.
    virtual void Loop(std::stop_token stop) = 0;
    // As Loop, but a thread with no loop of its own still waits for the stop.
    virtual void LoopUntil(std::stop_token stop) = 0;
};

// A loop on one operating-system thread with unbuffered hand-over: a sender
// blocks until the loop takes its item, and Call also until it has run.
class OSThread final : public Thread {
public:
    void Call(const std::function<void()>& f) override;
    void CallAsync(std::function<void()> f) override;
    void Loop(std::stop_token stop) override;
    void LoopUntil(std::stop_token stop) override { Loop(stop); }

private:
    void hand(std::function<void()> f, bool sync);

    std::mutex m;
    std::condition_variable cv;
    std::function<void()> item;
    bool hasItem = false;
    bool itemSync = false;
    std::uint64_t taken = 0, done = 0;
};

// Runs every function at once on the caller.
class NoopThread final : public Thread {
public:
    void Call(const std::function<void()>& f) override { f(); }
    void CallAsync(std::function<void()> f) override { f(); }
    void Loop(std::stop_token) override {}
    void LoopUntil(std::stop_token stop) override;
};

}  // namespace drovik::thread
