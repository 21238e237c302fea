#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <vector>

#include "internal/data/data.hpp"
#include "internal/scenes/gameplay/scene.hpp"
#include "internal/scenes/gameplay/headless.hpp"
#include "internal/scenes/gameplay/world/enemy_marks.hpp"
#include "internal/scenes/gameplay/encounter/test_world.hpp"
#include "internal/scenes/gameplay/enemies/enemy.hpp"
#include "internal/scenes/gameplay/parts/visual_outlet.hpp"
#include "internal/scenes/gameplay/towers/tower.hpp"
#include "internal/scenes/gameplay/world/combat_trace.hpp"
#include "internal/scenes/gameplay/world/damage_numbers.hpp"
#include "internal/scenes/gameplay/world/world.hpp"

namespace hw::gameplay {
namespace {

// A dense crowd under wide splashes: frail enemies that die, shielded,
// armoured and boss ones, some that earn no rewards, slowed ones the shatter
// shots meet, and towers that level up from the damage they deal.
struct splashField {
    // The player's switch for the numbers.
    struct numbersSwitch final : damageNumberSwitch {
        bool on = false;
        bool IsShowDamageNums() override { return on; }
    } numbersShown;
    testWorld t;
    // What the screen keeps of the combat: the flashes and the marks.
    explosionPool flashes;
    combatMarks marks;
    data::EnemyDef frail, shielded, armoured, boss;

    splashField(int64_t workers, bool numbers) {
        auto def = [](const char* id, double hp) {
            data::EnemyDef d;
            d.ID = id;
            d.Health = hp;
            d.Speed = 4;
            d.Size = 10;
            return d;
        };
        frail = def("test_frail", 60);
        shielded = def("test_shielded", 4000);
        shielded.ShieldHealth = 900;
        armoured = def("test_armoured", 6000);
        armoured.Armor = 6;
        boss = def("test_boss", 50000);
        boss.IsBoss = true;
        boss.BossWeakness.DamageResistance = 0.3;
        boss.BossWeakness.WeakToTowers = {"splash"};
        boss.BossWeakness.WeakDamageMult = 1.5;
        numbersShown.on = numbers;
        t.w.numberRules.settings = &numbersShown;
        t.enterOpenField(1, workers);
        const char* kinds[] = {"splash", "splash", "slowing", "splash", "rapid", "splash"};
        for (int i = 0; i < 36; ++i) {
            const data::TowerDef* d = data::GetTower(kinds[i % 6]);
            Tower* tw = placeTowerCore(t.w, towerPlacement{}, t.noHero, d, 0, 300 + 40 * (i % 18), i < 18 ? 380 : 700);
            if (tw == nullptr) continue;
            tw->SkillRangeMult = 3, tw->SkillSplashMult = 4;
            if (i % 12 == 0) tw->MutFrostSlow = true;
            if (i % 12 == 3) tw->MutExecutionerBonus = 0.5;
            if (i % 6 == 5) tw->ShatterBonus = 0.2, tw->ArmorShred = 1;
            recalculateStats(*tw, 1);
        }
        World& w = t.w;
        for (int i = 0; i < 3000; ++i) {
            const data::EnemyDef* d = i % 97 == 0 ? &boss : i % 5 == 0 ? &shielded : i % 5 == 1 ? &armoured : i % 5 == 2
                                                                                                   ? &frail
                                                                                                   : &shielded;
            auto [adm, ok] = w.reserveEnemyAdmissionForDef(1, admitToEnemies, d);
            if (!ok) ADD_FAILURE() << "admission refused at " << i;
            if (!ok) return;
            Enemy* e = adm.newEnemy(d, 0, 420 + 4 * (i % 100), 480 + 4 * (i / 100), 1);
            if (i % 13 == 0) e->SuppressCompetitiveRewards = true;
            w.commitEnemy(admitToEnemies, e);
        }
    }

