/*
 * Checks the co-op rules by calling them directly on small runtimes and comparing exact results,
 * mostly at the edges of each rule. Some tests build a mission by hand to control one setting;
 * others load the game's own operations and so also depend on that content. Many set Active first,
 * because a default coopRuntime is inactive and handoffs, setup tags and pings are refused on it.
 */
#include "internal/coop/rules.hpp"

#include <cmath>

#include <gtest/gtest.h>

namespace hw::coop {
namespace {

TEST(CoopRules, UnauthoredLevelsPlayOperationOne) {
    // The levels lie just below the first operation, past the last one, and below zero.
    for (int64_t level : {0, 13, -4}) {
        auto op = loadOperation(level);
        ASSERT_TRUE(op.Mission) << level;
        EXPECT_EQ(op.Mission->ID, 1);
        EXPECT_EQ(op.LevelNum, 1);
    }
    EXPECT_EQ(loadOperation(4).Mission->ID, 4);
    EXPECT_TRUE(hasAuthoredNextOperation(3));
    // Levels 12 and 0 lie outside the accepted range, so these two hold whatever the content is.
    EXPECT_FALSE(hasAuthoredNextOperation(12));
    EXPECT_FALSE(hasAuthoredNextOperation(0));
    // A lower bound lets more operations be authored without breaking the test.
    EXPECT_GE(authoredOperationCount(), 4);
}

TEST(CoopRules, ConfigurationKeepsDefaultsForNonPositiveSettings) {
    data::CoopMissionDef m;
    m.ID = 7;
    // MeterMax is an explicit 0 and the Unison duration is left out; both must fall back to the
    // runtime's defaults, 100 and 480, while the given 900 replaces 720.
    m.Resonance = {.Enabled = true, .UnisonEnabled = true, .MeterMax = 0, .RequestWindowTicks = 900};
    auto rt = configureRuntime(&m);
    EXPECT_TRUE(rt.Active);
    EXPECT_EQ(rt.Operation, 7);
    EXPECT_EQ(rt.ResonanceMax, 100);
    EXPECT_EQ(rt.ProposalWindow, 900u);
    EXPECT_EQ(rt.UnisonDuration, 480u);
    // UnisonEnabled stays true in the mission, so the last check proves that switching off
    // Resonance switches off Unison too.
    m.Resonance.Enabled = false;
    EXPECT_FALSE(configureRuntime(&m).Active);
    EXPECT_FALSE(configureRuntime(&m).UnisonEnabled);
    auto none = configureRuntime(nullptr);
    EXPECT_FALSE(none.Active);
    EXPECT_EQ(none.ResonanceMax, 0);

    const auto op4 = data::GetCoopMission(4);
    auto sw = configureRuntime(&*op4);
    // configureRuntime touches Wire only through resetSwitchyardPhase, so these values pin the
    // state that the reset leaves behind.
    EXPECT_EQ(sw.Switchyard.Wire.Revision, 1u);
    EXPECT_EQ(sw.Switchyard.Wire.Choices, (std::array<uint8_t, 2>{2, 2}));
    EXPECT_EQ(sw.Switchyard.Wire.Charges, (std::array<uint8_t, 2>{4, 0}));
}

TEST(CoopRules, StartingCurrencyAndTeamUnison) {
    EXPECT_EQ(startingCurrency(200, 1.1, 10500), 231);
    // An economy rate of 0 means no scaling, not a currency of zero.
    EXPECT_EQ(startingCurrency(200, 1.0, 0), 200);
    EXPECT_EQ(startingCurrency(200, 1e300, 10500), 0) << "a multiplier out of range gives nothing, never a wrapped value";
    EXPECT_EQ(teamUnisonDuration(nullptr, {10600, 10000}), 494u);
    EXPECT_EQ(teamUnisonDuration(nullptr, {10600, 0}), 494u) << "a seat without a suite still halves the sum";
    // Two seats at 11000 average a gain of 1000, exactly the cap: 480 * 11000 / 10000 = 528.
    EXPECT_EQ(teamUnisonDuration(nullptr, {11000, 11000}), 528u);
    EXPECT_EQ(coopDifficultyFor(0), data::CoopDifficulty::Easy);
    EXPECT_EQ(coopDifficultyFor(3), data::CoopDifficulty::Extreme);
    EXPECT_EQ(coopDifficultyFor(9), data::CoopDifficulty::Normal);
}

data::CoopMissionDef phasedMission() {
    data::CoopMissionDef m;
    // Any ID but 4 keeps the phase machine on the wave number passed in and away from the
    // Switchyard reset.
    m.ID = 9;
    auto wave = [](int64_t w) { return data::CoopPhaseTrigger{.Kind = "wave_complete", .Wave = w}; };
    m.Phases.resize(5);
    m.Phases[0].Start.Kind = "operation_start";
    m.Phases[1].Start = wave(4);
    m.Phases[2].Start = wave(8);
    // The unknown kind sits between two usable triggers, to show that it blocks neither itself nor
    // the search behind it from being passed.
    m.Phases[3].Start.Kind = "nonsense";
    m.Phases[4].Start = {.Kind = "objective_complete", .ObjectiveID = "build_links"};
    m.Objectives = {{.ID = "build_links", .Kind = "links", .RequiredCount = 2}, {.ID = "hold", .Kind = "defend"}};
    return m;
}

TEST(CoopRules, PhaseMachineJumpsToTheLastMetTrigger) {
    const auto m = phasedMission();
    coopRuntime rt;
    rt.Active = true;
    // Wave 8 meets the triggers of phases 1 and 2 in one call, and the later one stays.
    EXPECT_TRUE(advancePhase(rt, m, 8));
    EXPECT_EQ(rt.Phase, 2);
    EXPECT_FALSE(advancePhase(rt, m, 3)) << "never backwards";
    // Bit 0 is set first, then the search starts at phase 3, finds its trigger unmet and reaches
    // phase 4 through the new bit.
    EXPECT_TRUE(completeObjective(rt, m, "build_links", 8));
    EXPECT_EQ(rt.Phase, 4) << "the unknown trigger is skipped, the later one still reached";
    EXPECT_EQ(rt.ObjectiveMask, 1u);
    EXPECT_FALSE(openObjectiveLoses(rt, m)) << "defend objectives are exempt";
    // The phase remains 4 here, which shows that openObjectiveLoses goes by the mask alone.
    rt.ObjectiveMask = 0;
    EXPECT_TRUE(openObjectiveLoses(rt, m));
}

TEST(CoopRules, SetupTagsReplaceTheWeakestOldest) {
    coopRuntime rt;
    rt.Active = true;
    rt.Tick = 50;
    std::array<CoopSetupTag, 4> tags{};
    // A count of four means no free slot, so each accepted tag must replace one. All four expire
    // at 1000 and are alive at tick 50.
    uint8_t count = 4;
    const float p[] = {0.5f, 0.2f, 0.2f, 0.9f};
    const uint64_t at[] = {10, 40, 30, 20};
    for (int i = 0; i < 4; ++i) tags[size_t(i)] = {3, 0, uint32_t(i + 1), at[i], 1000, p[i]};
    // 0.1 is below the weakest tag and is refused; 0.2 on the next line equals it and gets in.
    // Slots 1 and 2 tie at 0.2, and slot 2 gives way because tick 30 is older than 40.
    EXPECT_FALSE(applySetupTag(rt, {tags, count}, {3, 1, 9, 0, 1000, 0.1f}));
    EXPECT_TRUE(applySetupTag(rt, {tags, count}, {3, 1, 9, 0, 1000, 0.2f}));
    EXPECT_EQ(tags[2].SourceTowerID, 9u);
    EXPECT_EQ(tags[2].AppliedTick, 50u);
    EXPECT_FALSE(applySetupForDuration(rt, {tags, count}, CoopSetupKind::Route, 0, 0, 1, 0));
    // Seat 2 does not exist, so even the highest potency here is refused.
    EXPECT_FALSE(applySetupTag(rt, {tags, count}, {3, 2, 9, 0, 1000, 1}));
    EXPECT_FALSE(applySetupTag(rt, {tags, count}, {3, 0, 9, 0, 50, 1})) << "already expired";

    std::array<CoopSetupTag, 4> one{};
    uint8_t n = 0;
    ASSERT_TRUE(applySetupForDuration(rt, {one, n}, CoopSetupKind::Route, 1, 0, 1, 30));
    EXPECT_EQ(one[0].ExpiresTick, 50u + 1800);
    // The span is cut to the filled slots, as bestSetup takes no count.
    auto best = bestSetup(rt, std::span(one).first(n), 0);
    ASSERT_TRUE(best);
    EXPECT_EQ(best->Kind, 4);
    EXPECT_FALSE(bestSetup(rt, std::span(one).first(n), 1)) << "the setting-up seat's own kill";
}

TEST(CoopRules, DamageShareNeedsTheMinimum) {
    struct row {
        double maxHealth, partnerDamage;
        bool handoff;
    };
    // The default minimum is 1000 BPS but at least 10 damage. At 50 health the floor of 10
    // decides, so 10 passes and 9.9 fails; at 1000 health the limit is 100, so 150 passes and 99
    // fails.
    for (auto r : {row{50, 10, true}, row{50, 9.9, false}, row{1000, 150, true}, row{1000, 99, false}}) {
        coopRuntime rt;
        rt.Active = true;
        const damageShare src[] = {{0, 1, 11, r.partnerDamage}, {1, 2, 22, 5}};
        // The lethal hit makes seat 1 the finisher although seat 0 may have dealt more damage, and
        // without tags only the damage share can give a handoff.
        enemyDefeat d{.LethalValid = true, .LethalSeat = 1, .LethalTowerID = 22, .MaxHealth = r.maxHealth, .Sources = src, .Tags = {}};
        auto h = registerDefeat(rt, d);
        EXPECT_EQ(h.has_value(), r.handoff) << r.maxHealth << " " << r.partnerDamage;
        if (h) { EXPECT_EQ(*h, (coopHandoffEvent{0, 1, CoopSetupKind::DamageShare, 22, 0})); }
    }
}

TEST(CoopRules, AMarkingSeatsOwnKillIsNoMarkHandoff) {
    coopRuntime rt;
    rt.Active = true;
    const CoopSetupTag tags[] = {{3, 0, 11, 0, 100, 0.5f}};
    const damageShare src[] = {{0, 1, 11, 100}, {1, 2, 22, 150}};
    // LethalValid stays false, so the top damage source picks the finisher.
    enemyDefeat d{.MaxHealth = 1000, .Sources = src, .Tags = tags};
    auto h = registerDefeat(rt, d);  // the finisher is seat 1, the top damage
    ASSERT_TRUE(h);
    EXPECT_EQ(h->Kind, CoopSetupKind::Mark);
    // Seat 0 now leads with 200 and its own mark no longer counts. Seat 1's 150 damage passes the
    // minimum of 100, so it becomes the setup seat of a damage share.
    const damageShare own[] = {{0, 1, 11, 200}, {1, 2, 22, 150}};
    d.Sources = own;
    h = registerDefeat(rt, d);
    ASSERT_TRUE(h);
    EXPECT_EQ(h->Kind, CoopSetupKind::DamageShare);
    EXPECT_EQ(h->SetupSeat, 1);
}

TEST(CoopRules, LinkFactorIsADivisionInDoubles) {
    const auto& spotter = data::CoopLinkDefs[0];
    EXPECT_NEAR(linkBonus(spotter, linkFactor(linkMultiplierBPS(spotter, false), 10000)).Damage, 1.08, 1e-12);
    EXPECT_NEAR(linkBonus(spotter, linkFactor(linkMultiplierBPS(spotter, true), 10000)).Damage, 1.16, 1e-12);
    // Unison doubles the link and a potency of 11000 adds a tenth, so the factor is 2.2 and the
    // bonus 0.08 * 2.2 = 0.176.
    EXPECT_NEAR(linkBonus(spotter, linkFactor(linkMultiplierBPS(spotter, true), 11000)).Damage, 1.176, 1e-12);
    // Three such bonuses multiplied reach about 1.26, still under LinkMultiplierCap.
    EXPECT_NEAR(std::pow(1.08, 3), 1.2597, 1e-4);
    // Both ends of this link are the same tower type, so only the owners tell the two cases apart.
    EXPECT_TRUE(linkEndpointsMatch("gravity", 0, "gravity", 1, data::CoopLinkDefs[3]));
    EXPECT_FALSE(linkEndpointsMatch("gravity", 1, "gravity", 1, data::CoopLinkDefs[3]));
    EXPECT_TRUE(linkEndpointsMatch("sentinel", 1, "drone", 0, spotter));
    EXPECT_FALSE(linkEndpointsMatch("sentinel", 2, "drone", 0, spotter));
}

TEST(CoopRules, PingsStayOnTheReferenceScreen) {
    coopRuntime rt;
    rt.Active = true;
    rt.Tick = 10;
    // The point lies on the right and top edges, which still belong to the screen.
    EXPECT_TRUE(applyPing(rt, 0, 5, 1920, 0, 1920, 1080));
    EXPECT_FALSE(applyPing(rt, 0, 5, 1920.5, 0, 1920, 1080));
    EXPECT_FALSE(applyPing(rt, 0, 5, NAN, 0, 1920, 1080));
    EXPECT_FALSE(applyPing(rt, 0, 6, 10, 10, 1920, 1080));
    EXPECT_TRUE(applyPing(rt, 0, 2, 10, 10, 1920, 1080));
    // Five pings were tried and two accepted; the refused ones must move neither the count nor the
    // serial.
    EXPECT_EQ(rt.PingCount[0], 2);
    EXPECT_EQ(rt.Pings[0].Serial, 2u);
    EXPECT_EQ(rt.Pings[0].ExpiresTick, 250u);
    EXPECT_EQ(pingLabel(2), "FOCUS TARGET");
    EXPECT_EQ(pingLabel(9), "COVER HERE");

    data::CoopMissionDef m;
    m.BuildZones = {{"a", 0, 0, 0, 100, 100}, {"b", 1, 200, 0, 100, 100}};
    EXPECT_TRUE(insideSeatZone(m, 0, 100, 100));
    // The point is inside zone b, which belongs to seat 1, so the seat and not the position
    // refuses it.
    EXPECT_FALSE(insideSeatZone(m, 0, 250, 50));
    EXPECT_TRUE(insideSeatZone(m, 1, 250, 50));
}

TEST(CoopRules, HelixWindowAndRevival) {
    data::CoopMissionDef m;
    // The first Hard entry has no usable window and must not hide the second.
    m.DifficultyOverrides = {{.Difficulty = data::CoopDifficulty::Hard, .ResponseWindowBPS = 0},
                             {.Difficulty = data::CoopDifficulty::Hard, .ResponseWindowBPS = 7500}};
    EXPECT_EQ(helixWindowTicks(m, data::CoopDifficulty::Hard), 450u);
    EXPECT_EQ(helixWindowTicks(m, data::CoopDifficulty::Easy), 600u);
    // 35 percent of 2 is 0.7, which the floor raises to 1.
    EXPECT_EQ(helixReviveHealth(2), 1);
    EXPECT_NEAR(helixReviveHealth(1000), 350, 1e-9);
}

}  // namespace
}  // namespace hw::coop

