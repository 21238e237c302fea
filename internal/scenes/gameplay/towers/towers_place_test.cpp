/*
 * Drives tower placement through a real level-1 encounter and checks what a built tower costs,
 * where its storage lies and which loadout, perks and limits it takes. A test fills the profile if
 * it needs one, enters the level, then adjusts the world and places towers, because a placement
 * reads that state at the moment of the call. Storage tests also rerun the capacity preparation on
 * a live world. The world outlives a test body's locals, so pointers to them are cleared before
 * the body ends.
 */
#include <gtest/gtest.h>

#include <vector>

#include "internal/data/data.hpp"
#include "internal/data/skills.hpp"
#include "internal/scenes/gameplay/towers/loadout_profile_test.hpp"
#include "internal/scenes/gameplay/towers/tower.hpp"
#include "internal/scenes/gameplay/towers/tower_commands.hpp"
#include "internal/scenes/gameplay/encounter/test_world.hpp"

namespace hw::gameplay {
namespace {

// Level 1 with a profile that hands out loadouts.
struct placementWorld {
    // Declared before the world so that it is destroyed after it; the world's setup and each
    // placement are handed its address.
    fixedLoadouts saves;
    testWorld field;
    World& w = field.w;

    // The content tables must be loaded before enter or place looks up a level or tower.
    placementWorld() { data::Init(); }
    // Kept apart from the constructor so that a test can fill saves before the encounter is built.
    void enter(int64_t seed, int64_t workers = 1) {
        worldCapacityHost h;
        h.towers.profile = &saves;
        field.enter(data::GetLevel(1), data::GetLevelWaves(1), seed, workers, h);
    }
    // Charges the type's list price for the default owner and returns null when the placement is
    // refused. The id must exist in the content, since its definition is dereferenced for the
    // cost.
    Tower* place(std::string_view id, double x, double y) {
        const data::TowerDef* d = data::GetTower(id);
        towerPlacement p;
        p.profile = &saves;
        return placeTowerCore(w, p, field.noHero, d, d->Cost, x, y);
    }
};

// GoogleTest builds a new fixture for each test, so worlds, purses and profiles never carry over
// from one test to the next.
struct TowerPlacement : ::testing::Test, placementWorld {};

// Copies each type name into a string, because the view it receives need not outlive the call.
// Positions are dropped.
struct recordedActions final : towerActionSink {
    std::vector<std::pair<std::string, uint32_t>> placed;
    void SendPlaceAction(std::string_view type, double, double, uint32_t id) override { placed.emplace_back(type, id); }
};

TEST_F(TowerPlacement, NumbersChargesAndGrid) {
    enter(3);
    recordedActions actions;
    // Attached after the entry, so the log holds just the two placements below.
    w.towerSide.actions = &actions;
    ASSERT_TRUE(w.capacityFrozen);
    int64_t before = w.currency;
    Tower* a = place("pulse", 670, 400);
    Tower* b = place("rapid", 420, 440);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->ID, 1u);
    EXPECT_EQ(b->ID, 2u);
    // Pulse costs 50 and rapid 75, so the purse falls by 125 and the spending total, counted from
    // zero, reads 125.
    EXPECT_EQ(w.currency, before - 50 - 75);
    EXPECT_EQ(w.match.currencySpent, 125);
    EXPECT_EQ(w.towers.size(), 2u);
    EXPECT_EQ(w.towerSide.undo.tower, b);
    EXPECT_TRUE(w.towerGridDirty);
    // Placing a tower only marks the grid dirty; it has to be brought up to date before a query
    // can find the new towers.
    w.ensureTowerSpatialGrid();
    w.towerQueryResults.clear();
    w.towerGrid->QueryRadius(w.towerQueryResults, 420, 440, 1);
    ASSERT_EQ(w.towerQueryResults.size(), 1u);
    // The query yields indices into w.towers, not tower pointers or ids.
    EXPECT_EQ(w.towers[size_t(w.towerQueryResults[0])], b);
    // The arena record after the first.
    EXPECT_EQ(b, &w.towerArena[1]);
    ASSERT_EQ(actions.placed.size(), 2u);
    EXPECT_EQ(actions.placed[1], std::make_pair(std::string("rapid"), 2u));
    w.towerSide.actions = nullptr;
}

// Made on demand, the tower grid spans the encounter's canvas, not the reference field.
TEST(TowerGrid, MadeOnDemandOverTheCanvas) {
    World w;
    w.canvasW = 3000, w.canvasH = 600;
    w.ensureTowerSpatialGrid();
    ASSERT_TRUE(w.towerGrid);
    // The sizes fit cells of 100 plus one extra each way: 3000 / 100 + 1 = 31 and 600 / 100 + 1 =
    // 7.
    EXPECT_EQ(w.towerGrid->Width(), 31);
    EXPECT_EQ(w.towerGrid->Height(), 7);
}

TEST_F(TowerPlacement, MarksItsTypePlacedForTheVarietyBonus) {
    enter(3);
    // As the entry leaves it: every type of the content listed, none placed.
    w.scoreSkill.towerTypes = {{"pulse", false}, {"rapid", false}};
    ASSERT_NE(place("pulse", 670, 400), nullptr);
    EXPECT_TRUE(w.scoreSkill.towerTypes.at("pulse"));
    EXPECT_FALSE(w.scoreSkill.towerTypes.at("rapid"));
}

TEST_F(TowerPlacement, ArenaRefusesAfterAllGenerations) {
    enter(3);
    const data::TowerDef* d = data::GetTower("pulse");
    int64_t G = w.capacityPlan.TowerGenerations;
    ASSERT_EQ(G, 2048);
    // acquireTower does not ask for a free spot, so all 2048 records can be taken at the same
    // point.
    for (int64_t i = 0; i < G; ++i) ASSERT_NE(acquireTower(w, d, data::NeutralModifier(), 10, 10), nullptr) << i;
    EXPECT_EQ(acquireTower(w, d, data::NeutralModifier(), 10, 10), nullptr);
    EXPECT_EQ(w.towerAdmissionSkipped, 1);
    uint32_t id = w.nextTowerID;
    // Price and spot are those that succeed in other tests, so the null comes from the exhausted
    // arena alone.
    EXPECT_EQ(placeTowerCore(w, towerPlacement{}, field.noHero, d, 50, 670, 400), nullptr);
    EXPECT_EQ(w.nextTowerID, id);  // a refusal uses no number
}

TEST_F(TowerPlacement, TempoWindowFollowsArenaRecord) {
    enter(3);
    place("pulse", 670, 400);
    Tower* tempo = place("tempo", 1020, 500);
    ASSERT_NE(tempo, nullptr);
    int64_t S = w.towerSide.tempoPulseStride;
    EXPECT_EQ(S, 512);
    // Windows go by arena record, not by count of tempo towers: the pulse took record 0, so the
    // tempo's window starts at 512 * 1.
    EXPECT_EQ(tempo->PulsedTowers.data, w.tempoPulseTargets.data() + S * 1);
    EXPECT_EQ(tempo->PulsedTowers.capacity(), S);
}

TEST_F(TowerPlacement, TowersBeforeThePreparationOwnLaterWindows) {
    enter(3);
    w.capacityFrozen = false;  // as while the entry places its own towers
    place("pulse", 670, 400);
    Tower* tempo = place("tempo", 1020, 500);
    ASSERT_NE(tempo, nullptr);
    EXPECT_NE(tempo->PulsedTowers.capacity(), 0);  // its own storage until the preparation
    prepareTowerCapacity(w, w.capacityPlan, {&saves}, {});
    int64_t S = w.towerSide.tempoPulseStride, G = w.capacityPlan.TowerGenerations;
    // The first G windows belong to the arena records, so a tower built earlier gets one past
    // them. With G = 2048 and the tempo second in line, its window is number 2049.
    EXPECT_EQ(tempo->PulsedTowers.data, w.tempoPulseTargets.data() + S * (G + 1));
    w.capacityFrozen = true;
}

// A co-op seat whose loadouts lack the type builds it with an empty loadout.
TEST_F(TowerPlacement, SeatWithoutTheTypesLoadoutBuildsItBare) {
    saves.skills["pulse"] = {data::GetSkillsForTower("pulse").front()->ID};
    enter(3);
    const data::TowerDef* d = data::GetTower("pulse");
    towerPlacement p;
    p.profile = &saves;
    // With this set, a null seat loadout means no skills at all; the pulse skill in the profile
    // must not leak in.
    p.seatLoadoutDecides = true;
    p.seatLoadout = nullptr;
    Tower* t = placeTowerCore(w, p, field.noHero, d, d->Cost, 670, 400);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->SkillDamageMult, 1);
    EXPECT_EQ(t->AvailableModeCount, 0);
    EXPECT_FALSE(t->ManualTargetUnlock);
}

