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
// The synergy level at which its evolution paths can be equipped.
constexpr int64_t evolutionLevel = 10;
// Indexed by the current number of loadouts while the list is padded, so the padding must stop at
// three.
const char* const loadoutNames[] = {"Loadout I", "Loadout II", "Loadout III"};

int64_t loadoutCount(const PlayerData& p) { return p.Loadouts ? static_cast<int64_t>(p.Loadouts->size()) : 0; }

bool hasID(const std::vector<std::string>& l, const std::string& id) {
    return std::find(l.begin(), l.end(), id) != l.end();
}

// Returns a reference, so an absent list needs a static empty one to refer to. Otherwise the
// reference points into the loadout and is valid only while the lock is held and the list is
// unchanged.
const std::vector<std::string>& pathsOf(const Loadout& l) {
    static const std::vector<std::string> none;
    return l.EquippedPaths ? *l.EquippedPaths : none;
}
}  // namespace

// The perks are a parameter so that a refund can be tried out against a set the player does not
// have yet. Null means no bonus, and a stored base of zero or less counts as 50.
int64_t Manager::ariaCapacityLocked(const std::unordered_map<std::string, bool>* perks) const {
    const int64_t base = data->ARIACapacityBase > 0 ? data->ARIACapacityBase : 50;
    return base + (perks != nullptr ? data::ComputeMasteryPerkMods(*perks).ARIACapacityBonus : 0);
}

// A stored index outside the list reads as 0, also when there are no loadouts at all. The result
// is therefore not proof that the slot exists: pad the list or check its size before indexing.
int64_t Manager::activeLoadoutIndexLocked() const {
    const int64_t i = data->ActiveLoadoutIndex;
    return i >= 0 && i < loadoutCount(*data) ? i : 0;
}

// Sorts a setup's stored IDs into unsupported, locked and equipped, and charges only the equipped
// ones. An index outside the list gives an empty setup that still carries the capacity. The caller
// holds mu.
EvolutionState Manager::evolutionStateLocked(int64_t index) const {
    EvolutionState s;
    s.ActiveSetup = index;
    s.Capacity = ariaCapacityLocked(data->MasteryPerks ? &*data->MasteryPerks : nullptr);
    if (index >= 0 && index < loadoutCount(*data)) {
        s.StoredIDs = pathsOf((*data->Loadouts)[static_cast<size_t>(index)]);
        std::vector<std::string> seen;
        for (const auto& id : s.StoredIDs) {
            // A repeated ID counts once, whichever list it falls in.
            if (hasID(seen, id)) continue;
            seen.push_back(id);
            const auto* p = data::GetEvolutionPath(id);
            if (p == nullptr) {
                s.UnsupportedIDs.push_back(id);
            } else if (SynergyLevelFromXP(valueOf(data->SynergyXP, p->SynergyID)) < evolutionLevel) {
                s.LockedIDs.push_back(id);
            } else {
                s.Equipped.push_back(id);
                s.Used += p->Cost;
            }
        }
    }
    // Available never goes below zero, so the excess shows only in OverBudget: with capacity 50
    // and 60 used, Available is 0 and OverBudget is true.
    s.Available = std::max<int64_t>(0, s.Capacity - s.Used);
    s.OverBudget = s.Used > s.Capacity;
    return s;
}

// Judges a whole candidate list against the list it replaces. IDs that are unknown or below level
// 10 are accepted free of charge if current holds them and refused if they are new. The first
// refusal ends the walk, so Used is then only a partial sum.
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
        // Shortfall is set for budget failures only. previewEquippedEvolutionsLocked relies on
        // that to tell them from an unknown or locked path.
        r.Shortfall = r.Used - r.Capacity;
        r.Reason = Sprintf("Needs %d more evolution points. Remove an equipped evolution or keep your current choices.",
                           r.Shortfall);
    }
    return r;
}

// Works out the capacity after a refund on a copy of the perks, leaving the profile untouched. An
// empty perk name leaves the copy empty, which answers for a refund of every perk.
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
    // Both conditions are needed. A setup that is already over budget must not block a refund that
    // takes no capacity away. With capacity 60, 55 used and 50 left after the refund, the
    // shortfall is 5.
    if (r.Capacity < st.Capacity && r.Capacity < st.Used) {
        r.OK = false;
        r.Shortfall = st.Used - r.Capacity;
        r.Reason = Sprintf("This refund leaves %d evolution points, but your equipped evolutions use %d. Free %d points first.",
                           r.Capacity, r.Used, r.Shortfall);
    }
    return r;
}

