/*
 * Pins the co-op campaign data to literal values, so a change to a mission, medal, difficulty row
 * or transmission has to be made here as well. One fixture initialises the data, and the tests
 * then read it through the lookup functions. The first test walks the whole mission list. Later
 * ones split it into operations 5 to 12, which have no waves or level content yet, and operations
 * 1 to 4, which are checked in depth. The remaining tests cover out-of-range lookups, the
 * isolation of returned missions, the shared difficulty and medal builders, and the transmission
 * table.
 */
#include <gtest/gtest.h>

#include "internal/core/format.hpp"
#include "internal/data/coop.hpp"
#include "internal/data/coop_startup.hpp"
#include "internal/data/data.hpp"
#include "internal/data/enemies.hpp"
#include "internal/data/towers.hpp"

namespace hw::data {
namespace {

class CoopMissions : public ::testing::Test {
protected:
    // googletest calls this static hook once, before the first test of the suite, not before each
    // test. All tests here therefore share one initialised data set, and none of them may leave it
    // changed.
    static void SetUpTestSuite() { Init(); }
};

TEST_F(CoopMissions, OperationTable) {
    // One row per operation. The authored flag feeds three checks: FullyAuthored itself, the
    // number of difficulty overrides, and whether the mission has waves.
    struct Case {
        CoopOperationID id;
        int64_t act;
        const char *name, *scope, *layout, *boss;
        bool authored;
        int64_t xp, currency;
    };
    const Case cases[] = {
        {1, 1, "Open Channel", "M", "coop_open_channel_v1", "", true, 1000, 125},
        {2, 1, "Relay Race", "M", "coop_relay_race_v1", "coop_relay_convoy_v1", true, 1250, 150},
        {3, 1, "Crossfade", "L", "coop_crossfade_v1", "coop_helix_twins_v1", true, 1500, 175},
        {4, 2, "Switchyard", "L", "coop_switchyard_v1", "coop_protected_train_v1", true, 1750, 200},
        {5, 2, "Brownout", "M/L", "coop_brownout_v1", "", false, 2000, 225},
        {6, 2, "Fault Tolerance", "L", "coop_fault_tolerance_v1", "coop_titan_seismic_v1", false, 2250, 250},
        {7, 3, "Moving Target", "XL / gated", "coop_moving_target_v1", "coop_void_transfer_v1", false, 2500, 275},
        {8, 3, "Parallax", "L", "coop_parallax_v1", "coop_nexus_parallax_v1", false, 2750, 300},
        {9, 3, "Reprise Relay", "XL / gated", "coop_reprise_relay_v1", "coop_reprise_echo_v1", false, 3000, 325},
        {10, 4, "Broken Choir", "L", "coop_broken_choir_v1", "coop_dread_swarm_v1", false, 3250, 350},
        {11, 4, "Last Handoff", "XL / gated", "coop_last_handoff_v1", "coop_permission_merge_v1", false, 3500, 375},
        {12, 4, "Two Voices", "XL", "coop_two_voices_v1", "coop_concordance_v1", false, 3750, 400},
    };
    const auto all = AllCoopMissions();
    // A failed ASSERT returns from the test, so the indexing in the loop below only runs on a list
    // of exactly twelve.
    ASSERT_EQ(all.size(), 12u);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Ids start at 1 and the list is in id order, so operation 12 sits at index 11. Inserting
        // or reordering missions breaks this mapping as well as the ID and Ordinal checks that
        // follow.
        const CoopMissionDef& m = all[size_t(c.id - 1)];
        EXPECT_EQ(m.Version, 1);
        EXPECT_EQ(m.ID, c.id);
        EXPECT_EQ(m.Ordinal, c.id);
        EXPECT_EQ(m.Act, c.act);
        EXPECT_EQ(m.Name, c.name);
        EXPECT_EQ(m.Scope, c.scope);
        EXPECT_EQ(m.LayoutID, c.layout);
        EXPECT_EQ(m.BossRemixID, c.boss);
        EXPECT_EQ(m.FullyAuthored, c.authored);
        EXPECT_EQ(m.Rewards.BaseXP, c.xp);
        // Rewards must match both the literal in the row and a straight line in the id. Operation
        // 4 gives 250 * 4 + 750 = 1750 XP and 25 * 4 + 100 = 200 currency, so changing one
        // operation's reward alone fails even if its row is updated.
        EXPECT_EQ(m.Rewards.BaseXP, 250 * c.id + 750);
        EXPECT_EQ(m.Rewards.Currency, c.currency);
        EXPECT_EQ(m.Rewards.Currency, 25 * c.id + 100);
        // Token, briefing and outro ids come from the operation number padded to two digits:
        // operation 5 gives coop_op05_clear and operation 12 gives coop_op12_clear.
        EXPECT_EQ(m.Rewards.FirstClearToken, Sprintf("coop_op%02d_clear", c.id));
        EXPECT_EQ(m.BriefingID, Sprintf("coop_op%02d_briefing", c.id));
        EXPECT_EQ(m.OutroID, Sprintf("coop_op%02d_outro", c.id));
        EXPECT_EQ(m.Checkpoint, "none");
        EXPECT_EQ(m.Medals[0], (CoopMedalDef{"clear", "Clear", "Complete the operation.", 1}));
        // The third medal's description and target differ between missions, so only its id and
        // name are checked here. The tests for the two groups of operations check the rest.
        EXPECT_EQ(m.Medals[1].ID, "integrity");
        EXPECT_EQ(m.Medals[1].Target, 15);
        EXPECT_EQ(m.Medals[2].ID, "duet");
        EXPECT_EQ(m.Medals[2].Name, "Duet");
        // Authored missions carry one override per standard difficulty, four in all, while the
        // others carry none.
        EXPECT_EQ(m.DifficultyOverrides.size(), c.authored ? 4u : 0u);
        EXPECT_EQ(m.Waves.empty(), !c.authored);
        EXPECT_FALSE(m.Description.empty());
        EXPECT_FALSE(m.CooperativeLesson.empty());
    }
    // Plain literals that do not pass through Sprintf, covering one padded id and one that already
    // has two digits.
    EXPECT_EQ(all[3].Rewards.FirstClearToken, "coop_op04_clear");
    EXPECT_EQ(all[11].BriefingID, "coop_op12_briefing");
}

TEST_F(CoopMissions, Stubs) {
    // These are the rows marked as not authored in the operation table. They must have an
    // objective, medals and text, but an empty level, zero currency and no phases, so code reading
    // them cannot count on paths or waves being there.
    for (CoopOperationID id = 5; id <= 12; ++id) {
        SCOPED_TRACE(id);
        auto m = GetCoopMission(id);
        ASSERT_TRUE(m.has_value());
        ASSERT_EQ(m->Objectives.size(), 1u);
        // The only objective takes its text from the mission's own Climax, so the two cannot drift
        // apart. It also means that the objective text checked for operation 12 further down pins
        // that mission's Climax.
        EXPECT_EQ(m->Objectives[0], (CoopObjectiveDef{"complete", "defend", m->Climax, 1, true}));
        EXPECT_EQ(m->Medals[2].Description, "Complete the operation's cooperative objective.");
        EXPECT_EQ(m->Medals[2].Target, 1);
        EXPECT_TRUE(m->Level.Paths.empty());
        EXPECT_EQ(m->Level.StartingCurrency, 0);
        EXPECT_EQ(m->Level.StartingLives, 0);
        EXPECT_EQ(m->StartingCurrency, (std::array<int64_t, 2>{0, 0}));
        EXPECT_TRUE(m->BuildZones.empty());
        EXPECT_TRUE(m->Phases.empty());
        EXPECT_TRUE(m->Interactables.empty());
        EXPECT_TRUE(m->AllowedDuets.empty());
        EXPECT_EQ(m->Resonance, CoopResonanceDef{});
    }
    // Read without a presence check because the loop above has already asserted that ids 5 to 12
    // exist, and a failure there would have left the test.
    auto m5 = GetCoopMission(5);
    EXPECT_EQ(m5->Description, "Alternating power loss turns ARIA responses into the active player's weapon.");
    EXPECT_EQ(m5->CooperativeLesson, "Temporary asymmetry and ARIA duets.");
    // Vector equality depends on order, so rules must keep their sequence as well as their
    // content.
    EXPECT_EQ(m5->Rules, (std::vector<CoopRulePrimitive>{"owner_brownout", "role_swap", "unison"}));
    EXPECT_TRUE(m5->BossRemixID.empty());
    auto m9 = GetCoopMission(9);
    EXPECT_EQ(m9->Climax, "Collide two lethal zizidues inside one shared kill window.");
    EXPECT_EQ(m9->Rules, (std::vector<CoopRulePrimitive>{"lane_checkpoint", "handoff", "dual_consent"}));
    auto m12 = GetCoopMission(12);
    EXPECT_EQ(m12->Name, "Two Voices");
    EXPECT_EQ(m12->Objectives[0].Text,
              "Break mirrored processes and complete a forgiving shared final Reprise.");
    EXPECT_EQ(m12->Rules,
              (std::vector<CoopRulePrimitive>{"route_gate", "role_swap", "boss_job", "unison", "dual_consent"}));
}

TEST_F(CoopMissions, AuthoredOperations) {
    // Expected sizes and values that vary between the four authored missions. What they have in
    // common is written directly in the loop.
    struct Case {
        CoopOperationID id;
        size_t waves;
        const char* duet;
        int64_t duetTarget;
        size_t zones, objectives, phases, interactables;
        int64_t seatCurrency;
    };
    const Case cases[] = {
        {1, 8, "Use a contextual ping and complete the shared elite Handoff.", 1, 3, 2, 3, 3, 350},
        {2, 10, "Record setup and finish Handoffs for both players.", 4, 5, 3, 3, 4, 400},
        {3, 12, "Activate Unison and defeat the twins without a full recovery.", 1, 4, 4, 3, 3, 450},
        {4, 12, "Both players reroute traffic and destroy both payloads.", 1, 5, 3, 4, 3, 500},
    };
    // Each mission is only compared with the shared rows here. The numbers in those rows are
    // pinned by the StandardRows test.
    const auto standard = standardCoopDifficultyOverrides();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        auto m = GetCoopMission(c.id);
        ASSERT_TRUE(m.has_value());
        ASSERT_EQ(m->Waves.size(), c.waves);
        for (size_t i = 0; i < m->Waves.size(); ++i) {
            // Wave numbers start at 1 with no gaps, so wave n is found at index n - 1. Later
            // checks depend on this: Waves[9] is wave 10.
            EXPECT_EQ(m->Waves[i].Number, int64_t(i) + 1);
            // Spawns refer to enemies by id, so a misspelt or removed enemy shows up here as a
            // failed lookup, with the id printed.
            for (const auto& s : m->Waves[i].Spawns) EXPECT_NE(GetEnemy(s.EnemyID), nullptr) << s.EnemyID;
        }
        EXPECT_EQ(m->Medals[2].Description, c.duet);
        EXPECT_EQ(m->Medals[2].Target, c.duetTarget);
        EXPECT_EQ(m->DifficultyOverrides, standard);
        EXPECT_EQ(m->BuildZones.size(), c.zones);
        EXPECT_EQ(m->Objectives.size(), c.objectives);
        EXPECT_EQ(m->Phases.size(), c.phases);
        EXPECT_EQ(m->Interactables.size(), c.interactables);
        EXPECT_EQ(m->StartingCurrency, (std::array<int64_t, 2>{c.seatCurrency, c.seatCurrency}));
        EXPECT_EQ(m->Level.ID, c.id);
        EXPECT_EQ(m->Level.Name, m->Name);
        EXPECT_EQ(m->Level.StartingLives, 20);
        EXPECT_TRUE(m->Level.Hazards.empty());
        EXPECT_EQ(m->Objectives[0], (CoopObjectiveDef{"defend_core", "defend", "Keep the shared core online.", 1, true}));
        // Every path has to finish exactly on the core. Moving the core means moving the last
        // point of each path and the shared_core interactable, which is compared with the same
        // position below.
        for (const auto& p : m->Level.Paths) {
            EXPECT_EQ(p.Points.back(), m->Level.CorePosition);
        }
        // Seats 0 and 1 index both the recommended kits and the mission reserves. A kit's hero
        // must count as a hero tower, while its other towers and the reserve towers need only
        // resolve to a known tower.
        for (int seat = 0; seat < 2; ++seat) {
            const auto& kit = m->RecommendedKits[size_t(seat)];
            EXPECT_TRUE(IsHeroTower(kit.HeroID)) << kit.HeroID;
            for (const auto& t : kit.Towers) EXPECT_NE(GetTower(t), nullptr) << t;
            for (const auto& r : m->MissionReserves[size_t(seat)]) EXPECT_NE(GetTower(r.TowerID), nullptr) << r.ID;
        }
        // The core must stay last in the list. A new interactable has to go before it, and where
        // it goes can shift the fixed indexes used further down.
        EXPECT_EQ(m->Interactables.back().ID, "shared_core");
        EXPECT_EQ(m->Interactables.back().Position, m->Level.CorePosition);
    }