// A new preparation cuts an arena left longer by an earlier encounter to G
// records, so admission hands out no more than G.
TEST_F(TowerPlacement, PreparationCutsALongerArenaToItsGenerations) {
    enter(3);
    const int64_t G = std::max(w.capacityPlan.TowerGenerations, w.capacityPlan.Towers);
    ASSERT_EQ(int64_t(w.towerArena.size()), G);
    EncounterCapacityPlan smaller = w.capacityPlan;
    smaller.TowerGenerations = G / 2;
    // The arena takes the larger of the two figures, so both have to come down to G / 2 for it to
    // shrink.
    smaller.Towers = std::min(smaller.Towers, G / 2);
    prepareTowerCapacity(w, smaller, {&saves}, {});
    EXPECT_EQ(int64_t(w.towerArena.size()), G / 2);
    // The smaller plan was a copy, so the world's own plan can restore the arena to its full size.
    prepareTowerCapacity(w, w.capacityPlan, {&saves}, {});
}

// In co-op both seats' adagio heroes share the scene's frost map.
TEST_F(TowerPlacement, CoopAdagioHeroesShareTheFrostMap) {
    enter(3);
    w.capacityFrozen = false;
    Tower* a = place("hero_adagio", 670, 400);
    Tower* b = place("hero_adagio", 1020, 500);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    frostStackMap own;
    // Both start on a foreign map, so the checks below prove that the preparation redirected them.
    a->HeroFrostStacks = b->HeroFrostStacks = &own;
    w.gameMode = ModeCoop;
    w.coopHeroTowers = {a, b};
    prepareHeroFrostCapacity(w, w.capacityPlan);
    EXPECT_EQ(a->HeroFrostStacks, w.towerSide.heroFrostStacks.get());
    EXPECT_EQ(b->HeroFrostStacks, w.towerSide.heroFrostStacks.get());
    w.coopHeroTowers = {};
    w.gameMode = ModeCampaign;
    w.capacityFrozen = true;
}

