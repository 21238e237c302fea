#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <utility>

#include "cmd/desktop/quit_signal.hpp"
#include "internal/core/log.hpp"
// Xlib last: its macros (Bool, None) clash with names in the headers above.
#include <X11/Xlib.h>

namespace desktop {
namespace {

// Written by the handler alone; lock-free, so the handler may store into it.
std::atomic<bool> signalled{false};
static_assert(std::atomic<bool>::is_always_lock_free);

void onQuitSignal(int) { signalled.store(true); }

std::function<void()> displayLossSaver;

// Never returns: Xlib would exit() from the drawing thread, and the exit's
// destructors then wait on threads that never stop.
int onDisplayLost(Display*) {
    hw::log::Print("[QUIT] the display connection was lost: writing saves and exiting");
    // A save that cannot finish does not keep the process alive.
    std::thread([] {
        std::this_thread::sleep_for(std::chrono::seconds(5));
        _exit(1);
    }).detach();
    if (displayLossSaver) displayLossSaver();
    _exit(1);
}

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

void InstallDisplayLossExit(std::function<void()> saveWhatItCan) {
    displayLossSaver = std::move(saveWhatItCan);
    XSetIOErrorHandler(&onDisplayLost);
}

}  // namespace desktop
