#pragma once

// The versus career ledger's input and output records, its normalisation and
// the back-off a caller keeps between failing durable writes.

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/core/error.hpp"
#include "internal/save/records.hpp"
#include "internal/save/write_backoff.hpp"
#include "internal/versusrules/career.hpp"

namespace hw::save {

extern const ErrorCode ErrInvalidVersusMatchResult;  // "invalid VS match result"
extern const ErrorCode ErrVersusResultNotPersisted;  // "VS match result was not persisted"

inline constexpr int64_t VersusCareerMaxXP = 33000;
inline constexpr size_t VersusAppliedResultWindow = 256;

// One finished match offered to the career, identified by its session id
// and result nonce so that it is applied at most once.
struct VersusMatchResult {
    std::string SessionID;
    std::string ResultNonce;
    versus::VersusCareerOutcome Outcome = versus::VersusCareerOutcome::Loss;
    int64_t XPDelta = 0;
    std::optional<std::map<std::string, int64_t>> TowerMastery;
};

struct VersusResultApplication {
    bool Applied = false;
    bool Duplicate = false;
    int64_t XPAwarded = 0;
    int64_t PreviousXP = 0;
    int64_t NewXP = 0;
    int64_t PreviousRank = 0;
    int64_t NewRank = 0;
    std::vector<std::string> NewCosmeticUnlocks;  // in unlock-table order
    std::optional<std::map<std::string, int64_t>> TowerMasteryAwarded;
    bool operator==(const VersusResultApplication&) const = default;
};

// Not empty, at most 128 bytes, only ASCII letters, digits and "_-.:/".
bool validVersusResultIdentifier(std::string_view id);
Result<void> validateVersusMatchResult(const VersusMatchResult& r);
// Repairs a loaded career in place (the caller holds the profile's lock).
void initVersusCareer(PlayerData& p);
// The newest 256 distinct valid pairs, oldest first, each at its newest place.
std::vector<AppliedVersusResult> canonicalAppliedVersusResults(const std::vector<AppliedVersusResult>& list);

// One second after the first failure, doubling to thirty.
class VersusCareerWriteBackoff : public DurableWriteBackoff {
public:
    VersusCareerWriteBackoff() : DurableWriteBackoff(std::chrono::milliseconds(1000), std::chrono::milliseconds(30000)) {}
};

}  // namespace hw::save
