#include <signal.h>

#include <atomic>

#include "cmd/desktop/quit_signal.hpp"

namespace desktop {
namespace {

// Written by the handler alone; lock-free, so the handler may store into it.
std::atomic<bool> signalled{false};
static_assert(std::atomic<bool>::is_always_lock_free);

void onQuitSignal(int) { signalled.store(true); }

}  // namespace

void InstallQuitSignal() {
    struct sigaction sa {};
    sa.sa_handler = &onQuitSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    // Installed before the window system, which then leaves SIGTERM to it;
    // a second request while saves are written only raises the flag again.
    sigaction(SIGTERM, &sa, nullptr);
}

bool QuitSignalled() { return signalled.load(); }

}  // namespace desktop
