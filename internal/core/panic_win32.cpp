/*
 * Builds stack traces as raw return addresses, for the calling thread or for the whole process.
 * The process-wide dump collects the thread ids from a system snapshot, then takes them one by
 * one. Its own thread goes through StackTrace; another is suspended, unwound from its register
 * context and resumed before its frames become text.
 */
#include <windows.h>
#include <tlhelp32.h>

#include <mutex>
#include <vector>

#include "internal/core/format.hpp"
#include "internal/core/panic.hpp"
#include "internal/core/panic_platform.hpp"

namespace hw {

std::string StackTrace() {
    std::string out;
    void* frames[64];
    // Skips one frame, this function's own, so #0 is the caller.
    USHORT n = RtlCaptureStackBackTrace(1, 64, frames, nullptr);
    for (USHORT i = 0; i < n; ++i) out += Sprintf("  #%d %p\n", static_cast<int>(i), frames[i]);
    return out;
}

std::string AllThreadStacks(size_t cap) {
    static std::mutex mu;
    // Two dumps at once could suspend each other's threads, and neither would be left to resume
    // the other.
    std::lock_guard lock(mu);
    const DWORD pid = GetCurrentProcessId(), self = GetCurrentThreadId();
    std::vector<DWORD> tids;
    // A thread snapshot covers the whole system whatever process id is passed, hence the owner
    // check in the loop.
    HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snap != INVALID_HANDLE_VALUE) {
        THREADENTRY32 te{};
        // Thread32First fails unless the size is set beforehand.
        te.dwSize = sizeof te;
        for (BOOL ok = Thread32First(snap, &te); ok; ok = Thread32Next(snap, &te))
            if (te.th32OwnerProcessID == pid) tids.push_back(te.th32ThreadID);
        CloseHandle(snap);
    }
    std::string out;
    for (DWORD tid : tids) {
        if (out.size() >= cap) break;
        out += Sprintf("thread %d:\n", static_cast<int64_t>(tid));
        if (tid == self) {
            out += StackTrace();
            continue;
        }
        HANDLE h = OpenThread(THREAD_SUSPEND_RESUME | THREAD_GET_CONTEXT | THREAD_QUERY_INFORMATION, FALSE, tid);
        if (h == nullptr) {
            out += "  (no access)\n";
            continue;
        }
        // Nothing allocates while the thread is held: it may own the heap's lock.
        void* frames[64];
        // Stays 0 when the thread cannot be suspended or its context read, which prints as "(no
        // answer)" below.
        int n = 0;
        if (SuspendThread(h) != DWORD(-1)) {
            CONTEXT ctx{};
            ctx.ContextFlags = CONTEXT_FULL;
            if (GetThreadContext(h, &ctx)) {
                while (n < 64 && ctx.Rip != 0) {
                    frames[n++] = reinterpret_cast<void*>(ctx.Rip);
                    DWORD64 base = 0;
                    PRUNTIME_FUNCTION fn = RtlLookupFunctionEntry(ctx.Rip, &base, nullptr);
                    if (fn == nullptr) {  // a leaf: the return address is on top of the stack
                        ctx.Rip = *reinterpret_cast<DWORD64*>(ctx.Rsp);
                        ctx.Rsp += 8;
                    } else {
                        void* data = nullptr;
                        DWORD64 frame = 0;
                        // Rewrites ctx to the caller's registers, so the next pass records the
                        // caller; a zero Rip ends the walk.
                        RtlVirtualUnwind(UNW_FLAG_NHANDLER, base, ctx.Rip, fn, &ctx, &data, &frame, nullptr);
                    }
                }
            }
            ResumeThread(h);
        }
        CloseHandle(h);
        for (int i = 0; i < n; ++i) out += Sprintf("  #%d %p\n", i, frames[i]);
        if (n == 0) out += "  (no answer)\n";
    }
    // The cap is tested only between threads, so the last one's frames may have run past it.
    if (out.size() > cap) out.resize(cap);
    return out;
}

// The system reports faults through its own error reporting; nothing to route.
void installFatalSignalHandlers() {}

}  // namespace hw
