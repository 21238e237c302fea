/*
 * Runs driver calls on the render thread and keeps the process-wide state around them: the thread
 * object, the vsync flag, the driver's capability record and the time of the last slow-flush log.
 * The calls are synchronous, which lets their lambdas write results into the caller's locals.
 * Initialising a driver publishes its capability record, and captureGraphicsDriverCapabilities
 * later copies that record into a command queue.
 */
#include <atomic>
#include <chrono>
#include <cmath>

#include "fork/drovik/exp/perflog/perflog.hpp"
#include "fork/drovik/internal/graphicscommand/commandqueue.hpp"
#include "internal/core/format.hpp"
#include "internal/core/log.hpp"

namespace drovik::graphicscommand {

namespace {

thread::NoopThread noopThread;
// Never null: it starts at noopThread, and SetOSThreadAsRenderThread puts that back when given
// null. The pointer is not owned, so a thread set here must outlive its use.
std::atomic<thread::Thread*> theRenderThread{&noopThread};
std::atomic<std::uint32_t> vsyncEnabled{1};
std::atomic<const graphicsDriverCapabilities*> theGraphicsDriverCapabilities{nullptr};

std::atomic<std::int64_t> lastFlushPhaseLog{0};
std::mutex flushPhaseLogM;

}  // namespace

void SetOSThreadAsRenderThread(thread::Thread* t) { theRenderThread.store(t ? t : &noopThread); }

void LoopRenderThread(std::stop_token stop) { theRenderThread.load()->Loop(stop); }

// Functions that capture locals by reference must be passed with sync true, as they rely on Call
// returning after f has run.
void runOnRenderThread(const std::function<void()>& f, bool sync) {
    auto* t = theRenderThread.load();
    if (sync)
        t->Call(f);
    else
        t->CallAsync(f);
}

// Only passes an empty function through the render thread; neither the thread nor the driver is
// stopped here.
void Terminate() {
    static const std::function<void()> empty = [] {};
    runOnRenderThread(empty, true);
}

hw::Result<void> InitializeGraphicsDriverState(gd::Graphics* g) {
    hw::Result<void> r = hw::Ok();
    runOnRenderThread(
        [&] {
            // Cleared first so that a failed Initialize leaves no record of an earlier driver
            // published.
            theGraphicsDriverCapabilities.store(nullptr);
            r = g->Initialize();
            if (r) publishGraphicsDriverCapabilities(g);
        },
        true);
    return r;
}

hw::Result<void> ResetGraphicsDriverState(gd::Graphics* g) {
    // Resetting is optional: a driver without the Resetter interface reports success and nothing
    // is run.
    auto* rs = dynamic_cast<gd::Resetter*>(g);
    if (!rs) return hw::Ok();
    hw::Result<void> r = hw::Ok();
    runOnRenderThread([&] { r = rs->Reset(); }, true);
    return r;
}

void SetVsyncEnabled(bool enabled, gd::Graphics* g) {
    // Stored before the driver call, so vsyncEnabledFlag can report the new setting while the
    // render thread has yet to apply it.
    vsyncEnabled.store(enabled ? 1 : 0);
    runOnRenderThread([&] { g->SetVsyncEnabled(enabled); }, true);
}

bool vsyncEnabledFlag() { return vsyncEnabled.load() != 0; }

int MaxImageSize(gd::Graphics* g) {
    int r = 0;
    runOnRenderThread([&] { r = g->MaxImageSize(); }, true);
    return r;
}

graphicsDriverCapabilities resolveGraphicsDriverCapabilities(gd::Graphics* g) {
    graphicsDriverCapabilities c;
    c.owner = g;
    c.ownerComparable = true;
    // The optional interface is looked up once and kept as a pointer; it is null when the driver
    // lacks it or g is null.
    c.mpsBlur = g ? dynamic_cast<gd::MPSBlurProvider*>(g) : nullptr;
    return c;
}

void publishGraphicsDriverCapabilities(gd::Graphics* g) {
    // Records are never changed once published; the few made over a run stay.
    theGraphicsDriverCapabilities.store(new graphicsDriverCapabilities(resolveGraphicsDriverCapabilities(g)));
}

const graphicsDriverCapabilities* publishedGraphicsDriverCapabilities() { return theGraphicsDriverCapabilities.load(); }

bool owns(const graphicsDriverCapabilities& c, gd::Graphics* g) { return c.ownerComparable && c.owner == g; }

void captureGraphicsDriverCapabilities(commandQueue& q, gd::Graphics* g) {
    const auto* p = theGraphicsDriverCapabilities.load();
    graphicsDriverCapabilities c;
    // The published record is preferred, then the queue's cached one, then a fresh lookup. The
    // owner must match because mpsBlur points into that very driver object.
    if (p && owns(*p, g)) {
        c = *p;
    } else if (q.cachedGraphicsCapabilities && owns(*q.cachedGraphicsCapabilities, g)) {
        c = *q.cachedGraphicsCapabilities;
    } else {
        c = resolveGraphicsDriverCapabilities(g);
    }
    q.cachedGraphicsCapabilities = c;
    q.flushGraphicsCapabilities = c;
}

namespace {

// Rounded to the microsecond, halves away from zero.
std::chrono::nanoseconds roundMicro(std::chrono::nanoseconds d) {
    // Division truncates toward zero, so the remainder has the sign of n and at most one
    // adjustment applies: 1500 gives 2000, -1500 gives -2000 and 1499 gives 1000.
    auto n = d.count();
    auto q = n / 1000, r = n % 1000;
    if (r >= 500) ++q;
    if (r <= -500) --q;
    return std::chrono::nanoseconds(q * 1000);
}

}  // namespace

void logFlushPhasesIfNeeded(std::chrono::nanoseconds total, std::chrono::nanoseconds begin,
                            std::chrono::nanoseconds exec, std::chrono::nanoseconds end, int commands,
                            std::int64_t now) {
    if (total < std::chrono::milliseconds(50)) return;
    // A caller may supply the time itself; 0 means read the clock.
    if (now == 0)
        now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                  std::chrono::system_clock::now().time_since_epoch())
                  .count();
    auto last = lastFlushPhaseLog.load();
    // Lets through one line per 100 ms: 99999999 ns after the last one a call is dropped, at
    // 100000000 ns it passes.
    if (now - last < 100000000) return;
    // When several threads get past the interval test with the same last, the exchange succeeds
    // for just one of them.
    if (!lastFlushPhaseLog.compare_exchange_strong(last, now)) return;
    // The buffer below is shared, and a thread that won an earlier interval may still be writing
    // to it.
    std::lock_guard lock(flushPhaseLogM);
    // Built in fixed storage: a slow frame must not also allocate.
    static perflog::Buffer line = [] {
        perflog::Buffer b;
        b.Prepare(__FILE__, __LINE__);
        return b;
    }();
    line.Begin(std::chrono::system_clock::now())
        .Line()
        .Text("[FLUSH-PHASE] total=")
        .Duration(roundMicro(total).count())
        .Text(" begin=")
        .Duration(roundMicro(begin).count())
        .Text(" exec=")
        .Duration(roundMicro(exec).count())
        .Text(" end=")
        .Duration(roundMicro(end).count())
        .Text(" cmds=")
        .Int(commands);
    line.Flush();
}

void resetFlushPhaseLogForTest() { lastFlushPhaseLog.store(0); }

}  // namespace drovik::graphicscommand
