/*
 * Holds the run loop's hooks and audio callbacks in one process-wide state. Callbacks run while
 * its mutex is held, so they block other threads that register or run hooks. The suspended flag
 * turns repeated suspend or resume calls into a single callback per change.
 */
#include "fork/drovik/internal/hook/hook.hpp"

#include <mutex>
#include <vector>

namespace drovik::hook {
namespace {

struct State {
    std::mutex m;
    std::vector<Func> before;
    Func suspend, resume;
    bool suspended = false;
};

State& state() {
    static State s;
    return s;
}

}  // namespace

void AppendHookOnBeforeUpdate(Func f) {
    auto& s = state();
    std::lock_guard lock(s.m);
    s.before.push_back(std::move(f));
}

hw::Result<void> RunBeforeUpdateHooks() {
    auto& s = state();
    std::lock_guard lock(s.m);
    for (auto& f : s.before) {
        // The first error ends the run and goes to the caller; later hooks are skipped this time.
        if (auto r = f(); !r) return r;
    }
    return hw::Ok();
}

void OnSuspendAudio(Func f) {
    auto& s = state();
    std::lock_guard lock(s.m);
    s.suspend = std::move(f);
}

void OnResumeAudio(Func f) {
    auto& s = state();
    std::lock_guard lock(s.m);
    s.resume = std::move(f);
}

hw::Result<void> SuspendAudio() {
    auto& s = state();
    std::lock_guard lock(s.m);
    if (s.suspended) return hw::Ok();
    // Flipped before the callback and even without one, so a failed suspend is not repeated by the
    // next call.
    s.suspended = true;
    if (s.suspend) return s.suspend();
    return hw::Ok();
}

hw::Result<void> ResumeAudio() {
    auto& s = state();
    std::lock_guard lock(s.m);
    if (!s.suspended) return hw::Ok();
    s.suspended = false;
    if (s.resume) return s.resume();
    return hw::Ok();
}

void ResetForTesting() {
    auto& s = state();
    std::lock_guard lock(s.m);
    s.before.clear();
    s.suspend = nullptr;
    s.resume = nullptr;
    s.suspended = false;
}

}  // namespace drovik::hook
