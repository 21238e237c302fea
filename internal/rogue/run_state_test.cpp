/*
 * Checks that a run survives saving and loading, that damaged records are repaired on load, and
 * that the rules for relics, towers, heat and node entry hold. Many tests start from startedRun,
 * turn it into a record, alter that record and compare the run FromSaveData returns.
 * throughProfile adds the real encoding and decoding where the file form matters. The position of
 * the restored generator is checked by comparing its next draw with that of a hand-built source
 * which went through the same map steps, so SetUp must install the seeded source first.
 */
#include <gtest/gtest.h>

#include "internal/core/testing/log_capture.hpp"

#include "internal/rogue/anomalies.hpp"
#include "internal/rogue/contracts.hpp"
#include "internal/rogue/directives.hpp"
#include "internal/rogue/run_state.hpp"
#include "internal/rogue/test_source.hpp"
#include "internal/save/decode.hpp"
#include "internal/save/encoder.hpp"
#include "internal/save/manager.hpp"

namespace hw::rogue {
namespace {

class RogueRun : public ::testing::Test {
protected:
    // Makes the generators that NewRunState and FromSaveData create draw like a
    // testing::SeededSource of the same seed, which the expected values rely on.
    void SetUp() override { testing::InstallSeededSource(); }

    // A run as the run start leaves it, with some play on it.
    static RunState startedRun(int64_t seed, ArchetypeID a) {
        RunState r = NewRunState(seed, a);
        // This extra draw shifts the stream, so the map built next differs from the one the seed
        // alone gives. A test can then tell a restored map from a regenerated one.
        r.RNG->Intn(1000);  // the run start draws before it builds the map
        NodeMap& m = r.Map.emplace(GenerateMap(*r.RNG));
        AssignEliteDirectives(&m, r.RNG.get(), a);
        AssignAnomalies(&m, r.RNG.get(), a);
        AssignContracts(&m, r.RNG.get(), a);
        r.AddTower("pulse");
        r.AddTower("hero_overture");
        r.AddSkill("pulse", "pulse_dmg_1");
        // Set directly rather than through AddRelic, so no lives change.
        r.Relics = {"signal_amp"};
        r.Cards = {"ov_first_chair"};
        r.Currency = 140;
        r.Heat = 7;
        r.HeatPeak = 9;
        r.SeenEvents["ev_one"] = true;
        r.ActiveContract = ContractInstance{"hardened_shell", 0.18, 53};
        r.LastResult = EncounterResult{true, 12, 40, 900, 31, 5};
        r.Mutations = {{"pulse", 3}};
        r.CurrentNodeID = m.Acts[0].Rows[0][0];
        m.Find(r.CurrentNodeID)->Visited = true;
        r.EventMods.DamageMult = 1.1;
        // Moves the live generator past the map steps, to a place a resumed run does not share.
        r.RNG->Intn(1000);
        return r;
    }

    // The record as the profile file carries it: encoded, then decoded.
    static save::RogueSaveData throughProfile(const save::RogueSaveData& rec) {
        save::PlayerData p = save::defaultPlayerData();
        p.ActiveRogueRun = rec;
        auto e = save::newProfileEncoder();
        auto bytes = e.encode(&p);
        EXPECT_TRUE(bytes.has_value());
        save::PlayerData back = save::defaultPlayerData();
        EXPECT_TRUE(save::decodePlayerData(*bytes, back).has_value());
        EXPECT_TRUE(back.ActiveRogueRun.has_value());
        return back.ActiveRogueRun.value_or(save::RogueSaveData{});
    }

