/*
 * Checks draft rules against the real data tables, using two kinds of random source. Tape sources
 * replay fixed values and count draws, which pins down exact results, while seeded sources serve
 * for properties that must hold on any sequence. Runs are built by hand so that each expectation
 * isolates one rule.
 */
#include <gtest/gtest.h>

#include <set>

#include "internal/data/data.hpp"
#include "internal/data/skills.hpp"
#include "internal/data/synergies.hpp"
#include "internal/data/towers.hpp"
#include "internal/rogue/drafts.hpp"
#include "internal/rogue/test_source.hpp"

namespace hw::rogue {
namespace {

class RogueDrafts : public ::testing::Test {
protected:
    // GoogleTest calls this before each test body, so no test depends on another having run first.
    void SetUp() override { testing::InstallSeededSource(); }
};

TEST_F(RogueDrafts, StarterDraftOffersThreeDistinctStarters) {
    data::TapeSource t(std::vector<int64_t>(16, 0));
    auto d = GenerateStarterTowerDraft(t);
    // The draw count is part of the expectation: using more or fewer draws would shift everything
    // later taken from the same source.
    EXPECT_EQ(t.Draws(), 6);
    // Every draw 0: the permutation is [5, 0, 1, 2, 3, 4].
    EXPECT_EQ(d[0].TowerID, "poison");
    EXPECT_EQ(d[1].TowerID, "pulse");
    EXPECT_EQ(d[2].TowerID, "beam");
    testing::SeededSource g(4);
    for (int i = 0; i < 50; ++i) {
        auto s = GenerateStarterTowerDraft(g);
        // A set drops duplicates, so a size of 3 proves that the towers differ.
        std::set<std::string> ids = {s[0].TowerID, s[1].TowerID, s[2].TowerID};
        EXPECT_EQ(ids.size(), 3u);
        EXPECT_TRUE(s[0].SkillID.empty());
    }
}

TEST_F(RogueDrafts, UpgradeDraftTowersSkillsAndCaps) {
    DraftPool pool = DefaultDraftPool();
    RunState r = NewRunState(1, ArchetypeID::OVERTURE);
    r.AddTower("pulse");
    testing::SeededSource g(8);
    // Offers: five unowned act-0 towers and pulse's tier-1 skills.
    auto all = pool.GenerateUpgradeDraft(g, 0, r, 100, 0, 0);
    size_t tier1 = 0;
    // The comparison adds 0 or 1, which counts the tier 1 skills without fixing their number in
    // the test.
    for (const auto* s : data::GetSkillsForTower("pulse")) tier1 += s->Tier == 1;
    EXPECT_EQ(all.size(), 5 + tier1);
    for (const auto& o : all)
        if (!o.SkillID.empty()) { EXPECT_EQ(data::GetSkillDef(o.SkillID)->Tier, 1); }
    EXPECT_EQ(pool.GenerateUpgradeDraft(g, 0, r, 0, 0, 0).size(), 3u);
    EXPECT_EQ(pool.GenerateUpgradeDraft(g, 0, r, 2, 0, 0).size(), 5u);
    // A negative extra must not push the draft below three offers.
    EXPECT_EQ(pool.GenerateUpgradeDraft(g, 0, r, -5, 0, 0).size(), 3u);

    // At the cap only skills are offered; a hero does not count.
    r.AddTower("beam");
    // Together with pulse and beam this makes three normal towers, the cap of act 0.
    r.AddTower("rapid");
    r.AddTower("hero_overture");
    for (const auto& o : pool.GenerateUpgradeDraft(g, 0, r, 100, 0, 0)) EXPECT_FALSE(o.SkillID.empty()) << o.TowerID;
    bool towerOffered = false;
    // One extra slot raises the cap to 4, so towers return. The 100 extra choices keep the cut
    // from dropping the tower offers, so the result does not depend on the shuffle.
    for (const auto& o : pool.GenerateUpgradeDraft(g, 0, r, 100, 1, 0))
        towerOffered = towerOffered || o.SkillID.empty();
    EXPECT_TRUE(towerOffered);

    RunState empty = NewRunState(1, ArchetypeID::OVERTURE);
    // Owning the whole act 3 pool leaves no tower to offer, and the tier limit of 0 - 10 + 1 = -9
    // rules out every skill. The empty tape then shows that this path draws nothing.
    for (const auto& t : pool.ActTowers[3]) empty.AddTower(t);
    data::TapeSource none({});
    EXPECT_TRUE(pool.GenerateUpgradeDraft(none, 0, empty, 0, 0, -10).empty());
    EXPECT_EQ(none.Draws(), 0);
}

TEST_F(RogueDrafts, SkillPrerequisitesTiersAndModes) {
    RunState r = NewRunState(1, ArchetypeID::OVERTURE);
    r.AddTower("pulse");
    const data::SkillDef* t1 = data::GetSkillDef("pulse_dmg_1");
    const data::SkillDef* t2 = data::GetSkillDef("pulse_dmg_2");
    ASSERT_TRUE(t1 && t2);
    EXPECT_TRUE(canOfferSkillChoice(&r, "pulse", t1, 1));
    // The same call succeeds a few lines below once pulse_dmg_1 is owned, so the missing lower
    // tier is what blocks it here.
    EXPECT_FALSE(canOfferSkillChoice(&r, "pulse", t2, 4));  // tier 1 not owned
    r.AddSkill("pulse", "pulse_dmg_1");
    EXPECT_FALSE(canOfferSkillChoice(&r, "pulse", t1, 4));  // owned
    EXPECT_TRUE(canOfferSkillChoice(&r, "pulse", t2, 4));
    EXPECT_FALSE(canOfferSkillChoice(&r, "pulse", t2, 1));  // above the tier
    EXPECT_FALSE(canOfferSkillChoice(&r, "beam", t2, 4));   // another tower's skill
    EXPECT_FALSE(canOfferSkillChoice(nullptr, "pulse", t2, 4));
    EXPECT_TRUE(EligibleSkillChoices(&r, 0).empty());
    for (const auto& o : EligibleSkillChoices(&r, 4)) EXPECT_LE(data::GetSkillDef(o.SkillID)->Tier, 4);

    for (const auto& tower : {"pulse", "beam", "rapid", "splash", "slowing", "poison", "sniper", "tesla"})
        for (const auto* s : data::GetSkillsForTower(tower)) {
            if (!s->IsAlternateMode) continue;
            RunState m = NewRunState(1, ArchetypeID::OVERTURE);
            m.AddTower(tower);
            m.TowerModes[tower] = "chosen";
            m.Skills[tower] = {};
            // The run owns every skill of the tower except the one under test. No lower tier is
            // missing from it and the skill itself is not owned, which leaves the chosen mode as
            // the rule being tested.
            for (const auto* p : data::GetSkillsForTower(tower)) m.Skills[tower].push_back(p->ID);
            std::erase(m.Skills[tower], s->ID);
            EXPECT_FALSE(canOfferSkillChoice(&m, tower, s, 4)) << s->ID;
        }
}

TEST_F(RogueDrafts, SynergyTags) {
    // Any two-tower synergy: offering one tower while owning the other tags it.
    for (const data::SynergyDef* syn : data::SynergyDefs()) {
        if (syn->TowerTypes.size() != 2) continue;
        std::vector<DraftChoice> offers = {{syn->TowerTypes[0], {}, {}}};
        TagDraftSynergies(offers, {syn->TowerTypes[1]});
        EXPECT_NE(std::find(offers[0].SynergyIDs.begin(), offers[0].SynergyIDs.end(), syn->ID),
                  offers[0].SynergyIDs.end());
        // The counterpart case: with nothing owned, the offered tower alone must not complete a
        // pair.
        std::vector<DraftChoice> alone = {{syn->TowerTypes[0], {}, {}}};
        TagDraftSynergies(alone, {});
        EXPECT_TRUE(alone[0].SynergyIDs.empty());
        // One pair is enough, so the test ends at the first; reaching the end of the loop means
        // that nothing was tested, and that counts as a failure.
        return;
    }
    FAIL() << "no two-tower synergy in the table";
}

}  // namespace
}  // namespace hw::rogue
