#pragma once

// The entry's wiring: the adapters between the host, the save manager and
// the scenes' own interfaces, and the scenes built once at start-up.

#include <memory>

#include "internal/desktopdefaults/desktopdefaults.hpp"
#include "internal/devserver/bridge/bridge.hpp"
#include "internal/scenes/adapters/gameplay_save.hpp"
#include "internal/game/host.hpp"
#include "internal/save/manager.hpp"

namespace desktop {

// The first-run defaults' view of the save manager.
class settingsStore final : public hw::desktopdefaults::SettingsStore {
public:
    explicit settingsStore(std::shared_ptr<hw::save::Manager> m) : m(std::move(m)) {}
    bool HasSavedSettings() const override { return m->HasSavedSettings(); }
    void SetShapeQuality(int64_t v) override { m->SetShapeQuality(v); }
    void SetBloomQuality(int64_t v) override { m->SetBloomQuality(v); }
    void SetReflectionsEnabled(bool v) override { m->SetReflectionsEnabled(v); }
    void SetRayLightingEnabled(bool v) override { m->SetRayLightingEnabled(v); }
    void SetDualThresholdBloomEnabled(bool v) override { m->SetDualThresholdBloomEnabled(v); }
    void SetChromaticAberrationEnabled(bool v) override { m->SetChromaticAberrationEnabled(v); }
    void SetScanlinesEnabled(bool v) override { m->SetScanlinesEnabled(v); }
    void SetRCASEnabled(bool v) override { m->SetRCASEnabled(v); }

private:
    std::shared_ptr<hw::save::Manager> m;
};

// Every scene of the run, built once; they live as long as the process.
// Milliseconds since the program was loaded, for the start-up's timings.
int64_t StartupMillis();

class Scenes {
public:
    Scenes(hw::game::Game& host, bool quiet);
    ~Scenes();
    // The front-end scenes, after the saved render settings are applied.
    void BuildFrontEnd();
    // Registers 0 main menu, 1 profile selection, 2 hub, 3 gameplay, 9 roguelike, 7 credits.
    void Register();
    // The agent bridge, made the host's on first call (the development
    // server's way into the game loop).
    hw::devbridge::MCPBridge& EnableMCPBridge();

private:
    struct parts;
    hw::game::Game& host;
    std::unique_ptr<parts> p;
};

}  // namespace desktop
