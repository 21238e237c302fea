#pragma once

// Start-up steps and builders of the co-op content. Only the package start-up
// (init.cpp), the co-op table files and their tests use these.

#include <array>
#include <span>
#include <string_view>
#include <vector>

#include "internal/data/coop.hpp"

namespace hw::data {

void initCoopMissions();       // step 5
void initCoopTransmissions();  // step 6
void initCoopCommandSuites();  // step 7

// A new list of the four standard difficulty rows, Easy to Extreme.
std::vector<CoopDifficultyOverride> standardCoopDifficultyOverrides();

// Clear, integrity and the duet medal with the given text and target.
std::array<CoopMedalDef, 3> standardCoopMedals(std::string_view duetText, int64_t duetTarget);

// The six Switchyard routes: North, South, Emergency eastbound, then westbound.
std::vector<EnemyPath> coopSwitchyardPaths();

// The complete record of operation 4.
CoopMissionDef coopSwitchyardMission();

// What an operation without an authored battlefield adds to its name and texts.
struct coopStubDetails {
    std::string Climax;
    std::string Scope;
    std::string LayoutID;
    std::vector<CoopRulePrimitive> Rules;
    std::string BossRemixID;
};

// An operation without battlefield or waves; its one objective is the climax.
CoopMissionDef coopMissionStub(CoopOperationID id, int64_t act, std::string_view name, std::string_view description,
                               std::string_view lesson, const coopStubDetails& details);

// One rank package as a suite lists it, before it gets its rank, package ID and
// required XP.
struct coopRankPackageDescription {
    CoopUnlockKind Kind;
    std::string Name;
    std::string Description;
    std::vector<TowerID> TowerUnlocks;
    std::vector<ARIAAbilityType> ARIAUnlocks;
    std::vector<std::string> LinkModifierIDs;
    std::string ModifierID;
    int64_t LoadoutSlots = 0;
    int64_t PowerBudgetBPS = 0;
};

// The package builder the suites are written with.
coopRankPackageDescription rs(std::string_view kind, std::string_view name, std::string_view description,
                       std::vector<TowerID> towers, std::vector<ARIAAbilityType> aria, std::vector<std::string> links,
                       std::string_view modifier, int64_t slots, int64_t budget);

// Rank 1 is the base kit; ranks 2 to 15 come from the fourteen descriptions in order.
std::array<CoopCommandRankDef, 15> buildCoopRanks(std::string_view suite, std::string_view rankOneName,
                                                  std::string_view rankOneDescription,
                                                  std::span<const coopRankPackageDescription, 14> packages);

// A Variation filled into the blank template.
CoopVariationDef coopVariation(std::string_view id, std::string_view suite, int64_t recommissions,
                               std::string_view name, std::string_view advantage, std::string_view drawback,
                               std::string_view modifier);

}  // namespace hw::data
