// Halcyonwarde's executable entry: the start-up sequence, the run and the
// shut-down.
#include <charconv>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "cmd/desktop/quit_signal.hpp"
#include "cmd/desktop/save_notice.hpp"
#include "cmd/desktop/wiring.hpp"
#include "fork/drovik/image_host.hpp"
#include "fork/drovik/internal/uigraphics/uigraphics.hpp"
#include "fork/drovik/monitor.hpp"
#include "fork/drovik/run.hpp"
#include "fork/drovik/window.hpp"
#include "internal/appdir/appdir.hpp"
#include "internal/clipboard/clipboard.hpp"
#include "internal/core/assets.hpp"
#include "internal/core/log.hpp"
#include "internal/core/panic.hpp"
#include "internal/data/custom_levels.hpp"
#include "internal/data/data.hpp"
#include "internal/desktopapp/desktopapp.hpp"
#include "internal/desktopdefaults/desktopdefaults.hpp"
#include "internal/devserver/mcp/server.hpp"
#include "internal/game/determinism.hpp"
#include "internal/game/display.hpp"
#include "internal/game/host.hpp"
#include "internal/game/layout.hpp"
#include "internal/save/manager.hpp"

namespace {

using hw::desktopapp::processEnv;

bool agentRun() { return !processEnv("HALCYONWARDE_AGENT").empty(); }

// An agent run's own scratch folder, for what the engine would otherwise
// keep in the user's folders (the GL program cache); removed when the run ends.
class agentScratch {
public:
    agentScratch() {
        std::error_code ec;
        const std::filesystem::path tmp = std::filesystem::temp_directory_path(ec);
        if (ec || tmp.empty()) return;
        std::random_device rd;
        for (int i = 0; i < 8 && dir.empty(); ++i) {
            const std::filesystem::path d = tmp / ("halcyonwarde-agent-" + std::to_string(rd()) + std::to_string(rd()));
            if (std::filesystem::create_directory(d, ec) && !ec) dir = d;
        }
    }
    ~agentScratch() {
        std::error_code ec;
        if (!dir.empty()) std::filesystem::remove_all(dir, ec);
    }
    agentScratch(const agentScratch&) = delete;
    agentScratch& operator=(const agentScratch&) = delete;
    // The program cache's file, or empty (no cache) when no folder could be made.
    std::string programCachePath() const { return dir.empty() ? std::string() : (dir / "gl_program_cache.bin").string(); }

private:
    std::filesystem::path dir;
};

bool quietDevRun() { return agentRun() || !processEnv("HALCYONWARDE_QUIET").empty(); }

// HALCYONWARDE_MAX_FPS caps the presents a second for an automated run that
// checks few pictures (the journeys): the software renderer then draws a
// fraction of the frames while the simulation keeps its tick rate. Ignored
// unless it is a whole number from 12 to 240 (below 12 the clock drops ticks).
int maxFramesPerSecond() {
    const std::string text = processEnv("HALCYONWARDE_MAX_FPS");
    if (text.empty()) return 0;
    int v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || v < 12 || v > 240) {
        hw::log::Printf("[STARTUP] HALCYONWARDE_MAX_FPS=%q ignored: not a whole number from 12 to 240", text);
        return 0;
    }
    hw::log::Printf("[STARTUP] presents capped at %d a second (HALCYONWARDE_MAX_FPS)", v);
    return v;
}

// HALCYONWARDE_DRAW_ON_DEMAND (any non-empty value) is for automated runs
// that look at few pictures: every tick and every frame's logic still run,
// but a frame is drawn and presented only for a capture, after a size change
// and once a second.
bool drawOnDemand() {
    if (processEnv("HALCYONWARDE_DRAW_ON_DEMAND").empty()) return false;
    hw::log::Print("[STARTUP] frames drawn only when a picture is wanted (HALCYONWARDE_DRAW_ON_DEMAND)");
    return true;
}

// This run time has no collector whose limit could be set; the entry only
// records the limit it would impose.
void configureDesktopRuntime() {
    if (std::getenv("HALCYONWARDE_MEMLIMIT") != nullptr) return;
    hw::log::Printf("[STARTUP] memory limit %d bytes (no collector to apply it to)", int64_t{2147483648});
}

std::string formatMonitorPreference(const std::string& name, int64_t w, int64_t h) {
    if (!name.empty() && w > 0 && h > 0) return hw::Sprintf("%s (%dx%d)", name, w, h);
    if (!name.empty()) return name;
    if (w <= 0 && h <= 0) return "unspecified display";
    return hw::Sprintf("%dx%d", w, h);
}

