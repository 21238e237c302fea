/*
 * Tests the core helpers: formatting, durations, error chains, logging, panics, thread stacks,
 * allocation counting, per-thread scratch strings, assets and number conversion. The formatting
 * and conversion tests are tables of input and exact result, so a changed digit or sign shows at
 * once. The first log test swaps in a writer of its own and detaches it before that writer goes
 * out of scope. The thread tests hold or join their threads so that what they compare is settled.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <limits>
#include <regex>
#include <vector>

#include "internal/core/assets.hpp"
#include "internal/core/error.hpp"
#include "internal/core/format.hpp"
#include "internal/core/log.hpp"
#include "internal/core/panic.hpp"
#include "internal/core/testing/alloc_counter.hpp"
#include "internal/core/threadscratch.hpp"

namespace hw {
namespace {

// Stands for a type with a String method, which %v is expected to print through.
struct Named {
    std::string String() const { return "named"; }
};

TEST(Sprintf, Verbs) {
    struct Case {
        std::string got, want;
    };
    const Error err("disk full");
    // Width counts the sign, so -42 in %05d becomes -0042. 1.25 is exact in binary and a tie,
    // which %.1f rounds to the even 1.2. 0.1f must print as 0.1, the shortest text for a float,
    // and not with the digits it gains as a double. Missing, surplus and mismatched arguments show
    // up as text inside the result; nothing is thrown.
    const Case cases[] = {
        {Sprintf("%d|%5d|%-5d|%05d", 42, 42, 42, -42), "42|   42|42   |-0042"},
        {Sprintf("%+d %x %X %#x %o %b", 5, 255, 255, 255, 8, 5), "+5 ff FF 0xff 10 101"},
        {Sprintf("%08X", 0xBEEFu), "0000BEEF"},
        {Sprintf("%s|%10s|%-4s|%.2s", "abc", "abc", "ab", "abcdef"), "abc|       abc|ab  |ab"},
        {Sprintf("%q", "a\"b\\c\n\x01é"), "\"a\\\"b\\\\c\\n\\x01é\""},
        {Sprintf("%v %v %v %v", 1, "x", true, false), "1 x true false"},
        {Sprintf("%t", true), "true"},
        {Sprintf("%.1f %.3f %f %6.2f", 1.25, 2.0, 0.5, 3.14159), "1.2 2.000 0.500000   3.14"},
        {Sprintf("%v %v %v %v %v", 0.1, 1.0, 1e6, 123456.0, 1e-5), "0.1 1 1e+06 123456 1e-05"},
        {Sprintf("%v %v %v", 0.0001, 1234567.0, -2.5), "0.0001 1.234567e+06 -2.5"},
        {Sprintf("%v %v", 0.1f, 16777216.0f), "0.1 1.6777216e+07"},
        {Sprintf("%e %.2e", 1234.5, 0.000123), "1.234500e+03 1.23e-04"},
        {Sprintf("%v %v %v", std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                 std::nan("")),
         "+Inf -Inf NaN"},
        {Sprintf("%v / %s / %w", err, err, err), "disk full / disk full / disk full"},
        {Sprintf("%v", Named{}), "named"},
        {Sprintf("%c%c %q %U", 72, 0x263A, 'x', 0x1F600), "H☺ 'x' U+1F600"},
        {Sprintf("100%%"), "100%"},
        {Sprintf("%d %d"), "%!d(MISSING) %!d(MISSING)"},
        {Sprintf("%d", "x"), "%!d(string=x)"},
        {Sprintf("%s", 7), "%!s(int=7)"},
        {Sprintf("a", 1), "a%!(EXTRA int=1)"},
        {Sprintf("%x % x", "hi", "hi"), "6869 68 69"},
        {Sprintf("%v", std::chrono::milliseconds(1500)), "1.5s"},
        {Sprintf("%*d", 4, 7), "   7"},
        {Sprintf("%v", std::string("owned")), "owned"},
        {Sprintf("%d", static_cast<unsigned long long>(18446744073709551615ULL)), "18446744073709551615"},
        {Sprintf("%d", std::numeric_limits<long long>::min()), "-9223372036854775808"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(FormatDuration, Units) {
    using namespace std::chrono;
    struct Case {
        nanoseconds d;
        const char* want;
    };
    // Below a second one unit with a fraction is used; from a second up, the time is split into
    // hours, minutes and seconds.
    const Case cases[] = {
        {nanoseconds(0), "0s"},
        {nanoseconds(800), "800ns"},
        {nanoseconds(912500), "912.5µs"},
        {nanoseconds(73412000), "73.412ms"},
        {seconds(5), "5s"},
        {milliseconds(3500), "3.5s"},
        {seconds(61), "1m1s"},
        {hours(1) + minutes(2) + milliseconds(3500), "1h2m3.5s"},
        {-milliseconds(1500), "-1.5s"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatDuration(c.d), c.want) << c.want;
}

// Errors keep the address of their code, so these live as long as the program.
const ErrorCode testNotFound{"not found"};
const ErrorCode testOther{"other"};

TEST(Error, ChainsAndCodes) {
    Error base = testNotFound;
    EXPECT_EQ(base.Message(), "not found");
    Error mid = Errorf("open %q: %w", "a.json", base);
    Error top = Wrap(mid, "save: load profile %d", 2);
    EXPECT_EQ(mid.Message(), "open \"a.json\": not found");
    EXPECT_EQ(top.Message(), "save: load profile 2: open \"a.json\": not found");
    EXPECT_TRUE(top.Is(testNotFound));
    EXPECT_FALSE(top.Is(testOther));
    ASSERT_NE(top.Cause(), nullptr);
    EXPECT_EQ(top.Cause()->Message(), mid.Message());

    // %v formats the message but does not wrap.
    Error flat = Errorf("failed: %v", base);
    EXPECT_FALSE(flat.Is(testNotFound));
    EXPECT_EQ(flat.Message(), "failed: not found");

    // The value belongs to the inner error; outer has no code of its own, so Find must return the
    // inner one.
    Error valued("winsys: bad", &testOther, 0x10004);
    Error outer = Errorf("ui: %w", valued);
    ASSERT_NE(outer.Find(testOther), nullptr);
    EXPECT_EQ(outer.Find(testOther)->Value(), 0x10004);

    Result<int> r = Fail(top);
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.error().Is(testNotFound));
}

// "%w: %w" keeps both errors identifiable, each through its own chain.
TEST(Error, TwoWrappedCausesStayIdentifiable) {
    const ErrorCode testInner{"inner"};
    Error sentinel = testNotFound;
    Error parser = Errorf("parse: %w", Error("bad header", &testInner, 7));
    Error both = Errorf("%w: %w", sentinel, parser);
    EXPECT_EQ(both.Message(), "not found: parse: bad header");
    EXPECT_TRUE(both.Is(testNotFound));
    EXPECT_TRUE(both.Is(testInner));
    EXPECT_FALSE(both.Is(testOther));
    // testInner lies one step below the second cause, so the search has to follow that cause's own
    // chain.
    ASSERT_NE(both.Find(testInner), nullptr);
    EXPECT_EQ(both.Find(testInner)->Value(), 7);
    Error outer = Wrap(both, "load");
    EXPECT_TRUE(outer.Is(testNotFound) && outer.Is(testInner)) << "also when wrapped again";
    EXPECT_TRUE(Errorf("%w: %v", sentinel, parser).Is(testNotFound));
    EXPECT_FALSE(Errorf("%w: %v", sentinel, parser).Is(testInner)) << "%v wraps nothing";
}

// Keeps one entry per Write call, so a test can count calls as well as read the text.
class captureWriter : public log::Writer {
public:
    std::vector<std::string> lines;
    Result<size_t> Write(std::string_view line) override {
        lines.emplace_back(line);
        return line.size();
    }
};

TEST(Log, HeaderAndLineBreak) {
    captureWriter w;
    log::SetOutput(&w);
    log::Printf("[SCENE] entered %s", "hub");
    // The text already ends in a line break, so none is added, and the break in its middle must
    // not split it into two writes.
    log::Print("[LOG] two\nlines\n");
    log::SetOutput(nullptr);
    ASSERT_EQ(w.lines.size(), 2u);
    std::regex header(R"(^\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2} )");
    EXPECT_TRUE(std::regex_search(w.lines[0], header)) << w.lines[0];
    EXPECT_EQ(w.lines[0].substr(log::HeaderSize), "[SCENE] entered hub\n");
    EXPECT_EQ(w.lines[1].substr(log::HeaderSize), "[LOG] two\nlines\n");
}

TEST(Log, HeaderIsLocalTime) {
    std::tm tm{};
    tm.tm_year = 2026 - 1900, tm.tm_mon = 11, tm.tm_mday = 14, tm.tm_hour = 5, tm.tm_min = 12, tm.tm_sec = 9;
    // -1 lets mktime decide whether daylight saving applies, so the fields are read as local time
    // wherever the test runs.
    tm.tm_isdst = -1;
    auto t = std::chrono::system_clock::from_time_t(std::mktime(&tm));
    char h[log::HeaderSize];
    log::FormatHeader(h, t);
    EXPECT_EQ(std::string_view(h, log::HeaderSize), "2026/12/14 05:12:09 ");
}

TEST(PanicDeathTest, LogsMessageAndAborts) {
    // The statement runs in a child process, whose error output must match the text.
    EXPECT_DEATH(panicf("gameplay: %s", "capacity frozen"), "FATAL PANIC: gameplay: capacity frozen");
}

// Threads blocked elsewhere show their stacks too, each under its own line,
// and the dump keeps to its size.
TEST(AllThreadStacks, EveryThreadUnderItsOwnHeading) {
    std::mutex mu;
    std::condition_variable cv;
    bool release = false;
    std::vector<std::thread> waiting;
    for (int i = 0; i < 3; ++i)
        waiting.emplace_back([&] {
            std::unique_lock l(mu);
            cv.wait(l, [&] { return release; });
        });
    const std::string dump = AllThreadStacks(1 << 20);
    const std::string cut = AllThreadStacks(64);
    {
        // Setting release under the mutex keeps a thread from missing the notification between its
        // check and its sleep.
        std::lock_guard l(mu);
        release = true;
    }
    cv.notify_all();
    for (auto& t : waiting) t.join();
    // A heading counts when its frame #0 follows on the next line, so a thread without a stack is
    // not counted.
    const std::regex heading("(^|\n)thread \\d+[^\n]*:\n  #0 ");
    const auto n = std::distance(std::sregex_iterator(dump.begin(), dump.end(), heading), std::sregex_iterator());
    // Three waiting threads and the one that asks; the process may have more.
    EXPECT_GE(n, 4) << dump;
    EXPECT_EQ(dump.find("(no answer)"), std::string::npos) << dump;
    EXPECT_LE(cut.size(), 64u);
}

TEST(AllocationCounter, CountsThisThread) {
    testing::AllocationCounter c;
    EXPECT_EQ(c.Count(), 0u);
    // Kept visible so the compiler cannot elide the allocation.
    static int* volatile sink = nullptr;
    sink = new int(3);
    delete sink;
    // One allocation for the vector and one for the int make 2; the delete does not lower the
    // count.
    std::vector<int> v(100);
    EXPECT_EQ(c.Count(), 2u);
    c.Reset();
    int sum = 0;
    for (int x : v) sum += x;
    EXPECT_EQ(c.Count(), 0u);
    EXPECT_EQ(sum, 0);
}

// The tags serve as template arguments alone, so they need no definition.
struct scratchA;
struct scratchB;

// A thread's scratch keeps its storage from call to call; each thread and each
// tag has its own; and threads that end, their strings grown, leave the next
// ones a working string (on Windows the end of a thread-local string once
// freed memory twice over).
TEST(ThreadScratch, OwnPerThreadAndTagAndKeptBetweenCalls) {
    std::string& a = ThreadScratch<scratchA>();
    // 300 characters exceed the string's built-in buffer, so there is heap storage to keep.
    a.assign(300, 'a');
    const char* storage = a.data();
    {
        testing::AllocationCounter c;
        std::string& again = ThreadScratch<scratchA>();
        again.clear();
        // 200 characters fit the capacity left from the 300, so neither the address nor the
        // allocation count may change.
        again.append(200, 'b');
        EXPECT_EQ(&again, &a);
        EXPECT_EQ(again.data(), storage);
        EXPECT_EQ(c.Count(), 0u);
    }
    EXPECT_NE(&ThreadScratch<scratchB>(), &a);
    EXPECT_TRUE(ThreadScratch<scratchB>().empty());
    for (int round = 0; round < 50; ++round) {
        std::string* seen = nullptr;
        bool wasEmpty = false;
        std::thread t([&] {
            std::string& mine = ThreadScratch<scratchA>();
            wasEmpty = mine.empty();
            seen = &mine;
            mine.assign(1000, 'x');
        });
        // After the join, seen and wasEmpty can be read without a race. seen is compared as an
        // address and must not be followed, because the thread's string has ended with it.
        t.join();
        EXPECT_NE(seen, &a);
        EXPECT_TRUE(wasEmpty);
    }
    EXPECT_EQ(ThreadScratch<scratchA>(), std::string(200, 'b'));
}

TEST(Assets, AbsentPathIsEmpty) {
    EXPECT_TRUE(assets::Get("no/such/file").empty());
}

}  // namespace
}  // namespace hw

#include "internal/core/numconv.hpp"

TEST(NumConv, ClampsAndNaN) {
    struct Case { const char* name; double v; int64_t want; };
    const double inf = std::numeric_limits<double>::infinity();
    // A plain cast of NaN, infinity or 1e300 to int64_t is undefined; the helper must give 0 or
    // the nearest limit.
    const Case cases[] = {
        {"plain", 12.9, 12},          {"negative truncates", -12.9, -12},
        {"nan", std::nan(""), 0},     {"+inf", inf, std::numeric_limits<int64_t>::max()},
        {"-inf", -inf, std::numeric_limits<int64_t>::min()},
        {"huge", 1e300, std::numeric_limits<int64_t>::max()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(hw::ClampToInt(c.v), c.want);
    }
    EXPECT_EQ(hw::ClampByte(300.0), 255);
    EXPECT_EQ(hw::ClampByte(-4.0), 0);
    EXPECT_EQ(hw::ClampByte(std::nan("")), 0);
    // 0 lies outside 5 to 9, so NaN ends at the lower bound.
    EXPECT_EQ(hw::ClampToInt<int>(std::nan(""), 5, 9), 5);
    // Halves round away from zero on both sides.
    EXPECT_EQ(hw::RoundToInt<int>(2.5), 3);
    EXPECT_EQ(hw::RoundToInt<int>(-2.5), -3);
}