namespace hw::coop {
namespace {

TEST(CoopMedals, EachOperationAwardsItsDuetMedalByItsOwnRule) {
    struct row {
        int64_t op;
        bool victory;
        int64_t lives;
        void (*set)(coopRuntime&);
        uint8_t want;
    };
    auto switchyardDone = [](coopRuntime& rt) {
        rt.Switchyard.Wire.Routed = {2, 1};
        rt.Switchyard.Wire.GunnerMask = 3;
    };
    // Expected masks add up from 1 for the clear, 2 for lives and 4 for the duet: 5 is a duet with
    // too few lives, 3 is enough lives without the duet. The operation 4 rows with 3 each break
    // one half of its rule, a seat without a routing or an incomplete GunnerMask.
    const row rows[] = {
        {4, true, 20, switchyardDone, 7},
        {4, true, 14, switchyardDone, 5},
        {4, false, 20, switchyardDone, 0},
        {4, true, 20, [](coopRuntime& rt) { rt.Switchyard.Wire.Routed = {2, 0}, rt.Switchyard.Wire.GunnerMask = 3; }, 3},
        {4, true, 20, [](coopRuntime& rt) { rt.Switchyard.Wire.Routed = {2, 1}, rt.Switchyard.Wire.GunnerMask = 1; }, 3},
        {1, true, 20, [](coopRuntime& rt) { rt.HandoffSetups = {1, 0}; }, 3},
        {1, true, 20, [](coopRuntime& rt) { rt.HandoffSetups = {1, 0}, rt.PingCount = {0, 1}; }, 7},
        {3, true, 20, [](coopRuntime& rt) { rt.UnisonCount = 1; }, 3},
        {3, true, 20, [](coopRuntime& rt) { rt.UnisonCount = 1, rt.HelixWindowSuccess = true; }, 7},
    };
    for (const row& r : rows) {
        const auto m = loadOperation(r.op).Mission;
        // The row's changes go in after configuration, since configureRuntime returns a fresh
        // value with the counters at zero.
        coopRuntime rt = configureRuntime(&*m);
        r.set(rt);
        EXPECT_EQ(terminalMedals(rt, &*m, r.victory, r.lives), r.want) << "operation " << r.op << " lives " << r.lives;
    }
    // Without a mission even a victory earns nothing, not the clear medal either.
    EXPECT_EQ(terminalMedals(coopRuntime{}, nullptr, true, 20), 0);
}

}  // namespace
}  // namespace hw::coop
