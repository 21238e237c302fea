#pragma once

// Versus content: the arena level, the authored waves and the rule that
// extends them, the enemies versus may spawn, the bot's difficulty levels,
// the career (match XP, ranks, cosmetic unlocks) and the competitive tower
// kits. Fixed data or pure functions; lookups return fresh copies.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/core/error.hpp"
#include "internal/data/ids.hpp"
#include "internal/data/levels.hpp"
#include "internal/data/waves.hpp"
#include "internal/versus/rules.hpp"

namespace hw::versus {

inline constexpr int64_t VersusLevelID = 200;
inline constexpr int VersusMaxCareerRank = 15;

// The arena level for 200, nothing for any other ID.
std::optional<data::LevelDef> GetVersusLevel(int64_t id);
// A copy of the fifteen authored waves.
std::vector<data::WaveDef> GetVersusWaves();
// Wave n under valid rules (authored, or the extension past the table);
// false with an empty wave for n below 1 or rules that fail validation.
bool GetVersusWave(int64_t n, const VersusRules& r, data::WaveDef& out);
bool GetProductionVersusWave(int64_t n, const ProductionVersusRules& r, data::WaveDef& out);
// True when versus may spawn the enemy: a plain enemy of the versus list.
bool IsVersusEnemySupported(std::string_view id);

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

// A tower's competitive kit: up to three alternate modes and an ultimate.
struct ProductionVersusTowerKit {
    data::TowerID TowerID;
    std::array<data::SkillID, 3> ModeSkillIDs{};
    std::array<std::string, 3> ModeIDs{};
    uint8_t ModeCount = 0;
    data::SkillID UltimateSkillID;

    std::vector<data::SkillID> SkillIDs() const;
    bool operator==(const ProductionVersusTowerKit&) const = default;
};

// The kit from the tower's skill tree, or false with an empty kit.
bool ProductionVersusTowerKitFor(std::string_view tower, ProductionVersusTowerKit& out);

}  // namespace hw::versus
