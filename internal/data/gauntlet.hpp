#pragma once

// The gauntlet definitions: campaign levels back to back under fixed modifiers.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/data/difficulty.hpp"
#include "internal/data/ids.hpp"

namespace hw::data {

using GauntletID = std::string;

// Campaign levels played back to back under fixed modifiers.
struct GauntletDef {
    GauntletID ID;
    std::string Name;
    std::string Description;
    std::vector<int64_t> Levels;
    std::vector<Modifier> Modifiers;
    std::vector<TowerID> AllowedTowers;  // empty: no restriction
    int64_t RewardStars = 0;
};

// The whole catalogue, before the filter against the level table.
const std::vector<GauntletDef>& gauntletCatalogue();

// Keeps the playable levels of each entry; drops entries left with fewer than two.
std::vector<GauntletDef> filterGauntlets(const std::vector<GauntletDef>& catalogue, int64_t totalLevels);

// The filtered gauntlets, built on first use (game thread).
const std::vector<GauntletDef>& AllGauntlets();
std::optional<GauntletDef> GetGauntlet(std::string_view id);

}  // namespace hw::data
