/*
 * Tests the duration texts, the line buffer and the stall reports, with sinks in place of the
 * process's log. The stall tests drive a hand-set clock through the fixture, so intervals pass
 * without waiting. The last test checks that reporting allocates nothing once warmed up.
 */
#include "fork/drovik/exp/perflog/perflog.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "internal/core/testing/alloc_counter.hpp"

namespace drovik::perflog {
namespace {

std::string dur(std::int64_t d) {
    char b[64];
    return std::string(b, AppendDuration(b, 0, sizeof b, d));
}

TEST(Perflog, DurationTexts) {
    struct Case {
        std::int64_t d;
        const char* want;
    };
    // A fraction loses its trailing zeros, while smaller whole units stay: 60 seconds print as
    // "1m0s". 5430 seconds are 3600 + 1800 + 30, so "1h30m30s".
    const Case cases[] = {
        {0, "0s"},
        {999, "999ns"},
        {1500, "1.5µs"},
        {16'666'666, "16.666666ms"},
        {50'000'000, "50ms"},
        {1'000'000'000, "1s"},
        {1'500'000'000, "1.5s"},
        {60'000'000'000, "1m0s"},
        {61'000'000'000, "1m1s"},
        {3'600'000'000'000, "1h0m0s"},
        {5'430'000'000'000, "1h30m30s"},
        {-2'000'000, "-2ms"},
    };
    for (const auto& c : cases) EXPECT_EQ(dur(c.d), c.want) << c.d;
}

struct Sink : hw::log::Writer {
    std::vector<std::string> writes;
    hw::Result<size_t> Write(std::string_view line) override {
        // Copies the text, because the view points into the buffer's storage, which is cleared
        // after the write.
        writes.emplace_back(line);
        return line.size();
    }
};

TEST(Perflog, LinesShareOneWriteAndEmptyFlushWritesNothing) {
    Sink sink;
    Buffer b;
    b.SetOutputForTesting(&sink);
    // With no flags and no prefix the header is empty, so the expected text is exactly what was
    // appended.
    b.SetFlagsForTesting(0, "");
    b.Flush();
    EXPECT_TRUE(sink.writes.empty());
    b.Begin(std::chrono::system_clock::now()).Line().Text("a").Int(-3).Line().Text("b").Bool(true).Float(0.25, 1);
    b.Flush();
    ASSERT_EQ(sink.writes.size(), 1u);
    // The second Line adds the break after "a-3", and Flush adds the last one. 0.25 lies exactly
    // between 0.2 and 0.3 and rounds to the even digit.
    EXPECT_EQ(sink.writes[0], "a-3\nbtrue0.2\n");
}

// A line past the buffer's own storage grows it: nothing is cut off and the
// line still ends in exactly one line break.
TEST(Perflog, ALongLineArrivesWhole) {
    Sink sink;
    Buffer b;
    b.SetOutputForTesting(&sink);
    b.SetFlagsForTesting(0, "");
    // 10,000 characters exceed the 8192 reserved.
    const std::string longText(10'000, 'x');
    b.Begin(std::chrono::system_clock::now()).Line().Text(longText).Text("end").Flush();
    ASSERT_EQ(sink.writes.size(), 1u);
    EXPECT_EQ(sink.writes[0], longText + "end\n");
}

TEST(Perflog, HeaderHasDateAndTime) {
    Sink sink;
    Buffer b;
    b.SetOutputForTesting(&sink);
    b.Begin(std::chrono::system_clock::now()).Line().Text("x").Flush();
    ASSERT_EQ(sink.writes.size(), 1u);
    // The date is only an example. Every header field has a fixed width, so the lengths can be
    // compared.
    EXPECT_EQ(sink.writes[0].size(), std::string("2026/12/15 05:00:00 x\n").size());
    EXPECT_EQ(sink.writes[0][4], '/');
}

struct StallFixture : ::testing::Test {
    // Far enough from the initial last time of 0 for the first report to pass.
    std::int64_t now = 1'800'000'000'000'000'000;
    Sink sink;
    StallLog log{[this] { return now; }};
    void SetUp() override { log.SetOutputForTesting(&sink); }
};

TEST_F(StallFixture, FrameStallThresholdAndRateLimit) {
    // The sum is 49.999 ms, just under the limit; the next call reaches exactly 50 ms.
    log.FrameStall(10'000'000, 39'999'000);
    EXPECT_TRUE(sink.writes.empty());
    log.FrameStall(10'000'000, 40'000'000);
    ASSERT_EQ(sink.writes.size(), 1u);
    EXPECT_NE(sink.writes[0].find("[FRAME-STALL] total=50ms mainCall=10ms updateFrame=40ms threshold=50ms"),
              std::string::npos)
        << sink.writes[0];
    // 60 ms after the first report is too early. With the later 50 ms it makes 110 ms, past the
    // 100 ms interval.
    now += 60'000'000;
    log.FrameStall(1'200'000, 61'300'000);
    EXPECT_EQ(sink.writes.size(), 1u);
    now += 50'000'000;
    log.FrameStall(1'200'000, 61'300'000);
    ASSERT_EQ(sink.writes.size(), 2u);
    EXPECT_NE(sink.writes[1].find("total=62.5ms mainCall=1.2ms updateFrame=61.3ms"), std::string::npos);
}

TEST_F(StallFixture, ClockStepBackSuppressesUntilPastInterval) {
    log.FramePhases(40'000'000, 20'000'000);
    now -= 1'000'000'000;
    log.FramePhases(40'000'000, 20'000'000);
    // The clock now stands 50 ms after the first report, still inside the interval. The final step
    // brings it to 110 ms.
    now += 1'050'000'000;
    log.FramePhases(40'000'000, 20'000'000);
    EXPECT_EQ(sink.writes.size(), 1u);
    now += 60'000'000;
    log.FramePhases(40'000'000, 20'000'000);
    EXPECT_EQ(sink.writes.size(), 2u);
}

TEST_F(StallFixture, MainCallBreakdownOncePerSecond) {
    // Rounding shows here: 18,000,400 ns print as 18ms and 600 ns as 1µs.
    log.MainCallBreakdown(20'000'000, 19'000'000, 0, 18'000'400, 600);
    now += 500'000'000;
    log.MainCallBreakdown(20'000'000, 19'000'000, 0, 18'000'000, 0);
    ASSERT_EQ(sink.writes.size(), 1u);
    EXPECT_NE(sink.writes[0].find("[MAIN-CALL] total=20ms update=19ms (poll=18ms outside=1µs) monitor=0s"),
              std::string::npos)
        << sink.writes[0];
}

// Only counts, since storing the lines would allocate and spoil the measurement.
struct CountingSink : hw::log::Writer {
    int lines = 0;
    hw::Result<size_t> Write(std::string_view line) override {
        lines++;
        return line.size();
    }
};

TEST_F(StallFixture, ReportsDoNotAllocate) {
    CountingSink counting;
    log.SetOutputForTesting(&counting);
    // Runs before the counter exists, so first-use allocations are not counted.
    log.FrameStall(30'000'000, 30'000'000);  // warm up
    hw::testing::AllocationCounter counter;
    for (int i = 0; i < 10; i++) {
        // Two seconds exceed each report's interval, so all three pass in every round.
        now += 2'000'000'000;
        log.FrameStall(30'000'000, 30'000'000);
        log.FramePhases(30'000'000, 30'000'000);
        log.MainCallBreakdown(20'000'000, 19'000'000, 0, 18'000'000, 0);
    }
    EXPECT_EQ(counter.Count(), 0u);
    // One warm-up line plus ten rounds of three.
    EXPECT_EQ(counting.lines, 31);
}

}  // namespace
}  // namespace drovik::perflog
