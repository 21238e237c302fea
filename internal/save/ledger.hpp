#pragma once

// The progression ledgers' content-backed pieces that the host installs
// into the save manager's options.

#include <memory>

#include "internal/save/manager.hpp"

namespace hw::save {

// Unlocks towers and heroes by campaign progress from the content tables.
std::shared_ptr<LedgerNormalizers> NewContentLedgerNormalizers();

// Sets every tower of the canonical order whose unlock level is at most
// level; a tower refunded for crystals stays locked. True when any changed.
bool autoUnlockTowersIn(PlayerData& p, int64_t level);

}  // namespace hw::save

namespace hw::save {

// What the two fixture profiles read, answered from the content tables.
std::unique_ptr<FixtureContent> NewContentFixtureContent();

}  // namespace hw::save
