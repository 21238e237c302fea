#include "internal/scenes/gameplay/endless_save.hpp"
#include "internal/scenes/gameplay/world/capacity_plan.hpp"

#include <algorithm>

#include "internal/scenes/gameplay/perf_drop.hpp"
#include "internal/scenes/gameplay/endscreen/room.hpp"
#include "internal/scenes/gameplay/handles/input_room.hpp"
#include "internal/scenes/gameplay/parts/dev_hooks.hpp"
#include "internal/scenes/gameplay/parts/mode_states.hpp"
#include "internal/scenes/gameplay/parts/presentation.hpp"
#include "internal/scenes/gameplay/handles/shell_steps.hpp"
#include "internal/scenes/gameplay/reprise/reprise.hpp"
#include "internal/scenes/gameplay/route_targets.hpp"
#include "internal/scenes/gameplay/waves/director.hpp"
#include "internal/scenes/gameplay/world/world.hpp"
#include "internal/scenes/gameplay/parts/tower_kit.hpp"
#include "internal/scenes/gameplay/towers/tower.hpp"
#include "internal/scenes/gameplay/encounter/capacity.hpp"
#include "internal/scenes/gameplay/host/deps.hpp"
#include "internal/scenes/gameplay/parts/host_services.hpp"
#include "internal/achievement/catalogue.hpp"

namespace hw::gameplay {

void prepareEncounterCapacity(shellStepRoom s) {
    World& world = s.world();
    sceneModeStates& modes = s.modes();
    sceneWaveDirector& director = s.waves();
    scenePresentation& look = s.presentation();
    if (RenderCapacityPreparer* r = s.host().renderCapacity; r != nullptr) r->PrewarmEncounterText();
    world.capacityPlan =
        compileWorldCapacityPlan(world, encounterWavePlan(director), modes.pendingEndlessSnapshotTowers,
                                 repriseSeatCount(modes.mp));
    const EncounterCapacityPlan& p = world.capacityPlan;

    if (RenderCapacityPreparer* r = s.host().renderCapacity; r != nullptr) r->PrepareRenderCapacity(p);
    gameplay::preparePerfDropDiagnostics(s);
    // The scene's own storage: the selection, the touch buffers and the route
    // images; the end screen and a saved run's scratch once the towers' is sized.
    s.player().reserveSelectedTowers(p.Towers);
    s.player().reserveUnlockedTowerLists();
    s.player().reserveTouchBuffers(16);
    prepareEncounterSlice(look.profBuf, p.ProfileBytes);
    ensurePathCacheForCount(s, routeCacheLayerCount(world));

    prepareWorldCapacity(world, director, p, s.capacityHost());
    // With the towers' storage sized: the end screen's, then a saved run's scratch.
    prepareEndScreenCapacity(s.levelEnd(), p);
    prepareEndlessSnapshotCapacity(s, p);
    // The profile's progress maps get their room now, so recording progress
    // during play does not grow them.
    if (auto* saves = dynamic_cast<progressCapacityPreparer*>(s.host().saveManager); saves != nullptr) {
        const size_t achievements = achievement::Definitions().size() + achievement::RogueDefinitions().size();
        saves->PrepareProgressCapacity(int64_t(director.dynamicEnemyDefs.size()), int64_t(achievements));
    }
    look.marks.prepare(p);
    // Versus builds with the competitive kit, not the profile's unlocks.
    if (world.gameMode == ModeVersus) prepareProductionVersusTowerLoadouts(world.towerSide);
    world.towerKit = world.gameMode == ModeVersus ? &productionVersusTowerKitRules() : nullptr;

    // Development event rings keep their contents.
    s.agents().prepareEventRings();
}

}  // namespace hw::gameplay
