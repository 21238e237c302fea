// Halcyonwarde's executable entry.
#include <exception>
#include <utility>

#include "fork/drovik/image.hpp"
#include "fork/drovik/internal/uigraphics/uigraphics.hpp"
#include "fork/drovik/run.hpp"
#include "fork/drovik/window.hpp"

#include "internal/appdir/appdir.hpp"
#include "internal/core/log.hpp"
#include "internal/core/panic.hpp"
#include "internal/desktopapp/desktopapp.hpp"

namespace {

bool agentRun() { return !hw::desktopapp::processEnv("HALCYONWARDE_AGENT").empty(); }

bool quietDevRun() { return agentRun() || !hw::desktopapp::processEnv("HALCYONWARDE_QUIET").empty(); }

// The scene host is not built yet: the window runs with nothing to draw.
class emptyHost final : public drovik::Game {
public:
    hw::Result<void> Update() override { return hw::Ok(); }
    void Draw(drovik::Image*) override {}
    std::pair<int, int> Layout(int outsideWidth, int outsideHeight) override {
        return {outsideWidth, outsideHeight};
    }
};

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

// Hands the host to the engine; returns the process exit status.
int run() {
    drovik::uigraphics::Install();
    drovik::SetWindowTitle("Halcyon Warde: Tower Defense");
    drovik::SetWindowResizingMode(drovik::WindowResizingModeEnabled);

    drovik::RunGameOptions options;
    options.InitUnfocused = quietDevRun();
    emptyHost host;
    if (auto r = drovik::RunGameWithOptions(host, &options); !r) {
        hw::log::Printf("%v", r.error());
        return 1;
    }
    return 0;
}

}  // namespace

int main() {
    hw::InstallFatalHandlers();
    hw::SetPanicHandler(&hw::desktopapp::LogPanic);
    try {
        startUp();
        if (int status = run(); status != 0) {
            return status;
        }
    } catch (const std::exception& e) {
        // A fault that unwinds the entry is recorded and the process ends normally.
        hw::desktopapp::LogPanic(e.what());
    } catch (...) {
        hw::desktopapp::LogPanic("unknown exception");
    }
    return 0;
}
