/*
 * Gathers the plain records that describe a challenge and declares the look-ups over them. A
 * ChallengeDef nests its waves, pre-placed towers, objectives, reward and constraints, while its
 * display text can also come from a ChallengeCopy, kept in a separate table keyed by challenge ID.
 * The tutorial and hero lists are handed out by reference, whereas GetChallenge and
 * HeroChallengeForHero return a value the caller owns.
 */
#pragma once

// The challenge definitions and their objectives, for the hub and the gameplay scene.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/data/ids.hpp"
#include "internal/data/waves.hpp"

namespace hw::data {

using ChallengeID = std::string;

// The values are written out, so moving an enumerator does not change its number.
enum class ObjectiveType : int64_t {
    ObjectiveSurviveWaves = 0,
    ObjectiveNoLivesLost = 1,
    ObjectiveUseAbility = 2,
    ObjectiveActivateSynergy = 3,
    ObjectiveSellTower = 4,
    ObjectivePlaceTower = 5,
    ObjectiveUpgradeTower = 6,
    ObjectiveMaxTowers = 7,
};

struct Objective {
    ObjectiveType Type = ObjectiveType::ObjectiveSurviveWaves;
    std::string Label;
    std::string Param;
};

struct PrePlacedTower {
    // The type is qualified because the member takes the same name, and an unqualified use in this
    // scope would clash with it.
    data::TowerID TowerID;
    double X = 0, Y = 0;
    int64_t PathIndex = 0;
    double PathPercent = 0;
    int64_t Level = 0;
    bool Locked = false;
};

struct ChallengeReward {
    int64_t Crystals = 0;
    int64_t Stars = 0;
};

struct ChallengeConstraints {
    int64_t MaxTowers = 0;
    bool NoUpgrades = false;
    bool NoSelling = false;
    double EnemyHealthMult = 0;
    bool NoPlacement = false;
};

struct ChallengeDef {
    ChallengeID ID;
    int64_t AfterLevel = 0;
    std::string Name, Description, AriaText;
    int64_t UsesLevelMap = 0;
    std::vector<TowerID> AvailableTowers;
    std::vector<PrePlacedTower> PrePlaced;
    int64_t StartCurrency = 0, StartLives = 0;
    std::vector<WaveDef> Waves;
    ObjectiveType Victory = ObjectiveType::ObjectiveSurviveWaves;
    std::vector<Objective> Objectives;
    ChallengeReward Reward;
    ChallengeConstraints Constraints;
    bool AllowHero = false;
    TowerID HeroID;
};

struct ChallengeCopy {
    std::string Name, Description, AriaText;
};

// A new copy of the challenge with its copy applied, or none.
std::optional<ChallengeDef> GetChallenge(std::string_view id);
const ChallengeCopy* GetChallengeCopy(std::string_view id);
void applyChallengeCopy(ChallengeDef& d, const ChallengeCopy* c);
// A copy of the first hero challenge of that hero, or none.
std::optional<ChallengeDef> HeroChallengeForHero(std::string_view hero);

const std::vector<ChallengeDef>& TutorialChallenges();
const std::vector<ChallengeDef>& HeroChallenges();

// A mutable reference, so edits reach the table itself; std::less<> allows a look-up by
// string_view without building a string.
std::map<ChallengeID, ChallengeCopy, std::less<>>& challengeCopyTable();

}  // namespace hw::data
