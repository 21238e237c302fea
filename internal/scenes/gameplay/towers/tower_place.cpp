// Placing a tower for a local decision. Replays, peers and full syncs build
// their towers from the same pieces but not through here.

#include <algorithm>

#include "internal/core/panic.hpp"
#include "internal/scenes/gameplay/enemy.hpp"
#include "internal/scenes/gameplay/enemy_side.hpp"
#include "internal/scenes/gameplay/scene.hpp"
#include "internal/scenes/gameplay/tower.hpp"
#include "internal/scenes/gameplay/towers/synergy.hpp"

namespace hw::gameplay {

namespace {

constexpr uint32_t lastNetworkTowerID = 0x7FFFFFFE;

// Thresholds of the level a veteran perk starts a tower at.
int64_t xpThresholdForLevel(int64_t level, bool endless) {
    switch (level) {
        case 2: return endless ? 1500 : 400;
        case 3: return endless ? 5000 : 1500;
        case 4: return endless ? 15000 : 4000;
        default: return endless ? 35000 : 10000;
    }
}

void appendRuntimeTower(World& s, Tower* t) {
    if (s.capacityFrozen && s.towers.size() >= s.towers.capacity())
        panicf("gameplay: tower append without frozen admission");
    s.towers.push_back(t);
}

void applyProfileDirectly(Scene& s, Tower* t, const data::TowerDef* def) {
    auto* src = dynamic_cast<towerLoadoutSource*>(SceneDoor::host(s).saveManager);
    if (src == nullptr) return;
    std::vector<data::SkillID> skills = filterSkillsForPuzzle(s, def->ID, src->GetUnlockedSkillsForTower(def->ID));
    ApplySkills(*t, skills, ParseTowerMode(src->GetActiveMode(def->ID)).first);
    std::vector<std::string> modes = src->GetUnlockedModes(def->ID);
    setAvailableModeStrings(*t, modes);
    t->ManualTargetUnlock = src->IsManualTargetingUnlocked(def->ID);
    if (t->ManualTargetUnlock) {
        auto [mode, filter] = src->GetTargetingMode(def->ID);
        t->TargetingOverride = static_cast<data::TargetMode>(mode);
        t->TargetFilter = filter;
    }
}

}  // namespace

Tower* placeTowerCore(Scene& s, const data::TowerDef* def, int64_t cost, double x, double y) {
    World& world = SceneDoor::world(s);
    if (def == nullptr) return nullptr;
    if (SceneDoor::modes(s).mp.conn != nullptr && world.nextTowerID >= lastNetworkTowerID) return nullptr;
    Tower* t = acquireTower(world, def, SceneDoor::modes(s).dailyMods, x, y);
    if (t == nullptr) return nullptr;
    t->ID = ++world.nextTowerID;
    t->IsEndlessMode = world.gameMode == ModeEndless;
    t->EndlessWaveNum = SceneDoor::waves(s).waveMgr.WaveNumber;

    bool challenge = world.gameMode == ModeChallenge;
    bool versus = world.gameMode == ModeVersus;
    if (!challenge) {
        if (!applyPreparedTowerLoadout(world, t, def->ID) && !versus) applyProfileDirectly(s, t, def);
    }
    if (world.gameMode == ModeRoguelike) t->ManualTargetUnlock = true;

    // The profile's star upgrades; the tutorial challenge and the hero showcase play without them.
    if (challenge || world.gameMode == ModeHeroShowcase) {
        t->StarDamageMult = t->StarRangeMult = t->StarFireRateMult = 1;
    } else {
        const data::TowerStarMods& star = SceneDoor::modes(s).starMods;
        t->StarDamageMult = star.DamageMult;
        t->StarRangeMult = star.RangeMult;
        t->StarFireRateMult = star.FireRateMult;
    }
    if (world.gameMode == ModeRoguelike) ++world.towerSide.towersBuiltThisWave;

    const data::MasteryPerkMods& perks = world.match.masteryPerks;
    if (!challenge && !versus) t->MasteryXPMult = perks.XPGainMult;
    recalculateStats(*t, world.worldScale);
    if (!challenge && !versus && perks.VeteranStartLevel > 0 && t->XPLevel < perks.VeteranStartLevel)
        AwardTowerXP(t, xpThresholdForLevel(perks.VeteranStartLevel, t->IsEndlessMode) - t->XP);

    if (def->ID == "sentinel") {
        t->SentinelAiming = true;
        t->SentinelFacing = 0;
    }
    if (def->IsHero) {
        s.initializeHeroTower(t);
        s.onHeroTowerDeployed(t);
    }

    appendRuntimeTower(world, t);
    if (def->ID == "tempo" && world.tempoTowers.size() < world.tempoTowers.capacity()) world.tempoTowers.push_back(t);
    if (def->ID == "prism" && (!world.capacityFrozen || world.prismTowers.size() < world.prismTowers.capacity())) {
        world.prismTowers.push_back(t);
        recomputePrismBounds(world);
    }
    world.markTowerSpatialDirty();

    if (challenge) world.events->Notice("place", def->ID);
    if (auto it = world.scoreSkill.towerTypes.find(def->ID); it == world.scoreSkill.towerTypes.end())
        world.scoreSkill.towerTypes.emplace(def->ID, true);
    world.currency -= cost;
    world.match.currencySpent += cost;
    if (world.match.towerTypes.find(def->ID) == world.match.towerTypes.end()) world.match.towerTypes.insert(def->ID);

    if (world.gameMode == ModeMaze) {
        GridCell c = mazeTowerCell(world, t);
        if (c.Col >= 0) onMazeTowerPlaced(world, c.Col, c.Row);
    }
    world.events->Sound(8);
    if (world.towerSide.actions != nullptr) world.towerSide.actions->SendPlaceAction(def->ID, x, y, t->ID);
    if (world.splashRings.size() < world.splashRings.capacity())
        world.splashRings.push_back(splashRing{t->Pos, 2.5 * def->Size, 0.5});
    world.towerSide.undo = undoRecord{t, world.time, cost, 3};
    recalculateSynergies(world);
    return t;
}

}  // namespace hw::gameplay