    auto op1 = GetCoopMission(1);
    EXPECT_EQ(op1->Level.DifficultyMult, 1);
    EXPECT_EQ(op1->Level.StartingCurrency, 700);
    EXPECT_EQ(op1->Waves[1].Spawns, (std::vector<WaveSpawn>{{"basic", 10, 0.9, 0}, {"fast", 4, 0.7, 4}}));
    EXPECT_EQ(op1->Waves[7].BonusCurrency, 110);
    EXPECT_EQ(op1->Resonance, (CoopResonanceDef{true, false, 1000, 125, 1000, 480, 0, 0}));
    EXPECT_EQ(op1->Interactables[0], (CoopInteractableDef{"relay_top", "relay", 0, {980, 400}, 70, 1, "relay_bottom"}));
    EXPECT_EQ(op1->Phases[2].Complete.Kind, "objective_complete");
    EXPECT_EQ(op1->Phases[2].Complete.ObjectiveID, "cross_cover");
    EXPECT_EQ(op1->RecommendedKits[1].ARIA, (std::vector<ARIAAbilityType>{ARIAAbilityType::Dissonance}));
    EXPECT_EQ(op1->MissionReserves[1][0].Capabilities, (std::vector<CoopCapability>{"armor", "control"}));

    auto op2 = GetCoopMission(2);
    // EXPECT_EQ compares floating-point values exactly, so the table has to hold the same value as
    // the literal 1.05. A multiplier reached through arithmetic could miss it by a rounding step.
    EXPECT_EQ(op2->Level.DifficultyMult, 1.05);
    EXPECT_EQ(op2->Objectives[1].ID, "two_way_handoffs");
    EXPECT_EQ(op2->Objectives[1].RequiredCount, 4);
    EXPECT_FALSE(op2->Objectives[1].FailureLoses);
    EXPECT_TRUE(op2->Objectives[2].FailureLoses);
    EXPECT_EQ(op2->Resonance.HandoffValue, 140);
    EXPECT_EQ(op2->Interactables[2], (CoopInteractableDef{"emergency_pad", "transfer_pad", -1, {1170, 540}, 85, 1, ""}));
    EXPECT_EQ(op2->Waves[8].Spawns.size(), 3u);

