/*
 * Checks the tower and enemy tables, the registry of generated enemies, the seeded random numbers
 * and the JSON text. Most tests share the tables that Init loads once for the suite; the random
 * number test needs none of them. The registry test is the one that changes shared state, and it
 * removes what it added before it ends.
 */
#include <gtest/gtest.h>

#include "internal/data/data.hpp"
#include "internal/data/enemies.hpp"
#include "internal/data/rng.hpp"
#include "internal/data/towers.hpp"

namespace hw::data {
namespace {

class DataTables : public ::testing::Test {
protected:
    static void SetUpTestSuite() { Init(); }
};

TEST_F(DataTables, TowerRows) {
    struct Case {
        const char* id;
        double damage, range, fireRate;
        int64_t cost, up3, unlock;
        ShapeType shape;
    };
    const Case cases[] = {
        {"pulse", 38, 200, 1.5, 50, 80, 2, ShapeType::Triangle},
        {"sniper", 200, 500, 0.25, 150, 225, 16, ShapeType::Rectangle},
        {"tempo", 0, 175, 0, 130, 125, 46, ShapeType::WaveEmitter},
        {"sentinel", 45, 200, 0, 130, 190, 38, ShapeType::Sentinel},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        const TowerDef* t = GetTower(c.id);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->Damage, c.damage);
        EXPECT_EQ(t->Range, c.range);
        EXPECT_EQ(t->FireRate, c.fireRate);
        EXPECT_EQ(t->Cost, c.cost);
        // The third upgrade is at index 2; for pulse the full row is 30, 50, 80.
        EXPECT_EQ(t->UpgradeCost[2], c.up3);
        EXPECT_EQ(t->UnlockLevel, c.unlock);
        EXPECT_EQ(t->Shape, c.shape);
        EXPECT_EQ(t->UnlockCost, 0);
        EXPECT_EQ(t->Color.A, 255);
    }
    const TowerDef* m = GetTower("missile");
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(m->OnlyTargetFlying);
    EXPECT_TRUE(m->CanTargetFlying);
    EXPECT_EQ(m->SplashRadius, 1);
}

TEST_F(DataTables, UnknownIdentifiers) {
    EXPECT_EQ(GetTower(""), nullptr);
    EXPECT_EQ(GetTower("nope"), nullptr);
    // The number lookups answer 0 for an unknown tower, so a caller who must tell the difference
    // has to ask GetTower for null.
    EXPECT_EQ(GetTowerUnlockCost("nope"), 0);
    EXPECT_EQ(GetTowerUnlockLevel("nope"), 0);
    EXPECT_FALSE(IsHeroTower("nope"));
    EXPECT_EQ(GetEnemy("nope"), nullptr);
}

TEST_F(DataTables, TargetModeNames) {
    EXPECT_EQ(Name(TargetMode::Default), "DEFAULT");
    EXPECT_EQ(Name(TargetMode::Shielded), "SHIELDED");
    // Values below and above the named modes both get a text, so a bad cast can still be printed.
    EXPECT_EQ(Name(static_cast<TargetMode>(-2)), "UNKNOWN");
    EXPECT_EQ(Name(static_cast<TargetMode>(9)), "UNKNOWN");
}

TEST_F(DataTables, EnemyRows) {
    const EnemyDef* boss = GetEnemy("boss");
    ASSERT_NE(boss, nullptr);
    // The row with the ID "boss" isn't flagged as a boss and has no boss name, so a check for
    // bosses must use IsBoss and not the ID.
    EXPECT_FALSE(boss->IsBoss);
    EXPECT_TRUE(boss->BossName.empty());
    EXPECT_EQ(GetEnemy("swarm")->SpawnCost, 0);
    EXPECT_EQ(GetEnemy("spawner")->SpawnOnDeath, "swarm");
    EXPECT_EQ(GetEnemy("spawner")->SpawnOnDeathCount, 8);
    for (const char* id : {"flying", "mirage", "bulwark"}) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(GetEnemy(id)->IsFlying);
        EXPECT_EQ(GetEnemy(id)->FlightPattern, FlightPattern::Straight);
    }
    EXPECT_EQ(GetEnemy("harrier")->FlightPattern, FlightPattern::Dart);
    EXPECT_EQ(GetEnemy("relay")->FlightPattern, FlightPattern::Relay);
    EXPECT_EQ(GetEnemy("bomber")->FlightPattern, FlightPattern::Bombing);
    EXPECT_EQ(GetEnemy("hive")->FlightPattern, FlightPattern::Escort);
    EXPECT_EQ(GetEnemy("carrier")->SpawnMinionTypes, std::vector<EnemyID>{"flying"});
    EXPECT_EQ(GetEnemy("leech")->AuraType, AuraType::Drain);
    EXPECT_EQ(GetEnemy("leech")->AuraValue, 0.4);
    EXPECT_EQ(GetEnemy("commander")->Counter.find("\u2014") != std::string::npos, true);
}

