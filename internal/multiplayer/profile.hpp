#pragma once

// A peer's profile snapshot is never used as it came: the sanitiser answers
// a canonical copy that names only content that exists and agrees with
// itself, or the first fault. A DUET profile (one with a Command Suite
// block) goes to the DUET rules.

#include "internal/core/error.hpp"
#include "internal/multiplayer/payloads.hpp"

namespace hw::multiplayer {

Result<ProfileSnapshot> SanitizeProfileSnapshot(const ProfileSnapshot& p);
Result<ProfileSnapshot> sanitizeSoloProfileSnapshot(const ProfileSnapshot& p);
Result<TowerLoadoutSnapshot> sanitizeTowerLoadout(const std::string& towerID, const TowerLoadoutSnapshot& t);

}  // namespace hw::multiplayer