    auto op3 = GetCoopMission(3);
    EXPECT_EQ(op3->Waves[11].Spawns,
              (std::vector<WaveSpawn>{{"boss_helix7", 2, 5, 0}, {"warden", 4, 2.5, 4}}));
    EXPECT_EQ(op3->Waves[11].BonusCurrency, 220);
    // Differs from operation 1's resonance only in the second flag, now true, and in the last two
    // numbers, which are 600 and 480 instead of 0.
    EXPECT_EQ(op3->Resonance, (CoopResonanceDef{true, true, 1000, 125, 1000, 480, 600, 480}));
    EXPECT_EQ(op3->AllowedDuets.size(), 4u);
    EXPECT_EQ(op3->Phases[2].Start.Wave, 11);
    EXPECT_EQ(op3->Phases[2].Roles, (std::array<CoopRoleID, 2>{"finisher", "finisher"}));
    EXPECT_EQ(op3->Rules.size(), 8u);

    // These zones belong to neither seat and must hold -1. The scan does not stop at the first
    // match, so an id used by several missions is checked in each of them.
    for (const char* zone : {"shared_center", "duet_chamber", "crossfade_exit", "emergency_pad", "shared_emergency"}) {
        SCOPED_TRACE(zone);
        bool found = false;
        for (const auto& m : AllCoopMissions()) {
            for (const auto& z : m.BuildZones) {
                if (z.ID == zone) {
                    found = true;
                    EXPECT_EQ(z.Seat, -1);
                }
            }
        }
        // Without this, a renamed zone would match nothing, the seat check would never run and the
        // loop would pass in silence.
        EXPECT_TRUE(found);
    }
}

