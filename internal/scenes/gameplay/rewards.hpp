#pragma once

// Settling an ended encounter with the profile: records, crystals, stars and
// mastery, from the encounter's result alone. The tick only decides that the
// encounter ended; this runs once when its result settles.

#include <cstdint>
#include <optional>
#include <string_view>

#include "internal/scenes/gameplay/host/deps.hpp"

namespace hw::gameplay {

// What an ended encounter tells the profile.
struct encounterResult {
    bool victory = false;
    int64_t mode = 0;  // the game mode
    int64_t level = 0;
    int64_t difficulty = 0;
    int64_t score = 0;
    int64_t lives = 0, startingLives = 0;
    int64_t wavesStarted = 0, authoredWaves = 0;
    std::string_view customID;  // the custom level's id; empty for an unsaved one
    bool customEndless = false;
    bool mazeEndless = false;
    std::string_view dailyDate;  // the date the daily trial's record goes under
    int64_t escalationScore = 0;
    int64_t endlessGateIndex = -1, endlessGateThreshold = 0;
    bool masteryMet = false;            // a campaign victory met the level's mastery challenge
    std::string_view finishedGauntlet;  // a victory on the gauntlet's last level: its id
    bool developmentRun = false;        // a development performance run settles nothing
};

// What the settlement awarded, for the end screen.
struct encounterRewards {
    bool given = false;  // the encounter is settled (a victory in some modes settles nothing)
    int64_t crystals = 0;
    int64_t stars = 0;
    bool masteryEarned = false;
    std::optional<int64_t> customXP;  // a won custom level with an identifier: the experience it gave
};

encounterRewards settleEncounterRewards(const encounterResult& r, SaveManager& saves);

}  // namespace hw::gameplay
