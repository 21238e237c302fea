#pragma once

// A seat's Command Suite as the encounter plays it: its claim in the DUET
// profile snapshot turned into the resolved suite, its six Relay rates and
// the team's bonuses built on them.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "internal/data/coop.hpp"
#include "internal/multiplayer/payloads.hpp"

namespace hw::coop {

// A zero record (Valid false) means the seat has no usable suite.
struct coopCommandRuntimeState {
    bool Valid = false;
    data::CoopCommandSuiteID SuiteID;
    data::TowerID HeroID;
    int64_t Rank = 0;
    int64_t ClaimedXP = 0;
    data::CoopVariationID VariationID;
    std::string VariationModifier;
    int64_t PackageCount = 0;
    std::array<data::CoopUnlockPackageID, 15> PackageIDs;
    std::array<std::string, 15> PackageModifiers;
    int64_t TowerCount = 0;
    std::array<data::TowerID, 5> TowerLoadout;
    std::array<int64_t, 2> ARIALoadout{};
    int64_t EconomyBPS = 0;
    int64_t HeroOutputBPS = 0;
    int64_t HeroUptimeBPS = 0;
    int64_t LinkPotencyBPS = 0;
    int64_t TransferEfficiencyBPS = 0;
    int64_t UnisonDurationBPS = 0;

    bool hasModifier(std::string_view m) const;
    // The hero or one of the loadout towers.
    bool grants(std::string_view tower) const;
};

struct resolvedSuite {
    multiplayer::ProfileSnapshot Profile;  // the sanitised snapshot
    coopCommandRuntimeState State;
};

// 10,000 + 50 per point, the points capped at 20 and negative ones counted as 0.
int64_t relayRateBPS(int64_t points);
// Nothing when the claim fails any check; the seat then plays without a suite.
std::optional<resolvedSuite> resolveCoopCommandRuntime(const multiplayer::ProfileSnapshot& p);

// The star upgrade of an ARIA ability type 1 to 6, empty otherwise.
std::string_view ariaStarUpgrade(int64_t type);

}  // namespace hw::coop
