/*
 * Checks that a freeze report shows where a blocked thread is stuck. A named thread parks on a
 * condition variable, a watchdog with a hand-set clock is polled once past its time-out, and the
 * captured log is searched for that thread's name and first stack frame.
 */
#include <pthread.h>

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "internal/core/log.hpp"
#include "internal/game/watchdog.hpp"

namespace hw::game {
namespace {

class watchdogLines final : public log::Writer {
public:
    Result<size_t> Write(std::string_view line) override {
        std::lock_guard l(mu);
        lines.emplace_back(line);
        return line.size();
    }
    std::mutex mu;
    std::vector<std::string> lines;
};

// The report names the stalled loop's own thread with its stack, not only the
// watchdog's: that stack is what tells where the loop is stuck.
TEST(Watchdog, ReportCarriesTheStalledThreadsStack) {
    watchdogLines out;
    log::SetOutput(&out);
    std::mutex mu;
    std::condition_variable cv;
    bool release = false, named = false;
    std::thread loop([&] {
        // Named before the flag is set, so the report finds the name. Linux allows 15 characters;
        // this has 11.
        pthread_setname_np(pthread_self(), "stalledloop");
        std::unique_lock l(mu);
        named = true;
        cv.notify_all();
        cv.wait(l, [&] { return release; });
    });
    {
        std::unique_lock l(mu);
        // The lock comes free once the thread is inside its own wait, so it is already parked when
        // the dump is taken.
        cv.wait(l, [&] { return named; });
    }
    // Not 0, which check reads as no progress yet.
    std::atomic<int64_t> now{1'000'000'000};
    freezeWatchdog w(std::chrono::seconds(5), [&] { return now.load(); });
    w.Stop();  // polled by hand
    // 6 s without progress against a 5 s time-out.
    now += 6'000'000'000;
    w.check();
    {
        std::lock_guard l(mu);
        release = true;
    }
    cv.notify_all();
    loop.join();
    // The writer is a local, so the log must let go of it before the test returns.
    log::SetOutput(nullptr);

    std::string dump;
    for (auto& line : out.lines)
        if (line.find("[WATCHDOG] threads:\n") != std::string::npos) dump = line;
    ASSERT_FALSE(dump.empty());
    auto at = dump.find(" stalledloop:\n  #0 ");
    EXPECT_NE(at, std::string::npos) << dump;
}

}  // namespace
}  // namespace hw::game
