#pragma once

// The hub's page identifiers and their accents, for the pages that name a
// page without reaching the hub.

#include "internal/draw/primitives.hpp"

namespace hw::stageselect {

using RGBA = shapes::RGBA;

enum Tab : int {
    TabStages = 0,
    TabTowers = 1,
    TabUpgrades = 2,
    TabDaily = 3,
    TabOptions = 4,
    TabGlossary = 5,
    TabARIA = 6,
    TabMusic = 7,
    TabAchievements = 8,
    TabCustom = 9,
    TabMultiplayer = 10,
    TabCredits = 11,
    TabRogue = 12,
    TabStats = 13,
    TabMaze = 14,
    TabHeroes = 15,
    TabReplays = 16,
    TabSynesthesia = 17,
    TabEscalation = 18,
    TabEndless = 19,
    TabEvolution = 20,
    TabTraining = 21
};
inline constexpr int tabCount = 22;

// The sidebar's groups of tabs.
enum TabGroup : int {
    GroupPlay = 0,
    GroupArsenal = 1,
    GroupCodex = 2,
    GroupMusic = 3,
    GroupExperimental = 4,
    GroupOptions = 5,
    GroupCredits = 6
};

// A tab's accent; the zero colour for a tab without one.
RGBA tabAccentColor(Tab t);

}  // namespace hw::stageselect
