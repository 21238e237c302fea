/*
 * Sets up a roguelike fight for tests from one fixture. config() describes the encounter out of
 * the fixture's own run, enter() hands that and the profile to the scene and starts it, and
 * spawn() then puts single enemies on the field. The configuration points into the run member
 * instead of copying it, so it may only be used while the fixture lives.
 */
#pragma once

// A roguelike fight entered on a headless scene, with a profile that keeps
// the run it stores.

#include <optional>

#include "internal/data/levels.hpp"
#include "internal/data/waves.hpp"
#include "internal/rogue/encounter/encounter_config.hpp"
#include "internal/scenes/gameplay/world/enemy_side.hpp"
#include "internal/scenes/gameplay/headless.hpp"
#include "internal/scenes/gameplay/scene.hpp"

namespace hw::gameplay {

// A profile that keeps the run the encounter stores.
struct runProfile final : neutralSaveManager, rogueRunStore {
    std::optional<save::RogueSaveData> saved;
    void ClearActiveRogueRun() override { saved.reset(); }
    void SaveActiveRogueRun(const save::RogueSaveData& r) override { saved = r; }
};

struct rogueEntry : ::testing::Test {
    headlessEncounter enc;
    runProfile profile;
    rogue::RunState run = rogue::NewRunState(7, rogue::ArchetypeID::ADAGIO);

    rogue::RogueEncounterConfig config() {
        // Filled before the config takes its addresses; later changes to the run's towers show
        // through AllowedTowers as well.
        run.Towers = {"hero_adagio", "pulse"};
        run.Lives = 9;
        rogue::RogueEncounterConfig c;
        c.LevelDef = data::GetLevel(2);
        c.LevelDef.DifficultyMult = 1.75;
        c.Waves = data::GetLevelWaves(1);
        c.AllowedTowers = &run.Towers;
        c.TowerSkills = &run.Skills;
        c.TowerModes = &run.TowerModes;
        c.StartLives = 9;
        c.StartCurrency = 4321;
        c.Difficulty = 1.75;
        c.RunState = &run;
        c.HeroXP = 400;
        c.Mutations = &run.Mutations;
        c.EmergencyShieldCharges = 2;
        return c;
    }
    // An enemy of the definition admitted onto the field at (x, y), indexed.
    Enemy* spawn(double x, double y, double hp, const data::EnemyDef* def = data::GetEnemy("basic")) {
        World& w = SceneDoor::world(enc.scene);
        auto [adm, ok] = w.reserveEnemyAdmissionForDef(1, admitToEnemies, def);
        // A refused admission yields null, so a test that fills the field has to check the result.
        if (!ok) return nullptr;
        Enemy* e = adm.newEnemy(def, 0, x, y, 1);
        w.commitEnemy(admitToEnemies, e);
        // Written after the commit, so the requested health stands whatever the definition gave.
        e->HP = e->MaxHP = hp;
        rebuildEnemyGrid(w);
        return e;
    }
    void enter(const rogue::RogueEncounterConfig& c) {
        Scene& s = enc.scene;
        s.SetSaveManager(&profile);
        s.SetMode(ModeRoguelike);
        s.SetLevel(1);
        s.SetDifficulty(0);
        s.SetRogueEncounter(c);
        s.SetForcedSeed(5);
        // Entry comes last, since the setters above only store what it is to start with.
        s.OnEnter();
    }
};

}  // namespace hw::gameplay
