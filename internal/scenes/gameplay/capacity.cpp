#include "internal/scenes/gameplay/endless_save.hpp"
#include "internal/scenes/gameplay/capacity.hpp"

#include <algorithm>

#include "internal/scenes/gameplay/perf_drop.hpp"
#include "internal/scenes/gameplay/scene.hpp"
#include "internal/scenes/gameplay/versus/tower_kit.hpp"
#include "internal/scenes/gameplay/towers/tower.hpp"
#include "internal/scenes/gameplay/world/capacity.hpp"

namespace hw::gameplay {

void Scene::prepareEncounterCapacity() {
    capacityPlan = compileWorldCapacityPlan(*this, encounterWavePlan(*this), pendingEndlessSnapshotTowers);
    const EncounterCapacityPlan& p = capacityPlan;

    gameplay::preparePerfDropDiagnostics(*this);
    // The scene's own storage: the selection, a saved run's scratch, the end
    // screen and the route images.
    reserveEncounterSlice(inputRun().sel.towers, p.Towers);
    prepareEndlessSnapshotCapacity(*this, p);
    reserveEncounterSlice(inputRun().sel.activeTouchBuf, 16);
    reserveEncounterSlice(inputRun().sel.touchIDBuf, 16);
    prepareEncounterSlice(profBuf, p.ProfileBytes);
    prepareEndScreenCapacity(*this, p);
    // Route cache: one layer per route (the maze's spawn-path count joins with maze mode).
    ensurePathCacheForCount(std::max(int64_t(paths.size()), p.OmegaPaths));
    resetEnemyIntroForLevel(*this);

    prepareWorldCapacity(*this, *this, p, worldCapacityHostOf(*this));
    // Versus builds with the competitive kit, not the profile's unlocks.
    if (gameMode == ModeVersus) prepareProductionVersusTowerLoadouts(towerSide);
    towerKit = gameMode == ModeVersus ? &productionVersusTowerKitRules() : nullptr;

    // Development event rings keep their contents.
    reserveEncounterSlice(devRun().mcpEvents, 1024);
    reserveEncounterSlice(devRun().sfxEvents, 512);
    prepareEncounterSlice(devRun().sfxDrainBuf, 512);
}

}  // namespace hw::gameplay
