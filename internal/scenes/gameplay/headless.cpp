/*
 * Wires a scene to neutral services, enters campaign levels with a chosen seed, and stops the
 * tower workers on teardown.
 */
#include "internal/scenes/gameplay/headless.hpp"

#include "internal/data/data.hpp"
#include "internal/scenes/gameplay/rand_source.hpp"
#include "internal/scenes/gameplay/startup_tables.hpp"
#include "internal/scenes/gameplay/tower.hpp"

namespace hw::gameplay {

headlessEncounter::headlessEncounter() {
    data::Init();
    InstallSimulationRandom();
    InitPackage();
    scene.SetAudio(&audio);
    scene.SetSaveManager(&saves);
    scene.SetSceneSetter(&host);
}

// The body runs before the members are destroyed, so the workers stop while the scene still
// exists.
headlessEncounter::~headlessEncounter() { stopTowerWorkers(SceneDoor::world(scene)); }

void headlessEncounter::enterCampaign(int64_t level, int64_t seed, int64_t difficulty, int64_t workers) {
    setWorkerCount(SceneDoor::world(scene), workers);
    scene.SetMode(ModeCampaign);
    scene.SetLevel(level);
    scene.SetDifficulty(difficulty);
    scene.SetForcedSeed(seed);
    // Entered last, so the mode, level, difficulty and seed are already set.
    scene.OnEnter();
}

}  // namespace hw::gameplay
