// Every tower the encounter may make after the freeze comes from the arena
// prepared here, with its pulse window, drones and loadout, so placing a
// tower in play allocates nothing.

#include <algorithm>

#include "internal/core/panic.hpp"
#include "internal/data/skills.hpp"
#include "internal/scenes/gameplay/enemies/enemy.hpp"
#include "internal/scenes/gameplay/world/pools.hpp"
#include "internal/scenes/gameplay/world/world.hpp"
#include "internal/scenes/gameplay/towers/tower.hpp"
#include "internal/scenes/gameplay/towers/hero.hpp"

namespace hw::gameplay {

namespace {

bool isTempo(const Tower* t) { return kindOf(t) == towerKind::tempo; }

// Binds the window [S*k, S*(k+1)) of the pulse storage to a tempo tower.
void bindPreparedTempoPulseTargets(World& s, Tower* t, int64_t k) {
    // Windows are laid end to end, one per index: with S = 40, k = 3 covers entries 120 to 159. A
    // stride of zero or a window past the end of the storage leaves the tower's binding as it was.
    int64_t S = s.towerSide.tempoPulseStride;
    size_t end = size_t(S * (k + 1));
    if (S <= 0 || end > s.tempoPulseTargets.size()) return;
    t->PulsedTowers.bind(s.tempoPulseTargets.data() + S * k, int(S));
}

// Gathers what the profile holds for one tower type into a record that can be applied later
// without asking the profile again. Skills pass the puzzle filter here, so the stored list is
// already cut to the level's limits. The target mode and filter are read only when manual
// targeting is unlocked.
towerEncounterLoadout profileLoadout(const puzzleSkillRules& rules, towerLoadoutSource* src, std::string_view type) {
    towerEncounterLoadout l;
    l.skills = filterSkillsForPuzzle(rules, type, src->GetUnlockedSkillsForTower(type));
    l.activeMode = ParseTowerMode(src->GetActiveMode(type)).first;
    std::vector<std::string> modes = src->GetUnlockedModes(type);
    // One to seven names make the row; more than a tower holds make none.
    if (!modes.empty() && modes.size() <= 7) {
        l.availableModes.reserve(modes.size() + 1);
        // Mode 0 leads the row ahead of the unlocked names, so seven names give eight entries, the
        // most prepareTowerLoadouts accepts.
        l.availableModes.push_back(0);
        for (const std::string& m : modes) l.availableModes.push_back(ParseTowerMode(m).first);
    }
    l.manualTargeting = src->IsManualTargetingUnlocked(type);
    if (l.manualTargeting) std::tie(l.targetMode, l.targetFilter) = src->GetTargetingMode(type);
    return l;
}

}  // namespace

// The targeting override and filter are written only when the loadout unlocks manual targeting;
// otherwise the tower keeps the values it has.
void applyTowerLoadout(Tower* t, const towerEncounterLoadout& l) {
    ApplySkills(*t, l.skills, l.activeMode);
    setAvailableModes(*t, l.availableModes);
    t->ManualTargetUnlock = l.manualTargeting;
    if (l.manualTargeting) {
        t->TargetingOverride = static_cast<data::TargetMode>(l.targetMode);
        t->TargetFilter = l.targetFilter;
    }
}

// A list for the type decides alone: the tier limit is not consulted, and an empty list leaves no
// skills. A type without a list falls through to the tier limit. The order of the input is kept on
// each path.
std::vector<data::SkillID> filterSkillsForPuzzle(const puzzleSkillRules& rules, std::string_view type,
                                                 const std::vector<data::SkillID>& skills) {
    if (auto* allowed = rules.allowed; allowed != nullptr) {
        if (auto it = allowed->find(type); it != allowed->end()) {
            std::vector<data::SkillID> out;
            for (const data::SkillID& k : skills)
                if (std::find(it->second.begin(), it->second.end(), k) != it->second.end()) out.push_back(k);
            return out;
        }
    }
    int64_t tier = rules.maxTier;
    if (tier == 0) return {};
    if (tier < 0) return skills;
    std::vector<data::SkillID> out;
    for (const data::SkillID& k : skills) {
        const data::SkillDef* d = data::GetSkillDef(k);
        // With maxTier 2, skills of tiers 1 and 2 stay and one of tier 3 is dropped. An id without
        // a definition is dropped too, though a negative limit lets it through because the list is
        // then returned unchecked.
        if (d != nullptr && d->Tier <= tier) out.push_back(k);
    }
    return out;
}

// Rebuilds the table that applyPreparedTowerLoadout reads. Without a profile each type still gets
// an entry with default values, so the lookup succeeds and applies that default loadout.
void prepareTowerLoadouts(World& world, towerLoadoutSource* src, const puzzleSkillRules& rules) {
    auto& map = world.towerSide.towerLoadouts;
    map.clear();
    map.reserve(data::TowerDefs().size());
    // Versus kits, co-op seats and replay headers come with those subsystems;
    // the profile is the source for every other encounter.
    for (const data::TowerID& type : data::TowerOrder()) {
        towerEncounterLoadout l;
        if (src != nullptr) l = profileLoadout(rules, src, type);
        if (l.availableModes.size() > 8) panicf("gameplay: authored tower modes exceed inline encounter capacity");
        map.emplace(type, std::move(l));
    }
    world.towerSide.loadoutsPrepared = true;
}

// Sizes tower storage for an encounter. T limits how many towers stand at once, while G counts the
// arena records, at least T, because acquireTower moves on to a new record for each tower it
// makes. With T = 40 and G = 100, a hundred towers can be made but only forty may stand together.
void prepareTowerCapacity(World& world, const EncounterCapacityPlan& plan, const towerHostSources& host,
                          const puzzleSkillRules& rules) {
    int64_t T = plan.Towers;
    int64_t G = std::max(plan.TowerGenerations, T);
    if (int64_t(world.towerArena.capacity()) < G) {
        // Towers point into the arena, so it is sized here and never grows in play.
        std::vector<Tower> fresh(static_cast<size_t>(G));
        world.towerArena.swap(fresh);
    } else {
        // A longer arena of an earlier encounter is cut to G unless a standing tower lives past it.
        const auto standsAt = [&](size_t i) {
            return std::find(world.towers.begin(), world.towers.end(), &world.towerArena[i]) != world.towers.end();
        };
        bool tailFree = true;
        for (size_t i = size_t(G); i < world.towerArena.size() && tailFree; ++i) tailFree = !standsAt(i);
        // Capacity is at least G in this branch, so the resize cannot reallocate and pointers to
        // standing towers stay valid. When a standing tower lives past G the arena keeps its
        // longer size.
        if (int64_t(world.towerArena.size()) < G || tailFree) world.towerArena.resize(size_t(G));
        for (int64_t i = 0; i < G; ++i) {
            Tower& t = world.towerArena[size_t(i)];
            // Keep the towers that stand on the field; only idle records are cleared.
            if (std::find(world.towers.begin(), world.towers.end(), &t) != world.towers.end()) continue;
            initializeTowerWithMods(&t, nullptr, data::NeutralModifier(), 0, 0, 1);
            // An idle record must not keep a window into the pulse storage, which is laid out anew
            // below.
            t.PulsedTowers.bind(nullptr, 0);
        }
    }
    world.towerArenaUsed = 0;
    world.towerAdmissionSkipped = 0;
    auto& owned = world.towerSide.ownedTowers;
    // Frees separately allocated towers that have left the field; those still listed in
    // world.towers keep their owner.
    std::erase_if(owned, [&](const std::unique_ptr<Tower>& t) {
        return std::find(world.towers.begin(), world.towers.end(), t.get()) == world.towers.end();
    });

    int64_t existing = int64_t(world.towers.size());
    // A window has room for as many towers as can stand at once. The first G windows belong to the
    // arena records and the rest to the towers already standing. With T = 40, G = 100 and two
    // standing, S is 40 and the storage holds 40 * 102 = 4080 entries.
    int64_t S = std::max(T, existing);
    world.towerSide.tempoPulseStride = S;
    size_t need = size_t(S * (G + existing));
    std::fill(world.tempoPulseTargets.begin(), world.tempoPulseTargets.end(), nullptr);
    if (world.tempoPulseTargets.capacity() < need) {
        std::vector<Tower*> fresh;
        fresh.reserve(need);
        world.tempoPulseTargets.swap(fresh);
    }
    // The windows are handed out as raw storage, so the whole span exists.
    world.tempoPulseTargets.assign(need, nullptr);
    for (int64_t i = 0; i < existing; ++i) {
        Tower* t = world.towers[size_t(i)];
        if (t == nullptr || !isTempo(t)) continue;
        // A tempo tower made before the freeze has its entries in a buffer of its own. They are
        // copied to the stack, at most 512, and pushed back once the tower is bound to window G +
        // i, which no arena record uses.
        std::array<Tower*, 512> keep{};
        int n = std::min<int>(t->PulsedTowers.size(), int(keep.size()));
        for (int k = 0; k < n; ++k) keep[size_t(k)] = t->PulsedTowers[k];
        bindPreparedTempoPulseTargets(world, t, G + i);
        for (int k = 0; k < n; ++k) t->PulsedTowers.push(keep[size_t(k)]);
    }
    world.towerSide.pulsedSet.clear();
    world.towerSide.pulsedSet.reserve(size_t(std::max<int64_t>(S, existing)));
    world.towerSide.relayNexi.clear();
    world.towerSide.relayNexi.reserve(size_t(std::max<int64_t>(S, existing)));

    prepareTowerDronePool(world, 16 * T);
    world.towerSide.chainScratch.reserve(size_t(std::max<int64_t>(plan.Enemies, 8192)));
    prepareTowerLoadouts(world, host.profile, rules);
    world.towerSide.music = host.music;
    world.towerSide.heroXP = host.heroXP;
    world.towerSide.heroXPBanked = {};
}

// The map is created once and then only cleared, so the pointers heroes hold to it stay valid
// across later calls. Reserving for the planned enemies keeps it from rehashing while the stacks
// stay within that number.
void prepareHeroFrostCapacity(World& s, const EncounterCapacityPlan& plan) {
    auto& m = s.towerSide.heroFrostStacks;
    if (!m) {
        m = std::make_unique<frostStackMap>();
    }
    m->clear();
    m->reserve(size_t(std::max<int64_t>(plan.Enemies, 0)));
    // Moves an adagio hero to the shared map, emptying the map it used before so no old stacks
    // remain there. Other heroes and null are left alone.
    auto share = [&](Tower* h) {
        if (kindOf(h) != towerKind::heroAdagio) return;
        if (h->HeroFrostStacks != nullptr) h->HeroFrostStacks->clear();
        h->HeroFrostStacks = m.get();
    };
    // In co-op both seats' adagio heroes write into the one map.
    if (s.gameMode == ModeCoop) {
        for (Tower* h : s.coopHeroTowers) share(h);
    } else {
        share(s.heroTower);
    }
}

// Makes a tower but does not add it to s.towers. Before the freeze it is allocated on its own and
// held by ownedTowers, whose growth moves only the pointers and not the towers. After the freeze
// it comes from the arena, and null means there was no room.
Tower* acquireTower(World& s, const data::TowerDef* def, const Modifier& mods, double x, double y) {
    if (!s.capacityFrozen) {
        Tower* t = s.towerSide.ownedTowers.emplace_back(NewTowerWithMods(def, mods, x, y, s.worldScale)).get();
        if (isTempo(t)) {
            // The prepared windows are not used before the freeze, so a tempo tower carries its
            // own buffer of at least 512 entries.
            t->pulseOwn.assign(size_t(std::max<int64_t>(512, int64_t(s.towers.capacity()))), nullptr);
            t->PulsedTowers.bind(t->pulseOwn.data(), int(t->pulseOwn.size()));
        }
        return t;
    }
    // Three limits must hold together: the planned number of standing towers, an unused arena
    // record, and a free place in s.towers so that adding the tower does not reallocate the list.
    // A refusal is counted in towerAdmissionSkipped.
    bool room = int64_t(s.towers.size()) < s.capacityPlan.Towers &&
                s.towerArenaUsed < int64_t(s.towerArena.size()) && s.towers.size() < s.towers.capacity();
    if (!room) {
        ++s.towerAdmissionSkipped;
        return nullptr;
    }
    int64_t k = s.towerArenaUsed++;
    Tower* t = &s.towerArena[size_t(k)];
    initializeTowerWithMods(t, def, mods, x, y, s.worldScale);
    t->PulsedTowers.bind(nullptr, 0);
    // The record's index is also its window's index, so two arena towers cannot share pulse
    // entries. Other kinds stay unbound.
    if (isTempo(t) && s.towerSide.tempoPulseStride > 0) bindPreparedTempoPulseTargets(s, t, k);
    return t;
}

// Returns false and leaves the tower untouched when the type has no entry, so the caller can tell
// that no loadout was applied.
bool applyPreparedTowerLoadout(World& s, Tower* t, std::string_view type) {
    auto it = s.towerSide.towerLoadouts.find(type);
    if (it == s.towerSide.towerLoadouts.end()) return false;
    applyTowerLoadout(t, it->second);
    return true;
}

void reapplySkillsForMode(World& s, Tower* t, TowerMode mode) {
    const data::TowerDef* D = towerDef(t);
    if (D == nullptr) return;
    if (s.gameMode == ModeRoguelike && s.towerSide.runLoadouts.inForce) {
        const auto& run = s.towerSide.runLoadouts.skills;
        // While run loadouts are in force they decide alone. A type with no entry or an empty one
        // keeps its present skills, and the profile is not asked.
        if (auto it = run.find(D->ID); it != run.end() && !it->second.empty()) ApplySkills(*t, it->second, mode);
        return;
    }
    // The profile's skills as they stand at the switch; without a profile nothing is applied.
    if (std::vector<data::SkillID> skills; s.skillFallback != nullptr && s.skillFallback->SkillsFor(D->ID, skills))
        ApplySkills(*t, skills, mode);
}

}  // namespace hw::gameplay