TEST_F(TowerPlacement, LoadoutFromProfile) {
    const data::SkillList& tree = data::GetSkillsForTower("pulse");
    ASSERT_FALSE(tree.empty());
    // Alternate-mode skills are left out, so the modes checked below come from saves.modes.
    for (const data::SkillDef* k : tree)
        if (!k->IsAlternateMode) saves.skills["pulse"].push_back(k->ID);
    saves.modes["pulse"] = {"overclock", "gatling", "no_such_mode"};
    enter(3);
    Tower* t = place("pulse", 670, 400);
    ASSERT_NE(t, nullptr);
    // Base mode 0 comes first, then the three listed names: 1 + 3 = 4. The unknown name is not
    // dropped; it keeps the last slot and reads as 0.
    EXPECT_EQ(t->AvailableModeCount, 4);
    EXPECT_EQ(t->availableModeBuf[0], 0);
    EXPECT_EQ(t->availableModeBuf[1], 42);
    EXPECT_EQ(t->availableModeBuf[3], 0);
    EXPECT_TRUE(t->UltUnlocked);  // the tree's tier-5 skill
    EXPECT_FALSE(t->ManualTargetUnlock);
    Tower* s = place("sniper", 1370, 500);
    // This test gives the sniper no skills, yet it can be aimed by hand and starts with its own
    // targeting, unlike the pulse.
    EXPECT_TRUE(s->ManualTargetUnlock);
    EXPECT_EQ(s->TargetingOverride, data::TargetMode::Weakest);
    EXPECT_EQ(s->TargetFilter, 2);
}

TEST_F(TowerPlacement, VeteranStartLevel) {
    enter(3);
    w.match.masteryPerks.VeteranStartLevel = 3;
    w.match.masteryPerks.XPGainMult = 1;
    Tower* t = place("pulse", 670, 400);
    EXPECT_EQ(t->XPLevel, 3);
    // A veteran start sets the experience along with the level, so the two agree from the first
    // tick.
    EXPECT_EQ(t->XP, 1500);
}

