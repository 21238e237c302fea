/*
 * Builds log lines in a reserved string and sends them out in one write, then uses that for the
 * run loop's rate-limited stall reports. A line starts with Begin, which empties the storage and
 * picks the flags; Line adds the header, the value methods append, and Flush writes and empties it
 * again. Each stall report has its own buffer, mutex and last-report time, so one kind does not
 * hold back another. A report first has to pass admit, then builds its line under the lock.
 */
#include "fork/drovik/exp/perflog/perflog.hpp"
#include "internal/core/localtime.hpp"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace drovik::perflog {
namespace {

// Rounds nanoseconds to whole microseconds, halves away from zero: 1500 becomes 2000 and 600
// becomes 1000. Negative values are mirrored because integer division truncates towards zero;
// adding 500 directly would turn -600 into 0 instead of -1000.
std::int64_t roundMicro(std::int64_t d) {
    if (d >= 0) return (d + 500) / 1000 * 1000;
    return -((-d + 500) / 1000 * 1000);
}

// Writes the last two decimal digits, so 7 becomes "07". The result points into t and must be used
// before t is filled again.
std::string_view two(char (&t)[2], int v) {
    t[0] = static_cast<char>('0' + v / 10 % 10);
    t[1] = static_cast<char>('0' + v % 10);
    return {t, 2};
}

}  // namespace

void Buffer::Prepare(std::string_view f, int line) {
    // Only a view is kept, so the path must outlive the buffer, as a __FILE__ literal does. The
    // short form of "a/b.cpp" is "b.cpp".
    file = f;
    auto slash = f.find_last_of('/');
    shortFile = slash == std::string_view::npos ? f : f.substr(slash + 1);
    lineNumber = line;
    // Exercise the time-zone machinery once, so later headers do not allocate.
    Begin(std::chrono::system_clock::now());
    Line();
    // Drops the practice header so that it is never written. The reserved capacity stays.
    storage.clear();
}

Buffer::Buffer() { storage.reserve(capacity); }

Buffer& Buffer::Begin(std::chrono::system_clock::time_point t) {
    // Text that was not flushed is lost here.
    storage.clear();
    flags = overridden ? overrideFlags : (Ldate | Ltime);
    prefix = overridden ? overridePrefix : std::string_view();
    now = t;
    return *this;
}

// Within the reserved capacity nothing allocates; a longer line grows it.
void Buffer::append(std::string_view s) { storage.append(s); }

Buffer& Buffer::Line() {
    // A further Line in the same buffer starts a new line, so several lines can share one write.
    if (!storage.empty()) append("\n");
    if ((flags & Lmsgprefix) == 0) append(prefix);
    // The microsecond flag alone is enough to print the time of day as well.
    if (flags & (Ldate | Ltime | Lmicroseconds)) {
        std::time_t secs = std::chrono::system_clock::to_time_t(now);
        std::tm tm = (flags & LUTC) ? hw::UtcTime(secs) : hw::LocalTime(secs);
        char t2[2];
        if (flags & Ldate) {
            // tm_year counts from 1900: 126 gives 2026, split into its four digits. tm_mon counts
            // from 0, hence the + 1 below.
            char y[4] = {static_cast<char>('0' + (tm.tm_year + 1900) / 1000 % 10),
                         static_cast<char>('0' + (tm.tm_year + 1900) / 100 % 10),
                         static_cast<char>('0' + (tm.tm_year + 1900) / 10 % 10),
                         static_cast<char>('0' + (tm.tm_year + 1900) % 10)};
            append(std::string_view(y, 4));
            append("/");
            append(two(t2, tm.tm_mon + 1));
            append("/");
            append(two(t2, tm.tm_mday));
            append(" ");
        }
        if (flags & (Ltime | Lmicroseconds)) {
            append(two(t2, tm.tm_hour));
            append(":");
            append(two(t2, tm.tm_min));
            append(":");
            append(two(t2, tm.tm_sec));
            if (flags & Lmicroseconds) {
                auto us = std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count() %
                          1'000'000;
                append(".");
                char d[6];
                // Filled from the right, so the leading zeros are kept: 42 microseconds print as
                // ".000042".
                for (int i = 5; i >= 0; i--, us /= 10) d[i] = static_cast<char>('0' + us % 10);
                append(std::string_view(d, 6));
            }
            append(" ");
        }
    }
    if (flags & (Lshortfile | Llongfile)) {
        // The short file name wins when both file flags are set.
        append((flags & Lshortfile) ? shortFile : file);
        append(":");
        Uint(static_cast<std::uint64_t>(lineNumber));
        append(": ");
    }
    if (flags & Lmsgprefix) append(prefix);
    return *this;
}

Buffer& Buffer::Text(std::string_view s) {
    append(s);
    return *this;
}

Buffer& Buffer::Int(std::int64_t v) {
    // The longest 64-bit value has 20 characters with its sign, so the conversion always fits.
    char tmp[24];
    auto r = std::to_chars(tmp, tmp + sizeof tmp, v);
    append(std::string_view(tmp, r.ptr - tmp));
    return *this;
}

Buffer& Buffer::Uint(std::uint64_t v) {
    char tmp[24];
    auto r = std::to_chars(tmp, tmp + sizeof tmp, v);
    append(std::string_view(tmp, r.ptr - tmp));
    return *this;
}

