#pragma once

// The group panel of a selection of several towers: how many of which types,
// and the group upgrade, ultimate and sale with their totals.

#include <cstdint>
#include <span>

namespace hw::gameplay::hud {

// The group upgrade walks the selection in order, paying what the currency
// covers: a dear tower that does not fit leaves room for cheaper ones after it.
struct multiUpgradeTotals {
    int64_t eligible = 0, affordable = 0;
    int64_t total = 0, affordableSum = 0;
};
// prices: one per selected tower, negative for one that cannot be upgraded.
multiUpgradeTotals multiUpgradeTotalsFor(std::span<const int64_t> prices, int64_t budget);

}  // namespace hw::gameplay::hud
