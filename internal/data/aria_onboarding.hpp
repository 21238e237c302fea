#pragma once

// The unlock, targeting and first-use copy of each ARIA ability, for the HUD and tutorials.

#include <map>
#include <string>

#include "internal/data/star_upgrades.hpp"

namespace hw::data {

// The unlock, targeting and first-use copy of one ARIA ability.
struct ARIAOnboardingDef {
    ARIAAbilityType AbilityType = ARIAAbilityType::None;
    std::string CastLabel;
    std::string DesktopUnlockHint;  // two %s: the slot's key label, twice
    std::string PhoneUnlockHint;    // one %s: the slot's key label
    std::string DesktopTargetHint;
    std::string PhoneTargetHint;
    std::string UseCase;
    std::string SuccessHint;
};

// The copy of an ability, or nullptr (the Reprise has none).
const ARIAOnboardingDef* GetARIAOnboarding(ARIAAbilityType t);

// "aria_unlock_1" .. "aria_unlock_6", "aria_unlock_0" for any other value.
std::string ARIAAbilityUnlockSeenID(ARIAAbilityType t);
// "aria_used_1" .. "aria_used_6", "aria_used_0" for any other value.
std::string ARIAAbilityUsedSeenID(ARIAAbilityType t);

std::map<ARIAAbilityType, ARIAOnboardingDef>& ariaOnboardingTable();

}  // namespace hw::data