void setWindowIcon() {
    static constexpr const char* icons[] = {"icons/icon_16.png", "icons/icon_32.png", "icons/icon_48.png",
                                            "icons/icon_256.png"};
    std::vector<drovik::winsys::Image> decoded;
    for (const char* path : icons) {
        auto bytes = hw::assets::Get(path);
        auto img = drovik::DecodePNG(std::span<const std::uint8_t>(bytes.data(), bytes.size()));
        if (!img) {
            hw::log::Printf("[ICON] Failed to decode icon: %v", img.error());
            continue;
        }
        // The window system takes straight (not premultiplied) alpha.
        drovik::winsys::Image out;
        out.Width = img->Rect.Dx();
        out.Height = img->Rect.Dy();
        out.Pixels.resize(static_cast<size_t>(out.Width) * out.Height * 4);
        for (int y = 0; y < out.Height; ++y) {
            for (int x = 0; x < out.Width; ++x) {
                const std::uint8_t* p = &img->Pix[static_cast<size_t>(y) * img->Stride + x * 4];
                std::uint8_t* q = &out.Pixels[(static_cast<size_t>(y) * out.Width + x) * 4];
                std::uint8_t a = p[3];
                for (int c = 0; c < 3; ++c) q[c] = a == 0 ? 0 : static_cast<std::uint8_t>(std::min(255, p[c] * 255 / a));
                q[3] = a;
            }
        }
        decoded.push_back(std::move(out));
    }
    if (!decoded.empty()) drovik::SetWindowIcon(std::move(decoded));
}

void applySavedMonitorPreference(hw::save::Manager& save) {
    auto [name, w, h] = save.GetMonitorPreference();
    if (name.empty() && w <= 0 && h <= 0) return;
    hw::log::Printf("Loaded monitor preference from save: %s", formatMonitorPreference(name, w, h));
    auto monitors = drovik::AppendMonitors({});
    std::vector<hw::game::MonitorPreference> prefs;
    for (auto* m : monitors) {
        if (m == nullptr) continue;
        auto [mw, mh] = m->Size();
        prefs.push_back({m->Name(), mw, mh});
    }
    int64_t i = hw::game::MatchMonitorPreference(name, w, h, prefs);
    if (i < 0 || i >= static_cast<int64_t>(prefs.size())) {
        hw::log::Printf("Saved monitor preference not found: %s", formatMonitorPreference(name, w, h));
        return;
    }
    drovik::SetMonitor(monitors[i]);
    const auto& c = prefs[i];
    hw::log::Printf("Selected monitor from save: %s", formatMonitorPreference(c.Name, c.Width, c.Height));
    if (c.Name != name || c.Width != w || c.Height != h) save.SetMonitorPreference(c.Name, c.Width, c.Height);
}

void applySavedDisplaySettings(hw::save::Manager& save) {
    auto [w, h] = save.GetWindowedResolution();
    hw::log::Printf("Loaded window resolution from save: %dx%d", w, h);
    drovik::MonitorType* m = drovik::Monitor();
    int64_t mw = 0, mh = 0;
    if (m != nullptr) std::tie(mw, mh) = m->Size();
    if (m != nullptr && mw > 0 && mh > 0 && (mw < w || mh < h)) {
        double r = std::min(static_cast<double>(mw) / static_cast<double>(w),
                            static_cast<double>(mh) / static_cast<double>(h));
        w = static_cast<int64_t>(static_cast<double>(w) * r);
        h = static_cast<int64_t>(static_cast<double>(h) * r);
        hw::log::Printf("Fitted window resolution to monitor: %dx%d (%s is %dx%d)", w, h, m->Name(), mw, mh);
    }
    hw::game::SetWindowSize(w, h);
    if (quietDevRun()) {
        hw::log::Print("[QUIET] quiet run (HALCYONWARDE_QUIET/HALCYONWARDE_AGENT): forcing windowed mode for this run");
        return;
    }
    if (!save.IsFullscreen()) return;
    int64_t tw = 0, th = 0;
    if (m != nullptr && mw > 0 && mh > 0) {
        std::tie(tw, th) = save.GetFullscreenResolutionForMonitor(m->Name(), mw, mh);
    } else if (m == nullptr) {
        std::tie(tw, th) = save.GetFullscreenResolution();
    }
    if (tw > 0 && th > 0) {
        hw::log::Printf("Loaded fullscreen target from save: %dx%d", tw, th);
        if (m != nullptr && mw > 0 && mh > 0) {
            auto [aw, ah, scale] = hw::game::FitRenderTargetToDisplay(mw, mh, tw, th);
            if (!(scale > 0 && scale <= 1)) scale = 1;
            hw::game::SetRenderResolutionScale(scale);
            if (aw != tw || ah != th)
                hw::log::Printf("Normalized fullscreen target from save: %dx%d -> %dx%d for %dx%d display", tw, th,
                                aw, ah, mw, mh);
            save.SetFullscreenResolutionForMonitor(m->Name(), mw, mh, aw, ah);
            hw::log::Printf("Set fullscreen render scale from save: %.2f (target=%dx%d, actual=%dx%d on %dx%d display)",
                            scale, tw, th, aw, ah, mw, mh);
        } else if (m == nullptr) {
            save.SetFullscreenResolution(tw, th);
        }
    }
    drovik::SetFullscreen(true);
}