TEST_F(DataTables, GeneratedEnemiesNeverReplaceAuthoredOnes) {
    auto gen = std::make_shared<EnemyDef>();
    gen->ID = "gen_test_1";
    gen->IsBoss = true;
    // The returned pointer is the record now held under the ID, which need not be the one passed
    // in, as the "basic" case below shows.
    const EnemyDef* held = RegisterGeneratedEnemy(gen);
    EXPECT_EQ(held, gen.get());
    EXPECT_EQ(GetEnemy("gen_test_1"), gen.get());

    // A second record under the same ID takes the place; removing the first
    // then leaves the second in place.
    auto again = std::make_shared<EnemyDef>(*gen);
    again->Health = 5;
    EXPECT_EQ(RegisterGeneratedEnemy(again), again.get());
    // Removal goes by address and not by ID. The test still owns the first record, so its pointer
    // stays valid after it was replaced.
    EXPECT_FALSE(UnregisterGeneratedEnemy(gen.get()));
    EXPECT_EQ(GetEnemy("gen_test_1"), again.get());
    EXPECT_TRUE(UnregisterGeneratedEnemy(again.get()));
    EXPECT_EQ(GetEnemy("gen_test_1"), nullptr);

    auto clash = std::make_shared<EnemyDef>();
    clash->ID = "basic";
    const EnemyDef* basic = GetEnemy("basic");
    // An authored ID wins: the new record is refused and the caller gets the authored one back.
    EXPECT_EQ(RegisterGeneratedEnemy(clash), basic);
    EXPECT_EQ(GetEnemy("basic"), basic);
    // Authored rows can't be removed, even with their own address.
    EXPECT_FALSE(UnregisterGeneratedEnemy(basic));
}

TEST(SeededRNG, StepsAndEdges) {
    seededRNG r = newSeededRNG(0);
    // A bound of zero or less returns 0 without a step, so the state stays as it was.
    EXPECT_EQ(r.Intn(0), 0);
    EXPECT_EQ(r.Intn(-3), 0);
    EXPECT_EQ(r.State, 0u);
    // One step from 0 is the increment itself.
    int64_t want = static_cast<int64_t>(1442695040888963407ULL >> 33) % 1000;
    EXPECT_EQ(r.Intn(1000), want);
    EXPECT_EQ(r.State, 1442695040888963407ULL);
    seededRNG neg = newSeededRNG(-1);
    // The seed is reinterpreted as unsigned, so -1 becomes a state with all bits set.
    EXPECT_EQ(neg.State, ~0ULL);
}

}  // namespace
}  // namespace hw::data

namespace hw::data {
namespace {

TEST_F(DataTables, TowerOrderAndJSON) {
    ASSERT_EQ(TowerOrder().size(), 21u);
    for (const TowerID& id : TowerOrder()) EXPECT_NE(GetTower(id), nullptr) << id;
    std::string j = TowerDefJSON(*GetTower("pulse"));
    // Matching the start of the text pins the field order as well: ID comes first, then Name.
    EXPECT_TRUE(j.starts_with(R"({"ID":"pulse","Name":"Pulse Emitter",)")) << j;
    EXPECT_NE(j.find(R"("Color":{"R":0,"G":255,"B":255,"A":255})"), std::string::npos);
    EXPECT_NE(j.find(R"("UpgradeCost":[30,50,80])"), std::string::npos);
    std::string e = EnemyDefJSON(*GetEnemy("basic"));
    // An empty list is written as null and not as [], also inside nested records.
    EXPECT_NE(e.find(R"("SpawnMinionTypes":null)"), std::string::npos);
    EXPECT_NE(e.find(R"("BossWeakness":{"WeakToTowers":null,)"), std::string::npos);
}

TEST_F(DataTables, EnemyTableSize) {
    // 22 enemies, 7 campaign and 2 maze bosses and the placeholder, plus any
    // generated boss a test left behind.
    size_t authored = 0;
    // The sum is 22 + 7 + 2 + 1 = 32. Only IDs starting with "gen_test" are skipped, so a test
    // that leaves a record under another ID would raise it.
    ForEachEnemy([&](const EnemyDef& d) { authored += !d.ID.starts_with("gen_test"); });
    EXPECT_EQ(authored, 32u);
}

}  // namespace
}  // namespace hw::data
