// Halcyonwarde's executable entry.
#include <exception>

#include "internal/appdir/appdir.hpp"
#include "internal/core/log.hpp"
#include "internal/core/panic.hpp"
#include "internal/desktopapp/desktopapp.hpp"

namespace {

bool agentRun() { return !hw::desktopapp::processEnv("HALCYONWARDE_AGENT").empty(); }

void startUp() {
    if (agentRun()) {
        // Set before anything resolves the data folder, so a hermetic run
        // never touches the user's folders.
        hw::appdir::DisableMigration();
        hw::log::Print("[AGENT] HALCYONWARDE_AGENT set: hermetic run — no profile/settings reads, no implicit writes");
    } else if (auto r = hw::desktopapp::InitCrashLog(); !r) {
        hw::log::Printf("[LOG] crash log disabled: %v", r.error());
    }

    // There is no settings store yet, so only HALCYONWARDE_REMOTE_LOG can
    // name a target.
    hw::desktopapp::ApplyConfiguredRemoteLogTarget("");
}

}  // namespace

int main() {
    hw::InstallFatalHandlers();
    hw::SetPanicHandler(&hw::desktopapp::LogPanic);
    try {
        startUp();
    } catch (const std::exception& e) {
        // A fault that unwinds the entry is recorded and the process ends normally.
        hw::desktopapp::LogPanic(e.what());
    } catch (...) {
        hw::desktopapp::LogPanic("unknown exception");
    }
    return 0;
}
