/*
 * Measures how long updates and draws take, watches for a game loop that stops making progress,
 * and turns collector pauses into log lines. Start and end marks bracket a frame step and hand
 * long ones to a rate-limited line writer. The freeze watchdog polls from its own thread: progress
 * marks store a time stamp and a sequence number, and a poll that finds the stamp too old reports
 * the last known state and the thread stacks, once per sequence number. The stall state is one
 * process-wide object, while a watchdog's state lives in its instance.
 */
#include "internal/game/watchdog.hpp"

#include <algorithm>
#include <charconv>

#include "fork/drovik/exp/perflog/perflog.hpp"
#include "internal/core/format.hpp"
#include "internal/core/panic.hpp"

namespace hw::game {

int64_t wallNowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

namespace {

constexpr int64_t stallThresholdNs = 50'000'000;
// One limit for updates and draws together, since both go through the same lastLine.
constexpr int64_t stallRateLimitNs = 100'000'000;

// A start slot of 0 means no measurement is open. The mutex guards buf, while the atomics are used
// without it.
struct stallState {
    std::atomic<int64_t> updateStart{0}, drawStart{0}, lastLine{0};
    std::mutex mu;
    drovik::perflog::Buffer buf;
    std::once_flag prepared;
};

stallState& stalls() {
    static stallState s;
    return s;
}

void markStart(std::atomic<int64_t>& slot) { slot.store(wallNowNs()); }

void markEnd(std::atomic<int64_t>& slot, std::string_view kind) {
    // Takes the start and clears the slot in one step, so an end without a start, or a second end,
    // reports nothing.
    int64_t start = slot.exchange(0);
    if (start == 0) return;
    int64_t now = wallNowNs();
    int64_t elapsed = now - start;
    if (elapsed >= stallThresholdNs) logStall(kind, now, elapsed);
}

}  // namespace

void prepareStallDiagnostics() {
    auto& s = stalls();
    std::call_once(s.prepared, [&] { s.buf.Prepare(__FILE__, __LINE__); });
}

void markUpdateStart() { markStart(stalls().updateStart); }
void markUpdateEnd() { markEnd(stalls().updateStart, "UPDATE"); }
void markDrawStart() { markStart(stalls().drawStart); }
void markDrawEnd() { markEnd(stalls().drawStart, "DRAW"); }

void logStall(std::string_view kind, int64_t now, int64_t elapsed) {
    auto& s = stalls();
    int64_t last = s.lastLine.load();
    // With the last line at 1000 ms, a stall at 1060 ms is dropped and one at 1100 ms is written.
    if (now - last < stallRateLimitNs) return;
    // If two threads read the same last time, one moves it forward and writes; the other gives up
    // its line.
    if (!s.lastLine.compare_exchange_strong(last, now)) return;
    prepareStallDiagnostics();
    std::lock_guard l(s.mu);
    auto t = std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::nanoseconds(now)));
    // The time is rounded to the nearest microsecond: 52'345'678 ns gives 52'346'000.
    s.buf.Begin(t)
        .Line()
        .Text("[STALL] ")
        .Text(kind)
        .Text(" took ")
        .Duration((elapsed + 500) / 1000 * 1000)
        .Text(" (threshold=")
        .Duration(stallThresholdNs)
        .Text(")");
    s.buf.Flush();
}

void setStallOutputForTesting(log::Writer* w) {
    // Uses up the once flag first, so a later stall line cannot prepare the buffer again after the
    // output is swapped.
    prepareStallDiagnostics();
    stalls().buf.SetOutputForTesting(w);
}

void resetStallStateForTesting() {
    stalls().lastLine.store(0);
    stalls().updateStart.store(0);
    stalls().drawStart.store(0);
}

// Polls at a quarter of the time-out but no faster than 250 ms: 5 s gives 1.25 s, and 400 ms gives
// 250 ms, not 100. The clock is built from the interval member, so interval must stay declared
// before it.
freezeWatchdog::freezeWatchdog(std::chrono::nanoseconds timeout, NowFn nowFn)
    : now(nowFn ? std::move(nowFn) : NowFn(&wallNowNs)),
      timeout(timeout),
      interval(std::max<std::chrono::nanoseconds>(timeout / 4, std::chrono::milliseconds(250))),
      clock(interval) {
    snapshot.reserve(1024);
    scratch.reserve(1024);
    // The first stamp and texts are in place before the task starts, so its first poll already has
    // something to compare and print.
    markProgress("startup", "scene=unknown", "snapshot=unavailable");
    task = std::jthread([this] { loop(); });
}

freezeWatchdog::~freezeWatchdog() { Stop(); }

// Stopping the clock ends the loop's wait, and the join then waits out a poll in progress. A
// repeated call skips the join, so the destructor can follow an explicit Stop. It must not run on
// the watchdog task, which would join itself.
void freezeWatchdog::Stop() {
    clock.Stop();
    if (task.joinable()) task.join();
    clock.Stop();
}

