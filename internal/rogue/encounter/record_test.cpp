/*
 * Checks that a fight's configuration survives being written and read, and that bad input is
 * refused with a message naming the key. The first test fills a configuration with values that are
 * easy to lose, compares the decoded one with it, then repeats the null case with a default
 * configuration. The second runs a table of short JSON texts through the decoder.
 */
#include "internal/rogue/encounter/record.hpp"

#include <gtest/gtest.h>

#include <string>

namespace hw::rogue {
namespace {

TEST(EncounterRecord, CarriesTheFightWholeAndLeavesTheBriefingBehind) {
    std::vector<data::TowerID> towers{"hero_adagio", "slowing"};
    // The entry with no skills checks that an empty list inside a map is kept and not dropped.
    std::unordered_map<data::TowerID, std::vector<data::SkillID>> skills{{"slowing", {"s1", "s2"}}, {"pulse", {}}};
    std::unordered_map<data::TowerID, std::string> modes{{"slowing", "cryo"}};
    std::vector<AppliedMutation> mutations{{"slowing", 4}, {"hero_adagio", 9}};
    RunState run;
    run.Towers = {"hero_adagio", "slowing", "sniper"};
    run.Relics = {"signal_amp"};
    run.CrescendoBuff = 0.1 + 0.2;  // no short decimal: the bits must come back
    run.MotifCooldownBonus = 7.5;
    RogueEncounterConfig c;
    // The quotes in the name need escaping in JSON, and 1.0 / 3 has no exact decimal form, so both
    // would show a careless conversion.
    c.LevelDef.ID = 3, c.LevelDef.Name = "Grid \"Alpha\"", c.LevelDef.DifficultyMult = 1.0 / 3;
    c.LevelDef.Paths = {{{{300, 70}, {900, 500, data::SegType::Quad, 610.25, 333}, {1700, 540}}}};
    c.LevelDef.CorePosition = {1700, 540};
    c.LevelDef.Hazards = {{data::HazardType::EMPZone, 800, 400, 90}};
    // The second wave has no spawns and no bonus, so an empty array inside an array is covered
    // too.
    c.Waves = {{1, {{"basic", 6, 0.8, 0}, {"fast", 2, 0.5, 4}}, 25}, {2, {}, 0}};
    c.AllowedTowers = &towers, c.TowerSkills = &skills, c.TowerModes = &modes, c.Mutations = &mutations;
    c.ARIAAbilities = {{.Type = 4, .Name = "Reprise", .Cooldown = 90, .Duration = 5, .MutationID = "motif"}};
    c.StartLives = 17, c.StartCurrency = 240, c.CurrencyMult = 0.58, c.Difficulty = 1.0 / 3;
    c.WaveDifficultyPerWave = 0.07, c.ExtraRepriseUses = 1;
    c.RelicMods = RelicMods{};
    c.RelicMods->DamageMult = 1.08, c.RelicMods->ChainLightning = 2, c.RelicMods->WildDiceEnabled = true;
    c.EventMods = EventMods{.DamageMult = 0.9, .BonusCurrency = 30};
    c.BossEnemy = data::EnemyDef{.ID = "rogue_boss_1", .Name = "The Conductor", .Color = {255, 10, 0, 255},
                                 .Health = 9000.5, .IsBoss = true};
    c.BossEnemy->BossWeakness.WeakToTowers = {"sniper"};
    c.BossEnemy->BossWeakness.ShieldType = data::BossShieldType::RotatingBarrier;
    c.BossEnemy->BossWeakness.PhaseThresholds = {0.66, 0.33};
    c.RunState = &run;
    // The screen half and the autosave timer are given values here so that the checks for their
    // absence further down mean something.
    c.ScreenHalf = RogueScreenHalf{4, 2, 5, true, 3};
    c.AutoSaveTimer = 12;
    c.HeroXP = 420, c.UpgradeRangeMult = 1.05, c.UpgradeCooldownMult = 0.81, c.SecondWindAvailable = true;
    c.EmergencyShieldCharges = 2;
    c.AscensionMods = GetAscensionMods(3);
    c.HeatMods = GetHeatMods(5);
    c.Anomalies = {{"emp_lattice", 0.6}, {"surge_pricing", 1}};
    c.Contract = ContractInstance{"null_uplink", 1.5, 60};

    const std::string text = EncounterRecordJSON(c);
    auto back = DecodeEncounterRecord(text);
    ASSERT_TRUE(back) << back.error().Message();
    const RogueEncounterConfig& b = **back;
    // Writing the decoded configuration again must give the same text, which covers every recorded
    // field at once. A field missing from the key list would be absent from both texts and go
    // unnoticed, so the checks below compare values with the original directly.
    EXPECT_EQ(EncounterRecordJSON(b), text);
    EXPECT_EQ(b.LevelDef.Paths, c.LevelDef.Paths);
    EXPECT_EQ(b.LevelDef.Name, c.LevelDef.Name);
    EXPECT_EQ(b.Waves, c.Waves);
    EXPECT_EQ(b.BossEnemy, c.BossEnemy);
    EXPECT_EQ(b.RelicMods, c.RelicMods);
    EXPECT_EQ(b.AscensionMods, c.AscensionMods);
    EXPECT_EQ(b.HeatMods, c.HeatMods);
    EXPECT_EQ(b.Contract, c.Contract);
    // An exact comparison on purpose: the double has to come back bit for bit, not merely close.
    EXPECT_EQ(b.Difficulty, c.Difficulty);
    // The pointer is asserted first, because the next line dereferences it.
    ASSERT_NE(b.AllowedTowers, nullptr);
    EXPECT_EQ(*b.AllowedTowers, towers);
    ASSERT_NE(b.TowerSkills, nullptr);
    EXPECT_EQ(*b.TowerSkills, skills);
    ASSERT_NE(b.Mutations, nullptr);
    EXPECT_EQ(*b.Mutations, mutations);
    ASSERT_NE(b.RunState, nullptr);
    // The decoded run must be the record's own storage and not the caller's object.
    EXPECT_NE(b.RunState, &run);
    EXPECT_EQ(b.RunState->Towers, run.Towers);
    EXPECT_EQ(b.RunState->Relics, run.Relics);
    EXPECT_EQ(b.RunState->CrescendoBuff, run.CrescendoBuff);
    EXPECT_EQ(b.RunState->MotifCooldownBonus, run.MotifCooldownBonus);
    // A watched fight resumes nothing and saves nothing.
    EXPECT_FALSE(b.ScreenHalf);
    EXPECT_EQ(b.AutoSaveTimer, 0);

    // Null shared fields stay null.
    auto bare = DecodeEncounterRecord(EncounterRecordJSON(RogueEncounterConfig{}));
    ASSERT_TRUE(bare);
    EXPECT_EQ((*bare)->AllowedTowers, nullptr);
    EXPECT_EQ((*bare)->Mutations, nullptr);
    EXPECT_EQ((*bare)->RunState, nullptr);
    EXPECT_FALSE((*bare)->BossEnemy);
}

// Each case breaks one rule of the decoder, at the top level or deeper down. The message is
// searched for a fragment, so the rest of its wording is free to change.
TEST(EncounterRecord, RefusesWrongTypesAndIgnoresUnknownKeys) {
    const struct {
        const char* text;
        // For the text that does not parse, this holds just the prefix, since the remainder comes
        // from the JSON library. For wrong types it holds the innermost key: a bad X inside a
        // path's points is reported as "X", not as "LevelDef".
        const char* want;  // empty: read
    } cases[] = {
        {R"({"StartLives":3,"Later":{"x":1}})", ""},
        {"[1]", "rogue encounter: want an object, got array"},
        {"{", "rogue encounter: "},
        {R"({"StartLives":"3"})", "key \"StartLives\""},
        {R"({"LevelDef":{"Paths":[{"Points":[{"X":"a"}]}]}})", "key \"X\""},
        {R"({"BossEnemy":{"Color":{"R":300}}})", "key \"R\""},
        {R"({"SecondWindAvailable":1})", "key \"SecondWindAvailable\""},
        {R"({"TowerModes":["a"]})", "key \"TowerModes\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto r = DecodeEncounterRecord(c.text);
        if (std::string(c.want).empty()) {
            ASSERT_TRUE(r) << r.error().Message();
            // The known key next to the unknown one must still be read.
            EXPECT_EQ((*r)->StartLives, 3);
        } else {
            ASSERT_FALSE(r);
            EXPECT_NE(r.error().Message().find(c.want), std::string::npos) << r.error().Message();
        }
    }
}

}  // namespace
}  // namespace hw::rogue
