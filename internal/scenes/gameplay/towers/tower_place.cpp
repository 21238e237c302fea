// Placing a tower for a local decision. Replays, peers and full syncs build
// their towers from the same pieces but not through here.

#include <algorithm>

#include "internal/core/panic.hpp"
#include "internal/data/tower_perks.hpp"
#include "internal/scenes/gameplay/enemies/enemy.hpp"
#include "internal/scenes/gameplay/world/enemy_side.hpp"
#include "internal/scenes/gameplay/world/world.hpp"
#include "internal/scenes/gameplay/towers/tower.hpp"
#include "internal/scenes/gameplay/towers/tower_commands.hpp"
#include "internal/scenes/gameplay/towers/synergy.hpp"
#include "internal/scenes/gameplay/world/sounds.hpp"

namespace hw::gameplay {

namespace {

constexpr uint32_t lastNetworkTowerID = 0x7FFFFFFE;

void appendRuntimeTower(World& s, Tower* t) {
    // Admission refuses first; a list past the plan or its room here is a broken invariant.
    if (s.capacityFrozen && (s.towers.size() >= s.towers.capacity() || int64_t(s.towers.size()) >= s.capacityPlan.Towers))
        panicf("gameplay: tower append without frozen admission");
    s.towers.push_back(t);
}

void applyProfileDirectly(const towerPlacement& p, Tower* t, const data::TowerDef* def) {
    towerLoadoutSource* src = p.profile;
    if (src == nullptr) return;
    std::vector<data::SkillID> skills = filterSkillsForPuzzle(p.rules, def->ID, src->GetUnlockedSkillsForTower(def->ID));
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

// A roguelike fight equips from the run alone: a type it lists no skills for keeps its construction values.
void applyRunSkills(const World& world, Tower* t, const std::string& type) {
    const towerRunLoadouts& run = world.towerSide.runLoadouts;
    auto it = run.skills.find(type);
    if (it == run.skills.end() || it->second.empty()) return;
    auto m = run.modes.find(type);
    ApplySkills(*t, it->second, m == run.modes.end() ? TowerMode(0) : ParseTowerMode(m->second).first);
}

// The tower joins the field's lists, and its kind's own.
void addToField(World& world, Tower* t) {
    appendRuntimeTower(world, t);
    if (t->Kind == towerKind::tempo && world.tempoTowers.size() < world.tempoTowers.capacity()) world.tempoTowers.push_back(t);
    if (t->Kind == towerKind::prism && (!world.capacityFrozen || world.prismTowers.size() < world.prismTowers.capacity())) {
        world.prismTowers.push_back(t);
        recomputePrismBounds(world);
    }
    world.markTowerSpatialDirty();
}

}  // namespace

Tower* prePlaceTower(World& world, const Modifier& mods, const data::TowerDef* def, double x, double y) {
    if (def == nullptr) return nullptr;
    Tower* t = acquireTower(world, def, mods, x, y);
    if (t == nullptr) return nullptr;
    t->ID = ++world.nextTowerID;
    t->StarDamageMult = t->StarRangeMult = t->StarFireRateMult = 1;
    recalculateStats(*t, world.worldScale);
    addToField(world, t);
    return t;
}

Tower* placeTowerCore(World& world, const towerPlacement& p, towerPlacementHooks& hooks, const data::TowerDef* def,
                      int64_t cost, double x, double y) {
    if (def == nullptr) return nullptr;
    if (versusSeatTowerCapReached(world.gameMode, world.towers, uint8_t(std::clamp<int64_t>(p.owner, 0, 255)),
                                  world.rules.versusTowersPerSeat))
        return nullptr;
    if (p.peerLinked && world.nextTowerID >= lastNetworkTowerID) return nullptr;
    const bool versus = world.gameMode == ModeVersus;
    Tower* t = acquireTower(world, def, p.mods, x, y);
    if (t == nullptr) return nullptr;
    t->ID = ++world.nextTowerID;
    t->IsEndlessMode = world.gameMode == ModeEndless;
    t->EndlessWaveNum = p.wavesStarted;
    t->OwnerID = p.owner;

    t->XPLevelAchievements = world.match.achievements;
    const bool challenge = world.gameMode == ModeChallenge;
    const bool remote = p.networkAction;
    if (remote) {
        if (versus) {
            if (world.towerKit == nullptr || !world.towerKit->ApplyKit(t, 0)) return nullptr;
        } else if (world.gameMode == ModeRoguelike && world.towerSide.runLoadouts.inForce) {
            applyRunSkills(world, t, def->ID);
        } else if (p.seatLoadoutDecides) {
            // The peer's tower needs the seat's own loadout entry for its type.
            if (p.seatLoadout == nullptr) return nullptr;
            applyTowerLoadout(t, *p.seatLoadout);
        } else if (!applyPreparedTowerLoadout(world, t, def->ID)) {
            applyProfileDirectly(p, t, def);
        }
    } else if (!challenge) {
        if (world.gameMode == ModeRoguelike && world.towerSide.runLoadouts.inForce)
            applyRunSkills(world, t, def->ID);
        else if (p.seatLoadoutDecides)
            // A seat without an entry for the type builds it bare.
            applyTowerLoadout(t, p.seatLoadout != nullptr ? *p.seatLoadout : towerEncounterLoadout{});
        else if (!applyPreparedTowerLoadout(world, t, def->ID)) {
            // Versus builds with the competitive kit; a type without one is
            // refused here, its arena record and number staying used.
            if (versus) {
                if (world.towerKit == nullptr || !world.towerKit->ApplyKit(t, 0)) return nullptr;
            } else {
                applyProfileDirectly(p, t, def);
            }
        }
    }
    if (world.gameMode == ModeRoguelike) t->ManualTargetUnlock = true;

    // The profile's star upgrades; the tutorial challenge and the hero showcase play without them.
    if (!remote && (challenge || world.gameMode == ModeHeroShowcase)) {
        t->StarDamageMult = t->StarRangeMult = t->StarFireRateMult = 1;
    } else {
        const data::TowerStarMods& star = p.star;
        t->StarDamageMult = star.DamageMult;
        t->StarRangeMult = star.RangeMult;
        t->StarFireRateMult = star.FireRateMult;
    }
    if (world.gameMode == ModeRoguelike) {
        if (world.towerSide.run != nullptr) world.towerSide.run->TowerPlaced(t);
        ++world.towerSide.towersBuiltThisWave;
    }

    // The owner seat's perks where seats keep their own.
    t->OwnerID = p.owner;
    const data::MasteryPerkMods& perks = masteryPerksForTower(world, t);
    const bool tutorialRules = challenge && !remote;
    if (!tutorialRules && (remote || !versus)) t->MasteryXPMult = perks.XPGainMult;
    recalculateStats(*t, world.worldScale);
    if (!tutorialRules && !versus && perks.VeteranStartLevel > 0 && t->XPLevel < perks.VeteranStartLevel)
        AwardTowerXP(t, data::XPThreshold(perks.VeteranStartLevel, t->IsEndlessMode) - t->XP);

    if (t->Kind == towerKind::sentinel) {
        t->SentinelAiming = true;
        t->SentinelFacing = 0;
    }
    // After the loadout, which starts the tower's fields afresh.
    t->OwnerID = p.owner;
    t->CoopMissionReserve = p.coopMissionReserve;
    if (def->IsHero) {
        hooks.HeroPlaced(t);
    }

    addToField(world, t);

    // A peer's placement is the peer's: it charges the seat and lists the
    // type for it, but counts nothing toward this machine's player.
    if (!remote) {
        if (challenge) world.posted.notice(playNotice::place, def);
        world.posted.devEvent("tower_place", def->ID);
        // The encounter's entry lists every type of the content as not yet placed.
        if (auto it = world.scoreSkill.towerTypes.find(def->ID); it != world.scoreSkill.towerTypes.end())
            it->second = true;
        else
            world.scoreSkill.towerTypes.emplace(def->ID, true);
        ++world.match.towersPlaced;
    }
    world.currency -= cost;
    world.match.currencySpent += cost;
    if (world.match.towerTypes.find(def->ID) == world.match.towerTypes.end()) world.match.towerTypes.insert(def->ID);
    if (!remote && world.match.achievements != nullptr)
        world.match.achievements->OnTowerTypesInMatch(int64_t(world.match.towerTypes.size()));

    if (world.gameMode == ModeMaze) {
        GridCell c = mazeTowerCell(world, t);
        if (c.Col >= 0) onMazeTowerPlaced(world, c.Col, c.Row);
    }
    world.posted.sound(soundPlace);
    if (world.towerSide.actions != nullptr) world.towerSide.actions->SendPlaceAction(def->ID, x, y, t->ID);
    spawnSplashRing(world, def->Color, t->Pos.X, t->Pos.Y, 2.5 * def->Size);
    // A peer's placement goes to its seat's own undo slot, never the local
    // player's: the local undo would take back the peer's tower.
    if (!remote) world.towerSide.undo = undoRecord{t, world.tickTime, cost, 3};
    recalculateSynergies(world);
    return t;
}

}  // namespace hw::gameplay