// An empty argument keeps the earlier text, so a caller can update one field alone. Advancing seq
// is what allows check to report again.
void freezeWatchdog::markProgress(std::string_view ph, std::string_view sc, std::string_view snap) {
    {
        std::lock_guard l(mu);
        if (!ph.empty()) phase.assign(ph);
        if (!sc.empty()) scene.assign(sc);
        if (!snap.empty()) snapshot.assign(snap);
    }
    lastNanos.store(now());
    seq.fetch_add(1);
}

void freezeWatchdog::loop() {
    while (clock.Wait()) check();
}

void freezeWatchdog::check() {
    int64_t last = lastNanos.load();
    if (last == 0) return;
    int64_t since = now() - last;
    if (since < timeout.count() || unfocused.load()) return;
    uint64_t s = seq.load();
    // One report per progress mark, however long the stall lasts. The constructor's mark makes seq
    // 1 while dumpSeq is 0, so a stall during startup is reported too.
    if (s == dumpSeq.load()) return;
    dumpSeq.store(s);
    std::string ph, sc, snap;
    {
        // Copied under the lock and printed after it, so a slow stack dump does not block
        // markProgress.
        std::lock_guard l(mu);
        ph = phase, sc = scene, snap = snapshot;
    }
    log::Printf("[WATCHDOG] main thread stalled for %v | phase=%s | %s | %s", std::chrono::nanoseconds(since), ph,
                sc, snap);
    // Every thread's stack, the stalled game loop's among them: its own is
    // what tells where the loop is stuck.
    log::Print("[WATCHDOG] threads:\n" + AllThreadStacks(1u << 20));
    reports.fetch_add(1);
}

uint64_t logNewGCPauses(drovik::perflog::Buffer& buf, uint64_t seen, const memsample::CollectorFigures& f,
                        int64_t nowNs) {
    if (f.Collections <= seen) return f.Collections;
    constexpr int64_t threshold = 1'000'000;
    uint64_t grown = f.Collections - seen;
    // The first n entries are taken as the new pauses. With seen 10, Collections 14 and
    // RecentCount 3, n is 3 and one pause goes unreported.
    size_t n = std::min<uint64_t>({grown, f.RecentCount, f.RecentPausesNs.size()});
    auto t = std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::nanoseconds(nowNs)));
    // Clamped at 0 in case the collection is stamped later than nowNs, then rounded to the
    // millisecond: 12'600'000 ns becomes 13 ms. Lines from one poll share this age and the same
    // count.
    int64_t ago = std::max<int64_t>(0, nowNs - f.LastCollectionNs);
    ago = (ago + 500'000) / 1'000'000 * 1'000'000;
    for (size_t i = 0; i < n; ++i) {
        int64_t pause = f.RecentPausesNs[i];
        if (pause < threshold) continue;
        buf.Begin(t)
            .Line()
            .Text("[GC PAUSE] ")
            .Duration(pause)
            .Text(" (NumGC=")
            .Uint(f.Collections)
            .Text(", ")
            .Duration(ago)
            .Text(" ago, threshold=")
            .Duration(threshold)
            .Text(")");
        buf.Flush();
    }
    return f.Collections;
}

void StartGCPauseMonitor() {
    static std::once_flag once;
    std::call_once(once, [] {
        // Nothing stops the monitor: it lives until the process ends, so its
        // state is never freed and its task never joined.
        struct monitor {
            drovik::perflog::Buffer buf;
            platformwait::Periodic clock{std::chrono::milliseconds(50)};
        };
        auto* m = new monitor;
        std::thread([m] {
            m->buf.Prepare(__FILE__, __LINE__);
            // Starts from the current count, so collections before this point are not reported.
            uint64_t seen = memsample::ReadCollector().Collections;
            while (m->clock.Wait()) seen = logNewGCPauses(m->buf, seen, memsample::ReadCollector(), wallNowNs());
        }).detach();
    });
}

bool StartFreezeWatchdogIfEnabled(const std::function<void(std::chrono::nanoseconds)>& enable, const EnvLookup& env) {
    std::string v = env("HALCYONWARDE_FREEZE_WATCHDOG");
    // Matched exactly: any other value, the empty string included, leaves the watchdog on.
    if (v == "0" || v == "off" || v == "OFF" || v == "false" || v == "FALSE") return false;
    std::chrono::nanoseconds timeout = std::chrono::seconds(5);
    if (std::string ms = env("HALCYONWARDE_FREEZE_WATCHDOG_TIMEOUT_MS"); !ms.empty()) {
        int64_t n = 0;
        auto [p, ec] = std::from_chars(ms.data(), ms.data() + ms.size(), n);
        // The whole text must be a number of at least 1: "250" gives 250 ms, while "250ms" and "0"
        // are logged as invalid and keep the 5 s default.
        if (ec == std::errc() && p == ms.data() + ms.size() && n >= 1) {
            timeout = std::chrono::milliseconds(n);
        } else {
            log::Printf("[WATCHDOG] invalid HALCYONWARDE_FREEZE_WATCHDOG_TIMEOUT_MS=%q, using %v", ms,
                        std::chrono::nanoseconds(timeout));
        }
    }
    enable(timeout);
    log::Printf("[WATCHDOG] enabled with timeout %v", timeout);
    return true;
}

}  // namespace hw::game
