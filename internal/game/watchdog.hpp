#pragma once

// Monitors of the running game: the frame-stall monitor (updates and draws
// of 50 ms or more), the freeze watchdog (no progress on the game-loop thread
// for a time-out) and the memory-management pause monitor.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "fork/drovik/exp/perflog/perflog.hpp"
#include "internal/core/log.hpp"
#include "internal/diagnostics/memsample/memsample.hpp"
#include "internal/game/scene.hpp"
#include "internal/platformwait/platformwait.hpp"

namespace hw::game {

// Frame-stall monitor (process-wide).
void prepareStallDiagnostics();
void markUpdateStart();
void markUpdateEnd();
void markDrawStart();
void markDrawEnd();
// The stall-line routine; now and elapsed in nanoseconds. Exposed for tests.
void logStall(std::string_view kind, int64_t nowNs, int64_t elapsedNs);
void setStallOutputForTesting(log::Writer* w);
void resetStallStateForTesting();

class freezeWatchdog {
public:
    using NowFn = std::function<int64_t()>;  // nanoseconds since the Unix epoch

    // Starts the watchdog task at once.
    explicit freezeWatchdog(std::chrono::nanoseconds timeout, NowFn now = nullptr);
    ~freezeWatchdog();
    freezeWatchdog(const freezeWatchdog&) = delete;
    freezeWatchdog& operator=(const freezeWatchdog&) = delete;

    void Stop();
    void markProgress(std::string_view phase, std::string_view scene, std::string_view snapshot);

    std::chrono::nanoseconds Timeout() const { return timeout; }
    std::chrono::nanoseconds Interval() const { return interval; }
    uint64_t Reports() const { return reports.load(); }

    // The host's side (Game holds the watchdog).
    std::atomic<int64_t> lastNanos{0};
    std::atomic<uint64_t> seq{0};
    std::atomic<uint64_t> dumpSeq{0};
    std::atomic<bool> unfocused{false};
    std::mutex mu;
    std::string phase, scene, snapshot, scratch;
    SceneID sceneID = -1;
    bool providersReady = false;
    debugSnapshotAppender* appendProvider = nullptr;
    DebugSnapshotProvider* stringProvider = nullptr;
    NowFn now;

    // One poll of the watchdog task; exposed for tests.
    void check();

private:
    void loop();

    const std::chrono::nanoseconds timeout, interval;
    platformwait::Periodic clock;
    std::atomic<uint64_t> reports{0};
    std::jthread task;
};

// Once per process: starts the pause monitor's task, which polls the
// collector figures every 50 ms until the process ends. With this run time's
// heap (no collector) it never has a pause to report.
void StartGCPauseMonitor();

// One poll of the pause monitor, given the count seen before: writes a
// "[GC PAUSE] " line through buf for each new pause of 1 ms or more and
// returns the count to remember.
uint64_t logNewGCPauses(drovik::perflog::Buffer& buf, uint64_t seen, const memsample::CollectorFigures& f,
                        int64_t nowNs);

// Reads HALCYONWARDE_FREEZE_WATCHDOG and ..._TIMEOUT_MS and enables the
// watchdog through enable unless switched off; returns whether it did.
using EnvLookup = std::function<std::string(std::string_view)>;
bool StartFreezeWatchdogIfEnabled(const std::function<void(std::chrono::nanoseconds)>& enable, const EnvLookup& env);

// Serves the profiling pages over HTTP on the address until serving fails,
// and answers the error it ended with.
using PprofServe = std::function<Error(std::string_view address)>;
Error ServePprofPages(std::string_view address);

// The profiler endpoint switch: only "1" asks for it. The pages are served
// on a task of their own; a failure is logged and the game runs on.
bool StartPprofIfEnabled(const EnvLookup& env, PprofServe serve = ServePprofPages);

int64_t wallNowNs();

}  // namespace hw::game
