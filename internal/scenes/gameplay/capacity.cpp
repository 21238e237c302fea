/*
 * Sizes an encounter's storage before play. A capacity plan is compiled from the world, the wave
 * plan, the towers of a pending endless snapshot and the seat count, and kept in the world. The
 * renderer prepares from it first, then the world's preparation runs and calls back at named
 * steps, where the scene sizes its own lists, caches and pools. Services the host does not supply
 * are skipped.
 */
#include "internal/scenes/gameplay/endless_save.hpp"
#include "internal/scenes/gameplay/world/capacity_plan.hpp"

#include <algorithm>

#include "internal/scenes/gameplay/aria/room.hpp"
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

namespace {

// The scene's steps, at their places in the World's preparation.
class sceneCapacityPreparation final : public sceneCapacitySteps {
public:
    explicit sceneCapacityPreparation(shellStepRoom s) : s(s) {}

    // Does the scene's share of one step; the order of steps belongs to the caller, not to this
    // switch. The plan is read from the world, so it must be stored there before the first call.
    void run(sceneCapacityStep step) override {
        const EncounterCapacityPlan& p = s.world().capacityPlan;
        scenePresentation& look = s.presentation();
        switch (step) {
            case sceneCapacityStep::towers:
                // With the towers' storage sized: the end screen's, then a saved run's scratch.
                prepareEndScreenCapacity(s.levelEnd(), p);
                prepareEndlessSnapshotCapacity(s, p);
                s.player().reserveSelectedTowers(p.Towers);
                break;
            case sceneCapacityStep::unlockedLists:
                s.player().reserveUnlockedTowerLists();
                s.player().reserveTouchBuffers(16);
                break;
            case sceneCapacityStep::effectLists: {
                look.marks.reserveLists(p);
                // The firewall and gate lists live in the companion's run state, yet take their
                // sizes from the same plan as the visual marks.
                sceneARIAState& aria = s.companion().run();
                reserveEncounterSlice(aria.aria.firewalls, p.RepriseFirewalls);
                reserveEncounterSlice(aria.aria.daCapoGates, p.RepriseDaCapoGates);
                break;
            }
            case sceneCapacityStep::profileText: prepareEncounterSlice(look.profBuf, p.ProfileBytes); break;
            case sceneCapacityStep::routes:
                // The path cache is brought to the world's layer count before the renderer
                // prepares its routes.
                ensurePathCacheForCount(s, routeCacheLayerCount(s.world()));
                if (RenderCapacityPreparer* r = s.host().renderCapacity; r != nullptr) r->PrepareRouteRendering(p);
                break;
            case sceneCapacityStep::progress:
                // The profile's progress maps get their room now, so recording progress
                // during play does not grow them.
                if (auto* saves = dynamic_cast<progressCapacityPreparer*>(s.host().saveManager); saves != nullptr) {
                    // Both catalogues count, the regular and the rogue one, as one total for the
                    // progress maps.
                    const size_t achievements =
                        achievement::Definitions().size() + achievement::RogueDefinitions().size();
                    // The first figure counts generated enemy definitions and is 0 when the
                    // director has none. A save manager that is null or lacks the capacity
                    // interface fails the cast and is passed over.
                    saves->PrepareProgressCapacity(int64_t(s.waves().dynamicEnemyDefs.size()), int64_t(achievements));
                }
                break;
            // The marks are prepared in two parts: their lists at the effectLists step, their
            // pools here.
            case sceneCapacityStep::pools: look.marks.fillPools(p); break;
            case sceneCapacityStep::telemetry:
                // Development event rings keep their contents.
                s.agents().prepareEventRings();
                break;
        }
    }

private:
    shellStepRoom s;
};

}  // namespace

// The order matters: the plan must be in the world before the scene's steps read it, and the
// caller's Reprise storage follows once those steps are done.
void prepareEncounterCapacity(shellStepRoom s, const std::function<void()>& repriseStorage) {
    World& world = s.world();
    sceneModeStates& modes = s.modes();
    sceneWaveDirector& director = s.waves();
    if (RenderCapacityPreparer* r = s.host().renderCapacity; r != nullptr) r->PrewarmEncounterText();
    world.capacityPlan =
        compileWorldCapacityPlan(world, encounterWavePlan(director), modes.pendingEndlessSnapshotTowers,
                                 repriseSeatCount(modes.mp));
    // A reference to the stored plan, not a copy, so the renderer, the world and the scene's steps
    // all read the same figures.
    const EncounterCapacityPlan& p = world.capacityPlan;

    if (RenderCapacityPreparer* r = s.host().renderCapacity; r != nullptr) r->PrepareRenderCapacity(p);
    gameplay::preparePerfDropDiagnostics(s);

    sceneCapacityPreparation scene(s);
    // The step object lives on this stack frame, so its address is good only until this function
    // returns.
    prepareWorldCapacity(world, director, p, s.capacityHost(), &scene);
    // The callback is optional; calling an empty std::function would throw.
    if (repriseStorage) repriseStorage();

    // Versus builds with the competitive kit, not the profile's unlocks.
    if (world.gameMode == ModeVersus) prepareProductionVersusTowerLoadouts(world.towerSide);
    // Assigned in every mode, so entering another mode clears a kit that an earlier Versus
    // encounter left in the world.
    world.towerKit = world.gameMode == ModeVersus ? &productionVersusTowerKitRules() : nullptr;
}

}  // namespace hw::gameplay