bool Manager::evolutionPathValidLocked(const std::string& id) const {
    const auto* p = data::GetEvolutionPath(id);
    return p != nullptr && SynergyLevelFromXP(valueOf(data->SynergyXP, p->SynergyID)) >= evolutionLevel;
}

// Paths that are unknown or below level 10 are carried over from the previous list, so saving a
// new choice does not lose them. If [A, B, A] is chosen over [A, C, D] and only C is dormant, the
// result is [A, B, C]: D was usable and is dropped because it was not chosen.
std::vector<std::string> Manager::preserveDormantEvolutionIDsLocked(const std::vector<std::string>& chosen,
                                                                    const std::vector<std::string>& previous) const {
    std::vector<std::string> out;
    for (const auto& id : chosen)
        if (!hasID(out, id)) out.push_back(id);
    for (const auto& id : previous)
        if (!evolutionPathValidLocked(id) && !hasID(out, id)) out.push_back(id);
    return out;
}

// Returns the verdict together with the exact list to store, dormant IDs included, so
// SetEquippedEvolutions writes what was checked.
std::pair<EvolutionChangeResult, std::vector<std::string>> Manager::previewEquippedEvolutionsLocked(
    const std::vector<std::string>& candidate) const {
    const auto st = evolutionStateLocked(activeLoadoutIndexLocked());
    auto list = preserveDormantEvolutionIDsLocked(candidate, st.StoredIDs);
    auto r = validateEvolutionSetLocked(list, st.StoredIDs);
    // An over-budget setup may always shed paths, one step at a time, as
    // long as the step adds nothing new.
    if (!r.OK && r.Shortfall > 0 && st.OverBudget && r.Used < st.Used) {
        bool onlyEquipped = std::all_of(list.begin(), list.end(), [&](const std::string& id) {
            return !evolutionPathValidLocked(id) || hasID(st.Equipped, id);
        });
        // Only the verdict is cleared; Used and Capacity still show that the setup is over budget.
        if (onlyEquipped) r.OK = true, r.Reason.clear(), r.Shortfall = 0;
    }
    return {std::move(r), std::move(list)};
}

// Pads the list to three and leaves existing loadouts as they are. Growing the vector can move its
// elements, so take references to a loadout only after this call.
void Manager::ensureEvolutionSetupsLocked() {
    if (!data->Loadouts) data->Loadouts.emplace();
    while (data->Loadouts->size() < 3) data->Loadouts->push_back(Loadout{loadoutNames[data->Loadouts->size()], std::nullopt});
}

EvolutionState Manager::GetEvolutionSetupState(int64_t index) const {
    std::shared_lock l(mu);
    return evolutionStateLocked(index);
}

EvolutionChangeResult Manager::PreviewEquippedEvolutions(const std::vector<std::string>& candidate) const {
    std::shared_lock l(mu);
    return previewEquippedEvolutionsLocked(candidate).first;
}

// The check and the write happen under one exclusive lock, so no other change can slip between
// them. A refusal returns before anything is modified or a save is requested.
EvolutionChangeResult Manager::SetEquippedEvolutions(const std::vector<std::string>& candidate) {
    EvolutionChangeResult r;
    {
        std::unique_lock l(mu);
        auto [verdict, list] = previewEquippedEvolutionsLocked(candidate);
        r = std::move(verdict);
        if (!r.OK) return r;
        // Must be read before the padding. With one loadout and a stored index of 2 the active one
        // is 0; once the list has three entries, 2 would become valid and point to an empty setup.
        const int64_t target = activeLoadoutIndexLocked();
        ensureEvolutionSetupsLocked();
        (*data->Loadouts)[static_cast<size_t>(target)].EquippedPaths = std::move(list);
        data->ActiveLoadoutIndex = target;
    }
    requestSave();
    return r;
}

// Switches the active setup after checking that it is affordable.
EvolutionChangeResult Manager::UseEvolutionSetup(int64_t index) {
    EvolutionChangeResult r;
    {
        std::unique_lock l(mu);
        if (index < 0 || index >= loadoutCount(*data)) {
            r.OK = false;
            r.Reason = "This saved setup is unavailable.";
            return r;
        }
        const auto& stored = pathsOf((*data->Loadouts)[static_cast<size_t>(index)]);
        // The stored list is compared with itself, so unknown or locked paths cannot refuse the
        // switch; only the budget can.
        r = validateEvolutionSetLocked(stored, stored);
        // Choosing the setup already in use succeeds even when it is over budget, and needs no
        // save because nothing changes.
        if (index == activeLoadoutIndexLocked()) {
            r.OK = true, r.Reason.clear(), r.Shortfall = 0;
            return r;
        }
        if (!r.OK) return r;
        data->ActiveLoadoutIndex = index;
    }
    requestSave();
    return r;
}

