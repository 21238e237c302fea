// Placing a tower for a local decision. Replays, peers and full syncs build
// their towers from the same pieces but not through here.

#include <algorithm>

#include "internal/core/panic.hpp"
#include "internal/scenes/gameplay/enemy.hpp"
#include "internal/scenes/gameplay/enemy_side.hpp"
#include "internal/scenes/gameplay/scene.hpp"
#include "internal/scenes/gameplay/tower.hpp"

namespace hw::gameplay {

namespace {

// Highest ID a connected game hands out. The counter is raised before use, so at 0x7FFFFFFD one
// more tower is placed and gets this ID, and the next is refused.
constexpr uint32_t lastNetworkTowerID = 0x7FFFFFFE;

// Thresholds of the level a veteran perk starts a tower at.
int64_t xpThresholdForLevel(int64_t level, bool endless) {
    // Levels other than 2 to 4 take the last row.
    switch (level) {
        case 2: return endless ? 1500 : 400;
        case 3: return endless ? 5000 : 1500;
        case 4: return endless ? 15000 : 4000;
        default: return endless ? 35000 : 10000;
    }
}

void appendRuntimeTower(Scene& s, Tower* t) {
    // Once the capacity is frozen the list must not reallocate, so a full list stops the program
    // instead of growing.
    if (s.capacityFrozen && s.towers.size() >= s.towers.capacity())
        panicf("gameplay: tower append without frozen admission");
    s.towers.push_back(t);
}

void applyProfileDirectly(Scene& s, Tower* t, const data::TowerDef* def) {
    auto* src = dynamic_cast<towerLoadoutSource*>(s.saveManager);
    // The cast also gives null when there is no save manager; the tower then keeps the loadout it
    // was acquired with.
    if (src == nullptr) return;
    std::vector<data::SkillID> skills = filterSkillsForPuzzle(s, def->ID, src->GetUnlockedSkillsForTower(def->ID));
    ApplySkills(*t, skills, ParseTowerMode(src->GetActiveMode(def->ID)).first);
    std::vector<std::string> modes = src->GetUnlockedModes(def->ID);
    setAvailableModeStrings(*t, modes);
    t->ManualTargetUnlock = src->IsManualTargetingUnlocked(def->ID);
    // The saved targeting choice is read only for an unlocked type; otherwise the override and
    // filter stay untouched.
    if (t->ManualTargetUnlock) {
        auto [mode, filter] = src->GetTargetingMode(def->ID);
        t->TargetingOverride = static_cast<data::TargetMode>(mode);
        t->TargetFilter = filter;
    }
}

}  // namespace

// The refusals all come first, before the ID counter, the currency or the tower lists change. Once
// acquireTower has delivered a tower, the placement runs through to the end.
Tower* placeTowerCore(Scene& s, const data::TowerDef* def, int64_t cost, double x, double y) {
    if (def == nullptr) return nullptr;
    if (s.mp.conn != nullptr && s.nextTowerID >= lastNetworkTowerID) return nullptr;
    Tower* t = acquireTower(s, def, s.dailyMods, x, y);
    if (t == nullptr) return nullptr;
    t->ID = ++s.nextTowerID;
    t->IsEndlessMode = s.gameMode == ModeEndless;
    t->EndlessWaveNum = s.waveMgr.WaveNumber;

    bool challenge = s.gameMode == ModeChallenge;
    bool versus = s.gameMode == ModeVersus;
    if (!challenge) {
        // The prepared loadout goes first and the profile is read only when there is none. Versus
        // never falls back to the profile, and a challenge uses neither.
        if (!applyPreparedTowerLoadout(s, t, def->ID) && !versus) applyProfileDirectly(s, t, def);
    }
    if (s.gameMode == ModeRoguelike) t->ManualTargetUnlock = true;

    // Star upgrades come with the progression side; until then their factors are 1.
    t->StarDamageMult = t->StarRangeMult = t->StarFireRateMult = 1;
    if (s.gameMode == ModeRoguelike) ++s.towerSide.towersBuiltThisWave;

    const data::MasteryPerkMods& perks = s.match.masteryPerks;
    if (!challenge && !versus) t->MasteryXPMult = perks.XPGainMult;
    recalculateStats(*t, s.worldScale);
    // Awards just the XP still missing. For level 3 outside endless mode, a tower holding 100 XP
    // gets 1500 - 100 = 1400.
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

    appendRuntimeTower(s, t);
    // A full tempo list is left as it is, frozen or not, whereas the prism list below may grow
    // until the capacity is frozen.
    if (def->ID == "tempo" && s.tempoTowers.size() < s.tempoTowers.capacity()) s.tempoTowers.push_back(t);
    if (def->ID == "prism" && (!s.capacityFrozen || s.prismTowers.size() < s.prismTowers.capacity())) {
        s.prismTowers.push_back(t);
        // Has to follow the push, so that the bounds take in the new prism.
        recomputePrismBounds(s);
    }
    s.markTowerSpatialDirty();

    if (challenge) s.events->Notice("place", def->ID);
    if (auto it = s.scoreSkill.towerTypes.find(def->ID); it == s.scoreSkill.towerTypes.end())
        s.scoreSkill.towerTypes.emplace(def->ID, true);
    // No floor here: a cost above the currency would take it below zero, which is why the caller
    // checks the price first.
    s.currency -= cost;
    s.match.currencySpent += cost;
    if (s.match.towerTypes.find(def->ID) == s.match.towerTypes.end()) s.match.towerTypes.insert(def->ID);

    if (s.gameMode == ModeMaze) {
        GridCell c = mazeTowerCell(s, t);
        // A negative column means the tower has no maze cell, so the maze is not told.
        if (c.Col >= 0) onMazeTowerPlaced(s, c.Col, c.Row);
    }
    s.events->Sound(8);
    if (s.towerSide.actions != nullptr) s.towerSide.actions->SendPlaceAction(def->ID, x, y, t->ID);
    // The ring is only decoration, so it is dropped when the list has no spare capacity.
    if (s.splashRings.size() < s.splashRings.capacity())
        s.splashRings.push_back(splashRing{t->Pos, 2.5 * def->Size, 0.5});
    // There is one undo record, so each placement replaces the one before it. It keeps the cost
    // actually paid, which may differ from the definition's price.
    s.towerSide.undo = undoRecord{t, s.time, cost, 3};
    return t;
}

}  // namespace hw::gameplay
