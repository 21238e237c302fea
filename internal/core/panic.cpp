#include "internal/core/panic.hpp"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "internal/core/log.hpp"

#ifdef _WIN32
#include <windows.h>
#else
#include <execinfo.h>
#include <unistd.h>
#endif

namespace hw {
namespace {

void defaultHandler(std::string_view message, std::string_view stack) {
    log::Print(Sprintf("FATAL PANIC: %s\n%s", message, stack));
}

std::atomic<PanicHandler> handler{&defaultHandler};
std::atomic<bool> panicking{false};

void onTerminate() {
    std::string what = "terminate called without an active exception";
    if (auto ep = std::current_exception()) {
        try {
            std::rethrow_exception(ep);
        } catch (const std::exception& e) {
            what = Sprintf("uncaught exception: %s", e.what());
        } catch (...) {
            what = "uncaught exception of unknown type";
        }
    }
    Panic(what);
}

#ifndef _WIN32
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
#endif

}  // namespace

void SetPanicHandler(PanicHandler h) { handler.store(h != nullptr ? h : &defaultHandler); }

std::string StackTrace() {
    std::string out;
#ifdef _WIN32
    void* frames[64];
    USHORT n = RtlCaptureStackBackTrace(1, 64, frames, nullptr);
    for (USHORT i = 0; i < n; ++i) out += Sprintf("  #%d %p\n", static_cast<int>(i), frames[i]);
#else
    void* frames[64];
    int n = backtrace(frames, 64);
    char** names = backtrace_symbols(frames, n);
    for (int i = 1; i < n; ++i) {
        out += Sprintf("  #%d %s\n", i - 1, names != nullptr ? names[i] : "?");
    }
    std::free(names);
#endif
    return out;
}

void Panic(std::string_view message) {
    // A panic inside the handler must not recurse forever.
    if (!panicking.exchange(true)) {
        handler.load()(message, StackTrace());
    } else {
        std::fprintf(stderr, "FATAL PANIC (nested): %.*s\n", static_cast<int>(message.size()), message.data());
    }
    std::fflush(stderr);
    std::abort();
}

void InstallFatalHandlers() {
    std::set_terminate(&onTerminate);
#ifndef _WIN32
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL}) std::signal(sig, &onSignal);
#endif
}

}  // namespace hw