// Queues a reward when an XP change takes a synergy from below level 10 to 10 or above. It expects
// mu held exclusively and does not request a save itself. The queued entry stays hidden until
// PrepareEvolutionRewards has handled it.
void Manager::queueEvolutionCrossingLocked(const std::string& synergy, int64_t before, int64_t after) {
    if (SynergyLevelFromXP(before) >= evolutionLevel || SynergyLevelFromXP(after) < evolutionLevel) return;
    // The processed mark outlives the reward, so dismissing it and crossing the level again does
    // not queue a second one.
    if (valueOf(data->EvolutionRewardsProcessed, synergy)) return;
    const auto* rec = data::GetEvolutionRecommendation(synergy);
    // Comes before the mark is set, so a synergy without a usable recommendation is not recorded
    // as processed.
    if (rec == nullptr || data::GetEvolutionPath(rec->PathID) == nullptr) return;
    mapOf(data->EvolutionRewardsProcessed)[synergy] = true;
    if (!data->EvolutionRewards) data->EvolutionRewards.emplace();
    EvolutionReward w;
    w.SynergyID = synergy;
    w.PathID = rec->PathID;
    data->EvolutionRewards->push_back(std::move(w));
}

// Decides each queued reward once and equips its path if there is room. An entry is left
// unequipped when its path is not usable, when its synergy already has an equipped path, or when
// the points do not suffice.
void Manager::PrepareEvolutionRewards() {
    bool prepared = false;
    {
        std::unique_lock l(mu);
        if (!data->EvolutionRewards) return;
        auto& rewards = *data->EvolutionRewards;
        // Earlier rewards use up points that later ones need, so a fixed order makes the outcome
        // independent of the order in which they were queued. Equal synergies keep their queue
        // order.
        std::stable_sort(rewards.begin(), rewards.end(),
                         [](const EvolutionReward& a, const EvolutionReward& b) { return a.SynergyID < b.SynergyID; });
        for (auto& w : rewards) {
            if (w.Prepared) continue;
            // Set before any of the early exits below, so a reward that could not be equipped is
            // not tried again on the next call.
            w.Prepared = true;
            prepared = true;
            // Recomputed for each reward, because the previous pass may have equipped a path and
            // raised Used.
            const auto st = evolutionStateLocked(activeLoadoutIndexLocked());
            w.Used = st.Used, w.Capacity = st.Capacity;
            if (!evolutionPathValidLocked(w.PathID)) continue;
            const auto* path = data::GetEvolutionPath(w.PathID);
            const std::string* same = nullptr;
            for (const auto& id : st.Equipped)
                if (data::GetEvolutionPath(id)->SynergyID == path->SynergyID) same = &id;
            if (same != nullptr) {
                // The player's own choice for this synergy stays. The reward counts as equipped
                // only if that choice is the recommended path itself.
                w.Equipped = *same == w.PathID;
                continue;
            }
            // With 40 of 50 points used, a path costing 15 does not fit and the shortfall is 5.
            if (st.Used + path->Cost > st.Capacity) {
                w.Shortfall = st.Used + path->Cost - st.Capacity;
                continue;
            }
            // Taken before the padding for the same reason as in SetEquippedEvolutions, and the
            // loadout reference only after it.
            const int64_t target = activeLoadoutIndexLocked();
            ensureEvolutionSetupsLocked();
            data->ActiveLoadoutIndex = target;
            auto& lo = (*data->Loadouts)[static_cast<size_t>(target)];
            if (!lo.EquippedPaths) lo.EquippedPaths.emplace();
            lo.EquippedPaths->push_back(w.PathID);
            w.Equipped = true;
            w.Used = st.Used + path->Cost;
        }
    }
    if (prepared) requestSave();
}

// Returns copies whose budget figures and equipped flag are worked out afresh from the active
// setup. The figures stored at preparation may be out of date once the player has changed paths or
// perks.
std::vector<EvolutionReward> Manager::GetPendingEvolutionRewards() const {
    std::shared_lock l(mu);
    std::vector<EvolutionReward> out;
    if (!data->EvolutionRewards) return out;
    const auto st = evolutionStateLocked(activeLoadoutIndexLocked());
    for (const auto& w : *data->EvolutionRewards) {
        if (!w.Prepared) continue;
        EvolutionReward c = w;
        c.Used = st.Used, c.Capacity = st.Capacity;
        c.Equipped = hasID(st.Equipped, w.PathID);
        const auto* path = data::GetEvolutionPath(w.PathID);
        // An equipped path, or one the content no longer knows, has no shortfall.
        c.Shortfall = path != nullptr && !c.Equipped ? std::max<int64_t>(0, st.Used + path->Cost - st.Capacity) : 0;
        out.push_back(std::move(c));
    }
    return out;
}

