#include <dirent.h>
#include <execinfo.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <thread>
#include <vector>

#include "internal/core/format.hpp"
#include "internal/core/panic.hpp"
#include "internal/core/panic_platform.hpp"

namespace hw {
namespace {

void onSignal(int sig) {
    // Only async-signal-safe calls here: the trace goes straight to the
    // standard error handle, which the crash log set-up points at the file.
    static const char head[] = "FATAL PANIC: fatal signal ";
    ssize_t ignored = write(STDERR_FILENO, head, sizeof head - 1);
    char num[4] = {static_cast<char>('0' + (sig / 10) % 10), static_cast<char>('0' + sig % 10), '\n', 0};
    ignored = write(STDERR_FILENO, num, 3);
    (void)ignored;
    void* frames[64];
    int n = backtrace(frames, 64);
    backtrace_symbols_fd(frames, n, STDERR_FILENO);
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

constexpr int stackFrames = 64;

// One thread's answer to a stack request, written by its signal handler.
struct stackSlot {
    long tid = 0;
    std::atomic<bool> done{false};
    int n = 0;
    void* frames[stackFrames];
};

std::atomic<stackSlot*> stackRequest{nullptr};

void onStackRequest(int) {
    // A late signal meant for an earlier request leaves a later one alone.
    stackSlot* s = stackRequest.load();
    if (s == nullptr || s->tid != long(syscall(SYS_gettid)) || !stackRequest.compare_exchange_strong(s, nullptr))
        return;
    const int saved = errno;
    s->n = backtrace(s->frames, stackFrames);
    s->done.store(true, std::memory_order_release);
    errno = saved;
}

void appendFrames(std::string& out, void* const* frames, int n, int skip) {
    char** names = backtrace_symbols(frames, n);
    for (int i = skip; i < n; ++i) out += Sprintf("  #%d %s\n", i - skip, names != nullptr ? names[i] : "?");
    std::free(names);
}

std::string threadName(long tid) {
    std::ifstream in("/proc/self/task/" + std::to_string(tid) + "/comm");
    std::string name;
    std::getline(in, name);
    return name;
}

}  // namespace

std::string AllThreadStacks(size_t cap) {
    static std::mutex mu;  // one dump at a time: the handler has one request slot
    std::lock_guard lock(mu);
    std::vector<long> tids;
    if (DIR* d = opendir("/proc/self/task")) {
        while (dirent* e = readdir(d)) {
            if (e->d_name[0] >= '0' && e->d_name[0] <= '9') tids.push_back(std::strtol(e->d_name, nullptr, 10));
        }
        closedir(d);
    }
    const long self = long(syscall(SYS_gettid));
    const int sig = SIGRTMIN + 3;
    void* warm[1];
    (void)backtrace(warm, 1);  // loads the unwinder before any handler needs it
    struct sigaction sa {}, old {};
    sa.sa_handler = &onStackRequest;
    sa.sa_flags = SA_RESTART;
    sigemptyset(&sa.sa_mask);
    sigaction(sig, &sa, &old);
    std::string out;
    for (long tid : tids) {
        if (out.size() >= cap) break;
        out += Sprintf("thread %d %s:\n", tid, threadName(tid));
        if (tid == self) {
            void* frames[stackFrames];
            appendFrames(out, frames, backtrace(frames, stackFrames), 1);
            continue;
        }
        // A slot whose thread never answers is left to it, not reused.
        auto* slot = new stackSlot();
        slot->tid = tid;
        stackRequest.store(slot);
        bool answered = false;
        if (syscall(SYS_tgkill, long(getpid()), tid, sig) == 0) {
            const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
            while (!(answered = slot->done.load(std::memory_order_acquire)) && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (answered) {
            appendFrames(out, slot->frames, slot->n, 0);
            delete slot;
        } else if (stackRequest.exchange(nullptr) == slot) {
            delete slot;  // the request was never taken
            out += "  (no answer)\n";
        } else {
            out += "  (no answer)\n";
        }
    }
    sigaction(sig, &old, nullptr);
    if (out.size() > cap) out.resize(cap);
    return out;
}

std::string StackTrace() {
    std::string out;
    void* frames[64];
    int n = backtrace(frames, 64);
    char** names = backtrace_symbols(frames, n);
    for (int i = 1; i < n; ++i) {
        out += Sprintf("  #%d %s\n", i - 1, names != nullptr ? names[i] : "?");
    }
    std::free(names);
    return out;
}

void installFatalSignalHandlers() {
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL}) std::signal(sig, &onSignal);
}

}  // namespace hw
