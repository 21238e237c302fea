#pragma once

// The towers' XP-level perks' names and texts, for the HUD and the hub.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "internal/data/ids.hpp"

namespace hw::data {

// The name and text of a tower's XP-level perk; its effect is the simulation's.
struct XPPerk {
    std::string Name{};
    std::string Description{};
    data::TowerID TowerID{};

    bool operator==(const XPPerk&) const = default;
};

using XPPerkTable = std::unordered_map<TowerID, XPPerk, IDHash, IDEqual>;

// The level-3 and level-4 perks by tower; the drone tower and the heroes have none.
const XPPerkTable& XPPerks();
const XPPerkTable& XPLevel4Perks();

// A copy of the tower's perk, or nothing.
std::optional<XPPerk> GetXPPerk(std::string_view tower);
std::optional<XPPerk> GetXPLevel4Perk(std::string_view tower);

// The experience a tower needs for an XP level (2 to 5); endless play needs more.
int64_t XPThreshold(int64_t level, bool endless);

}  // namespace hw::data
