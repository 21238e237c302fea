// What the hub hands over with a launch, and how the entry uses it: the
// daily trial the hub showed, a saved endless run to resume and a
// music-generated level.

#include <algorithm>
#include <utility>

#include "internal/core/panic.hpp"
#include "internal/data/towers.hpp"
#include "internal/scenes/gameplay/launch_song.hpp"
#include "internal/scenes/gameplay/scene.hpp"
#include "internal/scenes/gameplay/towers/tower.hpp"
#include "internal/scenes/gameplay/tower_state.hpp"

namespace hw::gameplay {

void Scene::SetPendingEndlessSnapshot(const save::EndlessSaveData& run) {
    pendingEndlessSnapshot = run;
    // The capacity plan makes room for every saved tower.
    pendingEndlessSnapshotTowers = run.Towers ? int64_t(run.Towers->size()) : 0;
}

void Scene::SetDailyConfig(const data::DailyTrialConfig& day) { pendingDailyConfig = day; }

void Scene::SetSynesthesiaConfig(const LevelDef& level, const std::vector<WaveDef>& waves,
                                 std::shared_ptr<const std::vector<std::byte>> song) {
    synesthesiaCfg.level = level;
    synesthesiaCfg.waves = waves;
    synesthesiaCfg.song = std::move(song);
    synesthesiaCfg.set = true;
}

void Scene::SetSynesthesiaSong(std::shared_ptr<const std::vector<std::byte>> pcm, std::vector<musicSample> timeline) {
    synesthesiaCfg.pcm = std::move(pcm);
    synesthesiaCfg.timeline = std::make_shared<const std::vector<musicSample>>(std::move(timeline));
}

data::DailyTrialConfig Scene::takeDailyConfig() {
    // The hub's day wins: a launch just before midnight still plays the
    // trial that was on screen, and its record goes under that date.
    data::DailyTrialConfig day =
        pendingDailyConfig ? std::move(*pendingDailyConfig) : data::GetDailyTrialConfig();
    pendingDailyConfig.reset();
    dailyTrialDate = day.Date;
    return day;
}

void Scene::applyPendingEndlessSnapshot() {
    if (!pendingEndlessSnapshot) return;
    save::EndlessSaveData run = std::move(*pendingEndlessSnapshot);
    pendingEndlessSnapshot.reset();
    applyEndlessSnapshot(run);
    pendingEndlessSnapshotTowers = -1;
}

void Scene::applyEndlessSnapshot(const save::EndlessSaveData& run) {
    if (gameMode != ModeEndless) return;
    lives = run.Lives;
    currency = run.Currency;
    score = run.Score;
    if (run.Seed != 0) dailySeed = run.Seed;
    if (run.Wave > 0) waveMgr.WaveNumber = run.Wave;
    uiAnim.displayedCurrency = double(currency);
    uiAnim.displayedLives = double(lives);
    uiAnim.lastCurrency = currency;
    uiAnim.lastLives = lives;
    if (!run.Towers || run.Towers->empty()) return;  // the level's own set-up stays

    clearRuntimeTowerRoots();
    auto* profile = dynamic_cast<towerLoadoutSource*>(saveManager);
    for (const save::SavedEndlessTower& saved : *run.Towers) {
        const data::TowerDef* def = data::GetTower(saved.TowerID);
        if (def == nullptr) continue;  // a tower the content no longer has
        Tower* t = acquireTower(*this, def, dailyMods, saved.X, saved.Y);
        if (t == nullptr) break;  // no room: the rest are dropped
        // Identifiers start at 1, as placement gives them.
        t->ID = ++nextTowerID;
        t->IsEndlessMode = true;
        for (int64_t lv = t->Level; lv < std::min<int64_t>(saved.Level, 3); ++lv) {
            ++t->Level;
            recalculateStats(*t, worldScale);
            t->UpgradeScaleTimer = 0.3;
        }
        t->Locked = saved.Locked;
        t->TargetingOverride = static_cast<data::TargetMode>(saved.TargetingOverride);
        t->TargetFilter = saved.TargetFilter;
        t->ActiveMode = saved.ActiveMode;
        if (profile != nullptr) {
            auto skills = filterSkillsForPuzzle(*this, def->ID, profile->GetUnlockedSkillsForTower(def->ID));
            ApplySkills(*t, skills, t->ActiveMode);
        }
        recalculateStats(*t, worldScale);
        if (capacityFrozen && towers.size() >= towers.capacity())
            panicf("gameplay: tower append without frozen admission");
        towers.push_back(t);
        // The tempo and prism towers' own lists, as placement keeps them.
        if (t->Kind == towerKind::tempo && (!capacityFrozen || tempoTowers.size() < tempoTowers.capacity()))
            tempoTowers.push_back(t);
        if (t->Kind == towerKind::prism && (!capacityFrozen || prismTowers.size() < prismTowers.capacity())) {
            prismTowers.push_back(t);
            recomputePrismBounds(*this);
        }
    }
    towerGridDirty = true;
}

void launchSongLevel(Scene& s, songLaunch song) {
    s.SetMode(ModeSynesthesia);
    s.SetLevel(1);
    s.SetSynesthesiaConfig(song.level, song.waves, std::move(song.file));
    s.SetSynesthesiaSong(std::move(song.pcm), std::move(song.timeline));
}

}  // namespace hw::gameplay
