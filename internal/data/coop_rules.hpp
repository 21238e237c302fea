#pragma once

// The rules around the Command Suites: rank and XP arithmetic, the Relay
// Matrix and its allocations, completion XP and the checks a suite
// definition must pass. Stateless; the Matrix is a constant.

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "internal/core/error.hpp"
#include "internal/data/coop.hpp"

namespace hw::data {

using CoopRelayAxisID = std::string;
// Relay points per axis; absent axes hold 0.
using CoopRelayAllocation = std::map<CoopRelayAxisID, int64_t, std::less<>>;

struct CoopRelayBranchDef {
    std::string ID;
    std::string Name;
    std::string Description;
    CoopRelayAxisID FirstAxis;
    CoopRelayAxisID SecondAxis;
};

struct CoopRelayMatrixDef {
    int64_t Version = 0;
    int64_t MaxPoints = 0;
    int64_t XPPerPoint = 0;
    int64_t MaxPointsPerAxis = 0;
    std::array<CoopRelayBranchDef, 3> Branches;
};

const CoopRelayMatrixDef& CoopRelayMatrix();

// 1 for XP not above 0, else the highest rank whose requirement the XP meets.
int64_t CoopCommandRankFromXP(int64_t xp);
// 0 at rank 15.
int64_t CoopCommandXPToNextRank(int64_t xp);
int64_t CoopCommandLoadoutSlots(int64_t rank);
// Act I counts XP up to the rank-7 requirement.
int64_t CoopActOneFieldXP(int64_t xp);
int64_t CoopActOneFieldRankFromXP(int64_t xp);
// 0 for a difficulty outside Easy to Extreme.
int64_t CoopDifficultyXPBasisPoints(CoopDifficulty d);
Result<int64_t> CoopCompletionXP(CoopOperationID op, CoopDifficulty d, bool firstClear, bool integrityNew,
                                 bool duetNew);
int64_t CoopSyncBonusBasisPoints(int64_t ownRank, int64_t partnerRank);

int64_t CoopRelayPointsFromXP(int64_t relayXP);
Result<void> ValidateCoopRelayAllocation(const CoopRelayAllocation& allocation, int64_t earned);
// Works on any map of axis to points, such as a profile record's.
template <class M>
Result<void> ValidateCoopRelayAllocation(const M& allocation, int64_t earned) {
    return ValidateCoopRelayAllocation(CoopRelayAllocation(allocation.begin(), allocation.end()), earned);
}

Result<void> ValidateCoopRankOneCapabilities(const CoopCommandDef* def);
Result<void> ValidateCoopCommandDef(const CoopCommandDef* def);

}  // namespace hw::data
