#pragma once

// Tower and skill drafts: the starter draft, the upgrade draft of an act's
// tower pool, and which skills a run may be offered.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "internal/data/random_source.hpp"
#include "internal/data/skills.hpp"
#include "internal/rogue/run_state.hpp"

namespace hw::rogue {

struct DraftChoice {
    std::string TowerID;
    std::string SkillID;  // empty for a tower offer
    std::vector<std::string> SynergyIDs{};
    bool operator==(const DraftChoice&) const = default;
};

// Towers the run may hold per act index 0..3, not counting heroes.
inline constexpr std::array<int64_t, 4> towerCapByAct = {3, 4, 5, 6};

struct DraftPool {
    std::array<std::vector<std::string>, 4> ActTowers;

    std::vector<DraftChoice> GenerateUpgradeDraft(data::RandomSource& rng, int64_t act, const RunState& run,
                                                  int64_t extraChoices, int64_t extraTowerCap,
                                                  int64_t extraSkillTier) const;
};

// The pool every run uses.
DraftPool DefaultDraftPool();

std::vector<DraftChoice> GenerateStarterTowerDraft(data::RandomSource& rng);
std::vector<DraftChoice> EligibleSkillChoices(const RunState* run, int64_t maxTier);
bool canOfferSkillChoice(const RunState* run, std::string_view tower, const data::SkillDef* skill, int64_t maxTier);
bool hasSkillOfferPrerequisite(const RunState* run, std::string_view tower, const data::SkillDef* skill);
void TagDraftSynergies(std::vector<DraftChoice>& offers, const std::vector<std::string>& owned);

}  // namespace hw::rogue