    // A tick, and the screen's marks after it as the presentation keeps them.
    void tick() {
        constexpr double s = 1.0 / 60;
        t.tick(s);
        World& w = t.w;
        showCombatVisuals(w, combatEffectSinks{}, flashes, marks);
        flashes.Update(s);
        ageCombatMarks(marks, s);
        updateImpactEffects(marks, w.time);
        updateDamageAccumulators(w, s);
        takeDamageNumbers(w, marks);
        updateDamageNumbers(marks, s);
    }

    // Every figure a splash hit writes, bit for bit.
    std::vector<uint64_t> state() {
        World& w = t.w;
        takeDamageNumbers(w, marks);
        std::vector<uint64_t> v;
        auto put = [&](double x) { v.push_back(std::bit_cast<uint64_t>(x)); };
        for (const Enemy* e : w.enemies) {
            for (double x : {e->HP, e->Shield, e->Armor, e->SlowTimer, e->SlowAmount, e->PoisonTimer, splashMarkLeft(*e),
                             tickDamageOf(*e), e->DmgAccum, e->DmgAccumMax, double(e->Dead), double(e->CoopLethalValid)})
                put(x);
            v.push_back(e->DamageSources != nullptr ? e->DamageSources->size() : 0);
        }
        for (const Tower* tw : w.towers) {
            for (double x : {tw->TotalDamage, double(tw->TotalKills), double(tw->XP), double(tw->XPLevel), tw->Damage})
                put(x);
            if (tw->statsSource != nullptr) put(tw->statsSource->TotalDamage);
        }
        // What the numbers show, and where the words stand; where the
        // numbers drift is the visual generator's.
        for (const DamageNumber* d : marks.numbers) {
            for (double x : {d->Damage, double(d->IsStatus), double(d->textLength)}) put(x);
            if (d->IsStatus) put(d->Pos.X), put(d->Pos.Y);
        }
        put(w.totalDamageDealt.load());
        for (int64_t x : {w.numberRules.pendingAccumulators, int64_t(marks.numbers.size()), w.enemiesKilled,
                          int64_t(w.enemies.size())})
            v.push_back(uint64_t(x));
        return v;
    }
};

// Large splashes walk their enemies on the workers and end exactly where
// the walk in order ends, with damage numbers shown (each enemy's sum) and
// without (the status words alone fill the list).
TEST(ProjectilePhase, SplashOnWorkersMatchesTheWalkInOrder) {
    for (bool numbers : {true, false}) {
        SCOPED_TRACE(numbers ? "numbers shown" : "numbers hidden");
        std::vector<std::vector<uint64_t>> states;
        for (int64_t workers : {1, 4}) {
            SCOPED_TRACE(workers);
            splashField f(workers, numbers);
            // The last ticks traced: the trace keeps each hit in the order dealt.
            for (int k = 0; k < 240; ++k) f.tick();
            combatTrace& trace = f.t.trace;
            trace.Start(0, 0);
            for (int k = 0; k < 60; ++k) f.tick();
            trace.Stop();
            states.push_back(f.state());
            EXPECT_EQ(trace.Size(), combatTrace::Capacity);
            trace.Visit([&](const combatTraceEntry& e) {
                states.back().insert(states.back().end(), {e.TowerID, e.EnemyID, std::bit_cast<uint64_t>(e.Amount),
                                                           std::bit_cast<uint64_t>(e.HealthAfter)});
            });
            const World& w = f.t.w;
            EXPECT_GT(w.enemiesKilled, 0);
            // With helpers the flight's probes are taken before the marks
            // sweep.
            if (workers > 1) {
                EXPECT_GT(w.workers.splashPasses, 0);
                EXPECT_GT(w.workers.probesAheadPasses, 0);
            } else {
                EXPECT_EQ(w.workers.splashPasses, 0);
                EXPECT_EQ(w.workers.probesAheadPasses, 0);
            }
        }
        ASSERT_EQ(states[0].size(), states[1].size());
        EXPECT_TRUE(states[0] == states[1]);
    }
}

// Enough slow shots over a crowd that the flight runs on the workers: the
// marks' sweep beside it, the collision index sorted meanwhile, then each
// shot's test. Every enemy, tower and shot ends as on one worker, the marks
// and the tick's damage too.
TEST(ProjectilePhase, FlightBesideTheMarksSweepMatchesOneWorker) {
    data::EnemyDef tough, frail;
    tough.ID = "test_tough", tough.Health = 1e9, tough.Speed = 0.5, tough.Size = 10;
    frail.ID = "test_frail", frail.Health = 400, frail.Speed = 0.5, frail.Size = 10;
    std::vector<std::vector<uint64_t>> states;
    for (int64_t workers : {1, 2, 3, 4}) {
        SCOPED_TRACE(workers);
        headlessEncounter enc;
        Scene& scene = enc.scene;
        enc.enterOpenField(1, workers);
        const char* kinds[] = {"splash", "rapid", "pulse", "slowing", "tesla", "splash"};
        for (int i = 0; i < 96; ++i) {
            const double x = 60 + 58 * (i % 32), y = i < 32 ? 80 : i < 64 ? 760 : 840;
            Tower* t = scene.placeTowerCore(data::GetTower(kinds[i % 6]), 0, x, y);
            ASSERT_NE(t, nullptr) << i;
            t->SkillProjSpeedMult = 0.1, t->SkillRangeMult = 4;
            recalculateStats(*t, 1);
        }
        std::vector<geom::Vec2> tough_at, frail_at;
        for (int i = 0; i < 2600; ++i)
            (i % 7 == 3 ? frail_at : tough_at).push_back({40 + 14.5 * (i % 128), 440 + 3.5 * (i / 128)});
        ASSERT_TRUE(scene.AdmitEnemies(&tough, tough_at));
        ASSERT_TRUE(scene.AdmitEnemies(&frail, frail_at));
        // Synergy marks that raise the damage taken, running out at
        // different times: the sweep beside the flight must run them down.
        World& field = SceneDoor::world(scene);
        for (size_t i = 0; i < field.enemies.size(); ++i) {
            Enemy* e = field.enemies[i];
            if (i % 4 == 0) e->Destabilized = true, e->DestabilizedTimer = 0.5 + 0.3 * double(i % 9);
            if (i % 6 == 1) e->ShatteredVulnTimer = 1 + 0.4 * double(i % 5);
        }
        field.enemySide.marks.noteOtherMarks();
        for (int k = 0; k < 420; ++k) (void)scene.Update();
        const World& w = scene.world();
        EXPECT_GT(w.projectiles.size(), 400u);
        EXPECT_GT(w.enemiesKilled, 0);
        if (workers > 1) {
            EXPECT_GT(w.workers.projectilePasses, 0);
            EXPECT_GT(w.workers.probesAheadPasses, 0);
        }
        std::vector<uint64_t> v;
        auto put = [&](double x) { v.push_back(std::bit_cast<uint64_t>(x)); };
        for (const Enemy* e : w.enemies)
            for (double x : {e->Pos.X, e->Pos.Y, e->HP, e->Shield, e->SlowTimer, e->StunTimer, splashMarkLeft(*e),
                             tickDamageOf(*e), double(e->Dead)})
                put(x);
        for (const Tower* t : w.towers) put(t->TotalDamage), put(t->Rotation), put(t->CoolDown);
        for (const Projectile* p : w.projectiles) put(p->Pos.X), put(p->Pos.Y), put(p->Damage);
        put(double(w.enemies.size())), put(double(w.projectiles.size())), put(w.totalDamageDealt.load());
        states.push_back(std::move(v));
    }
    for (size_t k = 1; k < states.size(); ++k) EXPECT_TRUE(states[0] == states[k]) << k + 1 << " workers";
}

}  // namespace
}  // namespace hw::gameplay
