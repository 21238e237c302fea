// Star upgrades with their prerequisite chains, the ARIA slots, mastery
// stars and perks, custom-level records and the progress reset.

#include <mutex>
#include <shared_mutex>

#include "internal/data/gauntlet.hpp"
#include "internal/save/ledger_util.hpp"
#include "internal/save/manager.hpp"

namespace hw::save {
using namespace ledger;

namespace {
// Once the intro has been seen, this upgrade costs nothing: it drops out of the spent totals,
// can't be refunded by itself and is put back after a full refund.
constexpr const char* freeReprise = "star_rp_1";

// The caller holds mu, since this reads the profile without locking. One bonus star and ratings of
// 3, 3 and 2 give 9.
int64_t totalStars(const PlayerData& p) {
    int64_t n = p.BonusStars;
    if (p.StarRatings) {
        for (const auto& [lvl, s] : *p.StarRatings) n += s;
    }
    return n;
}

bool repriseIntroSeen(const PlayerData& p) { return valueOf(p.SeenTransmissions, "reprise_intro_complete"); }

// The purchase rule shared by star upgrades and mastery perks: not owned,
// in the table, its prerequisite owned, and affordable.
template <class Def>
bool purchasable(const Map<std::string, bool>& owned, const std::string& id, const Def* d, int64_t available) {
    // A false entry counts as not owned, so such an id can be bought again. The null test must
    // come before the two reads through d below, because an unknown id has no definition.
    if (valueOf(owned, id) || d == nullptr) return false;
    if (!d->Prerequisite.empty() && !valueOf(owned, d->Prerequisite)) return false;
    // An exact balance is enough: with 6 stars left, a cost of 6 passes and a cost of 7 does not.
    return available >= d->Cost;
}

// Spending is summed from the owned map at each call instead of being stored, so removing an entry
// is what gives its stars back. An owned id that the table no longer knows adds nothing. A null
// skip leaves no id out.
template <class Def>
int64_t ownedCost(const Map<std::string, bool>& owned, const Def* (*lookup)(std::string_view), const char* skip) {
    int64_t n = 0;
    if (!owned) return n;
    for (const auto& [k, v] : *owned) {
        if (!v || (skip != nullptr && k == skip)) continue;
        if (const auto* d = lookup(k)) n += d->Cost;
    }
    return n;
}
}  // namespace

// ---- stars ----

int64_t Manager::getSpentStarsLocked() const {
    return ownedCost(data->StarUpgrades, &data::GetStarUpgrade, repriseIntroSeen(*data) ? freeReprise : nullptr);
}

int64_t Manager::GetSpentStars() const {
    std::shared_lock l(mu);
    return getSpentStarsLocked();
}

int64_t Manager::GetAvailableStars() const {
    std::shared_lock l(mu);
    // Both sums are taken under one lock, so they describe the same profile. The Locked helper is
    // used because calling GetSpentStars here would lock mu a second time on the same thread.
    return totalStars(*data) - getSpentStarsLocked();
}

bool Manager::IsStarUpgradeUnlocked(const std::string& id) const {
    std::shared_lock l(mu);
    return valueOf(data->StarUpgrades, id);
}

bool Manager::canUnlockStarUpgradeLocked(const std::string& id) const {
    return purchasable(data->StarUpgrades, id, data::GetStarUpgrade(id), totalStars(*data) - getSpentStarsLocked());
}

bool Manager::CanUnlockStarUpgrade(const std::string& id) const {
    std::shared_lock l(mu);
    return canUnlockStarUpgradeLocked(id);
}

// The check and the write share one exclusive lock; with a gap between them, two callers could
// spend the same stars. requestSave runs while mu is held, so it must not lock mu itself.
bool Manager::UnlockStarUpgrade(const std::string& id) {
    std::unique_lock l(mu);
    if (!canUnlockStarUpgradeLocked(id)) return false;
    mapOf(data->StarUpgrades)[id] = true;
    requestSave();
    return true;
}

// Removes what was built on id but leaves id itself, which the caller erases afterwards. With
// star_dmg_1 to star_dmg_3 owned, refunding the first ends with an empty map.
void Manager::refundStarDependentsLocked(const std::string& id) {
    removeDependents(mapOf(data->StarUpgrades), id, &data::GetStarUpgrade);
}

bool Manager::RefundStarUpgrade(const std::string& id) {
    std::unique_lock l(mu);
    if (!valueOf(data->StarUpgrades, id)) return false;
    if (id == freeReprise && repriseIntroSeen(*data)) return false;
    // An owned id without a definition stays in the map; it counts for nothing in the spent sum,
    // so there would be no stars to return.
    if (data::GetStarUpgrade(id) == nullptr) return false;
    refundStarDependentsLocked(id);
    data->StarUpgrades->erase(id);
    requestSave();
    return true;
}

void Manager::RefundAllStarUpgrades() {
    std::unique_lock l(mu);
    // Emptying the map returns the stars by itself, as the spent sum is computed from it. The
    // slots are cleared in the same step, so none keeps an ability that was just given up. The
    // free upgrade must be added after this line, or it would be wiped too.
    data->StarUpgrades.emplace();
    data->ARIASlots = {};
    if (repriseIntroSeen(*data)) (*data->StarUpgrades)[freeReprise] = true;
    requestSave();
}

data::TowerStarMods Manager::GetStarTowerMods() const {
    std::shared_lock l(mu);
    return data->StarUpgrades ? data::ComputeTowerStarMods(*data->StarUpgrades) : data::TowerStarMods{};
}

std::vector<const data::StarUpgradeDef*> Manager::GetUnlockedARIAAbilities() const {
    std::shared_lock l(mu);
    std::vector<const data::StarUpgradeDef*> out;
    if (!data->StarUpgrades) return out;
    // One pass per ability type makes the result run in type order, with at most one entry per
    // type: the owned definition of the highest tier. Owning star_sf_1 and star_sf_2 lists just
    // star_sf_2.
    for (int64_t t = 1; t <= 6; ++t) {
        const data::StarUpgradeDef* best = nullptr;
        for (const auto& [k, v] : *data->StarUpgrades) {
            const auto* d = v ? data::GetStarUpgrade(k) : nullptr;
            if (d == nullptr || static_cast<int64_t>(d->AbilityType) != t) continue;
            if (best == nullptr || d->Tier > best->Tier) best = d;
        }
        if (best != nullptr) out.push_back(best);
    }
    return out;
}

// When the upgrade is already owned, nothing changes and no save is requested.
void Manager::GrantFreeReprise() {
    changeThenSave(mu, *this, [&] { return setOnce(data->StarUpgrades, std::string(freeReprise)); });
}

int64_t Manager::GetARIAStarsSpent() const {
    std::shared_lock l(mu);
    int64_t n = 0;
    if (!data->StarUpgrades) return n;
    const bool free = repriseIntroSeen(*data);
    for (const auto& [k, v] : *data->StarUpgrades) {
        const auto* d = v ? data::GetStarUpgrade(k) : nullptr;
        if (d == nullptr || d->Path != "aria" || (free && k == freeReprise)) continue;
        n += d->Cost;
    }
    return n;
}

std::array<int64_t, 4> Manager::GetARIASlots() const {
    std::shared_lock l(mu);
    return data->ARIASlots;
}

// Type 0 empties a slot. Any other type sits in one slot at most, so setting it moves it: from {1,
// 0, 0, 2}, putting type 2 in slot 0 gives {2, 0, 0, 0}. A refused call requests no save.
void Manager::SetARIASlot(int64_t slot, int64_t type) {
    // The Reprise is never slotted.
    if (slot < 0 || slot > 3 || type == 4) return;
    {
        std::unique_lock l(mu);
        // The old place is cleared before the new one is written; the other way round, this loop
        // would wipe the slot just set.
        for (auto& s : data->ARIASlots) {
            if (type != 0 && s == type) s = 0;
        }
        data->ARIASlots[static_cast<size_t>(slot)] = type;
    }
    requestSave();
}

std::unordered_map<std::string, bool> Manager::GetStarUpgradesMap() const {
    std::shared_lock l(mu);
    std::unordered_map<std::string, bool> out;
    if (!data->StarUpgrades) return out;
    out.reserve(data->StarUpgrades->size());
    for (const auto& [k, v] : *data->StarUpgrades) {
        if (v) out.emplace(k, true);
    }
    return out;
}

void Manager::ResetProgress() {
    {
        std::unique_lock l(mu);
        // A new object replaces the whole profile, mastery and slots included. A holder of the old
        // shared pointer keeps the old record unchanged.
        data = std::make_shared<PlayerData>(defaultPlayerData());
    }
    requestSave();
}

// ---- achievements and mastery ----

std::unordered_map<std::string, bool> Manager::GetAllAchievements() const {
    std::shared_lock l(mu);
    std::unordered_map<std::string, bool> out;
    if (!data->Achievements) return out;
    for (const auto& [k, v] : *data->Achievements) {
        if (v) out.emplace(k, true);
    }
    return out;
}

// A finished level counts 1 and a finished gauntlet its RewardStars; a gauntlet that the content
// no longer has pays nothing. The caller holds mu.
int64_t Manager::getTotalMasteryStarsLocked() const {
    int64_t n = data->BonusMasteryStars;
    if (data->MasteryCompleted) {
        for (const auto& [lvl, v] : *data->MasteryCompleted) n += v ? 1 : 0;
    }
    if (data->GauntletCompleted) {
        for (const auto& [id, v] : *data->GauntletCompleted) {
            if (!v) continue;
            if (auto g = data::GetGauntlet(id)) n += g->RewardStars;
        }
    }
    return n;
}

int64_t Manager::GetTotalMasteryStars() const {
    std::shared_lock l(mu);
    return getTotalMasteryStarsLocked();
}

int64_t Manager::GetSpentMasteryStars() const {
    std::shared_lock l(mu);
    return ownedCost(data->MasteryPerks, &data::GetMasteryPerk, nullptr);
}

int64_t Manager::GetAvailableMasteryStars() const {
    std::shared_lock l(mu);
    return getTotalMasteryStarsLocked() - ownedCost(data->MasteryPerks, &data::GetMasteryPerk, nullptr);
}

bool Manager::IsMasteryPerkUnlocked(const std::string& id) const {
    std::shared_lock l(mu);
    return valueOf(data->MasteryPerks, id);
}

bool Manager::canUnlockMasteryPerkLocked(const std::string& id) const {
    return purchasable(data->MasteryPerks, id, data::GetMasteryPerk(id),
                       getTotalMasteryStarsLocked() - ownedCost(data->MasteryPerks, &data::GetMasteryPerk, nullptr));
}

bool Manager::CanUnlockMasteryPerk(const std::string& id) const {
    std::shared_lock l(mu);
    return canUnlockMasteryPerkLocked(id);
}

bool Manager::UnlockMasteryPerk(const std::string& id) {
    std::unique_lock l(mu);
    if (!canUnlockMasteryPerkLocked(id)) return false;
    mapOf(data->MasteryPerks)[id] = true;
    requestSave();
    return true;
}

void Manager::refundMasteryDependentsLocked(const std::string& id) {
    removeDependents(mapOf(data->MasteryPerks), id, &data::GetMasteryPerk);
}

bool Manager::RefundMasteryPerk(const std::string& id) {
    std::unique_lock l(mu);
    if (!valueOf(data->MasteryPerks, id)) return false;
    // This check comes before anything is removed. Perks raise the evolution capacity, so a refund
    // that would leave the equipped evolutions over it is refused with the profile untouched.
    if (!masteryRefundEvolutionStatusLocked(id).OK) return false;
    refundMasteryDependentsLocked(id);
    data->MasteryPerks->erase(id);
    requestSave();
    return true;
}

void Manager::RefundAllMasteryPerks() {
    std::unique_lock l(mu);
    if (!masteryRefundEvolutionStatusLocked("").OK) return;
    data->MasteryPerks.emplace();
    requestSave();
}

data::MasteryPerkMods Manager::GetMasteryPerkMods() const {
    std::shared_lock l(mu);
    return data->MasteryPerks ? data::ComputeMasteryPerkMods(*data->MasteryPerks) : data::DefaultMasteryPerkMods();
}

int64_t Manager::GetCustomHighScore(const std::string& id) const {
    std::shared_lock l(mu);
    return valueOf(data->CustomHighScores, id);
}
int64_t Manager::GetCustomStarRating(const std::string& id) const {
    std::shared_lock l(mu);
    return valueOf(data->CustomStarRatings, id);
}
int64_t Manager::GetCustomBestWave(const std::string& id) const {
    std::shared_lock l(mu);
    return valueOf(data->CustomBestWaves, id);
}
int64_t Manager::GetCustomXP() const {
    std::shared_lock l(mu);
    return data->CustomXP;
}

}  // namespace hw::save
