// Evolution loadouts, the evolution-point budget (ARIA capacity) and the
// checks that keep equipped evolutions affordable.

#include <algorithm>
#include <mutex>
#include <shared_mutex>

#include "internal/core/format.hpp"
#include "internal/data/synergies.hpp"
#include "internal/save/ledger_util.hpp"
#include "internal/save/manager.hpp"

namespace hw::save {
using namespace ledger;

namespace {
constexpr int64_t evolutionLevel = 10;
const char* const loadoutNames[] = {"Loadout I", "Loadout II", "Loadout III"};

int64_t loadoutCount(const PlayerData& p) { return p.Loadouts ? static_cast<int64_t>(p.Loadouts->size()) : 0; }

bool hasID(const std::vector<std::string>& l, const std::string& id) {
    return std::find(l.begin(), l.end(), id) != l.end();
}

const std::vector<std::string>& pathsOf(const Loadout& l) {
    static const std::vector<std::string> none;
    return l.EquippedPaths ? *l.EquippedPaths : none;
}
}  // namespace

int64_t Manager::ariaCapacityLocked(const std::unordered_map<std::string, bool>* perks) const {
    const int64_t base = data->ARIACapacityBase > 0 ? data->ARIACapacityBase : 50;
    return base + (perks != nullptr ? data::ComputeMasteryPerkMods(*perks).ARIACapacityBonus : 0);
}

int64_t Manager::activeLoadoutIndexLocked() const {
    const int64_t i = data->ActiveLoadoutIndex;
    return i >= 0 && i < loadoutCount(*data) ? i : 0;
}

EvolutionState Manager::evolutionStateLocked(int64_t index) const {
    EvolutionState s;
    s.ActiveSetup = index;
    s.Capacity = ariaCapacityLocked(data->MasteryPerks ? &*data->MasteryPerks : nullptr);
    if (index >= 0 && index < loadoutCount(*data)) {
        s.StoredIDs = pathsOf((*data->Loadouts)[static_cast<size_t>(index)]);
        for (const auto& id : s.StoredIDs) {
            const auto* p = data::GetEvolutionPath(id);
            if (p == nullptr) {
                s.UnsupportedIDs.push_back(id);
            } else if (SynergyLevelFromXP(valueOf(data->SynergyXP, p->SynergyID)) < evolutionLevel) {
                s.LockedIDs.push_back(id);
            } else if (!hasID(s.Equipped, id)) {
                s.Equipped.push_back(id);
                s.Used += p->Cost;
            }
        }
    }
    s.Available = std::max<int64_t>(0, s.Capacity - s.Used);
    s.OverBudget = s.Used > s.Capacity;
    return s;
}

EvolutionChangeResult Manager::validateEvolutionSetLocked(const std::vector<std::string>& candidate,
                                                          const std::vector<std::string>& current) const {
    EvolutionChangeResult r;
    r.Capacity = ariaCapacityLocked(data->MasteryPerks ? &*data->MasteryPerks : nullptr);
    std::vector<std::string> seen;
    for (const auto& id : candidate) {
        if (hasID(seen, id)) continue;
        seen.push_back(id);
        const auto* p = data::GetEvolutionPath(id);
        const bool ready = p != nullptr && SynergyLevelFromXP(valueOf(data->SynergyXP, p->SynergyID)) >= evolutionLevel;
        if (ready) {
            r.Used += p->Cost;
            continue;
        }
        // Already equipped paths are passed over, so content changes never
        // lock a player out of their loadout.
        if (hasID(current, id)) continue;
        r.OK = false;
        r.Reason = p == nullptr ? "This evolution is not supported by this version."
                                : "Reach synergy level 10 to equip this evolution.";
        return r;
    }
    if (r.Used > r.Capacity) {
        r.OK = false;
        r.Shortfall = r.Used - r.Capacity;
        r.Reason = Sprintf("Needs %d more evolution points. Remove an equipped evolution or keep your current choices.",
                           r.Shortfall);
    }
    return r;
}

EvolutionChangeResult Manager::masteryRefundEvolutionStatusLocked(const std::string& perk) const {
    // The perks the refund would leave: without it and everything built on it.
    std::unordered_map<std::string, bool> left;
    if (!perk.empty() && data->MasteryPerks) {
        left = *data->MasteryPerks;
        removeDependents(left, perk, &data::GetMasteryPerk);
        left.erase(perk);
    }
    const auto st = evolutionStateLocked(activeLoadoutIndexLocked());
    EvolutionChangeResult r;
    r.Used = st.Used;
    r.Capacity = ariaCapacityLocked(&left);
    if (r.Capacity < st.Capacity && r.Capacity < st.Used) {
        r.OK = false;
        r.Shortfall = st.Used - r.Capacity;
        r.Reason = Sprintf("This refund leaves %d evolution points, but your equipped evolutions use %d. Free %d points first.",
                           r.Capacity, r.Used, r.Shortfall);
    }
    return r;
}

EvolutionChangeResult Manager::MasteryRefundEvolutionStatus(const std::string& perk) const {
    std::shared_lock l(mu);
    return masteryRefundEvolutionStatusLocked(perk);
}

EvolutionState Manager::GetEvolutionState() const {
    std::shared_lock l(mu);
    return evolutionStateLocked(activeLoadoutIndexLocked());
}

List<Loadout> Manager::GetLoadouts() const {
    std::shared_lock l(mu);
    List<Loadout> out;
    if (!data->Loadouts) return out;
    out.emplace(*data->Loadouts);
    for (auto& lo : *out) {
        if (lo.EquippedPaths && lo.EquippedPaths->empty()) lo.EquippedPaths.reset();
    }
    return out;
}

void Manager::EnsureDefaultLoadouts() {
    bool added = false;
    {
        std::unique_lock l(mu);
        const int64_t idx = activeLoadoutIndexLocked();
        if (!data->Loadouts) data->Loadouts.emplace();
        while (data->Loadouts->size() < 3) {
            data->Loadouts->push_back(Loadout{loadoutNames[data->Loadouts->size()], std::nullopt});
            added = true;
        }
        if (added) data->ActiveLoadoutIndex = idx;
    }
    if (added) requestSave();
}

void Manager::SetLoadoutName(int64_t index, const std::string& name) {
    {
        std::unique_lock l(mu);
        if (index < 0 || index >= loadoutCount(*data)) return;
        (*data->Loadouts)[static_cast<size_t>(index)].Name = name;
    }
    requestSave();
}

void Manager::SetLoadoutEquipped(int64_t index, const std::vector<std::string>& paths) {
    {
        std::unique_lock l(mu);
        if (index < 0 || index >= loadoutCount(*data)) return;
        (*data->Loadouts)[static_cast<size_t>(index)].EquippedPaths = paths;
    }
    requestSave();
}

int64_t Manager::GetActiveLoadoutIndex() const {
    std::shared_lock l(mu);
    return activeLoadoutIndexLocked();
}

void Manager::SetActiveLoadoutIndex(int64_t index) {
    {
        std::unique_lock l(mu);
        const int64_t n = loadoutCount(*data);
        if (index < 0) index = 0;
        if (n > 0 && index > n - 1) index = n - 1;
        data->ActiveLoadoutIndex = index;
    }
    requestSave();
}

std::vector<const data::EvolutionPath*> Manager::GetUnlockedEvolutionPaths() const {
    std::vector<const data::EvolutionPath*> out;
    for (const auto* syn : data::SynergyDefs()) {
        if (GetSynergyLevel(syn->ID) != evolutionLevel) continue;
        std::vector<const data::EvolutionPath*> found;
        for (const auto& [id, p] : data::EvolutionPaths()) {
            if (p->SynergyID == syn->ID) found.push_back(p);
        }
        if (found.size() == 2 && found[1]->PathLetter < found[0]->PathLetter) std::swap(found[0], found[1]);
        out.insert(out.end(), found.begin(), found.end());
    }
    return out;
}

bool Manager::IsPathEquipped(int64_t index, const std::string& path) const {
    std::shared_lock l(mu);
    if (index < 0 || index >= loadoutCount(*data)) return false;
    return hasID(pathsOf((*data->Loadouts)[static_cast<size_t>(index)]), path);
}

std::pair<bool, bool> Manager::ToggleLoadoutPath(int64_t index, const std::string& path, int64_t ceiling) {
    const auto* def = data::GetEvolutionPath(path);
    if (def == nullptr) return {false, false};
    std::pair<bool, bool> r{false, false};
    {
        std::unique_lock l(mu);
        if (index < 0 || index >= loadoutCount(*data)) return r;
        auto& lo = (*data->Loadouts)[static_cast<size_t>(index)];
        if (!lo.EquippedPaths) lo.EquippedPaths.emplace();
        auto& paths = *lo.EquippedPaths;
        if (auto it = std::find(paths.begin(), paths.end(), path); it != paths.end()) {
            paths.erase(it);
            r = {false, true};
        } else if (SynergyLevelFromXP(valueOf(data->SynergyXP, def->SynergyID)) >= evolutionLevel) {
            auto candidate = paths;
            candidate.push_back(path);
            const auto v = validateEvolutionSetLocked(candidate, paths);
            if (v.OK && !(ceiling > 0 && v.Used > ceiling)) {
                paths.push_back(path);
                r = {true, true};
            }
        }
    }
    if (r.second) requestSave();
    return r;
}

int64_t Manager::LoadoutCost(int64_t index) const {
    std::shared_lock l(mu);
    return evolutionStateLocked(index).Used;
}

std::vector<const data::EvolutionPath*> Manager::GetActiveEquippedPaths() const {
    std::shared_lock l(mu);
    const auto st = evolutionStateLocked(activeLoadoutIndexLocked());
    // A loaded loadout may cost more than the capacity now allows (perks
    // refunded elsewhere, an edited file): play takes the paths that fit, in
    // loadout order, instead of all of them.
    std::vector<const data::EvolutionPath*> out;
    int64_t used = 0;
    for (const auto& id : st.Equipped) {
        const auto* p = data::GetEvolutionPath(id);
        if (used + p->Cost > st.Capacity) continue;
        used += p->Cost;
        out.push_back(p);
    }
    return out;
}

bool Manager::IsFirstEvolutionTutorialSeen() const {
    std::shared_lock l(mu);
    return data->FirstEvolutionTutorialSeen;
}

void Manager::MarkFirstEvolutionTutorialSeen() {
    changeThenSave(mu, *this, [&] {
        if (data->FirstEvolutionTutorialSeen) return false;
        data->FirstEvolutionTutorialSeen = true;
        return true;
    });
}

int64_t Manager::ComputeARIACapacity() const {
    int64_t base;
    std::unordered_map<std::string, bool> perks;
    {
        std::shared_lock l(mu);
        base = data->ARIACapacityBase;
        if (data->MasteryPerks) perks = *data->MasteryPerks;
    }
    return (base > 0 ? base : 50) + data::ComputeMasteryPerkMods(perks).ARIACapacityBonus;
}

}  // namespace hw::save
