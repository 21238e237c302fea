/*
 * Copies the live endless run into one record that the scene reuses, and hands that record to the
 * save manager. serializeEndlessRun refills it from the World, the mode states and the wave
 * manager on each call, and flushEndlessSnapshot passes the result on.
 * prepareEndlessSnapshotCapacity reserves the tower list beforehand, so a save within the planned
 * number of towers does not grow it.
 */
#include "internal/scenes/gameplay/endless_save.hpp"

#include <chrono>

#include "internal/save/records.hpp"
#include "internal/scenes/gameplay/towers/tower.hpp"
#include "internal/scenes/gameplay/parts/mode_states.hpp"
#include "internal/scenes/gameplay/world/world.hpp"
#include "internal/scenes/gameplay/handles/shell_steps.hpp"
#include "internal/scenes/gameplay/parts/host_services.hpp"
#include "internal/scenes/gameplay/waves/director.hpp"

namespace hw::gameplay {

// The pointer leads into the scene's own record: the next call rewrites it, so a caller that keeps
// the data must copy it.
const save::EndlessSaveData* serializeEndlessRun(shellStepRoom s) {
    const World& w = s.world();
    if (w.gameMode != ModeEndless) return nullptr;
    sceneModeStates& m = s.modes();
    save::EndlessSaveData& r = m.endlessSnapshotScratch;
    if (!r.Towers) r.Towers.emplace();
    r.Towers->clear();  // the storage stays
    r.LevelID = w.levelNum;
    r.GateIndex = m.endlessGateIndex;
    r.Wave = s.waves().waveMgr.WaveNumber;
    r.Lives = w.lives;
    r.Currency = w.currency;
    r.Score = w.score;
    r.Seed = w.rules.waveSeed;
    r.StartTime = 0;
    r.SavedAt = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    for (const Tower* t : w.towers) {
        const data::TowerDef* d = towerDef(t);
        // A tower without a definition has no ID to store and is left out, so the list can be
        // shorter than w.towers.
        if (d == nullptr) continue;
        save::SavedEndlessTower& x = r.Towers->emplace_back();
        x.TowerID = d->ID;
        x.X = t->Pos.X;
        x.Y = t->Pos.Y;
        x.Level = t->Level;
        x.Locked = t->Locked;
        x.TargetingOverride = int64_t(t->TargetingOverride);
        x.TargetFilter = t->TargetFilter;
        x.ActiveMode = int64_t(t->ActiveMode);
    }
    return &r;
}

void prepareEndlessSnapshotCapacity(shellStepRoom s, const EncounterCapacityPlan& plan) {
    if (s.world().gameMode != ModeEndless) return;
    save::EndlessSaveData& r = s.modes().endlessSnapshotScratch;
    if (!r.Towers) r.Towers.emplace();
    r.Towers->clear();
    if (int64_t(r.Towers->capacity()) < plan.Towers) {
        // Swapping with an empty vector frees the small block before the larger one is reserved,
        // so the two are never held together.
        std::vector<save::SavedEndlessTower>().swap(*r.Towers);
        r.Towers->reserve(size_t(plan.Towers));
    }
    // The cast gives null both for an absent save manager and for one that is no endlessRunStore.
    if (auto* store = dynamic_cast<endlessRunStore*>(s.host().saveManager); store != nullptr)
        store->PrepareEndlessSnapshotCapacity(plan.Towers);
}

void flushEndlessSnapshot(shellStepRoom s) {
    auto* store = dynamic_cast<endlessRunStore*>(s.host().saveManager);
    if (store == nullptr) return;
    if (const save::EndlessSaveData* run = serializeEndlessRun(s); run != nullptr) store->SaveActiveEndlessRun(*run);
}

}  // namespace hw::gameplay
