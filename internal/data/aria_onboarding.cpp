/*
 * Owns the table of ability copy, which starts empty and is filled through the reference it hands
 * out, and builds seen ids from a prefix and one digit.
 */
#include "internal/data/aria_onboarding.hpp"

namespace hw::data {

namespace {

std::string seenID(const char* prefix, ARIAAbilityType t) {
    auto v = static_cast<int64_t>(t);
    // Keeps the suffix to a single known digit: 3 gives "aria_used_3", while 9 becomes 0 and gives
    // "aria_used_0".
    if (v < 1 || v > 6) v = 0;
    return std::string(prefix) + static_cast<char>('0' + v);
}

}  // namespace

std::map<ARIAAbilityType, ARIAOnboardingDef>& ariaOnboardingTable() {
    static std::map<ARIAAbilityType, ARIAOnboardingDef> t;
    return t;
}

const ARIAOnboardingDef* GetARIAOnboarding(ARIAAbilityType t) {
    const auto& m = ariaOnboardingTable();
    auto it = m.find(t);
    return it == m.end() ? nullptr : &it->second;
}

std::string ARIAAbilityUnlockSeenID(ARIAAbilityType t) { return seenID("aria_unlock_", t); }
std::string ARIAAbilityUsedSeenID(ARIAAbilityType t) { return seenID("aria_used_", t); }

}  // namespace hw::data
