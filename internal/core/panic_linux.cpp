#include <execinfo.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>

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

}  // namespace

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
