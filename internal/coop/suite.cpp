/*
 * Turns a seat's claimed suite into the record the encounter reads. resolveCoopCommandRuntime
 * sanitises the snapshot, checks the claim against the suite data, and fills the state step by
 * step; the first mismatch ends it with nothing, so no half-filled record gets out. The state's
 * two queries then answer from the filled part of its fixed arrays, and the Relay rates come from
 * relayRateBPS.
 */
#include "internal/coop/suite.hpp"

#include <algorithm>

#include "internal/multiplayer/duet.hpp"

namespace hw::coop {

namespace {

constexpr int64_t relayAxisCap = 20;
// The suites searched for the owner of a variation.
constexpr std::string_view suiteOrder[] = {"overture", "adagio", "staccato", "crescendo", "cacophony"};

// An axis missing from the allocation counts as 0 points and so gives the neutral 10000.
int64_t axisRate(const std::map<std::string, int64_t>& relay, std::string_view axis) {
    auto it = relay.find(std::string(axis));
    return relayRateBPS(it == relay.end() ? 0 : it->second);
}

}  // namespace

// Looks at package modifiers only; VariationModifier is not searched. The count is held to the
// array size, and slots past it are not compared.
bool coopCommandRuntimeState::hasModifier(std::string_view m) const {
    if (!Valid) return false;
    for (int64_t i = 0; i < std::min<int64_t>(PackageCount, 15); ++i)
        if (PackageModifiers[size_t(i)] == m) return true;
    return false;
}

bool coopCommandRuntimeState::grants(std::string_view tower) const {
    if (!Valid) return false;
    if (tower == HeroID) return true;
    for (int64_t i = 0; i < std::min<int64_t>(TowerCount, 5); ++i)
        if (TowerLoadout[size_t(i)] == tower) return true;
    return false;
}

// Clamping before the multiplication keeps huge inputs from overflowing. 7 points give 10000 + 350
// = 10350, and 25 count as 20 and give 11000.
int64_t relayRateBPS(int64_t points) {
    const int64_t p = std::clamp<int64_t>(points, 0, relayAxisCap);
    return std::min<int64_t>(10000 + 50 * p, 11000);
}

std::optional<resolvedSuite> resolveCoopCommandRuntime(const multiplayer::ProfileSnapshot& p) {
    auto clean = multiplayer::SanitizeDuetProfileSnapshot(p);
    if (!clean || !clean->Coop) return std::nullopt;
    // A copy, so the snapshot can be moved into the result at the end while the claim stays
    // usable.
    const multiplayer::CoopCommandProfile claim = *clean->Coop;
    auto def = data::GetCoopCommandDef(claim.SuiteID);
    // The suite fixes the hero, so a snapshot with another hero selected is refused.
    if (!def || def->HeroID != clean->SelectedHero) return std::nullopt;
    const auto towers = claim.TowerLoadout.value_or(std::vector<std::string>{});
    // Has to come before the copy below, which writes into an array of five without a bound of its
    // own.
    if (towers.size() > 5) return std::nullopt;

    coopCommandRuntimeState s;
    s.Valid = true;
    s.SuiteID = claim.SuiteID;
    s.Rank = claim.Rank;
    s.ClaimedXP = claim.ClaimedXP;
    s.VariationID = claim.VariationID;
    s.HeroID = def->HeroID;
    s.TowerCount = int64_t(towers.size());
    std::copy(towers.begin(), towers.end(), s.TowerLoadout.begin());
    s.ARIALoadout = claim.ARIALoadout;
    s.EconomyBPS = axisRate(claim.RelayAllocation, "personal_economy");
    s.TransferEfficiencyBPS = axisRate(claim.RelayAllocation, "transfer_efficiency");
    s.HeroOutputBPS = axisRate(claim.RelayAllocation, "hero_output");
    s.HeroUptimeBPS = axisRate(claim.RelayAllocation, "hero_uptime");
    s.LinkPotencyBPS = axisRate(claim.RelayAllocation, "link_potency");
    s.UnisonDurationBPS = axisRate(claim.RelayAllocation, "unison_duration");

    auto packages = data::CoopCommandUnlockedPackages(claim.SuiteID, claim.Rank);
    const auto claimed = claim.PackageIDs.value_or(std::vector<std::string>{});
    // Equal counts of at most 15 keep both the claimed list and the state's arrays in range in the
    // loop.
    if (!packages || packages->size() > 15 || packages->size() != claimed.size()) return std::nullopt;
    for (size_t i = 0; i < packages->size(); ++i) {
        // IDs must match in order as well as in content: the same packages in another order are
        // refused.
        if ((*packages)[i].ID != claimed[i]) return std::nullopt;
        s.PackageIDs[i] = (*packages)[i].ID;
        s.PackageModifiers[i] = (*packages)[i].ModifierID;
    }
    s.PackageCount = int64_t(packages->size());

    if (!claim.VariationID.empty()) {
        const data::CoopVariationDef* found = nullptr;
        // Declared outside the loop because found points into its Variations. It is assigned again
        // only while found is still null, so the pointer stays valid.
        std::optional<data::CoopCommandDef> owner;
        for (auto suite : suiteOrder) {
            owner = data::GetCoopCommandDef(suite);
            if (!owner) continue;
            for (const auto& v : owner->Variations)
                if (v.ID == claim.VariationID) {
                    found = &v;
                    break;
                }
            if (found != nullptr) break;
        }
        // A variation that exists but belongs to another suite is refused like an unknown one.
        if (found == nullptr || found->SuiteID != claim.SuiteID) return std::nullopt;
        s.VariationModifier = found->ModifierID;
    }
    return resolvedSuite{std::move(*clean), std::move(s)};
}

// Types start at 1 and the table at 0, so type 2 reads the second entry.
std::string_view ariaStarUpgrade(int64_t type) {
    static constexpr std::string_view ids[] = {"star_dc_1", "star_dis_1", "star_ff_1", "star_rp_1", "star_fm_1", "star_sf_1"};
    return type >= 1 && type <= 6 ? ids[type - 1] : std::string_view{};
}

}  // namespace hw::coop
