/*
 * Exercises the run's relics, anomalies, contract, mutations and shield charges against a real
 * scene, mostly by calling one hook at a time and comparing the world before and after. The
 * fixture enters an encounter from an edited configuration, and a test then sets counters, enemies
 * or towers by hand and reads back lives, credits, damage or timers. Because an entry rebuilds the
 * fight, table tests enter again for their cases, and baselines are taken after the entry. Tests
 * of random effects copy the simulation generator beforehand and replay the expected draws on the
 * copy. The later tests run whole fights through the scene's update, to compare digests, replays
 * and what the run is left with.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "internal/scenes/gameplay/aria/aria.hpp"
#include "internal/scenes/gameplay/commands/submit.hpp"
#include "internal/scenes/gameplay/input/commands.hpp"
#include "internal/scenes/gameplay/replay/record.hpp"
#include "internal/scenes/gameplay/world/enemy_side.hpp"
#include "internal/scenes/gameplay/rogue/fight.hpp"
#include "internal/scenes/gameplay/rogue/rig_test.hpp"
#include "internal/scenes/gameplay/towers/tower.hpp"
#include "internal/scenes/gameplay/towers/tower_commands.hpp"
#include "internal/scenes/gameplay/world/projectile_admission.hpp"

namespace hw::gameplay {
namespace {

// Drives one scene for the whole test, so campaign entries can follow a fight on the same object.
// The hooks take a room, and the tests hand them the scene itself, which converts.
struct rogueFight : rogueEntry {
    Scene& s = enc.scene;
    World& w() { return SceneDoor::world(s); }
    rogueState& r() { return SceneDoor::modes(s).rogue; }

    // Starts from a fresh configuration on each call, so edits of an earlier case do not leak into
    // the next. The edit has to come before the entry: the encounter is set up from what is passed
    // then.
    void enterWith(const std::function<void(rogue::RogueEncounterConfig&)>& f) {
        rogue::RogueEncounterConfig c = config();
        f(c);
        enter(c);
    }
    // Creates the relic set before the callback runs, so even an empty callback gives a fight that
    // has relics at their defaults. That differs from entering with a configuration whose relic
    // set is absent.
    void enterWithRelics(const std::function<void(rogue::RelicMods&)>& f) {
        enterWith([&](rogue::RogueEncounterConfig& c) {
            c.RelicMods.emplace();
            f(*c.RelicMods);
        });
    }
    // An enemy at the core leaves the live list, as the enemy phase takes it off.
    void leak(Enemy* e) {
        // Takes the pointer off the list and leaves the enemy itself alone, so it can still be
        // handed to the leak handler below.
        std::erase(w().enemies, e);
        s.handleEnemyReachedCore(e);
    }
    // The numbers on screen, with what was posted taken first.
    combatMarks& shown() {
        // Numbers are first posted to the world and then taken over by the presentation. Taking
        // them here means that clearing the result also drops what was still waiting, and a later
        // read sees what came after.
        combatMarks& m = SceneDoor::presentation(s).marks;
        takeDamageNumbers(w(), m);
        return m;
    }
    // The newest number sits at the back; an empty list answers with an empty string, which the
    // tables use for "no banner expected".
    std::string lastBanner() {
        const combatMarks& m = shown();
        return m.numbers.empty() ? "" : std::string(m.numbers.back()->Text());
    }
};

TEST_F(rogueFight, AnomalyAndContractFactors) {
    // The five factors stand in the order in which the loop below checks them. Anomalies and
    // contract are separate inputs, so an id that belongs to one can be tried in the place of the
    // other.
    struct Case {
        const char* name;
        std::vector<rogue::AnomalyInstance> anomalies;
        std::optional<rogue::ContractInstance> contract;
        double cost, currency, cooldown, uplink, range;
    };
    // Tariff 0.6 gives 1 + 0.6 / 2 = 1.3, while 5 would give 3.5 and is held at 1.5. Debt 0.5
    // gives 1.5, and a second debt entry of 2 changes nothing. Surge stays at 1 here because no
    // enemy is on the field.
    const Case cases[] = {
        {"none", {}, {}, 1, 1, 1, 1, 1},
        {"surge 0.5 between waves", {{"surge_pricing", 0.5}}, {}, 1, 1, 1, 1, 1},
        {"tariff 0.6", {{"salvage_tariff", 0.6}}, {}, 1, 1.3, 1, 1, 1},
        {"tariff 5 caps at 1.5", {{"salvage_tariff", 5}}, {}, 1, 1.5, 1, 1, 1},
        {"debt negative is none", {{"cooldown_debt", -2}}, {}, 1, 1, 1, 1, 1},
        {"debt 0.5, the first entry wins", {{"cooldown_debt", 0.5}, {"cooldown_debt", 2}}, {}, 1, 1, 1.5, 1, 1},
        {"uplink 7 caps at 3", {}, rogue::ContractInstance{"null_uplink", 7, 0}, 1, 1, 1, 3, 1},
        {"narrow band 0.9", {}, rogue::ContractInstance{"narrow_band", 0.9, 0}, 1, 1, 1, 1, 0.25},
        {"a contract named as an anomaly", {{"narrow_band", 0.5}}, {}, 1, 1, 1, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        enterWith([&](rogue::RogueEncounterConfig& cfg) {
            cfg.Anomalies = c.anomalies;
            cfg.Contract = c.contract;
        });
        // Made after the entry so that it reads this case's encounter.
        const rogueEncounterRoomView v(s);
        EXPECT_DOUBLE_EQ(rogueAnomalyTowerCostMult(v), c.cost);
        EXPECT_DOUBLE_EQ(rogueAnomalyCurrencyMult(v), c.currency);
        EXPECT_DOUBLE_EQ(rogueAnomalyCooldownMult(v), c.cooldown);
        EXPECT_DOUBLE_EQ(rogueContractARIACooldownMult(v), c.uplink);
        EXPECT_DOUBLE_EQ(rogueContractTowerRangeMult(v), c.range);
    }
}

// The Nexus Shard's share raises ARIA's hits and its damage over time.
TEST_F(rogueFight, NexusShardRaisesARIAsDamage) {
    // 0 is the control that must leave ARIA's damage alone; 0.6 must give 160 for the direct hit
    // and 80 for the timed one.
    for (double mult : {0.0, 0.6}) {
        SCOPED_TRACE(mult);
        enterWithRelics([&](rogue::RelicMods& m) { m.NexusARIAMult = mult; });
        ASSERT_TRUE(s.Update().has_value());
        Enemy* e = spawn(500, 500, 10000);
        ASSERT_NE(e, nullptr);
        EXPECT_NEAR(applyARIADirectDamage(w(), e, nullptr, 100), 100 * (1 + mult), 1e-9);
        // The damage over time is a rate and a step: 100 per second over 0.5 s is 50 before the
        // relic's factor.
        EXPECT_NEAR(applyARIADPSDamage(w(), e, nullptr, 100, 0.5), 50 * (1 + mult), 1e-9);
    }
}

TEST_F(rogueFight, SurgePricingRaisesPricesWhileAWaveRuns) {
    // 0.5 lies under the cap and gives a factor of 1.5; 5 lies over it and gives 3, the same as an
    // intensity of 2 would.
    for (double i : {0.5, 5.0}) {
        SCOPED_TRACE(i);
        enterWith([&](rogue::RogueEncounterConfig& c) { c.Anomalies = {{"surge_pricing", i}}; });
        const data::TowerDef* pulse = data::GetTower("pulse");
        // Read while the field is empty, so it is the price without the surge. The spawn that
        // follows is what makes the wave count as running.
        const int64_t base = s.modifiedTowerCost(pulse);
        spawn(500, 500, 100);
        // The surged price is rounded up: a base of 33 at intensity 0.5 comes to 49.5 and costs
        // 50.
        EXPECT_EQ(s.modifiedTowerCost(pulse), int64_t(std::ceil(double(base) * (i > 2 ? 3 : 1 + i))));
    }
    // Outside a run the price never moves.
    rogue::RogueEncounterConfig c = config();
    c.Anomalies = {{"surge_pricing", 1}};
    enter(c);
    // Also taken on an empty field, so the campaign price below is compared with an unsurged one.
    const int64_t fightPrice = s.modifiedTowerCost(data::GetTower("pulse"));
    s.SetMode(ModeCampaign);
    s.OnEnter();
    spawn(500, 500, 100);
    // At most, not equal: the campaign may price the tower lower, but the enemy on the field must
    // not push it above the fight's plain price.
    EXPECT_LE(s.modifiedTowerCost(data::GetTower("pulse")), fightPrice);
    EXPECT_DOUBLE_EQ(rogueAnomalyTowerCostMult(rogueEncounterRoomView(s)), 1);
}

TEST_F(rogueFight, AscensionRaisesPricesBeforeTheSurge) {
    enterWith([](rogue::RogueEncounterConfig&) {});
    const data::TowerDef* pulse = data::GetTower("pulse");
    const int64_t base = s.modifiedTowerCost(pulse);
    enterWith([](rogue::RogueEncounterConfig& c) {
        rogue::AscensionMods a;
        a.TowerCostMult = 1.1;
        c.AscensionMods = a;
        c.Anomalies = {{"surge_pricing", 0.3}};
    });
    const int64_t ascended = int64_t(double(base) * 1.1);
    // Guards the test itself: a base under 10 would lose the 10 percent to truncation, and the
    // checks after it could not tell whether the ascension had been applied.
    EXPECT_GT(ascended, base);
    EXPECT_EQ(s.modifiedTowerCost(pulse), ascended);
    spawn(500, 500, 100);
    EXPECT_EQ(s.modifiedTowerCost(pulse), int64_t(std::ceil(double(ascended) * 1.3)));
}

TEST_F(rogueFight, CreditSiphonAtWaveStart) {
    struct Case {
        double intensity;
        int64_t credits, taken;
    };
    // The figures fit a share of what lies above 250 credits: 1000 at 0.5 loses half of 750, which
    // is 375. Intensity 2 is held at 0.95 and takes 950 of 1000. The last case would truncate to 0
    // but still takes 1, and at or under 250 nothing is taken.
    const Case cases[] = {{0.5, 1000, 375}, {0.5, 250, 0}, {0.5, 100, 0}, {2, 1250, 950}, {0.0001, 251, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.intensity << " of " << c.credits);
        enterWith([&](rogue::RogueEncounterConfig& cfg) { cfg.Anomalies = {{"credit_siphon", c.intensity}}; });
        w().currency = c.credits;
        // Empties the list so that the banner read afterwards can come only from this wave start.
        shown().clear();
        rogueOnAnomalyWaveStart(s);
        EXPECT_EQ(w().currency, c.credits - c.taken);
        EXPECT_EQ(lastBanner(), c.taken > 0 ? "SIPHON -" + std::to_string(c.taken) : "");
    }
}

TEST_F(rogueFight, CooldownDebtRefundsAQuickClear) {
    struct Case {
        const char* name;
        double elapsed, cooling;
        double after;
        const char* banner;
    };
    // At intensity 0.5 the refund is 5.5 s, so 10 becomes 4.5 and the banner shows the rounded 6.
    // The limit lies between 19.9 and 20.1 s. A slot with 2 s left stops at 0 while the banner
    // still names the full refund, and with nothing cooling there is no banner.
    const Case cases[] = {
        {"cleared in 19.9 s", 19.9, 10, 4.5, "ARIA DEBT -6s"},
        {"cleared in 20.1 s", 20.1, 10, 10, ""},
        {"nothing cooling", 5, 0, 0, ""},
        {"refund floors at 0", 5, 2, 0, "ARIA DEBT -6s"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        enterWith([](rogue::RogueEncounterConfig& cfg) { cfg.Anomalies = {{"cooldown_debt", 0.5}}; });
        shown().clear();
        auto& slots = SceneDoor::ariaRun(s).aria.abilities;
        // Zeroes the slots first so that the two set next are the only ones cooling; otherwise the
        // "nothing cooling" case could find another slot to refund.
        for (ARIAAbility& a : slots) a.Cooldown = 0;
        slots[1].Cooldown = slots[3].Cooldown = c.cooling;
        // The wave's age is set by hand, which tests the limit without running 20 s of fight.
        r().waveStartElapsed = c.elapsed;
        rogueOnAnomalyWaveCleared(s);
        EXPECT_DOUBLE_EQ(slots[1].Cooldown, c.after);
        EXPECT_DOUBLE_EQ(slots[3].Cooldown, c.after);
        EXPECT_EQ(lastBanner(), c.banner);
    }
}

TEST_F(rogueFight, BannerIsDroppedWithThirtyNumbersShowing) {
    enterWith([](rogue::RogueEncounterConfig&) {});
    shown().clear();
    // 29 fillers and the banner after them reach the limit of 30 exactly, so the last one admitted
    // and the first one dropped are both checked.
    for (int i = 0; i < 29; ++i) spawnRogueAnomalyText(s, "x", {});
    spawnRogueAnomalyText(s, "SIPHON -1", {});
    ASSERT_EQ(shown().numbers.size(), 30u);
    const DamageNumber* d = shown().numbers.back();
    EXPECT_EQ(d->Text(), "SIPHON -1");
    // The banner stands halfway across and 32 percent down a 1600 by 990 area that begins at (300,
    // 70), that is at (1100, 386.8).
    EXPECT_DOUBLE_EQ(d->Pos.X, 300 + 0.5 * 1600);
    EXPECT_DOUBLE_EQ(d->Pos.Y, 70 + 0.32 * 990);
    EXPECT_DOUBLE_EQ(d->MaxTime, 1.2);
    spawnRogueAnomalyText(s, "dropped", {});
    EXPECT_EQ(shown().numbers.size(), 30u);
}

TEST_F(rogueFight, SellValueTakesTheRelicRefundAndTheTariff) {
    struct Case {
        const char* name;
        double refund;
        std::vector<rogue::AnomalyInstance> anomalies;
        double fraction;
    };
    enterWith([](rogue::RogueEncounterConfig&) {});
    // The fraction a plain fight pays. The expected values are built from it, so the test does not
    // depend on the figure itself.
    const double base = w().match.masteryPerks.SellRefundMult;
    ASSERT_GT(base, 0);
    // The cap comes before the tariff: with a base of 0.7 a refund of 0.5 is held at 1 and the
    // tariff of 0.6 leaves 0.4, not 1.2 * 0.4 = 0.48. A tariff of 1 would leave nothing and is
    // stopped at a tenth.
    const Case cases[] = {
        {"plain", 0, {}, base},
        {"refund 0.5 caps at 1", 0.5, {}, std::min(1.0, base + 0.5)},
        {"tariff 0.6", 0, {{"salvage_tariff", 0.6}}, base * 0.4},
        {"tariff 1 floors at 0.1", 0, {{"salvage_tariff", 1}}, base * 0.1},
        {"refund then tariff", 0.5, {{"salvage_tariff", 0.6}}, std::min(1.0, base + 0.5) * 0.4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        enterWith([&](rogue::RogueEncounterConfig& cfg) {
            cfg.RelicMods.emplace().TowerCostRefund = c.refund;
            cfg.Anomalies = c.anomalies;
        });
        Tower* t = placeTowerCore(s, data::GetTower("pulse"), 0, 700, 300);
        ASSERT_NE(t, nullptr);
        EXPECT_DOUBLE_EQ(towerSellRefundMult(w(), t), c.fraction);
        // The credits paid are the definition's cost times the fraction, truncated to whole
        // credits.
        EXPECT_EQ(towerSellValue(w(), t), int64_t(double(t->Def->Cost) * c.fraction));
    }
    // A campaign encounter after the fight sells at its own terms.
    s.SetMode(ModeCampaign);
    // The last case left a refund and a tariff behind, so the plain fraction after this entry
    // shows that the fight's terms of sale were taken back.
    s.OnEnter();
    Tower* t = placeTowerCore(s, data::GetTower("pulse"), 0, 700, 300);
    ASSERT_NE(t, nullptr);
    EXPECT_DOUBLE_EQ(towerSellRefundMult(w(), t), base);
}

TEST_F(rogueFight, DamageFactorByRelic) {
    // A copy, so that marking it as a boss leaves the shared definition unchanged, and static,
    // because enemies are spawned with its address.
    static data::EnemyDef boss = *data::GetEnemy("basic");
    boss.IsBoss = true;
    struct Case {
        const char* name;
        std::function<void(rogue::RelicMods&)> relics;
        // Runs after the entry and the spawn, since it edits the enemy or the counters that the
        // entry has just reset.
        std::function<void(rogueFight&, Enemy*)> state;
        double want;
        bool onBoss = false;
    };
    const auto none = [](rogueFight&, Enemy*) {};
    // One source of damage per case, with its edge where it has one. Execute includes its
    // threshold (25 of 100 HP counts, 26 does not), while the wave opener excludes its own (at 15
    // s it is over). Momentum per kill stops at 150 kills, so 400 kills at 0.01 give 2.5 and not
    // 5. Elite rage adds its 25 percent without a relic value.
    const Case cases[] = {
        {"no relic", [](rogue::RelicMods&) {}, none, 1},
        {"boss weakness on a boss", [](rogue::RelicMods& m) { m.BossWeakness = 0.3; }, none, 1.3, true},
        {"boss weakness on a grunt", [](rogue::RelicMods& m) { m.BossWeakness = 0.3; }, none, 1},
        {"execute at the threshold",
         [](rogue::RelicMods& m) { m.ExecuteThreshold = 0.25, m.ExecuteBonusMult = 2; },
         [](rogueFight&, Enemy* e) { e->HP = 25; }, 2},
        {"execute above it",
         [](rogue::RelicMods& m) { m.ExecuteThreshold = 0.25, m.ExecuteBonusMult = 2; },
         [](rogueFight&, Enemy* e) { e->HP = 26; }, 1},
        {"slow bonus and cryo lock",
         [](rogue::RelicMods& m) { m.SlowBonusDamage = 0.2, m.CryoLockDamageMult = 1.5; },
         [](rogueFight&, Enemy* e) { e->SlowTimer = 1, e->SlowAmount = 0.5; }, 1.2 * 1.5},
        {"combo of 10 at 0.05", [](rogue::RelicMods& m) { m.ComboStackBonus = 0.05; },
         [](rogueFight& f, Enemy*) { f.r().comboCount = 10; }, 1.5},
        {"elite rage", [](rogue::RelicMods&) {}, [](rogueFight& f, Enemy*) { f.r().eliteRageTimer = 1; }, 1.25},
        {"momentum per kill caps at 150 kills", [](rogue::RelicMods& m) { m.MomentumPerKill = 0.01; },
         [](rogueFight& f, Enemy*) { f.r().encounterKills = 400; }, 2.5},
        {"momentum per wave", [](rogue::RelicMods& m) { m.MomentumPerWave = 0.1; },
         [](rogueFight& f, Enemy*) { f.r().momentumStacks = 3; }, 1.3},
        {"wave opener inside 15 s", [](rogue::RelicMods& m) { m.WaveOpenerFireRateBonus = 0.2; }, none, 1.2},
        {"wave opener after 15 s", [](rogue::RelicMods& m) { m.WaveOpenerFireRateBonus = 0.2; },
         [](rogueFight& f, Enemy*) { f.r().waveStartElapsed = 15; }, 1},
        {"towers built this wave", [](rogue::RelicMods& m) { m.FireRatePerTowerBuilt = 0.05; },
         [](rogueFight& f, Enemy*) { f.w().towerSide.towersBuiltThisWave = 4; }, 1.2},
        {"two covering sell auras",
         [](rogue::RelicMods& m) { m.SellAuraPercent = 0.1; },
         [](rogueFight& f, Enemy* e) {
             // The first two auras cover the enemy at distances 0 and 100 within their radius of
             // 140; the third, 400 away, must not count. Covering auras multiply: 1.1 * 1.2 = 1.32
             // rather than 1.3.
             f.r().sellAuras.push_back({e->Pos.X, e->Pos.Y, 140, 15, 0.1});
             f.r().sellAuras.push_back({e->Pos.X + 100, e->Pos.Y, 140, 15, 0.2});
             f.r().sellAuras.push_back({e->Pos.X + 400, e->Pos.Y, 140, 15, 0.5});
         },
         1.1 * 1.2},
        {"grand finale two waves from the end", [](rogue::RelicMods& m) { m.GrandFinaleEnabled = true; },
         [](rogueFight& f, Enemy*) {
             // The first wave number at which the finale counts. The size is cast before the
             // subtraction, which keeps the arithmetic signed.
             auto& d = SceneDoor::waves(f.s);
             d.waveMgr.WaveNumber = int64_t(d.waves.size()) - 2;
         },
         2.5},
        {"grand finale earlier", [](rogue::RelicMods& m) { m.GrandFinaleEnabled = true; },
         [](rogueFight& f, Enemy*) {
             // One wave earlier, where the factor must still be 1.
             auto& d = SceneDoor::waves(f.s);
             d.waveMgr.WaveNumber = int64_t(d.waves.size()) - 3;
         },
         1},
        {"mutation shift and overdrive", [](rogue::RelicMods&) {},
         [](rogueFight& f, Enemy*) {
             // Each multiplier is set together with its running time, and the two effects multiply
             // to 2.24.
             f.r().randomMutationActiveFor = 1, f.r().randomMutationDmgMult = 1.4;
             f.r().driveBuffFor = 1, f.r().driveBuffMult = 1.6;
         },
         1.4 * 1.6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        enterWithRelics(c.relics);
        Enemy* e = spawn(600, 400, 100, c.onBoss ? &boss : data::GetEnemy("basic"));
        ASSERT_NE(e, nullptr);
        c.state(*this, e);
        EXPECT_NEAR(rogueDamageModifier(s, e), c.want, 1e-12);
    }
}

TEST_F(rogueFight, DamageFactorIsNeutralOutsideARun) {
    enterWithRelics([](rogue::RelicMods& m) { m.BossWeakness = 1, m.WaveOpenerFireRateBonus = 1; });
    // The 2 is the wave opener's 1 + 1, as the fight has just begun. The boss relic asks about the
    // enemy and adds nothing without one.
    EXPECT_DOUBLE_EQ(rogueDamageModifier(s, nullptr), 2);  // the enemy's own terms skipped
    ASSERT_NE(w().towerSide.run, nullptr);
    s.SetMode(ModeCampaign);
    // Entered straight over the fight, without leaving it first, so the entry alone has to empty
    // the tower side's seat.
    s.OnEnter();
    EXPECT_EQ(w().towerSide.run, nullptr);
    EXPECT_DOUBLE_EQ(rogueDamageModifier(s, nullptr), 1);
}

TEST_F(rogueFight, WildDiceDrawsOncePerComputation) {
    enterWithRelics([](rogue::RelicMods& m) { m.WildDiceEnabled = true; });
    // A copy of the generator's state: it yields the same numbers as the fight's own without
    // advancing it.
    Rand probe = w().simRNG;
    const double f = rogueDamageModifier(s, nullptr);
    // The factor is linear in a single draw, so a draw of 0.4 gives 1.5.
    EXPECT_DOUBLE_EQ(f, 0.5 + 2.5 * probe.Float64());
    // Equal next values mean that the computation drew exactly once; an extra or missing draw
    // would leave the two out of step, and with them any replay of the fight.
    EXPECT_EQ(w().simRNG.Uint64(), probe.Uint64());
}

TEST_F(rogueFight, KillsCountTheComboAndStealLives) {
    struct Case {
        double lifeSteal;
        int kills;
        int64_t lives;
    };
    // Shares of a life add up across kills: 7 * 0.3 = 2.1 gives 2 lives. A value of 2 still gives
    // one life per kill, so 3 kills give 3 and not 6.
    for (const Case& c : {Case{0.3, 7, 2}, Case{2.0, 3, 3}, Case{0, 5, 0}}) {
        SCOPED_TRACE(c.lifeSteal);
        enterWithRelics([&](rogue::RelicMods& m) { m.LifeSteal = c.lifeSteal, m.ScrapPerKill = 2; });
        const int64_t lives = w().lives, credits = w().currency;
        for (int i = 0; i < c.kills; ++i) {
            Enemy* e = spawn(100, 100, 10);
            rogueOnEnemyKilled(s, e);
            // Lets half a second pass between kills, as the fight's tick would, so that the timers
            // take part in the count.
            rogueUpdateRelicTimers(s, 0.5);
        }
        EXPECT_EQ(w().lives - lives, c.lives);
        EXPECT_EQ(w().currency - credits, 2 * c.kills);
        EXPECT_EQ(r().encounterKills, c.kills);
    }
    // Kills 0.5 s apart raise the combo to 10 and no further; a gap of 1 s restarts it.
    enterWithRelics([](rogue::RelicMods&) {});
    Enemy* e = spawn(100, 100, 10);
    for (int i = 0; i < 12; ++i) {
        rogueOnEnemyKilled(s, e);
        rogueUpdateRelicTimers(s, 0.5);
    }
    EXPECT_EQ(r().comboCount, 10);
    // With the 0.5 s from the loop's last pass this makes 1.1 s since the last kill, which is past
    // the combo's window.
    rogueUpdateRelicTimers(s, 0.6);
    EXPECT_EQ(r().comboCount, 0);
    rogueOnEnemyKilled(s, e);
    EXPECT_EQ(r().comboCount, 1);
}

TEST_F(rogueFight, SupernovaFiresOnceAtItsThreshold) {
    enterWithRelics([](rogue::RelicMods& m) { m.SupernovaKillThreshold = 3; });
    // Just the enemy handed to the hook: the kill counter moves once per call, so the same pointer
    // serves for all four kills.
    Enemy* victim = spawn(100, 100, 10);
    Enemy* weak = spawn(900, 500, 100);
    Enemy* healthy = spawn(900, 700, 100);
    // Lowered after the spawn, which leaves a badly hurt enemy beside a healthy one with the same
    // starting health. The supernova must finish the first and spare the second.
    weak->HP = 25;
    rogueOnEnemyKilled(s, victim);
    rogueOnEnemyKilled(s, victim);
    EXPECT_FALSE(r().supernovaFired);
    EXPECT_DOUBLE_EQ(weak->HP, 25);
    rogueOnEnemyKilled(s, victim);
    EXPECT_TRUE(r().supernovaFired);
    EXPECT_LE(weak->HP, 0);
    EXPECT_DOUBLE_EQ(healthy->HP, 100);
    // Spawned after the blast with health low enough to be caught by one, so the fourth kill shows
    // that it does not fire again.
    Enemy* later = spawn(700, 500, 100);
    later->HP = 10;
    rogueOnEnemyKilled(s, victim);
    EXPECT_DOUBLE_EQ(later->HP, 10);
}

TEST_F(rogueFight, SplashAndCascadeStrikeTheOthers) {
    enterWithRelics([](rogue::RelicMods& m) {
        m.SplashOnKill = true;
        m.RecursiveCascadeInterval = 2;
        m.RecursiveCascadePercent = 0.1;
    });
    Enemy* victim = spawn(500, 500, 200);
    Enemy* near = spawn(560, 500, 1000);
    Enemy* far = spawn(900, 500, 1000);
    rogueOnEnemyKilled(s, victim);
    // The splash is 15 percent of the victim's 200 health, so 30 to the neighbour 60 away and
    // nothing at 400.
    EXPECT_DOUBLE_EQ(near->HP, 1000 - 0.15 * 200);
    EXPECT_DOUBLE_EQ(far->HP, 1000);
    rogueOnEnemyKilled(s, victim);  // the second kill also cascades
    // The near enemy has taken two splashes and one cascade: 1000 - 60 - 100 = 840. The cascade is
    // 10 percent of the full 1000, not of the health left, and unlike the splash it reaches the
    // far enemy as well.
    EXPECT_DOUBLE_EQ(near->HP, 1000 - 2 * 0.15 * 200 - 100);
    EXPECT_DOUBLE_EQ(far->HP, 900);
}

TEST_F(rogueFight, TetherNeedsAHitOfThreeAndStrikesFourSlowedNeighbours) {
    enterWithRelics([](rogue::RelicMods& m) { m.SlowTetherEnabled = true; });
    Enemy* struck = spawn(500, 500, 100);
    struck->SlowTimer = 1;
    std::vector<Enemy*> slowed;
    // Six slowed neighbours, two more than the tether may strike, so that its limit shows.
    for (int i = 0; i < 6; ++i) {
        slowed.push_back(spawn(520 + 10 * i, 500, 100));
        slowed.back()->SlowTimer = 1;
    }
    // Stands nearer to the struck enemy than any of the slowed ones, so if it goes unharmed that
    // is for want of a slow and not for distance.
    Enemy* unslowed = spawn(510, 510, 100);
    // A hit of 3 is too small to pass anything on; the hit of 10 after it passes 3 to each
    // neighbour it strikes.
    rogueTriggerTether(s, struck, 3);
    for (Enemy* e : slowed) EXPECT_DOUBLE_EQ(e->HP, 100);
    rogueTriggerTether(s, struck, 10);
    int hit = 0;
    // Adds one for each enemy at exactly 97. The test fixes how many are struck, not which.
    for (Enemy* e : slowed) hit += e->HP == 97;
    EXPECT_EQ(hit, 4);
    EXPECT_DOUBLE_EQ(unslowed->HP, 100);
}

TEST_F(rogueFight, DimensionalLockSplashesEveryoneInRange) {
    enterWithRelics([](rogue::RelicMods& m) { m.DimensionalLockEnabled = true; });
    Enemy* struck = spawn(500, 500, 100);
    Enemy* a = spawn(600, 500, 100);
    // Exactly 140 away and still hit, while the next enemy at 141 is not. The splash is 35 percent
    // of the 20 dealt, so 7, and the struck enemy takes none of it.
    Enemy* b = spawn(500, 640, 100);
    Enemy* out = spawn(500, 641, 100);
    rogueDimensionalLockSplash(s, struck, 20);
    EXPECT_DOUBLE_EQ(a->HP, 93);
    EXPECT_DOUBLE_EQ(b->HP, 93);
    EXPECT_DOUBLE_EQ(out->HP, 100);
    EXPECT_DOUBLE_EQ(struck->HP, 100);
}

// Under the relic any hit that lands on a slowed enemy poisons it, a projectile's too.
TEST_F(rogueFight, PoisonOnSlowPoisonsASlowedEnemyAProjectileHits) {
    for (bool slowed : {true, false}) {
        SCOPED_TRACE(slowed);
        enterWithRelics([](rogue::RelicMods& m) { m.PoisonOnSlow = true; });
        Enemy* e = spawn(500, 500, 1000);
        e->SlowTimer = slowed ? 1 : 0;
        Projectile* p = getProjectile(w());
        p->TowerDef = data::GetTower("rapid"), p->TowerKind = towerKind::rapid;
        // One step of 1/60 s at 60 per second moves the projectile from 495 to 496, which is close
        // enough to hit the enemy at 500.
        p->Pos = {495, 500}, p->Vel = {60, 0}, p->Speed = 60, p->Damage = 10;
        w().projectiles.push_back(p);
        w().updateProjectiles(1.0 / 60);
        // Proves that the hit landed. Without it the unslowed case would pass even if the
        // projectile had missed.
        ASSERT_LT(e->HP, 1000);
        EXPECT_DOUBLE_EQ(e->PoisonDamage, slowed ? 10 : 0);
        EXPECT_DOUBLE_EQ(e->PoisonTimer, slowed ? 3 : 0);
    }
}

TEST_F(rogueFight, OmegaProtocolLiftsTheWeakTowers) {
    enterWithRelics([](rogue::RelicMods& m) { m.OmegaProtocolEnabled = true; });
    Tower* weak = placeTowerCore(s, data::GetTower("rapid"), 0, 600, 300);
    Tower* strong = placeTowerCore(s, data::GetTower("sniper"), 0, 800, 300);
    ASSERT_TRUE(weak && strong);
    // The lift brings a tower up to 90 percent of the strongest, so the weak one has to start
    // below that or there would be nothing to measure.
    ASSERT_LT(weak->Damage, 0.9 * strong->Damage);
    // With damages of 10 and 100 the factor would be 9, which brings the weak tower to 90.
    const double want = 0.9 * strong->Damage / weak->Damage;
    rogueOnWaveStart(s);
    EXPECT_NEAR(weak->OmegaDamageMult, want, 1e-9);
    EXPECT_DOUBLE_EQ(strong->OmegaDamageMult, 1);
    // Without the relic the lift is taken back at the next wave start.
    SceneDoor::modes(s).rogue.encounterCfg->RelicMods->OmegaProtocolEnabled = false;
    rogueOnWaveStart(s);
    EXPECT_DOUBLE_EQ(weak->OmegaDamageMult, 1);
}

TEST_F(rogueFight, PlacementAppliesTheRunsMutationsOnce) {
    // The list repeats an id and includes another tower type, so the pulse tower has to take its
    // own entries and leave the gatling's.
    std::vector<rogue::AppliedMutation> muts = {
        {"pulse", 1}, {"pulse", 1}, {"pulse", 8}, {"pulse", 3}, {"pulse", 9}, {"gatling", 2}};
    Tower* plain = nullptr;
    {
        enterWith([](rogue::RogueEncounterConfig&) {});
        plain = placeTowerCore(s, data::GetTower("pulse"), 0, 600, 300);
        ASSERT_NE(plain, nullptr);
    }
    // Copied before the next entry, because the plain tower belongs to the fight which that entry
    // replaces.
    const int64_t pierce = plain->Pierce;
    const double crit = plain->CritChance, starRange = plain->StarRangeMult, starRate = plain->StarFireRateMult;
    enterWith([&](rogue::RogueEncounterConfig& c) {
        // The configuration gets the list's address and not the list, so the list must stay alive
        // while the fight can read it.
        c.Mutations = &muts;
        c.RelicMods.emplace().BonusPierce = 1;
    });
    Tower* t = placeTowerCore(s, data::GetTower("pulse"), 0, 600, 300);
    ASSERT_NE(t, nullptr);
    // Both survive the synergy rebuild that follows placement.
    EXPECT_EQ(t->Pierce, pierce + 2 + 1);
    EXPECT_EQ(t->SkillPierce, t->Pierce);
    EXPECT_TRUE(t->MutBounty);
    EXPECT_FALSE(t->MutVampire);
    EXPECT_NEAR(t->CritChance, crit + 0.2, 1e-12);
    // Mutations multiply onto what the tower already had from its stars: 1.1 * 1.4 = 1.54 for
    // range, and 1.3 * 0.85 = 1.105 for rate below.
    EXPECT_NEAR(t->StarRangeMult, starRange * 1.1 * 1.4, 1e-12);
    EXPECT_NEAR(t->StarFireRateMult, starRate * 1.3 * 0.85, 1e-12);
    // A bounty tower's kill pays one more credit.
    Enemy* e = spawn(650, 300, 10);
    // Credits the damage to the tower; the kill hook needs a source to know that a bounty tower
    // had a part in it.
    e->TrackDamageSource(t, 5);
    const int64_t credits = w().currency;
    rogueOnEnemyKilled(s, e);
    EXPECT_EQ(w().currency, credits + 1);
}

TEST_F(rogueFight, SoldTowersLeaveAurasThatFade) {
    enterWithRelics([](rogue::RelicMods& m) { m.SellAuraPercent = 0.25; });
    Tower* t = placeTowerCore(s, data::GetTower("pulse"), 0, 600, 300);
    ASSERT_NE(t, nullptr);
    // Goes through the real sale and not the aura hook, so the link between the two is tested as
    // well.
    sellTower(s, t);
    ASSERT_EQ(r().sellAuras.size(), 1u);
    EXPECT_DOUBLE_EQ(r().sellAuras[0].radius, 140);
    EXPECT_DOUBLE_EQ(r().sellAuras[0].percent, 0.25);
    // 14 s in ticks, still inside the aura's 15 s.
    for (int i = 0; i < 14 * 60; ++i) rogueUpdateRelicTimers(s, 1.0 / 60);
    EXPECT_EQ(r().sellAuras.size(), 1u);
    // One tick more than a second, since 900 additions of 1/60 need not sum to exactly 15.
    for (int i = 0; i < 61; ++i) rogueUpdateRelicTimers(s, 1.0 / 60);
    EXPECT_TRUE(r().sellAuras.empty());
}

TEST_F(rogueFight, ApexMarkPaysOnlyInsideItsWindow) {
    // One delay on each side of the 3 s that the mark lasts.
    for (double after : {2.0, 3.5}) {
        SCOPED_TRACE(after);
        enterWithRelics([](rogue::RelicMods& m) { m.ApexPredatorEnabled = true; });
        Enemy* last = spawn(500, 500, 100);
        // A single tick lets the timers choose a target, and the lone enemy on the field must be
        // it.
        rogueUpdateRelicTimers(s, 1.0 / 60);
        ASSERT_EQ(r().apexTarget.E, last);
        EXPECT_GE(last->MarkedMult, 1.3);
        const int64_t credits = w().currency, lives = w().lives;
        // Steps of 0.5 are exact in binary, so the loop runs exactly 4 or 7 times.
        for (double t = 0; t < after; t += 0.5) rogueUpdateRelicTimers(s, 0.5);
        rogueOnEnemyKilled(s, last);
        EXPECT_EQ(w().currency - credits, after < 3 ? 500 : 0);
        EXPECT_EQ(w().lives - lives, after < 3 ? 1 : 0);
    }
}

TEST_F(rogueFight, WaveClearRefreshesARIAEveryNWaves) {
    enterWithRelics([](rogue::RelicMods& m) { m.AriaRefreshEveryNWaves = 2, m.MomentumPerWave = 0.1; });
    auto& slots = SceneDoor::ariaRun(s).aria.abilities;
    slots[0].Cooldown = 30;
    // The first clear must leave the cooldown alone; the second reaches the interval of 2 and
    // zeroes it.
    rogueOnWaveCleared(s);
    EXPECT_DOUBLE_EQ(slots[0].Cooldown, 30);
    rogueOnWaveCleared(s);
    EXPECT_DOUBLE_EQ(slots[0].Cooldown, 0);
    EXPECT_EQ(r().wavesCleared, 2);
    EXPECT_EQ(r().momentumStacks, 2);
}

// The relics that draw from the simulation generator, in a whole fight: two
// plays of one configuration agree on the state digest at every wave start.
TEST_F(rogueFight, OneConfigurationGivesOneDigestAtEveryWave) {
    // Enters the same configuration, places the same two towers and returns the digests, so any
    // difference between two calls comes from the simulation itself.
    auto play = [&] {
        enterWithRelics([](rogue::RelicMods& m) {
            m.WildDiceEnabled = true;
            m.EchoOnKillChance = 0.3;
            m.RandomMutationInterval = 7;
            m.CacophonyDrive = true;
            m.SplashOnKill = true;
            m.LifeSteal = 0.2;
        });
        placeTowerCore(s, data::GetTower("pulse"), 0, 700, 450);
        placeTowerCore(s, data::GetTower("pulse"), 0, 1100, 650);
        SceneDoor::waves(s).waveMgr.AutoSend = true;
        std::vector<uint64_t> digests;
        int64_t wave = 0;
        // At most 15 minutes of 60 updates a second, so a fight that does not end cannot hang the
        // test.
        for (int i = 0; i < 60 * 900 && s.State() != StateVictory && s.State() != StateDefeat; ++i) {
            if (!s.Update()) break;
            // Takes one digest at each change of the wave number, so a mismatch can be traced to
            // the wave before it.
            if (const int64_t n = SceneDoor::waves(s).waveMgr.WaveNumber; n != wave) {
                wave = n;
                digests.push_back(s.StateChecksum());
            }
        }
        return digests;
    };
    const std::vector<uint64_t> first = play();
    // Two plays without digests would compare equal, so the first must have reached at least two
    // waves.
    ASSERT_GE(first.size(), 2u);
    EXPECT_EQ(play(), first);
}

// Counts simulation ticks and not frames, since a paused scene updates without ticking. The limit
// of 4000 frames turns a stalled fight into a failure. A failed assertion leaves this helper
// alone, and the calling test goes on.
void updateFightUntilTick(Scene& s, uint64_t tick) {
    for (int i = 0; i < 4000 && SceneDoor::world(s).replayTick < tick; ++i) ASSERT_TRUE(s.Update().has_value());
    ASSERT_EQ(SceneDoor::world(s).replayTick, tick);
}

// A timed relic keeps the fight's clock: a pause held over 5 s of frames
// moves neither its timer nor the simulation generator, and the recording,
// watched back without those frames, ends in the fight it recorded.
TEST_F(rogueFight, APausedFightPlaysBackWithItsTimedRelics) {
    struct Case {
        const char* name;
        void (*relic)(rogue::RelicMods&);
        // A pointer to a member, so that one loop can read the matching timer from the played
        // fight and from the watched one.
        double rogueState::*timer;
    };
    const Case cases[] = {
        {"alpha strike", [](rogue::RelicMods& m) { m.AlphaStrikeInterval = 3; }, &rogueState::alphaStrikeTimer},
        {"stasis freeze", [](rogue::RelicMods& m) { m.StasisFreezeInterval = 4; }, &rogueState::stasisFreezeTimer},
        {"extra volley", [](rogue::RelicMods& m) { m.ExtraProjectileInterval = 2; }, &rogueState::extraProjectileTimer},
        {"mutation shift", [](rogue::RelicMods& m) { m.RandomMutationInterval = 5; }, &rogueState::randomMutationTimer},
        {"cacophony drive", [](rogue::RelicMods& m) { m.CacophonyDrive = true; }, &rogueState::driveTimer},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        enterWithRelics(c.relic);
        // Placement answers with a value when it is refused, so no value means that the tower
        // stands. It goes through the player's path so that the recording contains it.
        ASSERT_FALSE(placeTowerForPlayer(s, data::GetTower("pulse"), 700, 450).has_value());
        ASSERT_FALSE(placeTowerForPlayer(s, data::GetTower("pulse"), 1100, 650).has_value());
        (void)submitCommand(s, indexCommand(commandKind::sendWave, 0), playerClick);
        updateFightUntilTick(s, 400);
        // The pause has to fall in a running wave, or it would prove little about the timers.
        ASSERT_FALSE(w().enemies.empty());

        (void)submitTrustedCommand(s, indexCommand(commandKind::pauseSet, 1));
        const double timer = r().*c.timer, sinceWave = r().waveStartElapsed;
        const Rand rng = w().simRNG;
        for (int i = 0; i < 300; ++i) ASSERT_TRUE(s.Update().has_value());
        // The frames passed without a single tick, which is why the recording needs no trace of
        // the pause's length.
        ASSERT_EQ(w().replayTick, 400u);
        // Compared exactly: a drift too small to notice here could still make a later trigger fall
        // on another tick.
        EXPECT_EQ(r().*c.timer, timer);
        EXPECT_EQ(r().waveStartElapsed, sinceWave);
        Rand now = w().simRNG, then = rng;  // copies: the fight's own generator is left alone
        EXPECT_EQ(now.Uint64(), then.Uint64());
        ASSERT_TRUE(submitCommand(s, indexCommand(commandKind::resume, 0), playerClick));
        // Another 1100 ticks, so that the timers come due after the pause and their effects are in
        // the recording.
        updateFightUntilTick(s, 1500);
        auto bytes = buildReplayFile(s, false);
        ASSERT_TRUE(bytes.has_value()) << bytes.error().Message();

        // A second scene with its own profile, so nothing left over in the first can help the
        // playback to agree.
        headlessEncounter back;
        runProfile watcher;
        back.scene.SetSaveManager(&watcher);
        // Given before the entry, which is where the scene turns to playing back. The bytes are
        // moved and not to be used again.
        SetReplayData(back.scene, std::move(*bytes));
        rogue::RogueEncounterConfig cfg = config();
        cfg.RelicMods.emplace();
        // The relics have to match the recorded fight's, or the playback would simulate a
        // different one.
        c.relic(*cfg.RelicMods);
        back.scene.SetMode(ModeRoguelike);
        back.scene.SetLevel(1);
        back.scene.SetDifficulty(0);
        back.scene.SetRogueEncounter(cfg);
        back.scene.SetForcedSeed(5);
        back.scene.OnEnter();
        // Without this the scene might be playing a fight of its own with no commands, and the
        // checks after it would compare unrelated runs.
        ASSERT_TRUE(SceneDoor::replayRun(back.scene).replayMode);
        updateFightUntilTick(back.scene, 1500);
        EXPECT_EQ(SceneDoor::replayRun(back.scene).replayDesyncs, 0);
        EXPECT_EQ(SceneDoor::modes(back.scene).rogue.*c.timer, r().*c.timer);
        EXPECT_EQ(SceneDoor::world(back.scene).score, w().score);
        EXPECT_EQ(SceneDoor::world(back.scene).currency, w().currency);
        // Both scenes stand at tick 1500, so their digests can be compared directly.
        EXPECT_EQ(back.scene.StateChecksum(), s.StateChecksum());
    }
}

TEST_F(rogueFight, FirstHitEffectsByRelic) {
    struct Case {
        const char* name;
        bool always;
        double onFirst, cascade;
        bool hitBefore, critIn;
        double mult;
        bool wantCrit;
        double wantDamage;
        // How many numbers the effects may take from the simulation generator. It is checked apart
        // from the damage because a needless draw would shift later random results.
        int draws;
    };
    // From 10 damage at multiplier 2, a first-hit crit gives 20 and a sure cascade doubles it
    // three more times to 160. A hit that arrives as a crit is not multiplied again, so with the
    // cascade alone it gives 80. The sure crit draws nothing, while a chance draws once even at 1.
    const Case cases[] = {
        {"always crits the first hit", true, 0, 0, false, false, 2, true, 20, 0},
        {"no crit with multiplier 0", true, 0, 0, false, false, 0, false, 10, 0},
        {"a second hit gets no first-hit crit", true, 0, 0, true, false, 2, false, 10, 0},
        {"a second crit still cascades", false, 0, 1, true, true, 2, true, 80, 3},
        {"cascade 1 gives three more factors", true, 0, 1, false, false, 2, true, 160, 3},
        {"a crit in stays one crit", true, 0, 0, false, true, 2, true, 10, 0},
        {"chance 1 on the first hit draws once", false, 1, 0, false, false, 3, true, 30, 1},
        {"chance on a second hit draws nothing", false, 1, 0, true, false, 3, false, 10, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        enterWithRelics([&](rogue::RelicMods& m) {
            m.FirstShotAlwaysCrit = c.always;
            m.CritOnFirst = c.onFirst;
            m.CritCascadeChance = c.cascade;
            m.ArmorShredOnFirstHit = true;
        });
        Enemy* e = spawn(500, 500, 1000);
        ASSERT_NE(e, nullptr);
        e->FirstStrikeHit = c.hitBefore;
        Rand probe = w().simRNG;
        auto [crit, d] = rogueFirstHitEffects(s, c.mult, e, c.critIn, 10);
        EXPECT_EQ(crit, c.wantCrit);
        EXPECT_DOUBLE_EQ(d, c.wantDamage);
        // Moves the copy on by the expected draws; the next value of both generators then has to
        // agree.
        for (int k = 0; k < c.draws; ++k) probe.Float64();
        EXPECT_EQ(w().simRNG.Uint64(), probe.Uint64());
        EXPECT_TRUE(e->FirstStrikeHit);
        // The shred lasts 4 s and starts on the first hit alone; an enemy already marked keeps its
        // timer at 0.
        EXPECT_DOUBLE_EQ(e->ArmorShredTimer, c.hitBefore ? 0 : 4);
    }
    // A cascade ends at its first failed draw.
    enterWithRelics([](rogue::RelicMods& m) { m.CritCascadeChance = 1e-9; });
    Enemy* e = spawn(500, 500, 1000);
    Rand probe = w().simRNG;
    EXPECT_DOUBLE_EQ(rogueFirstHitEffects(s, 2, e, true, 10).second, 10);
    // The failed draw itself still counts as one, so the copy moves on by one before the
    // comparison.
    probe.Float64();
    EXPECT_EQ(w().simRNG.Uint64(), probe.Uint64());
}

TEST_F(rogueFight, FirstHitEffectsNeedRelics) {
    enter(config());
    Enemy* e = spawn(500, 500, 1000);
    auto [crit, d] = rogueFirstHitEffects(s, 2, e, false, 10);
    EXPECT_FALSE(crit);
    EXPECT_DOUBLE_EQ(d, 10);
    // Without relics the enemy is not even marked as hit.
    EXPECT_FALSE(e->FirstStrikeHit);
}

// Leaks at the core: wave shields, fortified and emergency charges, the
// life-loss buff and the second wind, in that order.
TEST_F(rogueFight, LeaksMeetTheRunsProtectionsInOrder) {
    struct Case {
        const char* name;
        int64_t waveShields, fortified, emergency, lives;
        bool secondWind;
        int64_t wantLives, wantShields, wantFortified, wantEmergency, wantLivesLost;
        bool wantSecondWind, wantZizidu;
    };
    // An absorbed life still counts in the lives lost and leaves its mark at the core, unlike a
    // leak taken by a wave shield. With one life left, a charge keeps the count at 1 and so saves
    // the second wind; without one the life drops to 0 and the second wind lifts it to 3.
    const Case cases[] = {
        {"a wave shield takes it whole", 1, 1, 1, 5, false, 5, 0, 1, 1, 0, false, false},
        {"a fortified charge takes the life first", 0, 1, 1, 5, false, 5, 0, 0, 1, 1, false, true},
        {"then an emergency charge", 0, 0, 2, 5, false, 5, 0, 0, 1, 1, false, true},
        {"without charges a life is lost", 0, 0, 0, 5, false, 4, 0, 0, 0, 1, false, true},
        {"the last life with a second wind of 3", 0, 0, 0, 1, true, 3, 0, 0, 0, 1, false, true},
        {"a charge keeps the second wind", 0, 1, 0, 1, true, 1, 0, 0, 0, 1, true, true},
        {"the last life without a second wind", 0, 0, 0, 1, false, 0, 0, 0, 0, 1, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // This flag belongs to the run and not to the fight, so a case that uses the second wind
        // would otherwise mark it for the next.
        run.SecondWindUsed = false;
        enterWithRelics([&](rogue::RelicMods& m) {
            m.DamageOnLifeLost = 0.5;
            m.DamageOnLifeLostSec = 8;
        });
        // Set after the entry, which fills these counters from the run and its relics.
        r().waveShieldsLeft = c.waveShields;
        r().fortifiedCharges = c.fortified;
        r().emergencyShieldCharges = c.emergency;
        r().secondWindAvailable = c.secondWind;
        r().secondWindLives = 3;
        w().lives = c.lives;
        const int64_t lostBefore = w().match.livesLost;
        const size_t ziziduBefore = w().coreZizidues.size();
        Enemy* e = spawn(500, 500, 100);
        ASSERT_NE(e, nullptr);
        leak(e);
        EXPECT_EQ(w().lives, c.wantLives);
        EXPECT_EQ(r().waveShieldsLeft, c.wantShields);
        EXPECT_EQ(r().fortifiedCharges, c.wantFortified);
        EXPECT_EQ(r().emergencyShieldCharges, c.wantEmergency);
        EXPECT_EQ(w().match.livesLost - lostBefore, c.wantLivesLost);
        EXPECT_EQ(r().secondWindAvailable, c.wantSecondWind);
        // The run is told of a second wind exactly when the fight had one and has spent it.
        EXPECT_EQ(run.SecondWindUsed, c.secondWind && !c.wantSecondWind);
        EXPECT_EQ(w().coreZizidues.size() > ziziduBefore, c.wantZizidu);
        // Only a life lost starts the relic's buff.
        EXPECT_DOUBLE_EQ(r().lifeLossBuffTimer, (c.lives - c.wantLives == 1 || (c.secondWind && !c.wantSecondWind)) ? 8 : 0);
    }
}

// The relics the enemy side answers to: a storm wing's core dive is a life
// lost to the life-loss relic, and the cryo lock holds a slowed shield.
TEST_F(rogueFight, RelicsReachTheEnemySide) {
    enterWithRelics([](rogue::RelicMods& m) {
        m.DamageOnLifeLost = 0.5;
        m.DamageOnLifeLostSec = 8;
        m.CryoLockDamageMult = 1.5;
    });
    Enemy* wing = spawn(800, 500, 5000, data::GetEnemy("boss_stormwing"));
    ASSERT_NE(wing, nullptr);
    const int64_t lives = w().lives;
    // The last point of the first path is where the dive is aimed.
    const geom::Vec2 core = w().paths[0].back();
    triggerStormWingCoreDive(w(), wing);
    // Stops at the first life lost and gives the dive at most 5 s, so a dive that fails to arrive
    // ends in a failed check.
    for (int i = 0; i < 300 && w().lives == lives; ++i) updateStormWingFlight(w(), wing, core.X, core.Y, 1.0 / 60);
    EXPECT_EQ(w().lives, lives - 1);
    EXPECT_DOUBLE_EQ(r().lifeLossBuffTimer, 8);

    struct Case {
        double slow;
        bool regenerates;
    };
    // The lock's limit lies between the two slows: 0.6 stops the shield from growing, 0.4 does
    // not.
    for (const Case c : {Case{0.6, false}, Case{0.4, true}}) {
        SCOPED_TRACE(c.slow);
        Enemy* e = spawn(500, 500, 100, data::GetEnemy("shielded"));
        ASSERT_NE(e, nullptr);
        e->Shield = 10;
        // With no delay left the shield would grow in the next step, so the slow is the one thing
        // that can hold it at 10.
        e->ShieldRegenTimer = 0;
        e->SlowAmount = c.slow;
        e->SlowTimer = 5;
        w().updateEnemyMovement(e, 0.1);
        EXPECT_EQ(e->Shield > 10, c.regenerates);
    }
}

TEST_F(rogueFight, TheRunKeepsTheShieldChargesTheFightLeft) {
    enter(config());
    // Fortified charges are spent before emergency ones, so they are removed to let the leaks
    // reach the emergency charges.
    r().fortifiedCharges = 0;
    for (int i = 0; i < 3; ++i) leak(spawn(500, 500, 100));
    EXPECT_EQ(r().emergencyShieldCharges, 0);
    // Of three leaks two are absorbed and the third costs a life, so 9 becomes 8.
    EXPECT_EQ(w().lives, 9 - 1);
    // The step that hands the fight's outcome back to the run. Without it the run would go on with
    // the charges it had before the fight.
    prepareRogueEndResult(s);
    EXPECT_EQ(run.EmergencyShieldCharges, 0);
}

}  // namespace
}  // namespace hw::gameplay

namespace hw::gameplay {
namespace {

// A fight watched back from the codex hands its run nothing: the end
// screen's CONTINUE leads to the hub, the run gets no result to settle and
// draft from, and nothing of it is stored.
TEST_F(rogueFight, AWatchedFightsEndHandsTheRunNothing) {
    // Reports the confirm action for as long as the flag is set, so the test decides in which
    // update the key is down.
    struct confirmPress final : InputView {
        bool down = false;
        bool Focused() override { return true; }
        bool ActionPressed(std::string_view a) override { return down && a == "confirm"; }
    } in;
    // Records the scenes asked for and does not switch, which leaves the fight's scene open to
    // inspection.
    struct sceneLog final : SceneSetter {
        std::vector<SceneID> asked;
        void SetScene(SceneID id) override { asked.push_back(id); }
    } scenes;
    auto ended = [&] { return s.State() == StateVictory || s.State() == StateDefeat; };
    auto playOut = [&] {
        // Bounded to 15 minutes of updates; the assertion after the loop tells an ended fight from
        // one that ran out of time.
        for (int i = 0; i < 60 * 900 && !ended(); ++i) ASSERT_TRUE(s.Update().has_value());
        ASSERT_TRUE(ended());
    };

    rogue::RogueEncounterConfig c = config();
    // One wave keeps both the fight and its playback short.
    c.Waves.resize(1);
    enter(c);
    s.SetInput(&in);
    s.SetSceneSetter(&scenes);
    ASSERT_FALSE(placeTowerForPlayer(s, data::GetTower("pulse"), 700, 450).has_value());
    ASSERT_FALSE(placeTowerForPlayer(s, data::GetTower("pulse"), 1100, 650).has_value());
    (void)submitCommand(s, indexCommand(commandKind::sendWave, 0), playerClick);
    playOut();
    const GameState played = s.State();
    auto bytes = buildReplayFile(s, played == StateVictory);
    ASSERT_TRUE(bytes.has_value()) << bytes.error().Message();

    // The roguelike scene has taken the fight's result; the run is saved as it stands.
    ASSERT_TRUE(run.LastResult);
    // Cleared together with the stored profile, so that anything found in either at the end must
    // come from the watched fight.
    run.LastResult.reset();
    profile.saved.reset();
    // Taken after the played fight has settled, as the state that watching must leave untouched.
    const save::RogueSaveData before = run.ToSaveData();

    // Watched on the same scene, with the fight's configuration still in force.
    SetReplayData(s, std::move(*bytes));
    // The same scene still holds the run's configuration, so the playback has a live run within
    // reach, which is the case that matters here.
    s.OnEnter();
    ASSERT_TRUE(SceneDoor::replayRun(s).replayMode);
    playOut();
    EXPECT_EQ(s.State(), played);
    EXPECT_EQ(SceneDoor::replayRun(s).replayDesyncs, 0);
    // Long enough on the end screen for the run's autosave to come due.
    for (int i = 0; i < 31 * 60; ++i) ASSERT_TRUE(s.Update().has_value());
    // Down for one update, so the end screen gets a single press.
    in.down = true;
    ASSERT_TRUE(s.Update().has_value());
    in.down = false;
    // Compares the whole list: exactly one scene was asked for, and it was the hub.
    EXPECT_EQ(scenes.asked, std::vector<SceneID>{2});
    EXPECT_FALSE(run.LastResult);
    EXPECT_TRUE(run.ToSaveData() == before);
    EXPECT_FALSE(profile.saved);
}

}  // namespace
}  // namespace hw::gameplay
