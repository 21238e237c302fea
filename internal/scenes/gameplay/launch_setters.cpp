// How the entry uses what the hub handed over with a launch: the daily
// trial the hub showed and a saved endless run to resume.

#include <algorithm>
#include <utility>

#include "internal/core/panic.hpp"
#include "internal/data/towers.hpp"
#include "internal/scenes/gameplay/launch_setters.hpp"
#include "internal/scenes/gameplay/modes/hero_start.hpp"
#include "internal/scenes/gameplay/parts/host_services.hpp"
#include "internal/scenes/gameplay/parts/mode_states.hpp"
#include "internal/scenes/gameplay/parts/presentation.hpp"
#include "internal/scenes/gameplay/handles/shell_steps.hpp"
#include "internal/scenes/gameplay/replay/loadout.hpp"
#include "internal/scenes/gameplay/replay/state.hpp"
#include "internal/scenes/gameplay/waves/director.hpp"
#include "internal/scenes/gameplay/world/world.hpp"
#include "internal/scenes/gameplay/towers/tower.hpp"
#include "internal/scenes/gameplay/world/tower_state.hpp"

namespace hw::gameplay {

data::DailyTrialConfig takeDailyConfig(shellStepRoom s) {
    sceneModeStates& modes = s.modes();
    // The hub's day wins: a launch just before midnight still plays the
    // trial that was on screen, and its record goes under that date.
    data::DailyTrialConfig day =
        modes.pendingDailyConfig ? std::move(*modes.pendingDailyConfig) : data::GetDailyTrialConfig();
    modes.pendingDailyConfig.reset();
    modes.dailyTrialDate = day.Date;
    return day;
}

void applyPendingEndlessSnapshot(shellStepRoom s) {
    sceneModeStates& modes = s.modes();
    modes.resumedEndlessRun.reset();
    if (!modes.pendingEndlessSnapshot) return;
    save::EndlessSaveData run = std::move(*modes.pendingEndlessSnapshot);
    modes.pendingEndlessSnapshot.reset();
    applyEndlessSnapshot(s, run);
    if (s.world().gameMode == ModeEndless) modes.resumedEndlessRun = std::move(run);
    modes.pendingEndlessSnapshotTowers = -1;
}

void applyEndlessSnapshot(shellStepRoom s, const save::EndlessSaveData& run) {
    World& world = s.world();
    sceneModeStates& modes = s.modes();
    sceneHostServices& host = s.host();
    sceneWaveDirector& director = s.waves();
    scenePresentation& look = s.presentation();
    if (world.gameMode != ModeEndless) return;
    // A run resumed with lives already lost shows its core's health, as it did when saved.
    if (run.Lives < world.startingLives) world.coreHealthBarsRevealed = true;
    world.lives = run.Lives;
    world.currency = run.Currency;
    world.score = run.Score;
    if (run.Seed != 0) world.rules.waveSeed = run.Seed;
    if (run.Wave > 0) director.waveMgr.WaveNumber = run.Wave;
    look.uiAnim.displayedCurrency = double(world.currency);
    look.uiAnim.displayedLives = double(world.lives);
    look.uiAnim.lastCurrency = world.currency;
    look.uiAnim.lastLives = world.lives;
    if (!run.Towers || run.Towers->empty()) return;  // the level's own set-up stays

    s.clearRuntimeTowerRoots();
    // Playback resumes with the recorder's skills, as it places towers.
    towerLoadoutSource* profile = dynamic_cast<towerLoadoutSource*>(host.saveManager);
    if (s.replay().playing() && s.replay().loadout() != nullptr) profile = s.replay().loadout();
    for (const save::SavedEndlessTower& saved : *run.Towers) {
        const data::TowerDef* def = data::GetTower(saved.TowerID);
        if (def == nullptr) continue;  // a tower the content no longer has
        Tower* t = acquireTower(world, def, world.rules.mods, saved.X, saved.Y);
        if (t == nullptr) break;  // no room: the rest are dropped
        // Identifiers start at 1, as placement gives them.
        t->ID = ++world.nextTowerID;
        t->IsEndlessMode = true;
        for (int64_t lv = t->Level; lv < std::min<int64_t>(saved.Level, 3); ++lv) {
            ++t->Level;
            recalculateStats(*t, world.worldScale);
            t->UpgradeScaleTimer = 0.3;
        }
        t->Locked = saved.Locked;
        t->TargetingOverride = static_cast<data::TargetMode>(saved.TargetingOverride);
        t->TargetFilter = saved.TargetFilter;
        t->ActiveMode = saved.ActiveMode;
        if (profile != nullptr) {
            auto skills =
                filterSkillsForPuzzle(puzzleSkillRulesOf(modes), def->ID, profile->GetUnlockedSkillsForTower(def->ID));
            ApplySkills(*t, skills, t->ActiveMode);
        }
        recalculateStats(*t, world.worldScale);
        // A saved hero is the run's hero again: its mechanics, and no second one.
        if (def->IsHero) {
            initializeHeroTower(s, t);
            onHeroTowerDeployed(s, t);
        }
        if (world.capacityFrozen && world.towers.size() >= world.towers.capacity())
            panicf("gameplay: tower append without frozen admission");
        world.towers.push_back(t);
        // The tempo and prism towers' own lists, as placement keeps them.
        if (t->Kind == towerKind::tempo &&
            (!world.capacityFrozen || world.tempoTowers.size() < world.tempoTowers.capacity()))
            world.tempoTowers.push_back(t);
        if (t->Kind == towerKind::prism &&
            (!world.capacityFrozen || world.prismTowers.size() < world.prismTowers.capacity())) {
            world.prismTowers.push_back(t);
            recomputePrismBounds(world);
        }
    }
    world.towerGridDirty = true;
}

}  // namespace hw::gameplay