// Reports a change only if an entry was removed, so an unknown synergy is not treated as one.
void Manager::DismissEvolutionReward(const std::string& synergy) {
    changeThenSave(mu, *this, [&] {
        if (!data->EvolutionRewards) return false;
        return std::erase_if(*data->EvolutionRewards, [&](const EvolutionReward& w) { return w.SynergyID == synergy; }) > 0;
    });
}

EvolutionChangeResult Manager::MasteryRefundEvolutionStatus(const std::string& perk) const {
    std::shared_lock l(mu);
    return masteryRefundEvolutionStatusLocked(perk);
}

EvolutionState Manager::GetEvolutionState() const {
    std::shared_lock l(mu);
    return evolutionStateLocked(activeLoadoutIndexLocked());
}

// In the returned copy an empty path list becomes an absent one, so callers see a single form for
// nothing equipped. The stored loadouts keep theirs.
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
        // Fixes the effective index before the list grows, as an out-of-range stored index could
        // otherwise start to select a newly added loadout.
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

// Stores the list as given, without the checks for level, budget and repeats. Unknown, locked and
// repeated IDs are sorted out when evolutionStateLocked reads the setup.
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

// Clamps where UseEvolutionSetup refuses, and does not look at the budget: with three loadouts, 7
// becomes 2. With no loadouts there is no upper clamp, and the index reads as 0 until the list is
// long enough.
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

// Results follow the order of the synergy definitions, and the two paths of a synergy are put in
// letter order. It takes no lock in its own body; the level comes through GetSynergyLevel.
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

// Looks at the stored list, so a path that is locked or unknown also counts as equipped here.
bool Manager::IsPathEquipped(int64_t index, const std::string& path) const {
    std::shared_lock l(mu);
    if (index < 0 || index >= loadoutCount(*data)) return false;
    return hasID(pathsOf((*data->Loadouts)[static_cast<size_t>(index)]), path);
}

// The pair says whether the path is now equipped and whether anything changed: {false, true} is a
// removal, {true, true} an addition and {false, false} a refusal. Removing needs neither level nor
// budget, so an over-budget loadout can be reduced.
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
            // The addition is tried on a copy, so a refusal leaves the stored paths as they were.
            auto candidate = paths;
            candidate.push_back(path);
            const auto v = validateEvolutionSetLocked(candidate, paths);
            // A positive ceiling is a second limit beside the capacity; zero or less turns it off.
            // With capacity 50 and ceiling 40, a set costing 45 is refused.
            if (v.OK && !(ceiling > 0 && v.Used > ceiling)) {
                paths.push_back(path);
                r = {true, true};
            }
        }
    }
    if (r.second) requestSave();
    return r;
}

// Counts only known paths at level 10, each once, and gives 0 for an index outside the list.
int64_t Manager::LoadoutCost(int64_t index) const {
    std::shared_lock l(mu);
    return evolutionStateLocked(index).Used;
}

std::vector<const data::EvolutionPath*> Manager::GetActiveEquippedPaths() const {
    std::shared_lock l(mu);
    // The state's known level-10 paths, in loadout order, also when they cost
    // more than the capacity now allows.
    const auto st = evolutionStateLocked(activeLoadoutIndexLocked());
    std::vector<const data::EvolutionPath*> out;
    out.reserve(st.Equipped.size());
    // No null pointers get in, because Equipped contains only IDs found in the content.
    for (const auto& id : st.Equipped) out.push_back(data::GetEvolutionPath(id));
    return out;
}

bool Manager::IsFirstEvolutionTutorialSeen() const {
    std::shared_lock l(mu);
    return data->FirstEvolutionTutorialSeen;
}

// A second call reports no change, so the flag is set once and stays set.
void Manager::MarkFirstEvolutionTutorialSeen() {
    changeThenSave(mu, *this, [&] {
        if (data->FirstEvolutionTutorialSeen) return false;
        data->FirstEvolutionTutorialSeen = true;
        return true;
    });
}

// Applies the same rule as ariaCapacityLocked, fallback of 50 included, so the two must be changed
// together. It copies base and perks under the lock and does the sum after releasing it.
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