// In co-op the owner seat's perks set the experience factor and the veteran
// start; without seat perks the match's hold.
TEST_F(TowerPlacement, CoopTowerTakesItsSeatsPerks) {
    enter(3);
    w.match.masteryPerks.XPGainMult = 1;
    data::MasteryPerkMods seat0, seat1;
    // The match has 1, seat 0 has 1.1 and seat 1 has 1.5, so the resulting factor shows which
    // source was read.
    seat0.XPGainMult = 1.1;
    seat1.XPGainMult = 1.5;
    seat1.VeteranStartLevel = 2;
    w.gameMode = ModeCoop;
    w.towerSide.sale.seatPerks = {&seat0, &seat1};
    const data::TowerDef* d = data::GetTower("pulse");
    towerPlacement p;
    p.profile = &saves;
    p.owner = 1;
    Tower* t = placeTowerCore(w, p, field.noHero, d, d->Cost, 670, 400);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->MasteryXPMult, 1.5);
    EXPECT_EQ(t->XPLevel, 2);
    w.towerSide.sale.seatPerks = {};
    Tower* u = placeTowerCore(w, p, field.noHero, d, d->Cost, 420, 440);
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(u->MasteryXPMult, 1);
    EXPECT_EQ(u->XPLevel, 1);
    w.gameMode = ModeCampaign;
}

// In versus a seat builds no more towers than the rules allow it; the other
// seat still may, and outside versus there is no limit.
TEST_F(TowerPlacement, VersusSeatTowerLimit) {
    enter(3);
    w.rules.versusTowersPerSeat = 2;
    ASSERT_NE(place("pulse", 670, 400), nullptr);
    ASSERT_NE(place("pulse", 420, 440), nullptr);
    // The same spot passes with two towers standing outside versus, so the later refusal of seat 0
    // can only come from the limit.
    ASSERT_TRUE(canPlaceTowerForPlayer(w, 0, 900, 700));
    w.gameMode = ModeVersus;
    EXPECT_FALSE(canPlaceTowerForPlayer(w, 0, 900, 700)) << "seat 0 owns its two";
    EXPECT_TRUE(canPlaceTowerForPlayer(w, 1, 900, 700));
    EXPECT_FALSE(canPlaceTowerForPlayer(w, 2, 900, 700)) << "no third seat";
    const data::TowerDef* d = data::GetTower("pulse");
    towerPlacement p;
    p.profile = &saves;
    // The placement enforces the limit itself, even if the caller skipped canPlaceTowerForPlayer.
    // The default owner is seat 0.
    EXPECT_EQ(placeTowerCore(w, p, field.noHero, d, d->Cost, 900, 700), nullptr);
    EXPECT_EQ(w.towers.size(), 2u);
    w.gameMode = ModeCampaign;
}

TEST_F(TowerPlacement, ModeSwitchReappliesSkills) {
    const data::SkillDef* alt = nullptr;
    // The last match wins. A positive multiplier is required so that the tower's value can be
    // compared with the skill's after the switch.
    for (const data::SkillDef* k : data::GetSkillsForTower("pulse"))
        if (k->IsAlternateMode && k->ModeDamageMult > 0) alt = k;
    ASSERT_NE(alt, nullptr);
    // The switch asks the profile, as the scene's outlet answers.
    struct profileSkills final : towerSkillFallback {
        fixedLoadouts* src;
        explicit profileSkills(fixedLoadouts* s) : src(s) {}
        // Replaces out with the profile's list; true tells the caller that it was answered.
        bool SkillsFor(std::string_view type, std::vector<data::SkillID>& out) override {
            out = src->GetUnlockedSkillsForTower(type);
            return true;
        }
    } fallback(&saves);
    saves.skills["pulse"] = {alt->ID};
    enter(3);
    w.skillFallback = &fallback;
    Tower* t = place("pulse", 670, 400);
    // Owning the alternate-mode skill does not activate it; a new tower starts in mode 0.
    EXPECT_EQ(t->ActiveMode, 0);
    TowerMode m = ParseTowerMode(alt->ModeID).first;
    t->Reconfiguring = true;
    // Shorter than one tick of 1/60, about 0.0167, so a single update completes the switch.
    t->ReconfigureTimer = 0.01;
    t->ReconfigureToMode = m;
    // A tick that also ran the cooldown would leave about 0.483 here.
    t->CoolDown = 0.5;
    w.updateTowers(1.0 / 60);
    EXPECT_FALSE(t->Reconfiguring);
    EXPECT_EQ(t->ActiveMode, m);
    EXPECT_EQ(t->ModeDamageMult, alt->ModeDamageMult);
    EXPECT_EQ(t->CoolDown, 0.5);  // the switching tick does nothing else
    w.skillFallback = nullptr;
}

}  // namespace
}  // namespace hw::gameplay
