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
#include "internal/versusrules/career.hpp"
#include "internal/versusrules/rules.hpp"

namespace hw::versus {

inline constexpr int64_t VersusLevelID = 200;

// The arena level for 200, nothing for any other ID.
std::optional<data::LevelDef> GetVersusLevel(int64_t id);
// A copy of the fifteen authored waves.
std::vector<data::WaveDef> GetVersusWaves();
// Wave n under valid rules (authored, or the extension past the table);
// false with an empty wave for n below 1 or rules that fail validation.
bool GetVersusWave(int64_t n, const VersusRules& r, data::WaveDef& out);
bool GetProductionVersusWave(int64_t n, const ProductionVersusRules& r, data::WaveDef& out);
// The same into out, reusing its storage (the simulation's tick asks every
// wave this way so that it never allocates).
bool versusWaveInto(int64_t n, const VersusRules& r, data::WaveDef& out);
// The authored table itself, for checks that only read it.
const std::vector<data::WaveDef>& versusAuthoredWaves();
// True when versus may spawn the enemy: a plain enemy of the versus list.
bool IsVersusEnemySupported(std::string_view id);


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