// A negative precision gives the shortest text that reads back as the same value, otherwise that
// many decimals are printed. A number whose text does not fit in 64 characters adds nothing.
Buffer& Buffer::Float(double v, int precision) {
    char tmp[64];
    auto r = precision < 0 ? std::to_chars(tmp, tmp + sizeof tmp, v)
                           : std::to_chars(tmp, tmp + sizeof tmp, v, std::chars_format::fixed, precision);
    if (r.ec == std::errc()) append(std::string_view(tmp, r.ptr - tmp));
    return *this;
}

Buffer& Buffer::Bool(bool v) {
    append(v ? "true" : "false");
    return *this;
}

Buffer& Buffer::Duration(std::int64_t ns) {
    char tmp[64];
    append(std::string_view(tmp, AppendDuration(tmp, 0, sizeof tmp, ns)));
    return *this;
}

void Buffer::Flush() {
    if (storage.empty()) return;
    // Adds the line break only if the text does not already end in one.
    if (storage.back() != '\n') storage.push_back('\n');
    // The process's output is looked up at each flush, so it need not exist when the buffer is
    // built.
    hw::log::Writer& w = out != nullptr ? *out : hw::log::Output();
    (void)w.Write(storage);
    storage.clear();
}

StallLog::StallLog(std::function<std::int64_t()> now) : nowFn(std::move(now)) {
    if (!nowFn) {
        nowFn = [] {
            return std::chrono::duration_cast<std::chrono::nanoseconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                .count();
        };
    }
    // Preparing here moves the first-use cost out of the frame loop.
    stall.buf.Prepare(__FILE__, __LINE__);
    phases.buf.Prepare(__FILE__, __LINE__);
    mainCall.buf.Prepare(__FILE__, __LINE__);
}

// Takes none of the report locks, so set the output before reports start.
void StallLog::SetOutputForTesting(hw::log::Writer* w) {
    stall.buf.SetOutputForTesting(w);
    phases.buf.SetOutputForTesting(w);
    mainCall.buf.SetOutputForTesting(w);
}

// Lets at most one caller through per interval and sets now in either case. With a 100 ms
// interval, a call 60 ms after the last report is refused and one after 110 ms passes. If the
// clock steps back the difference is negative, so reports pause until it is past the old time plus
// the interval.
bool StallLog::admit(Report& r, std::int64_t interval, std::int64_t& now) {
    now = nowFn();
    std::int64_t last = r.last.load();
    if (now - last < interval) return false;
    // Of several threads that read the same last time, only one can store its own; the others drop
    // their report.
    return r.last.compare_exchange_strong(last, now);
}

void StallLog::FrameStall(std::int64_t mainCallNs, std::int64_t frame) {
    constexpr std::int64_t threshold = 50'000'000;
    // Tested before admit, because admit records the time: a quick frame would otherwise use up
    // the interval. Exactly 50 ms counts as a stall.
    if (mainCallNs + frame < threshold) return;
    std::int64_t now;
    if (!admit(stall, 100'000'000, now)) return;
    // The buffer is not made for concurrent use, so the whole line is built and written under the
    // lock.
    std::lock_guard lock(stall.m);
    stall.buf.Begin(std::chrono::system_clock::time_point(std::chrono::nanoseconds(now)))
        .Line()
        .Text("[FRAME-STALL] total=")
        .Duration(roundMicro(mainCallNs + frame))
        .Text(" mainCall=")
        .Duration(roundMicro(mainCallNs))
        .Text(" updateFrame=")
        .Duration(roundMicro(frame))
        .Text(" threshold=")
        .Duration(threshold)
        .Flush();
}

void StallLog::FramePhases(std::int64_t impl, std::int64_t swap) {
    if (impl + swap < 50'000'000) return;
    std::int64_t now;
    if (!admit(phases, 100'000'000, now)) return;
    std::lock_guard lock(phases.m);
    phases.buf.Begin(std::chrono::system_clock::time_point(std::chrono::nanoseconds(now)))
        .Line()
        .Text("[FRAME-PHASE] total=")
        .Duration(roundMicro(impl + swap))
        .Text(" impl=")
        .Duration(roundMicro(impl))
        .Text(" swap=")
        .Duration(roundMicro(swap))
        .Flush();
}

// Has no threshold, only the limit of one line per second. The text puts poll and outside in
// brackets after update and monitor last, unlike the parameter order.
void StallLog::MainCallBreakdown(std::int64_t total, std::int64_t update, std::int64_t monitor,
                                 std::int64_t poll, std::int64_t outside) {
    std::int64_t now;
    if (!admit(mainCall, 1'000'000'000, now)) return;
    std::lock_guard lock(mainCall.m);
    mainCall.buf.Begin(std::chrono::system_clock::time_point(std::chrono::nanoseconds(now)))
        .Line()
        .Text("[MAIN-CALL] total=")
        .Duration(roundMicro(total))
        .Text(" update=")
        .Duration(roundMicro(update))
        .Text(" (poll=")
        .Duration(roundMicro(poll))
        .Text(" outside=")
        .Duration(roundMicro(outside))
        .Text(") monitor=")
        .Duration(roundMicro(monitor))
        .Flush();
}

StallLog& Default() {
    // Built on the first call, which C++ makes safe when several threads arrive together.
    static StallLog s;
    return s;
}

}  // namespace drovik::perflog
