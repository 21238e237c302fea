#pragma once

// The versus career's fixed rules: outcomes, match XP, ranks and cosmetic
// unlocks, and the offline bot's difficulty levels. Light on purpose: the
// save manager's header includes it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/core/error.hpp"

namespace hw::versus {

inline constexpr int VersusMaxCareerRank = 15;

// The offline bot's level: 1 Easy to 5 Impossible.
struct VersusBotDifficulty {
    uint8_t Value = 0;
    bool Valid() const { return Value >= 1 && Value <= 5; }
    std::string String() const;
    std::string Description() const;
};

// From the local seat's point of view.
enum class VersusCareerOutcome : uint8_t { Loss = 1, Draw = 2, Win = 3 };
bool Valid(VersusCareerOutcome o);

struct VersusCareerUnlock {
    int Rank = 0;
    std::string ID;
    std::string Name;
    bool operator==(const VersusCareerUnlock&) const = default;
};

// The career XP of a match; bot 0 (or any invalid difficulty) is a human.
Result<int64_t> VersusCareerMatchXP(VersusCareerOutcome outcome, int64_t wavesSurvived, VersusBotDifficulty bot,
                                    bool noAward);
// The XP ranks 1 to 15 require; 0 outside that range.
int64_t VersusCareerXPForRank(int rank);
int VersusCareerRankFromXP(int64_t xp);
std::optional<VersusCareerUnlock> VersusCareerUnlockForRank(int rank);
std::vector<VersusCareerUnlock> VersusCareerUnlocksThroughRank(int rank);
std::optional<VersusCareerUnlock> VersusCareerUnlockByID(std::string_view id);
// The fourteen unlocks in table order.
const std::vector<VersusCareerUnlock>& VersusCareerUnlocks();

}  // namespace hw::versus
