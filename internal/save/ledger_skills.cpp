// Skill trees bought with crystals, alternate firing modes, remembered
// targeting and the heroes' own skill lists.

#include <algorithm>
#include <mutex>
#include <shared_mutex>

#include "internal/data/skills.hpp"
#include "internal/data/towers.hpp"
#include "internal/save/ledger_util.hpp"
#include "internal/save/manager.hpp"

namespace hw::save {
using namespace ledger;

namespace {
// Decides which skills a tower owns and what buying or refunding one does to crystals, firing
// modes and other skills. Owned skills sit in two maps, one for heroes and one for towers, and a
// hero's skills may come from either, so the lookups check both. Methods ending in Locked expect
// mu to be held already; the public ones take it and then call them. Prices, tiers and paths come
// from the content tables at the time of the call, and stored IDs the tables don't know are passed
// over wherever a definition is needed.
const std::vector<std::string>* listOf(const Map<std::string, List<std::string>>& m, const std::string& key) {
    if (!m) return nullptr;
    auto it = m->find(key);
    if (it == m->end() || !it->second) return nullptr;
    // The pointer leads into the player data, so it may be used only while mu is held and until
    // the list or its map changes.
    return &*it->second;
}

// A null list, as listOf returns for a missing one, simply contains nothing.
bool contains(const std::vector<std::string>* l, const std::string& s) {
    return l != nullptr && std::find(l->begin(), l->end(), s) != l->end();
}

// The owned skills of a tower kind, each once: for a hero its hero list
// first, then its tower list.
std::vector<std::string> ownedSkills(const PlayerData& p, const std::string& tower) {
    std::vector<std::string> out;
    auto add = [&](const std::vector<std::string>* l) {
        if (l == nullptr) return;
        for (const auto& s : *l) {
            // Without this check a skill held in both lists would be counted and priced twice by
            // the callers that add things up.
            if (std::find(out.begin(), out.end(), s) == out.end()) out.push_back(s);
        }
    };
    if (data::IsHeroTower(tower)) add(listOf(p.HeroSkills, tower));
    add(listOf(p.UnlockedSkills, tower));
    return out;
}

// Removes one occurrence and tells whether it found one, which lets the refund decide if it still
// has to look in the other map. A list that becomes empty stays in place.
bool eraseFirst(Map<std::string, List<std::string>>& m, const std::string& key, const std::string& skill) {
    if (!m) return false;
    auto it = m->find(key);
    if (it == m->end() || !it->second) return false;
    auto& l = *it->second;
    auto pos = std::find(l.begin(), l.end(), skill);
    if (pos == l.end()) return false;
    l.erase(pos);
    return true;
}
}  // namespace

std::vector<std::string>& Manager::GetUnlockedTowersInto(std::vector<std::string>& out) const {
    // Fills the caller's vector, so a caller asking often can reuse its memory. Old contents are
    // dropped first, even if no tower is unlocked.
    out.clear();
    std::shared_lock l(mu);
    for (const auto& id : data::TowerOrder()) {
        if (valueOf(data->UnlockedTowers, id)) out.push_back(id);
    }
    return out;
}

bool Manager::isSkillUnlockedLocked(const std::string& tower, const std::string& skill) const {
    // Both lists count for a hero; for other towers an entry in the hero list is ignored.
    if (data::IsHeroTower(tower) && contains(listOf(data->HeroSkills, tower), skill)) return true;
    return contains(listOf(data->UnlockedSkills, tower), skill);
}

bool Manager::IsSkillUnlocked(const std::string& tower, const std::string& skill) const {
    std::shared_lock l(mu);
    return isSkillUnlockedLocked(tower, skill);
}

// Holds the purchase rules for UnlockSkill and the two public queries. A true result also
// guarantees that the skill has a definition, which UnlockSkill relies on when it reads the cost.
// An owned skill gives false, so it can't be paid for twice.
bool Manager::canUnlockSkillLocked(const std::string& tower, const std::string& skill, bool checkCost) const {
    if (isSkillUnlockedLocked(tower, skill)) return false;
    const auto* def = data::GetSkillDef(skill);
    if (def == nullptr) return false;
    // Heroes are exempt: their skills don't depend on an entry in UnlockedTowers.
    if (!data::IsHeroTower(tower) && !valueOf(data->UnlockedTowers, tower)) return false;
    if (checkCost && data->Crystals < def->Cost) return false;
    if (def->Tier <= 1) return true;
    auto owned = [&](const std::string& path, int64_t tier) {
        const auto* s = data::GetSkillByTowerPathTier(tower, path, tier);
        return s != nullptr && isSkillUnlockedLocked(tower, s->ID);
    };
    // Tiers 2 to 4 need the tier just below in the same path, so tier 3 of "damage" needs tier 2
    // of "damage", and a tier 2 in "speed" doesn't help.
    if (def->Tier <= 4) return owned(def->Path, def->Tier - 1);
    // Above tier 4 the skill's own path no longer matters: a tier 4 skill in any one of the three
    // paths is enough.
    for (const char* path : {"damage", "utility", "speed"}) {
        if (owned(path, 4)) return true;
    }
    return false;
}

bool Manager::CanUnlockSkill(const std::string& tower, const std::string& skill) const {
    std::shared_lock l(mu);
    return canUnlockSkillLocked(tower, skill, true);
}

bool Manager::HasSkillPrerequisite(const std::string& tower, const std::string& skill) const {
    std::shared_lock l(mu);
    // Leaves out only the cost. False can therefore also mean that the skill is already owned,
    // unknown, or that the tower is locked.
    return canUnlockSkillLocked(tower, skill, false);
}

bool Manager::UnlockSkill(const std::string& tower, const std::string& skill) {
    std::unique_lock l(mu);
    // Check, payment and entry stay under one exclusive lock, so the balance can't change between
    // them.
    if (!canUnlockSkillLocked(tower, skill, true)) return false;
    data->Crystals -= data::GetSkillDef(skill)->Cost;
    // A hero's purchase goes to the hero list, which is also the one searched first on a refund.
    auto& target = data::IsHeroTower(tower) ? mapOf(data->HeroSkills)[tower] : mapOf(data->UnlockedSkills)[tower];
    if (!target) target.emplace();
    target->push_back(skill);
    requestSave();
    return true;
}

// Pays back and removes one skill without asking whether it is owned; callers must have checked
// that, or crystals would be paid for nothing. It requests no save either, so that RefundSkill can
// remove several skills and save once.
void Manager::refundSingleSkillLocked(const std::string& tower, const std::string& skill) {
    const auto* def = data::GetSkillDef(skill);
    if (def == nullptr) return;
    // If the tower is using the mode this skill grants, the mode is switched off too; otherwise it
    // would stay active without the skill behind it.
    if (def->IsAlternateMode && valueOf(data->ActiveModes, tower) == def->ModeID) mapOf(data->ActiveModes)[tower] = "";
    // Added directly, without the gate bonus of AddCrystals, so the refund equals the listed cost.
    data->Crystals = addCrystals(data->Crystals, def->Cost);
    if (data::IsHeroTower(tower) && eraseFirst(data->HeroSkills, tower, skill)) return;
    eraseFirst(data->UnlockedSkills, tower, skill);
}

bool Manager::RefundSkill(const std::string& tower, const std::string& skill) {
    std::unique_lock l(mu);
    const auto* def = data::GetSkillDef(skill);
    if (def == nullptr || !isSkillUnlockedLocked(tower, skill)) return false;
    // Gaps are allowed: a tier that isn't defined or isn't owned is skipped, and the loop goes on
    // with the next one down.
    auto refundIfOwned = [&](const std::string& path, int64_t tier) {
        const auto* s = data::GetSkillByTowerPathTier(tower, path, tier);
        if (s != nullptr && isSkillUnlockedLocked(tower, s->ID)) refundSingleSkillLocked(tower, s->ID);
    };
    // Higher tiers of the path lean on this one, so they go first.
    for (int64_t n = 4; n > def->Tier; --n) refundIfOwned(def->Path, n);
    refundSingleSkillLocked(tower, skill);
    // The top skill needs a tier 4 skill to rest on. Take a tower with "damage" 1 to 4 and the
    // ultimate: refunding "damage" 2 removes tiers 4, 3 and 2, and the ultimate goes as well,
    // while tier 1 stays. With tier 4 of "utility" owned, the ultimate would remain.
    const auto* ult = data::GetSkillByTowerPathTier(tower, "ultimate", 5);
    if (ult != nullptr && isSkillUnlockedLocked(tower, ult->ID)) {
        bool anchored = false;
        for (const char* path : {"damage", "utility", "speed"}) {
            const auto* s = data::GetSkillByTowerPathTier(tower, path, 4);
            anchored = anchored || (s != nullptr && isSkillUnlockedLocked(tower, s->ID));
        }
        if (!anchored) refundSingleSkillLocked(tower, ult->ID);
    }
    requestSave();
    return true;
}

std::vector<std::string> Manager::GetUnlockedSkillsForTower(const std::string& tower) const {
    std::shared_lock l(mu);
    return ownedSkills(*data, tower);
}

int64_t Manager::GetHighestTierInPath(const std::string& tower, const std::string& path) const {
    std::shared_lock l(mu);
    int64_t best = 0;
    for (const auto& id : ownedSkills(*data, tower)) {
        const auto* d = data::GetSkillDef(id);
        // Takes the highest tier held, not the number of skills; 0 means none in this path.
        if (d != nullptr && d->Path == path) best = std::max(best, d->Tier);
    }
    return best;
}

void Manager::SetActiveMode(const std::string& tower, const std::string& mode) {
    std::unique_lock l(mu);
    // An empty mode needs no skill, so the choice can be cleared at any time. Any other mode must
    // come from an owned skill; if not, the call ends with the previous mode kept and no save.
    if (!mode.empty()) {
        bool granted = false;
        for (const auto& id : ownedSkills(*data, tower)) {
            const auto* d = data::GetSkillDef(id);
            granted = granted || (d != nullptr && d->IsAlternateMode && d->ModeID == mode);
        }
        if (!granted) return;
    }
    mapOf(data->ActiveModes)[tower] = mode;
    requestSave();
}

std::string Manager::GetActiveMode(const std::string& tower) const {
    std::shared_lock l(mu);
    return valueOf(data->ActiveModes, tower);
}

std::vector<std::string> Manager::GetUnlockedModes(const std::string& tower) const {
    std::shared_lock l(mu);
    std::vector<std::string> out;
    for (const auto& id : ownedSkills(*data, tower)) {
        const auto* d = data::GetSkillDef(id);
        if (d == nullptr || !d->IsAlternateMode) continue;
        // Several owned skills can grant the same mode, which is then listed once.
        if (std::find(out.begin(), out.end(), d->ModeID) == out.end()) out.push_back(d->ModeID);
    }
    return out;
}

int64_t Manager::GetTotalSkillInvestment(const std::string& tower) const {
    std::shared_lock l(mu);
    int64_t sum = 0;
    for (const auto& id : ownedSkills(*data, tower)) {
        // Sums the costs in the content tables now, not the amounts paid at the time.
        if (const auto* d = data::GetSkillDef(id)) sum += d->Cost;
    }
    return sum;
}

// The limit is inclusive: 299 crystals invested isn't enough, 300 is. Because the sum covers only
// skills still owned, a refund can lock manual targeting again.
bool Manager::IsManualTargetingUnlocked(const std::string& tower) const { return GetTotalSkillInvestment(tower) >= 300; }

std::pair<int64_t, int8_t> Manager::GetTargetingMode(const std::string& tower) const {
    std::shared_lock l(mu);
    // A missing mode has to read as -1, since 0 is a value that can be stored; the map is searched
    // by hand because a defaulted lookup would give 0.
    int64_t mode = -1;
    if (data->TargetingModes) {
        if (auto it = data->TargetingModes->find(tower); it != data->TargetingModes->end()) mode = it->second;
    }
    return {mode, valueOf(data->TargetingFilters, tower)};
}

void Manager::SetTargetingMode(const std::string& tower, int64_t mode, int8_t filter) {
    {
        std::unique_lock l(mu);
        // The default values are stored by erasing the entry, which matches what GetTargetingMode
        // returns for a missing one. Mode and filter are independent: setting -1 and 2 removes the
        // mode, keeps the filter, and reads back as -1 and 2.
        if (mode == -1) {
            if (data->TargetingModes) data->TargetingModes->erase(tower);
        } else {
            mapOf(data->TargetingModes)[tower] = mode;
        }
        if (filter == 0) {
            if (data->TargetingFilters) data->TargetingFilters->erase(tower);
        } else {
            mapOf(data->TargetingFilters)[tower] = filter;
        }
    }
    requestSave();
}

int64_t Manager::CountUnlockedTowerSkills() const {
    std::shared_lock l(mu);
    int64_t n = 0;
    for (const auto& id : data::TowerOrder()) {
        // Heroes need the merged list, or a skill in both maps would count twice. Other towers
        // have one list, so its size is taken directly.
        if (data::IsHeroTower(id)) {
            n += static_cast<int64_t>(ownedSkills(*data, id).size());
        } else if (const auto* l2 = listOf(data->UnlockedSkills, id)) {
            n += static_cast<int64_t>(l2->size());
        }
    }
    return n;
}

// ---- hero skills ----

std::vector<std::string> Manager::GetHeroSkills(const std::string& hero) const {
    std::shared_lock l(mu);
    // Reads the hero list alone; GetUnlockedSkillsForTower also includes what the tower list holds
    // for this hero.
    const auto* list = listOf(data->HeroSkills, hero);
    return list != nullptr ? *list : std::vector<std::string>{};
}

bool Manager::UnlockHeroSkill(const std::string& hero, const std::string& skill) {
    {
        std::unique_lock l(mu);
        auto& list = mapOf(data->HeroSkills)[hero];
        if (!list) list.emplace();
        // A skill already listed returns false with nothing changed. Unlike UnlockSkill, this
        // method charges no crystals and checks no tier or definition.
        if (std::find(list->begin(), list->end(), skill) != list->end()) return false;
        list->push_back(skill);
    }
    requestSave();
    return true;
}

bool Manager::IsHeroSkillUnlocked(const std::string& hero, const std::string& skill) const {
    std::shared_lock l(mu);
    // Looks only at the hero list, so the answer can be false where IsSkillUnlocked finds the
    // skill in the tower list.
    return contains(listOf(data->HeroSkills, hero), skill);
}

}  // namespace hw::save