TEST_F(CoopMissions, Switchyard) {
    auto m = GetCoopMission(4);
    ASSERT_TRUE(m.has_value());
    // Calls the builder directly to confirm that the lookup for id 4 returns what it produces,
    // comparing name, waves and phases.
    const CoopMissionDef built = coopSwitchyardMission();
    EXPECT_EQ(m->Name, built.Name);
    EXPECT_EQ(m->Waves, built.Waves);
    EXPECT_EQ(m->Phases, built.Phases);
    EXPECT_EQ(m->Level.Paths, coopSwitchyardPaths());
    EXPECT_EQ(m->Level.CorePosition, (PathPoint{1050, 970}));
    EXPECT_EQ(m->Level.StartingCurrency, 1000);
    EXPECT_EQ(m->Level.DifficultyMult, 1.1);

    const auto& paths = m->Level.Paths;
    ASSERT_EQ(paths.size(), 6u);
    for (size_t i = 0; i < paths.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(paths[i].Points.size(), 7u);
        EXPECT_EQ(paths[i].Points.back(), (PathPoint{1050, 970}));
        // Paths 0 to 2 enter through x = 650 and paths 3 to 5 through x = 1450, all at y = 540.
        EXPECT_EQ(paths[i].Points[1], (i < 3 ? PathPoint{650, 540} : PathPoint{1450, 540}));
    }
    // Six paths are three routes on two sides. Each west path must mirror its east partner around
    // x = 1050, so 650 becomes 2100 - 650 = 1450 with y unchanged. The core at x = 1050 lies on
    // the axis and maps to itself, which lets both sides end there. Editing a point on one side
    // requires the matching edit on the other.
    for (size_t route = 0; route < 3; ++route) {
        SCOPED_TRACE(route);
        const auto& east = paths[size_t(CoopSwitchyardPathID(int64_t(route), false))].Points;
        const auto& west = paths[size_t(CoopSwitchyardPathID(int64_t(route), true))].Points;
        for (size_t k = 0; k < 7; ++k) {
            EXPECT_EQ(west[k].X, 2100 - east[k].X);
            EXPECT_EQ(west[k].Y, east[k].Y);
        }
    }
    EXPECT_EQ(paths[0].Points[2].Y, 330);
    EXPECT_EQ(paths[1].Points[2].Y, 750);
    EXPECT_EQ(paths[2].Points[4].X, 1050);

    // The payloads ride behind their escorts on waves 10 and 12.
    EXPECT_EQ(m->Waves[9].Spawns.back(), (WaveSpawn{"boss", 1, 1, 12}));
    EXPECT_EQ(m->Waves[11].Spawns.back(), (WaveSpawn{"boss", 1, 1, 13}));
    EXPECT_EQ(m->Waves[9].Spawns.front().EnemyID, "warden");
    EXPECT_EQ(m->Waves[3].Spawns[1], (WaveSpawn{"commander", 1, 1, 3}));
    EXPECT_EQ(m->Objectives[1].Text, "Destroy the eastbound payload on wave 10.");
    EXPECT_TRUE(m->Objectives[2].FailureLoses);
    // The gate stands at (650, 540), the same spot as the second point of paths 0 to 2, so gate
    // and paths have to move together.
    EXPECT_EQ(m->Interactables[0], (CoopInteractableDef{"gate_west", "route_gate", -1, {650, 540}, 65, 4, "gate_east"}));
    EXPECT_EQ(m->Phases[3].Start.Wave, 10);
    EXPECT_EQ(m->Phases[1].Roles, (std::array<CoopRoleID, 2>{"gunner", "architect"}));
    EXPECT_EQ(m->MissionReserves[1][0].Label, "Payload Break");
    EXPECT_EQ(m->Rules.size(), 9u);
}

