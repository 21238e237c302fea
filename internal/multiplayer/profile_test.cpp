/*
 * Runs profile snapshots through SanitizeProfileSnapshot and checks both outcomes, the canonical
 * copy it returns and the exact text of the error it refuses with. The fixture initialises the
 * content data once, before the first test, because the expected results depend on real tower,
 * skill and upgrade names. The refusal table starts each case from an empty profile, applies one
 * change and compares the whole message.
 */
#include <gtest/gtest.h>

#include "internal/data/data.hpp"
#include "internal/multiplayer/profile.hpp"

namespace hw::multiplayer {
namespace {

TowerLoadoutSnapshot loadout(std::string id) {
    TowerLoadoutSnapshot t;
    t.TowerID = std::move(id);
    return t;
}

// An accepted profile gives "ok", so a case that is not refused shows up as a text mismatch and
// r.error() is not touched.
std::string errorOf(const ProfileSnapshot& p) {
    auto r = SanitizeProfileSnapshot(p);
    return r ? std::string("ok") : r.error().Message();
}

struct Profiles : ::testing::Test {
    static void SetUpTestSuite() { data::Init(); }
};

TEST_F(Profiles, EmptySoloProfileStaysEmpty) {
    ProfileSnapshot p;
    // With no hero and no towers all four slots come back as 0, even the 1 that is kept in the
    // next test.
    p.ARIASlots = {1, 2, 3, 5};
    auto r = SanitizeProfileSnapshot(p);
    ASSERT_TRUE(r.has_value()) << r.error().Message();
    EXPECT_FALSE(r->Towers.has_value());
    EXPECT_EQ(r->ARIASlots, (std::array<int64_t, 4>{0, 0, 0, 0}));
}

TEST_F(Profiles, CleanCopyIsSortedAndCorrected) {
    ProfileSnapshot p;
    p.SelectedHero = "hero_overture";
    auto hero = loadout("hero_overture");
    // Skills and modes go in out of order, so the sorted lists expected below cannot come from
    // plain copying.
    hero.Skills = {"hero_overture_util_4", "hero_overture_dmg_4"};
    hero.AvailableModes = {"sforzando", "maestro"};
    hero.ActiveMode = "presto";  // not among its modes: dropped
    // Comes back as 20, while the 4 given to pulse, which is not a hero, comes back as 0.
    hero.HeroLevel = 50;
    auto pulse = loadout("pulse");
    pulse.ManualTargeting = true, pulse.TargetingMode = -1, pulse.TargetingFilter = 3, pulse.HeroLevel = 4;
    // The hero is given second but expected first, as the result is ordered by TowerID.
    p.Towers = {pulse, hero};
    // star_dmg_2 stands before its prerequisite star_dmg_1 and is still accepted, so the order of
    // the list does not matter to that check.
    p.StarUpgrades = {"star_dmg_2", "star_dc_1", "star_dmg_1"};
    p.ARIASlots = {1, 2, 4, 7};
    auto r = SanitizeProfileSnapshot(p);
    ASSERT_TRUE(r.has_value()) << r.error().Message();
    ASSERT_EQ(r->Towers->size(), 2u);
    const auto& h = (*r->Towers)[0];
    EXPECT_EQ(h.TowerID, "hero_overture");
    EXPECT_EQ(h.Skills, (std::vector<std::string>{"hero_overture_dmg_4", "hero_overture_util_4"}));
    EXPECT_EQ(h.AvailableModes, (std::vector<std::string>{"maestro", "sforzando"}));
    EXPECT_EQ(h.ActiveMode, "");
    EXPECT_EQ(h.HeroLevel, 20);
    const auto& t = (*r->Towers)[1];
    EXPECT_TRUE(t.ManualTargeting);
    EXPECT_EQ(t.TargetingMode, -1);
    EXPECT_EQ(t.TargetingFilter, 0);
    EXPECT_EQ(t.HeroLevel, 0);
    EXPECT_EQ(r->StarUpgrades, (std::vector<std::string>{"star_dc_1", "star_dmg_1", "star_dmg_2"}));
    EXPECT_EQ(r->ARIASlots, (std::array<int64_t, 4>{1, 0, 0, 0}));
}

TEST_F(Profiles, Refusals) {
    const struct {
        std::string want;
        std::function<void(ProfileSnapshot&)> change;
    } cases[] = {
        {"tower \"hero_overture\" is not valid for this profile",
         [](auto& p) { p.Towers = {loadout("hero_overture")}; }},
        {"unknown selected hero", [](auto& p) { p.SelectedHero = "pulse"; }},
        {"selected hero is missing from tower roster", [](auto& p) { p.SelectedHero = "hero_adagio"; }},
        {"invalid or duplicate tower \"pulse\"", [](auto& p) { p.Towers = {loadout("pulse"), loadout("pulse")}; }},
        {"invalid or duplicate tower \"" + std::string(97, 'p') + "\"",
         [](auto& p) { p.Towers = {loadout(std::string(97, 'p'))}; }},
        {"multiplayer profile exceeds collection limits",
         [](auto& p) { p.Towers = std::vector<TowerLoadoutSnapshot>(65); }},
        {"star upgrade \"star_dmg_2\" is missing prerequisite \"star_dmg_1\"",
         [](auto& p) { p.StarUpgrades = {"star_dmg_2"}; }},
        {"invalid or duplicate skill \"pulse_dmg_1\" for tower \"beam\"",
         [](auto& p) {
             // The skill exists but belongs to pulse; a foreign skill and a repeated one share
             // this message.
             auto t = loadout("beam");
             t.Skills = {"pulse_dmg_1"};
             p.Towers = {t};
         }},
        {"invalid or duplicate mode \"sforzando\" for tower \"hero_overture\"",
         [](auto& p) {
             auto t = loadout("hero_overture");
             t.AvailableModes = {"sforzando"};
             // The hero must be selected, or the tower itself would be refused, as in the first
             // case, before its mode is looked at.
             p.SelectedHero = "hero_overture";
             p.Towers = {t};
         }},
        {"tower \"pulse\" loadout exceeds collection limits",
         [](auto& p) {
             auto t = loadout("pulse");
             // The 17 names are blank, yet the size is what gets reported, so the limit is checked
             // before the entries.
             t.AvailableModes.resize(17);
             p.Towers = {t};
         }},
    };
    for (const auto& c : cases) {
        ProfileSnapshot p;
        c.change(p);
        EXPECT_EQ(errorOf(p), c.want) << c.want;
    }
}

}  // namespace
}  // namespace hw::multiplayer
