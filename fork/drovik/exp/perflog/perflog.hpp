#pragma once

// The allocation-free log line buffer of the frame-stall and main-call logs.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

#include "internal/core/format.hpp"
#include "internal/core/log.hpp"

namespace drovik::perflog {

// Appends the text of a span of nanoseconds ("1h2m3.5s", "16.666666ms",
// "1.5µs", "999ns", "0s") to buf at len, without allocating.
using hw::AppendDuration;

// Builds one log line in its own storage with the process logger's header
// and writes it in one write. Not safe for concurrent use.
class Buffer {
public:
    // Logger flag bits.
    static constexpr int Ldate = 1, Ltime = 2, Lmicroseconds = 4, Llongfile = 8, Lshortfile = 16,
                         LUTC = 32, Lmsgprefix = 64;

    Buffer();
    void Prepare(std::string_view file, int line);
    Buffer& Begin(std::chrono::system_clock::time_point t);
    Buffer& Line();
    Buffer& Text(std::string_view s);
    Buffer& Int(std::int64_t v);
    Buffer& Uint(std::uint64_t v);
    Buffer& Float(double v, int precision);
    Buffer& Bool(bool v);
    Buffer& Duration(std::int64_t ns);
    void Flush();

    std::string_view Contents() const { return storage; }
    void SetOutputForTesting(hw::log::Writer* w) { out = w; }
    void SetFlagsForTesting(int f, std::string_view p) { overrideFlags = f, overridePrefix = p, overridden = true; }

private:
    void append(std::string_view s);

    static constexpr size_t capacity = 8192;
    std::string storage;
    std::chrono::system_clock::time_point now;
    int flags = Ldate | Ltime;
    std::string_view prefix;
    std::string_view file, shortFile;
    int lineNumber = 0;
    hw::log::Writer* out = nullptr;
    bool overridden = false;
    int overrideFlags = 0;
    std::string_view overridePrefix;
};

// The run loop's three rate-limited stall reports.
class StallLog {
public:
    // now answers the wall clock in nanoseconds since the Unix epoch.
    explicit StallLog(std::function<std::int64_t()> now = nullptr);

    void FrameStall(std::int64_t mainCall, std::int64_t frame);
    void FramePhases(std::int64_t impl, std::int64_t swap);
    void MainCallBreakdown(std::int64_t total, std::int64_t update, std::int64_t monitor,
                           std::int64_t poll, std::int64_t outside);

    void SetOutputForTesting(hw::log::Writer* w);

private:
    struct Report {
        Buffer buf;
        std::mutex m;
        std::atomic<std::int64_t> last{0};
    };
    bool admit(Report& r, std::int64_t interval, std::int64_t& now);

    std::function<std::int64_t()> nowFn;
    Report stall, phases, mainCall;
};

// The process's stall log, prepared at first use.
StallLog& Default();

}  // namespace drovik::perflog