TEST_F(CoopMissions, LookUps) {
    // Valid ids run from 1 to 12. Anything outside gives an empty optional, negative ids included.
    EXPECT_FALSE(GetCoopMission(0).has_value());
    EXPECT_FALSE(GetCoopMission(13).has_value());
    EXPECT_FALSE(GetCoopMission(-1).has_value());
    EXPECT_EQ(NextCoopOperation(1), std::optional<CoopOperationID>(2));
    EXPECT_EQ(NextCoopOperation(11), std::optional<CoopOperationID>(12));
    EXPECT_FALSE(NextCoopOperation(12).has_value());
    // An unknown id has no successor, so 0 does not lead to operation 1.
    EXPECT_FALSE(NextCoopOperation(0).has_value());
    EXPECT_EQ(CoopOperationBaseXP(4), 1750);
    // Unknown operations yield 0 XP, so a caller cannot tell a bad id from the result except by
    // that zero.
    EXPECT_EQ(CoopOperationBaseXP(13), 0);
    EXPECT_EQ(CoopOperationBaseXP(0), 0);

    // The path id is the route, plus 3 on the west side: route 2 gives 2 or 5. The range check on
    // the route must come first, because without it route 3 east would give 3, which is west route
    // 0, and route -1 west would give 2, which is east route 2.
    struct Path { int64_t route; bool west; int64_t want; };
    for (const auto& c : {Path{0, false, 0}, Path{2, false, 2}, Path{0, true, 3}, Path{2, true, 5},
                          Path{3, false, -1}, Path{3, true, -1}, Path{-1, true, -1}}) {
        SCOPED_TRACE(c.route);
        EXPECT_EQ(CoopSwitchyardPathID(c.route, c.west), c.want);
    }

    // Builds difficulties from raw numbers to cover values outside the named ones. Only 1 to 4 are
    // valid; 0, 5 and 255 all read as "Unknown", so a zero-initialised difficulty does not pass as
    // Easy.
    struct Diff { uint8_t v; const char* name; bool valid; };
    for (const auto& c : {Diff{0, "Unknown", false}, Diff{1, "Easy", true}, Diff{2, "Normal", true},
                          Diff{3, "Hard", true}, Diff{4, "Extreme", true}, Diff{5, "Unknown", false},
                          Diff{255, "Unknown", false}}) {
        SCOPED_TRACE(c.name);
        const auto d = static_cast<CoopDifficulty>(c.v);
        const CoopDifficulty& ref = d;
        EXPECT_EQ(String(d), c.name);
        EXPECT_EQ(String(ref), c.name);
        EXPECT_EQ(Valid(d), c.valid);
    }
}

