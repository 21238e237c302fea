/*
 * Checks on which thread functions run and when calls return, with the loop under test running on
 * a jthread that supplies the stop token.
 */
#include "fork/drovik/internal/thread/thread.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace drovik::thread {
namespace {

TEST(OSThread, CallRunsOnTheLoopThreadAndWaits) {
    // Declared before the jthread, so it is destroyed only after that thread has been joined.
    OSThread t;
    std::jthread loop([&](std::stop_token st) { t.Loop(st); });
    std::thread::id ran;
    t.Call([&] { ran = std::this_thread::get_id(); });
    EXPECT_EQ(ran, loop.get_id());

    std::atomic<int> n = 0;
    for (int i = 0; i < 100; i++) t.CallAsync([&] { n++; });
    // The loop runs items one after another, so once this call returns the hundred increments are
    // finished.
    t.Call([] {});  // everything handed before has run
    EXPECT_EQ(n.load(), 100);
    loop.request_stop();
}

TEST(NoopThread, RunsOnTheCaller) {
    NoopThread t;
    std::thread::id ran;
    t.Call([&] { ran = std::this_thread::get_id(); });
    EXPECT_EQ(ran, std::this_thread::get_id());
    std::stop_source none;
    t.Loop(none.get_token());  // returns at once
}

TEST(LoopUntil, RunsUntilStoppedAndANoopThreadWaitsForTheStop) {
    OSThread t;
    std::jthread loop([&](std::stop_token st) { t.LoopUntil(st); });
    std::thread::id ran;
    t.Call([&] { ran = std::this_thread::get_id(); });
    EXPECT_EQ(ran, loop.get_id());
    loop.request_stop();
    loop.join();

    NoopThread n;
    std::atomic<bool> returned = false;
    std::jthread waiter([&](std::stop_token st) {
        n.LoopUntil(st);
        returned = true;
    });
    // LoopUntil has nothing to run here, so only this request lets the waiter return.
    waiter.request_stop();
    waiter.join();
    EXPECT_TRUE(returned.load());
}

}  // namespace
}  // namespace drovik::thread