    // The draw a resumed run makes first: the map steps on a fresh generator.
    static int64_t drawAfterMapSteps(int64_t seed, ArchetypeID a, bool contracts) {
        testing::SeededSource g(seed);
        NodeMap m = GenerateMap(g);
        AssignEliteDirectives(&m, &g, a);
        AssignAnomalies(&m, &g, a);
        if (contracts) AssignContracts(&m, &g, a);
        // The wide range makes an equal draw by chance very unlikely.
        return g.Intn(int64_t(1) << 40);
    }
};

TEST_F(RogueRun, NewRunDefaults) {
    RunState r = NewRunState(5, ArchetypeID::ADAGIO);
    EXPECT_EQ(r.CurrentNodeID, -1);
    EXPECT_EQ(r.Lives, 15);
    EXPECT_EQ(r.MaxLives, 15);
    EXPECT_FALSE(r.Map.has_value());
    EXPECT_TRUE(r.EventMods.IsNeutral());
    // An equal first draw shows that creating the run used up none of the generator.
    testing::SeededSource fresh(5);
    EXPECT_EQ(r.RNG->Intn(1 << 30), fresh.Intn(1 << 30));
}

TEST_F(RogueRun, SavedThroughTheProfileReloadsEqualWithTheStatedNextDraw) {
    for (auto a : {ArchetypeID::OVERTURE, ArchetypeID::CACOPHONY}) {
        RunState run = startedRun(987654321, a);
        save::RogueSaveData rec = run.ToSaveData();
        save::RogueSaveData loaded = throughProfile(rec);
        // Compares in three stages: the record after encoding, the record written again by the
        // loaded run, and the map itself.
        EXPECT_EQ(loaded, rec);
        RunState back = FromSaveData(loaded);
        EXPECT_EQ(back.ToSaveData(), rec);
        EXPECT_EQ(*back.Map, *run.Map);
        // The next draw is the one after a replay of the map steps, not the one the live run would
        // have made.
        EXPECT_EQ(back.RNG->Intn(int64_t(1) << 40), drawAfterMapSteps(987654321, a, true));
    }
}

TEST_F(RogueRun, SavedNodesAreInIDOrderAndShareNothing) {
    RunState run = startedRun(11, ArchetypeID::STACCATO);
    save::RogueSaveData rec = run.ToSaveData();
    ASSERT_TRUE(rec.Map && rec.Map->Nodes);
    for (size_t i = 1; i < rec.Map->Nodes->size(); ++i) EXPECT_LT((*rec.Map->Nodes)[i - 1].ID, (*rec.Map->Nodes)[i].ID);
    // Changing the run after saving shows that the record holds its own copy: the two towers from
    // startedRun.
    run.Towers.push_back("beam");
    EXPECT_EQ(rec.Towers->size(), 2u);
    // Visits are stored as a flag on each node, so the separate list stays absent.
    EXPECT_FALSE(rec.VisitedNodes.has_value());
}

TEST_F(RogueRun, EmptyCollectionsStayNullInTheRecordAndLoadEmpty) {
    RunState r = NewRunState(3, ArchetypeID::OVERTURE);
    save::RogueSaveData rec = r.ToSaveData();
    EXPECT_FALSE(rec.Towers || rec.Relics || rec.Cards || rec.Skills || rec.TowerModes || rec.SeenEvents || rec.Map);
    RunState back = FromSaveData(rec);
    EXPECT_TRUE(back.Towers.empty() && back.Skills.empty() && back.SeenEvents.empty());
    // Loading builds a map from the seed even though the record had none.
    ASSERT_TRUE(back.Map.has_value());
    EXPECT_EQ(back.MetaShards, 0);
}

TEST_F(RogueRun, LoadRepairsActHeatAndCounters) {
    struct Case {
        const char* name;
        int64_t act, heat, peak, currency, pity;
        int64_t wantAct, wantHeat, wantPeak, wantCurrency, wantPity;
    };
    // Columns follow Case: act, heat, peak, currency and pity as stored, then as expected. In the
    // first row heat 12 exceeds the stored peak of 9, so the peak is raised to 12; in the last, 2
    // to the power of 62 is cut to savedCounterCap.
    const Case cases[] = {
        {"won run", 4, 12, 9, 100, 2, 3, 12, 12, 100, 2},
        {"hot", 1, 99, 35, 0, 0, 1, 30, 30, 0, 0},
        {"negative", -2, -4, -1, -50, -3, 0, 0, 0, 0, 0},
        {"huge", 2, 5, 6, int64_t(1) << 62, int64_t(1) << 62, 2, 5, 6, savedCounterCap, savedCounterCap},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        save::RogueSaveData rec = NewRunState(9, ArchetypeID::OVERTURE).ToSaveData();
        rec.Act = c.act, rec.Heat = c.heat, rec.HeatPeak = c.peak, rec.Currency = c.currency, rec.CardRarePity = c.pity;
        RunState r = FromSaveData(rec);
        EXPECT_EQ(r.Act, c.wantAct);
        EXPECT_EQ(r.Heat, c.wantHeat);
        EXPECT_EQ(r.HeatPeak, c.wantPeak);
        EXPECT_EQ(r.Currency, c.wantCurrency);
        EXPECT_EQ(r.CardRarePity, c.wantPity);
    }
    RunState hot = NewRunState(9, ArchetypeID::OVERTURE);
    // Written past AddHeat, so the heat is above the cap; saving has to cut 35 to 30.
    hot.Heat = 35;
    EXPECT_EQ(hot.ToSaveData().Heat, 30);
}

// A hand-damaged run in the profile loads repaired, the rest of its values as saved.
TEST_F(RogueRun, LoadRepairsADamagedRun) {
    const RunState run = startedRun(4242, ArchetypeID::ADAGIO);
    const save::RogueSaveData good = run.ToSaveData();
    const int64_t firstNode = run.Map->Acts[0].Rows[0][0];
    // Both steps are plain function pointers, so the lambdas cannot capture anything; the
    // undamaged run is handed in as saved.
    struct Case {
        const char* name;
        void (*damage)(save::RogueSaveData&);
        void (*check)(const RunState&, const RunState& saved);
    };
    const Case cases[] = {
        {"a node the map lacks", [](save::RogueSaveData& r) { r.CurrentNodeID = 9999; },
         [](const RunState& r, const RunState&) {
             // Back at -1, the run may enter row 0 again and is not stuck.
             EXPECT_EQ(r.CurrentNodeID, -1);
             EXPECT_TRUE(r.CanEnterNode(r.Map->Acts[0].Rows[0][0]));
         }},
        {"negative lives and ceiling", [](save::RogueSaveData& r) { r.Lives = -4, r.MaxLives = -9; },
         [](const RunState& r, const RunState&) {
             EXPECT_EQ(r.Lives, 1);
             EXPECT_EQ(r.MaxLives, 1);
         }},
        {"lives above the ceiling", [](save::RogueSaveData& r) { r.Lives = 40, r.MaxLives = 20; },
         [](const RunState& r, const RunState&) {
             EXPECT_EQ(r.Lives, 40);
             EXPECT_EQ(r.MaxLives, 20);
         }},
        {"negative credits and result", [](save::RogueSaveData& r) { r.Currency = -300, r.LastResult->LivesRemaining = -2; },
         [](const RunState& r, const RunState&) {
             EXPECT_EQ(r.Currency, 0);
             EXPECT_EQ(r.LastResult->LivesRemaining, 0);
         }},
        {"an archetype and ascension out of range", [](save::RogueSaveData& r) { r.Archetype = 42, r.AscensionLevel = 900; },
         [](const RunState& r, const RunState&) {
             EXPECT_EQ(r.Archetype, ArchetypeID::OVERTURE);
             EXPECT_EQ(r.AscensionLevel, maxAscension);
         }},
        {"links to nodes the map lacks",
         [](save::RogueSaveData& r) {
             (*r.Map->Nodes)[0].Children->push_back(7777);
             (*r.Map->Acts[1].Rows)[0]->push_back(8888);
         },
         [](const RunState& r, const RunState& saved) { EXPECT_EQ(*r.Map, *saved.Map); }},
        {"too-long lists",
         [](save::RogueSaveData& r) {
             // Relics and towers are reduced to distinct IDs and come back as they were, whereas
             // cards, skills and mutations allow repeats and are cut to 256. Layout tags are cut
             // from the front, so the newest one survives.
             r.Relics->insert(r.Relics->end(), 100000, "signal_amp");
             r.Towers->insert(r.Towers->end(), 5000, "pulse");
             r.Cards->insert(r.Cards->end(), 100000, "ov_first_chair");
             r.Mutations->insert(r.Mutations->end(), 100000, save::SavedAppliedMutation{"pulse", 3});
             (*r.Skills)["pulse"]->insert((*r.Skills)["pulse"]->end(), 100000, "pulse_dmg_1");
             r.RecentLayoutTags.emplace(100000, "old");
             r.RecentLayoutTags->push_back("latest");
         },
         [](const RunState& r, const RunState& saved) {
             EXPECT_EQ(r.Relics, saved.Relics);  // each relic once
             EXPECT_EQ(r.Towers, saved.Towers);
             EXPECT_EQ(r.Skills.at("pulse").size(), savedListCap);
             EXPECT_EQ(r.Cards.size(), savedListCap);
             EXPECT_EQ(r.Mutations.size(), savedListCap);
             EXPECT_EQ(r.RecentLayoutTags.size(), savedListCap);
             EXPECT_EQ(r.RecentLayoutTags.back(), "latest");
         }},
        {"a map too large to be a run's",
         [](save::RogueSaveData& r) { r.Map->Nodes->resize(savedMapNodeCap + 1, r.Map->Nodes->back()); },
         [](const RunState& r, const RunState&) {
             // One node above the cap makes the loader discard the stored map: savedMapNodeCap + 1
             // = 1025.
             EXPECT_GT(r.Map->Size(), 0u);  // the seed's own map
             EXPECT_LE(r.Map->Size(), savedMapNodeCap);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        save::RogueSaveData rec = good;
        c.damage(rec);
        RunState r = FromSaveData(throughProfile(rec));
        c.check(r, run);
        // What was not damaged loads as saved.
        EXPECT_EQ(r.Seed, run.Seed);
        EXPECT_EQ(r.Heat, run.Heat);
        EXPECT_EQ(r.SeenEvents, run.SeenEvents);
        EXPECT_TRUE(r.Map->Find(firstNode));
    }
}

// What a run file holds wrongly is repaired with a word for each: the file
// and the field, the value dropped or clamped; the rest loads as saved.
TEST_F(RogueRun, LoadNamesEachRepairWithTheFileAndField) {
    const RunState run = startedRun(4242, ArchetypeID::ADAGIO);
    save::RogueSaveData rec = run.ToSaveData();
    rec.Towers->push_back("tower_nobody");
    rec.Relics->push_back("relic_nobody");
    rec.Lives = -4, rec.Currency = -300, rec.Act = 9, rec.CurrentNodeID = 9999;
    // Has to exist before the load, as it collects the lines logged during it.
    hw::testing::LogCapture logs;
    RunState r = FromSaveData(throughProfile(rec), "profile_2.json");
    EXPECT_EQ(r.Towers, *rec.Towers) << "the unknown tower is kept, without effect";
    EXPECT_EQ(r.Relics, *rec.Relics) << "the unknown relic is kept, without effect";
    EXPECT_EQ(r.Lives, 1);
    EXPECT_EQ(r.Currency, 0);
    EXPECT_EQ(r.Act, 3);
    // The current_node text is just the start of the logged line, which goes on to say what was
    // used instead; each line must appear once.
    for (const char* line : {"[ROGUE] profile_2.json: active_rogue_run.lives -4 is out of range, taken as 1",
                             "[ROGUE] profile_2.json: active_rogue_run.currency -300 is out of range, taken as 0",
                             "[ROGUE] profile_2.json: active_rogue_run.act 9 is out of range, taken as 3",
                             "[ROGUE] profile_2.json: active_rogue_run.current_node 9999 names no node"})
        EXPECT_EQ(logs.count(line), 1u) << line;
    const save::RogueSaveData back = r.ToSaveData();
    EXPECT_EQ(*back.Towers, *rec.Towers) << "what this build lacks is written back";
    EXPECT_EQ(*back.Relics, *rec.Relics);
    // Unknown IDs are kept, so nothing about them may be logged.
    EXPECT_FALSE(logs.Has("names no tower") || logs.Has("names no relic"));
}

TEST_F(RogueRun, SavedRolesAreNormalised) {
    RunState run = startedRun(21, ArchetypeID::ADAGIO);
    save::RogueSaveData rec = run.ToSaveData();
    // Puts in a role that no fight has and one that does not belong to an event; loading gives the
    // default for the kind instead, standard for fights and empty for events.
    for (auto& n : *rec.Map->Nodes) {
        if (n.Type == int64_t(NodeType::COMBAT)) n.PathRole = "bogus";
        if (n.Type == int64_t(NodeType::EVENT)) n.PathRole = "air";
    }
    RunState back = FromSaveData(rec);
    for (const Node& n : back.Map->AllNodes()) {
        if (n.Type == NodeType::COMBAT) { EXPECT_EQ(n.PathRole, "standard"); }
        if (n.Type == NodeType::EVENT) { EXPECT_EQ(n.PathRole, ""); }
    }
}

TEST_F(RogueRun, RecordWithoutDirectivesTakesTheSeeds) {
    RunState run = startedRun(31, ArchetypeID::CRESCENDO);
    save::RogueSaveData rec = run.ToSaveData();
    // Makes the record look like an older one: no directives at all, since a single one left would
    // stop the loader from filling in the rest.
    for (auto& n : *rec.Map->Nodes) {
        n.EliteDirective.reset();
        // Older records had elites as plain fights.
        if (n.Type == int64_t(NodeType::ELITE)) n.Type = int64_t(NodeType::COMBAT);
    }
    RunState back = FromSaveData(rec);
    // The seed's map: the run drew before it built its own, so the two differ;
    // every restored node takes the directive of the seed's node of its ID.
    testing::SeededSource g(31);
    // Repeats the loader's first two steps on an equal source to learn which directives to expect.
    NodeMap seedMap = GenerateMap(g);
    AssignEliteDirectives(&seedMap, &g, ArchetypeID::CRESCENDO);
    // Counted so that the test cannot pass without a single directive copied.
    int64_t copied = 0;
    for (const Node& n : back.Map->AllNodes()) {
        const Node* s = seedMap.Find(n.ID);
        if (s && s->EliteDirective) {
            EXPECT_EQ(n.EliteDirective, s->EliteDirective) << n.ID;
            ++copied;
        } else {
            EXPECT_FALSE(n.EliteDirective.has_value()) << n.ID;
        }
    }
    EXPECT_GT(copied, 0);

    // A record that keeps any directive keeps exactly its own.
    save::RogueSaveData kept = run.ToSaveData();
    // Clears just the first directive found. As others remain, the loader must leave that node
    // bare and not refill it from the seed.
    int64_t cleared = -1;
    for (auto& n : *kept.Map->Nodes)
        if (cleared < 0 && n.EliteDirective) n.EliteDirective.reset(), cleared = n.ID;
    RunState back2 = FromSaveData(kept);
    EXPECT_FALSE(back2.Map->Find(cleared)->EliteDirective.has_value());
}

TEST_F(RogueRun, RecordWithoutMapRegeneratesAndMarksTheVisitedNodes) {
    save::RogueSaveData rec = NewRunState(77, ArchetypeID::OVERTURE).ToSaveData();
    rec.VisitedNodes = std::vector<int64_t>{0, 5, 100000};
    RunState r = FromSaveData(rec);
    ASSERT_TRUE(r.Map.has_value());
    testing::SeededSource g(77);
    NodeMap want = GenerateMap(g);
    AssignEliteDirectives(&want, &g, ArchetypeID::OVERTURE);
    AssignAnomalies(&want, &g, ArchetypeID::OVERTURE);
    AssignContracts(&want, &g, ArchetypeID::OVERTURE);
    ASSERT_NE(want.Find(0), nullptr);
    ASSERT_NE(want.Find(5), nullptr);
    want.Find(0)->Visited = want.Find(5)->Visited = true;  // 100000 names no node
    EXPECT_EQ(*r.Map, want);
    // Both sources went through all four map steps, so their next draws agree as well.
    EXPECT_EQ(r.RNG->Intn(int64_t(1) << 40), g.Intn(int64_t(1) << 40));
}

TEST_F(RogueRun, ResumeWithoutContractsSkipsTheirDraws) {
    RunState run = startedRun(41, ArchetypeID::STACCATO);
    save::RogueSaveData rec = run.ToSaveData();
    for (auto& n : *rec.Map->Nodes) n.Contracts.reset();
    RunState back = FromSaveData(rec);
    // false leaves out the contract step, as the loader does for a record without contracts.
    EXPECT_EQ(back.RNG->Intn(int64_t(1) << 40), drawAfterMapSteps(41, ArchetypeID::STACCATO, false));
}

TEST_F(RogueRun, RelicsTowersAndSkills) {
    RunState r = NewRunState(1, ArchetypeID::OVERTURE);
    // 13 + 3 = 16 is cut to the ceiling of 15.
    r.Lives = 13;
    r.AddRelic("patch_kit");  // +3 lives, within the ceiling
    EXPECT_EQ(r.Lives, 15);
    r.AddRelic("shield_gen");  // ceiling +5
    EXPECT_EQ(r.MaxLives, 20);
    EXPECT_EQ(r.Lives, 15);
    // By now there is room to heal, 15 of 20, so unchanged lives show that a repeated relic gives
    // nothing.
    r.AddRelic("patch_kit");
    EXPECT_EQ(r.Relics.size(), 2u);
    r.AddRelic("no_such_relic");
    EXPECT_EQ(r.Relics.size(), 3u);
    EXPECT_EQ(r.Lives, 15);

    RunState g = NewRunState(1, ArchetypeID::OVERTURE);
    // Low enough for the penalty to go past zero: 2 - 3 = -1, which is raised to 1, and lives
    // follow.
    g.MaxLives = 2;
    g.Lives = 2;
    g.AddRelic("glass_cannon");  // ceiling -3
    EXPECT_EQ(g.MaxLives, 1);
    EXPECT_EQ(g.Lives, 1);

    r.AddTower("pulse");
    r.AddTower("pulse");
    EXPECT_EQ(r.Towers.size(), 1u);
    EXPECT_TRUE(r.HasTower("pulse"));
    EXPECT_FALSE(r.HasTower("puls"));
    r.AddSkill("pulse", "x");
    r.AddSkill("pulse", "x");
    EXPECT_EQ(r.Skills["pulse"], (std::vector<std::string>{"x", "x"}));  // no duplicate check
    EXPECT_EQ(FromSaveData(r.ToSaveData()).Skills["pulse"].size(), 2u);  // and a resume keeps both
}

TEST_F(RogueRun, OnlyRowZeroOfTheCurrentActBeforeTheFirstNode) {
    RunState r = startedRun(51, ArchetypeID::OVERTURE);
    // startedRun already stands on a node; -1 puts the run back before its first one.
    r.CurrentNodeID = -1;
    const NodeMap& m = *r.Map;
    for (int64_t act = 0; act < 4; ++act) {
        r.Act = act;
        // Tries row 0 of every act against each current act: only the matching pair may be
        // entered.
        for (int64_t a = 0; a < 4; ++a)
            for (int64_t id : m.Acts[size_t(a)].Rows[0]) EXPECT_EQ(r.CanEnterNode(id), a == act) << act << " " << id;
        EXPECT_FALSE(r.CanEnterNode(m.Acts[size_t(act)].Rows[1][0]));
    }
    r.Act = 0;
    r.CurrentNodeID = m.Acts[0].Rows[0][0];
    for (int64_t child : m.Find(r.CurrentNodeID)->Children) EXPECT_TRUE(r.CanEnterNode(child));
    // A neighbour in the same row is no child of the current node, so it is out of reach.
    EXPECT_FALSE(r.CanEnterNode(m.Acts[0].Rows[0][1]));
}

TEST_F(RogueRun, HeatAddAndVent) {
    struct Case {
        const char* name;
        int64_t heat, peak, add, vent;
        int64_t wantHeat, wantPeak, wantReturn;
    };
    // The huge amount would overflow if it were added as it is. Filling from 10 returns 20 and
    // draining from 10 returns 10, the change that really took place; for 28 + 5 that is 2.
    // Venting leaves the peak alone.
    const Case cases[] = {
        {"add to cap", 28, 28, 5, 0, 30, 30, 2},        {"add zero", 4, 4, 0, 0, 4, 4, 0},
        {"add negative", 4, 6, -3, 0, 4, 6, 0},         {"vent to floor", 1, 5, 0, 3, 0, 5, 1},
        {"vent huge", 10, 10, 0, INT64_MAX, 0, 10, 10}, {"add huge", 10, 10, INT64_MAX, 0, 30, 30, 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RunState r = NewRunState(1, ArchetypeID::OVERTURE);
        r.Heat = c.heat, r.HeatPeak = c.peak;
        // A nonzero vent selects VentHeat; otherwise add is tried, even when it is 0 or negative.
        int64_t got = c.vent ? r.VentHeat(c.vent) : r.AddHeat(c.add);
        EXPECT_EQ(got, c.wantReturn);
        EXPECT_EQ(r.Heat, c.wantHeat);
        EXPECT_EQ(r.HeatPeak, c.wantPeak);
    }
}

}  // namespace
}  // namespace hw::rogue