TEST_F(CoopMissions, CopiesAreIndependent) {
    auto a = GetCoopMission(1);
    ASSERT_TRUE(a.has_value());
    // Edits the returned mission at several depths: nested vectors in waves, phases and level
    // paths, and a plain field in a medal. If any of that storage were shared, the second lookup
    // would show 0 spawns, 3 rules, 0 points or a target of 99 instead of 1, 2, 6 and 1.
    a->Waves[0].Spawns.clear();
    a->Phases[0].Rules.push_back("extra");
    a->Level.Paths[0].Points.clear();
    a->Medals[2].Target = 99;
    auto b = GetCoopMission(1);
    EXPECT_EQ(b->Waves[0].Spawns.size(), 1u);
    EXPECT_EQ(b->Phases[0].Rules.size(), 2u);
    EXPECT_EQ(b->Level.Paths[0].Points.size(), 6u);
    EXPECT_EQ(b->Medals[2].Target, 1);
}

TEST_F(CoopMissions, StandardRows) {
    const auto rows = standardCoopDifficultyOverrides();
    ASSERT_EQ(rows.size(), 4u);
    // Rows follow the order of the difficulties. Normal holds 10000 in all four numeric columns.
    // Easy lowers the first two and raises the last two, while Hard and Extreme move each column
    // the opposite way.
    EXPECT_EQ(rows[0], (CoopDifficultyOverride{CoopDifficulty::Easy, "", 8500, 9000, 11500, 13000, false}));
    EXPECT_EQ(rows[1], (CoopDifficultyOverride{CoopDifficulty::Normal, "", 10000, 10000, 10000, 10000, false}));
    EXPECT_EQ(rows[2], (CoopDifficultyOverride{CoopDifficulty::Hard, "", 11000, 10500, 9250, 8500, false}));
    EXPECT_EQ(rows[3], (CoopDifficultyOverride{CoopDifficulty::Extreme, "", 12000, 11000, 8500, 7000, false}));
    // The two arguments reach only the third medal. The integrity target is fixed at 15, which
    // fits its text for missions that start with 20 lives: 20 - 5 = 15.
    const auto medals = standardCoopMedals("Text.", 7);
    EXPECT_EQ(medals[1],
              (CoopMedalDef{"integrity", "Integrity", "Finish without losing more than five core integrity.", 15}));
    EXPECT_EQ(medals[2], (CoopMedalDef{"duet", "Duet", "Text.", 7}));
}

