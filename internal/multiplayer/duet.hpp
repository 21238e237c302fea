#pragma once

// The DUET profile rules: a seat brings only its Command Suite block, and
// the rest of its profile is that block's projection. The sanitiser turns a
// claim into the canonical profile or names the first fault; the pair,
// Act I and Link checks hold two seats to the operation's rules.

#include <array>
#include <utility>

#include "internal/core/error.hpp"
#include "internal/multiplayer/payloads.hpp"

namespace hw::multiplayer {

// Seat 0 (the host), then seat 1.
using DuetProfilePair = std::array<ProfileSnapshot, 2>;

Result<ProfileSnapshot> SanitizeDuetProfileSnapshot(const ProfileSnapshot& p);
Result<DuetProfilePair> SanitizeDuetProfilePair(const DuetProfilePair& pair);
Result<void> ValidateDuetActOneProfilePair(const DuetProfilePair& pair);
bool DuetProfilesHaveEquippedLink(const DuetProfilePair& pair);
// The sanitised pair, and whether Link endpoints had to be equipped to
// give it a cross-owner Link.
Result<std::pair<DuetProfilePair, bool>> EnsureDuetLinkCompatiblePair(const DuetProfilePair& pair);

bool sameDuetProjection(const ProfileSnapshot& a, const ProfileSnapshot& b);
bool sameTowerLoadout(const TowerLoadoutSnapshot& a, const TowerLoadoutSnapshot& b);

}  // namespace hw::multiplayer
