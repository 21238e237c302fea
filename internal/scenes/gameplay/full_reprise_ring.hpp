#pragma once

// An encounter filled to the Reprise's per-snapshot ceilings (enemies,
// towers, clouds), frozen, with its ring ready: what the capture and restore
// tests and the benchmark measure.

#include <cstdlib>

#include "internal/data/data.hpp"
#include "internal/scenes/gameplay/headless.hpp"
#include "internal/scenes/gameplay/reprise/reprise.hpp"
#include "internal/scenes/gameplay/scene.hpp"
#include "internal/scenes/gameplay/towers/tower.hpp"
#include "internal/scenes/gameplay/world/tower_workers.hpp"

namespace hw::gameplay {

Tower* placeTowerCore(Scene& s, const data::TowerDef* def, int64_t cost, double x, double y);

struct fullRepriseRing {
    headlessEncounter enc;
    Scene& scene = enc.scene;
    data::EnemyDef target;

    fullRepriseRing() {
        target.ID = "ring_target";
        target.Health = 1e15;
        target.Speed = 0.5;
        target.Size = 10;
        enc.enterOpenField(15, 1);  // from level 8 on every encounter has a Reprise
        World& w = scene.rewinds().world();
        const EncounterCapacityPlan& plan = w.capacityPlan;
        const char* kinds[] = {"pulse", "rapid", "splash", "sniper", "slowing", "poison", "tesla", "beam"};
        for (int64_t i = 0; i < plan.RepriseTowers; ++i) {
            double x = 60 + 58 * double(i % 32), y = 40 + 40 * double(i / 32);
            if (placeTowerCore(scene, data::GetTower(kinds[i % 8]), 0, x, y) == nullptr) std::abort();
        }
        auto [adm, ok] = w.reserveEnemyAdmissionForDef(plan.RepriseEnemies, admitToEnemies, &target);
        if (!ok) std::abort();
        for (int64_t i = 0; i < plan.RepriseEnemies; ++i)
            w.commitEnemy(admitToEnemies,
                          adm.newEnemy(&target, 0, 40 + 14.5 * double(i % 128), 440 + 3.5 * double(i / 128), 1));
        for (int64_t i = 0; i < plan.RepriseClouds; ++i) {
            PoisonCloud* c = w.acquirePoisonCloud();
            if (c == nullptr) break;
            c->Pos = {400 + double(i), 600};
            c->Radius = 40;
            c->Duration = 5;
            w.poisonClouds.push_back(c);
        }
    }

    RepriseState& state() { return *SceneDoor::repriseRun(scene).repriseState; }
    // One capture attempt one interval of play later.
    void capture() {
        // A hair over the interval: sums of tenths fall just short of it.
        scene.rewinds().shell().gamePlayTime += state().Interval + 1e-9;
        captureRepriseSnapshot(scene);
    }
};

}  // namespace hw::gameplay