TEST_F(CoopMissions, Transmissions) {
    // Rows are in the order the full list must return, briefing before outro for each operation.
    // Stage holds the operation number, not the act.
    struct Case { const char* id; TransmissionType type; int64_t stage; const char* label; AriaEmotion emotion; };
    const Case cases[] = {
        {"coop_op01_briefing", TransmissionType::Briefing, 1, "RAZU VOZEDAVE // OPERATION 01: OPEN CHANNEL",
         AriaEmotion::Explaining},
        {"coop_op01_outro", TransmissionType::Victory, 1, "RAZU VOZEDAVE // OPEN CHANNEL COMPLETE", AriaEmotion::Content},
        {"coop_op02_briefing", TransmissionType::Briefing, 2, "RAZU VOZEDAVE // OPERATION 02: RELAY RACE",
         AriaEmotion::Presenting},
        {"coop_op02_outro", TransmissionType::Victory, 2, "RAZU VOZEDAVE // RELAY RACE COMPLETE",
         AriaEmotion::Reassuring},
        {"coop_op03_briefing", TransmissionType::Briefing, 3, "RAZU VOZEDAVE // OPERATION 03: CROSSFADE",
         AriaEmotion::Resolute},
        {"coop_op03_outro", TransmissionType::Victory, 3, "RAZU VOZEDAVE // ACT I COMPLETE", AriaEmotion::Reassuring},
        {"coop_op04_briefing", TransmissionType::Briefing, 4, "RAZU VOZEDAVE // OPERATION 04: SWITCHYARD",
         AriaEmotion::Explaining},
        {"coop_op04_outro", TransmissionType::Victory, 4, "RAZU VOZEDAVE // SWITCHYARD COMPLETE", AriaEmotion::Content},
    };
    const auto all = AllCoopTransmissions();
    ASSERT_EQ(all.size(), std::size(cases));
    for (size_t i = 0; i < all.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.id);
        const Transmission* t = GetCoopTransmission(c.id);
        ASSERT_NE(t, nullptr);
        // Compares addresses, not contents: the list and the lookup by id must hand out the same
        // object.
        EXPECT_EQ(all[i], t);
        EXPECT_EQ(t->ID, c.id);
        EXPECT_EQ(t->Type, c.type);
        EXPECT_EQ(t->Stage, c.stage);
        EXPECT_EQ(t->Label, c.label);
        EXPECT_EQ(t->Emotion, c.emotion);
        EXPECT_FALSE(t->Text.empty());
    }
    // Ties the two tables together, since the ids stored in the authored missions must resolve to
    // real transmissions.
    for (CoopOperationID id = 1; id <= 4; ++id) {
        auto m = GetCoopMission(id);
        EXPECT_NE(GetCoopTransmission(m->BriefingID), nullptr);
        EXPECT_NE(GetCoopTransmission(m->OutroID), nullptr);
    }
    // Operations 5 to 12 already have briefing and outro ids, but the table covers only 1 to 4. A
    // caller that follows a mission's id must therefore be ready for null.
    EXPECT_EQ(GetCoopTransmission("coop_op05_briefing"), nullptr);
    EXPECT_EQ(GetCoopTransmission(""), nullptr);
}

}  // namespace
}  // namespace hw::data
