#pragma once

// The co-op progress ledger's input and output records, its normalisation
// and the back-off a caller keeps between failing durable writes.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "internal/core/error.hpp"
#include "internal/save/records.hpp"
#include "internal/save/write_backoff.hpp"

namespace hw::save {

extern const ErrorCode ErrInvalidCoopMatchResult;   // "invalid co-op match result"
extern const ErrorCode ErrInvalidCoopProgression;   // "invalid co-op progression change"
extern const ErrorCode ErrCoopResultNotPersisted;   // "co-op match result was not persisted"

inline constexpr int64_t CoopCommandMaxCycleXP = 36700;
inline constexpr int64_t CoopRelayMaxXP = 60000;
inline constexpr int64_t CoopMaxRecommissions = 255;
inline constexpr size_t CoopAppliedResultWindow = 256;
inline constexpr size_t CoopAnomalyClaimWindow = 104;

struct CoopAnomalyResult {
    int64_t ScheduleVersion = 0;
    std::string WeekID;
    uint8_t Tier = 0;
};

// One finished co-op match, applied at most once under its session id and
// result nonce.
struct CoopMatchResult {
    std::string SessionID;
    std::string ResultNonce;
    int64_t OperationID = 0;
    uint8_t Difficulty = 0;
    std::string CommandSuiteID;
    bool Completed = false;
    int64_t XPDelta = 0;
    int64_t CrystalDelta = 0;
    uint8_t Medals = 0;
    std::vector<std::string> StoryFlags;
    std::vector<std::string> CosmeticUnlocks;
    std::optional<CoopAnomalyResult> Anomaly;
};

struct CoopResultApplication {
    bool Applied = false;
    bool Duplicate = false;
    int64_t CommandXPAwarded = 0;
    int64_t RelayXPAwarded = 0;
    int64_t CrystalAwarded = 0;
    int64_t PreviousRank = 0;
    int64_t NewRank = 0;
    int64_t FrontierBefore = 0;
    int64_t FrontierAfter = 0;
    bool FirstOperationClear = false;
    bool InOrderStoryClear = false;
    bool AssistedClear = false;
    uint8_t NewMedals = 0;
    uint8_t NewAnomalyTierMask = 0;
    bool operator==(const CoopResultApplication&) const = default;
};

// Not empty, at most n bytes, no surrounding white space, only ASCII
// letters, digits and "_-.:/".
bool validBoundedID(std::string_view id, size_t n);
Result<void> validateCoopMatchResult(const CoopMatchResult& r);

// Repairs a loaded or edited ledger in place (the caller holds the
// profile's write lock); idempotent.
void initCoopProgress(PlayerData& p);
// Walks the story from operation 1 and demotes in-order clears past a gap.
void recomputeCoopFrontier(PlayerData& p);
std::vector<std::string> sortedCoopCommandIDs(const std::unordered_map<std::string, std::optional<CoopCommandProgress>>& m);
std::unordered_map<std::string, int64_t> canonicalCoopRelayAllocation(const Map<std::string, int64_t>& a, int64_t earned);
// Appends a key; past 256 the oldest go (co-op and versus alike).
void appendAppliedResult(List<AppliedMatchResult>& keys, AppliedMatchResult pair);
// The newest 256 distinct valid pairs, oldest first, each at its newest
// place; the versus career keeps its keys the same way.
std::vector<AppliedMatchResult> canonicalAppliedResults(const std::vector<AppliedMatchResult>& list);
std::vector<CoopAnomalyClaim> canonicalCoopAnomalyClaims(const std::vector<CoopAnomalyClaim>& list);

// Half a second after the first failure, doubling to eight.
class CoopResultWriteBackoff : public DurableWriteBackoff {
public:
    CoopResultWriteBackoff() : DurableWriteBackoff(std::chrono::milliseconds(500), std::chrono::milliseconds(8000)) {}
};

}  // namespace hw::save
