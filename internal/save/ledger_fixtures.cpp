// The fixture profiles' view of the content tables.

#include "internal/data/coop.hpp"
#include "internal/data/coop_rules.hpp"
#include "internal/data/data.hpp"
#include "internal/data/levels.hpp"
#include "internal/data/skills.hpp"
#include "internal/data/synergies.hpp"
#include "internal/data/towers.hpp"
#include "internal/save/ledger.hpp"

namespace hw::save {

namespace {
// Adapts the content tables in data to the FixtureContent interface, so code holding that
// interface can ask about skills, heroes, levels, synergies and co-op suites without touching the
// tables. Lookups build fresh save-side values from the table entries on the spot; the class keeps
// no state of its own. It relies on the tables being ready, which the factory below sees to before
// it hands out an instance.
class contentFixtureContent final : public FixtureContent {
public:
    std::vector<Skill> GetSkillsForTower(std::string_view tower) const override {
        std::vector<Skill> out;
        for (const auto* s : data::GetSkillsForTower(tower)) out.push_back({s->ID, s->Path, s->Tier});
        return out;
    }
    bool IsHeroTower(std::string_view id) const override { return data::IsHeroTower(id); }
    int64_t TotalLevels() const override { return static_cast<int64_t>(data::Levels().size()); }
    std::vector<std::string> SynergyIDs() const override {
        std::vector<std::string> out;
        for (const auto* s : data::SynergyDefs()) out.push_back(s->ID);
        return out;
    }
    std::vector<std::string> AllCoopCommandSuiteIDs() const override {
        std::vector<std::string> out;
        for (const auto& id : data::AllCoopCommandSuiteIDs()) out.push_back(id);
        return out;
    }
    std::optional<std::vector<CoopVariation>> GetCoopCommandDef(std::string_view suite) const override {
        auto def = data::GetCoopCommandDef(suite);
        // An unknown suite comes back as nullopt, which differs from a known suite whose list of
        // variations is empty.
        if (!def) return std::nullopt;
        std::vector<CoopVariation> out;
        for (const auto& v : def->Variations) out.push_back({v.ID, v.RecommissionRequired});
        return out;
    }
    int64_t CoopCommandXPForTopRank() const override { return data::CoopCommandXPForRank(15); }
    int64_t CoopRelayXPCap() const override {
        const data::CoopRelayMatrixDef& m = data::CoopRelayMatrix();
        // The cap is derived, not stored: 100 points at 5 XP each would give 500.
        return m.MaxPoints * m.XPPerPoint;
    }
};
}  // namespace

std::unique_ptr<FixtureContent> NewContentFixtureContent() {
    // Init comes first because the returned object reads the tables with no check of its own.
    data::Init();
    return std::make_unique<contentFixtureContent>();
}

}  // namespace hw::save