// Runs the whole start-up, the run and the shut-down; the process exit status.
int runGame() {
    // A quit request from outside (SIGTERM) is taken from here on; it acts
    // once the run has begun, and the shut-down below writes the saves.
    desktop::InstallQuitSignal();
    // 1. Agent switches, or the crash log.
    if (agentRun()) {
        hw::appdir::DisableMigration();
        hw::save::SetHermetic(true);
        hw::data::SetCustomLevelsReadOnly();
        hw::log::Print("[AGENT] HALCYONWARDE_AGENT set: hermetic run — no profile/settings reads, no implicit writes");
    } else {
        // A crash log that cannot be made leaves the lines on standard error alone.
        (void)hw::desktopapp::InitCrashLog();
    }
    // 2. The fullscreen presentation is restored after the host closes, also
    // when a fault unwinds the run.
    struct presentationRestorer {
        ~presentationRestorer() { hw::desktopapp::RestoreFullscreenPresentation(); }
    } restorePresentation;
    // 3. Profiler endpoint.
    hw::game::StartPprofIfEnabled([](std::string_view n) { return processEnv(n); });
    // 4, 5. Layout and run time.
    hw::game::InitScreenClass(hw::game::ScreenClassDesktop);
    hw::game::InitLayout();
    configureDesktopRuntime();

    drovik::uigraphics::Install();
    hw::data::Init();

    // 6. The host.
    auto host = std::make_unique<hw::game::Game>();
    auto& save = *host->SaveManager();
    host->EnablePostProcessing();

    // 7. Device tier and first-run defaults.
    auto tier = hw::game::DetectDeviceTier();
    desktop::settingsStore store(host->SaveManager());
    hw::desktopdefaults::ApplyFirstRunDefaults(&store, tier);
    // 8. What the save manager's platform defaults read.
    save.SetPlatformInfoProvider([tier] {
        const hw::game::ScreenClass c = hw::game::Layout().screenClass;
        return hw::save::PlatformInfo{c == hw::game::ScreenClassPhone, c == hw::game::ScreenClassTablet, tier};
    });

    // 9. Supersampling from the saved render scale.
    if (double rs = save.GetRenderScale(); rs > 1.0) {
        hw::game::SetSSAARenderScale(rs);
        hw::log::Printf("SSAA render scale: %.1fx", rs);
    }
    // 10. Remote log target.
    hw::desktopapp::ApplyConfiguredRemoteLogTarget(save.GetRemoteLogTarget());
    // 11. Watchdogs.
    hw::game::StartFreezeWatchdogIfEnabled([&](std::chrono::nanoseconds t) { host->EnableFreezeWatchdog(t); },
                                           [](std::string_view n) { return processEnv(n); });
    hw::game::StartGCPauseMonitor();

    // 12-17. Services and the scenes behind the front end.
    desktop::Scenes scenes(*host, quietDevRun());
    // Failing saves are told to the player over any scene.
    desktop::saveNotice saveTrouble([&save] { return save.GetSaveTrouble(); }, host->Toasts,
                                    [&save] { return save.TakeSettingsRepairNotice(); });
    host->AddTickService(&saveTrouble);
    bool quitLogged = false;
    bool displayWatched = false;
    host->PlatformUpdate = [&] {
        if (!std::exchange(displayWatched, true)) desktop::InstallDisplayLossExit([&save] { save.FlushNow(); });
        if (!desktop::QuitSignalled()) return;
        if (!std::exchange(quitLogged, true)) hw::log::Print("[QUIT] quit requested by signal: closing and writing saves");
        host->RequestQuit();
    };

    // 18. Saved render settings, in this order.
    host->SetBloomEnabled(save.IsBloomEnabled());
    host->SetBloomQuality(hw::game::SSAARenderScale() > 1.01 ? 1 : save.GetBloomQuality());
    host->SetAAMode(save.GetAAMode());
    host->SetMetalFXQuality(save.GetMetalFXQuality());
    bool lowLatency = save.IsLowLatency();
    drovik::SetLowLatency(lowLatency);
    hw::log::Printf(
        "[STARTUP] Metal drawable preference staged before initialization: lowLatency=%v maximumDrawableCount=%d",
        lowLatency, lowLatency ? 2 : 3);
    host->SetRCASEnabled(save.IsRCASEnabled());
    if (save.IsHDREnabled()) {
        host->SetHDR(true);
        host->SetHDRBrightness(save.GetHDRBrightness());
        host->SetHDRDarkness(save.GetHDRDarkness());
    }
    host->SetChromaticAberrationEnabled(save.IsChromaticAberrationEnabled());
    host->SetScanlinesEnabled(save.IsScanlinesEnabled());
    host->SetDualThresholdBloomEnabled(save.IsDualThresholdBloomEnabled());
    int64_t cb = save.GetColorblindMode();
    host->SetColorblindMode(cb >= 0 && cb <= 3 ? cb : 0);

    // 19, 20. Front-end scenes, the scene table, then the main menu.
    scenes.BuildFrontEnd();
    scenes.Register();
    host->SetScene(hw::game::SceneMainMenu);
    hw::log::Printf("[STARTUP] front end built after %d ms", desktop::StartupMillis());

    // 21. Development server. HALCYONWARDE_AGENT set but empty counts as
    // unset (no agent mode, no server).
    std::unique_ptr<hw::devmcp::Server> devServer;
    if (std::string port = hw::devmcp::DevServerPortText(processEnv("HALCYONWARDE_MCP"), processEnv("HALCYONWARDE_AGENT"));
        !port.empty()) {
        std::string addr = "127.0.0.1:" + port;
        if (auto srv = hw::devmcp::Serve(addr, scenes.EnableMCPBridge()); !srv) {
            hw::log::Printf("[MCP] dev server failed to start: %v", srv.error());
        } else {
            devServer = std::move(*srv);
            hw::log::Printf("[MCP] dev server listening on http://%s/mcp", addr);
            host->EnableLayoutCheck();  // get_ui reports each frame's layout findings
        }
    }

    // 22. Window.
    drovik::SetWindowTitle("Halcyon Warde: Tower Defense");
    drovik::SetWindowResizingMode(drovik::WindowResizingModeEnabled);
    setWindowIcon();
    applySavedMonitorPreference(save);
    applySavedDisplaySettings(save);
    drovik::SetVsyncEnabled(save.IsVSyncEnabled());

    // 23. Determinism self-test.
    hw::game::RunDeterminismSelfTest();

    // 24, 25. Run.
    drovik::RunGameOptions options;
    if (save.IsHDREnabled()) {
        options.HDR = true;
        hw::log::Print("HDR/EDR rendering enabled");
    }
    options.InitUnfocused = quietDevRun();
    options.MaxFramesPerSecond = maxFramesPerSecond();
    options.DrawOnDemand = drawOnDemand();
    // A hermetic run writes nothing into the user's folders.
    std::optional<agentScratch> scratch;
    if (agentRun()) options.ProgramCachePath = scratch.emplace().programCachePath();
    auto r = drovik::RunGameWithOptions(*host, &options);

    // 26. A run-loop error still closes the host, so pending saves are
    // written, and the process then exits with status 1.
    // The server's calls fail fast once the loop has stopped.
    scenes.EnableMCPBridge().Close();
    if (devServer) devServer->Close();
    host->Close();
    if (!r) {
        hw::log::Printf("FATAL: %v", r.error());
        return 1;
    }
    return 0;
}

}  // namespace

int main() {
    hw::InstallFatalHandlers();
    hw::SetPanicHandler(&hw::desktopapp::LogPanic);
    try {
        return runGame();
    } catch (const std::exception& e) {
        // A fault that unwinds the entry is recorded; it is still a failure.
        hw::desktopapp::LogPanic(e.what());
    } catch (...) {
        hw::desktopapp::LogPanic("unknown exception");
    }
    return 1;
}
