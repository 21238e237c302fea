/*
 * Drives a gameplay Scene from code: the constructor prepares the game data and hands the scene
 * this object's own services, an enter call configures and starts an encounter, and the destructor
 * stops the workers.
 */
#include "internal/scenes/gameplay/headless.hpp"

#include "internal/data/data.hpp"
#include "internal/data/towers.hpp"
#include "internal/scenes/gameplay/encounter/open_field.hpp"
#include "internal/scenes/gameplay/world/rand_source.hpp"
#include "internal/scenes/gameplay/world/startup_tables.hpp"
#include "internal/scenes/gameplay/scene.hpp"
#include "internal/scenes/gameplay/towers/tower.hpp"

namespace hw::gameplay {

headlessEncounter::headlessEncounter() : held(std::make_unique<Scene>()), scene(*held) {
    data::Init();
    InstallSimulationRandom();
    InitPackage();
    scene.SetAudio(&audio);
    scene.SetSaveManager(&saves);
    scene.SetSceneSetter(&host);
}

void headlessProfile::GetUnlockedTowersInto(std::vector<std::string>& out) {
    out.clear();
    for (const data::TowerID& id : data::TowerOrder()) {
        const data::TowerDef* d = data::GetTower(id);
        // The level bound is inclusive: at reachedLevel 5 a tower with UnlockLevel 5 is listed and
        // one with 6 is not.
        if (d != nullptr && !d->IsHero && d->UnlockLevel <= reachedLevel) out.push_back(id);
    }
}

// The body runs before the members are destroyed, so the workers are told to stop while the scene
// and its services still exist.
headlessEncounter::~headlessEncounter() { scene.StopWorkers(); }

void headlessEncounter::enterCampaign(int64_t level, int64_t seed, int64_t difficulty, int64_t workers) {
    scene.SetWorkerCount(workers);
    saves.reachedLevel = level;
    scene.SetMode(ModeCampaign);
    scene.SetLevel(level);
    scene.SetDifficulty(difficulty);
    scene.SetForcedSeed(seed);
    scene.OnEnter();
}

void headlessEncounter::enterOpenField(int64_t level, int64_t workers) {
    scene.SetMode(ModeCustom);
    scene.SetLevel(level);
    scene.SetCustomLevel(openFieldLevel(), {});
    // The seed is fixed, and saves.reachedLevel keeps whatever an earlier campaign entry set.
    scene.SetForcedSeed(1);
    scene.SetWorkerCount(workers);
    scene.OnEnter();
    scene.HoldNextWave();
}

}  // namespace hw::gameplay
