#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "internal/core/testing/alloc_counter.hpp"
#include "internal/data/data.hpp"
#include "internal/scenes/gameplay/encounter/test_world.hpp"
#include "internal/scenes/gameplay/enemies/enemy.hpp"
#include "internal/scenes/gameplay/towers/tower.hpp"
#include "internal/scenes/gameplay/world/barriers.hpp"
#include "internal/scenes/gameplay/world/geometry.hpp"

namespace hw::gameplay {
namespace {

void mix(uint64_t& h, const void* p, size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
}
void mix(uint64_t& h, double v) { mix(h, &v, sizeof v); }

// An open field where the enemy phase meets every case: poisoned and burning
// enemies, deaths every tick (or none, so the walk keeps the list as it
// stands), patterned flyers among the walkers (or none, so every enemy moves
// ahead and the grid is built from the workers' cells), and enough enemies
// for the passes to spread.
struct mixedField {
    testWorld t;
    data::EnemyDef frail, sturdy, flyer, darter;

    mixedField(int64_t workers, bool darters, int count = 1500, bool deaths = true, bool burning = false) {
        auto def = [](const char* id, double hp, double speed) {
            data::EnemyDef d;
            d.ID = id;
            d.Health = hp;
            d.Speed = speed;
            d.Size = 10;
            return d;
        };
        frail = def("test_frail", 40, 30);
        sturdy = def("test_sturdy", 1e9, 20);
        flyer = def("test_flyer", 200, 40);
        flyer.IsFlying = true;
        darter = def("test_darter", 1e9, 40);
        darter.IsFlying = true;
        darter.FlightPattern = data::FlightPattern::Dart;
        darter.StrafeAmplitude = 0.5;
        darter.StrafeFrequency = 2;
        t.enterOpenField(1, workers);
        const char* kinds[] = {"poison", "splash", "rapid", "slowing", "pulse", "tesla"};
        for (int i = 0; i < 48; ++i) {
            const data::TowerDef* d = data::GetTower(kinds[i % 6]);
            Tower* tw = placeTowerCore(t.w, towerPlacement{}, t.noHero, d, 0, 200 + 70 * (i % 24), i < 24 ? 470 : 610);
            if (tw != nullptr) tw->SkillRangeMult = 2, recalculateStats(*tw, 1);
        }
        World& w = t.w;
        for (int i = 0; i < count; ++i) {
            // A darter every 500: the walkers before it may move ahead, those after it not.
            const data::EnemyDef* d = darters && i % 500 == 250 ? &darter : i % 9 == 0 ? &flyer : i % 3 == 0 ? &sturdy : &frail;
            if (!deaths) d = &sturdy;
            auto [adm, ok] = w.reserveEnemyAdmissionForDef(1, admitToEnemies, d);
            if (!ok) ADD_FAILURE() << "admission refused at " << i;
            if (!ok) return;
            Enemy* e = adm.newEnemy(d, 0, 60 + 1.1 * (i % 1000), 500 + 0.05 * i, 1);
            if (burning && i % 7 == 0) {
                // Poisoned and burning at once, each by its own tower.
                e->PoisonTimer = 3, e->PoisonDamage = 6, e->PoisonSourceTower = w.towers[0];
                e->BurnTimer = 2.5, e->BurnDamage = 4, e->BurnStacks = 2, e->BurnSourceTower = w.towers[1];
            }
            w.commitEnemy(admitToEnemies, e);
        }
    }

    uint64_t digest() {
        World& w = t.w;
        uint64_t h = 1469598103934665603ull;
        for (const Enemy* e : w.enemies) {
            for (double v : {e->Pos.X, e->Pos.Y, e->HP, e->Shield, e->SlowTimer, e->PoisonTimer, e->BurnTimer,
                             e->MotionFacingAngle, e->FlightFacingAngle, e->StatusTextCooldown})
                mix(h, v);
            mix(h, &e->PathIndex, sizeof e->PathIndex);
        }
        for (const Tower* tw : w.towers) mix(h, tw->TotalDamage);
        mix(h, w.totalDamageDealt.load());
        for (int64_t v : {w.score, w.currency, w.enemiesKilled, int64_t(w.enemies.size())}) mix(h, &v, sizeof v);
        return h;
    }
};

// The whole tick on 1, 2 and 4 workers ends in the same state, deaths and
// damage over time included, whether a barrier stops the enemies moved ahead
// or every enemy moves ahead, on a field large enough for the grid to be
// built in parts, on one where no enemy dies, and on one where some enemies
// are poisoned and burning at once (both credited in the walk's order).
TEST(EnemyPhase, SameResultOnAnyWorkerCount) {
    struct Case {
        bool darters;
        int count;
        bool deaths = true;
        bool burning = false;
    };
    for (Case c : {Case{true, 1500}, Case{false, 1500}, Case{false, 2600}, Case{false, 2600, false},
                   Case{false, 2600, true, true}}) {
        const bool darters = c.darters;
        SCOPED_TRACE(darters ? "darters" : "walkers only");
        SCOPED_TRACE(c.count);
        SCOPED_TRACE(c.burning ? "poisoned and burning" : "");
        std::vector<uint64_t> digests;
        int64_t killed = 0;
        for (int64_t workers : {1, 2, 4}) {
            SCOPED_TRACE(workers);
            mixedField f(workers, darters, c.count, c.deaths, c.burning);
            for (int k = 0; k < 240; ++k) f.t.tick();
            digests.push_back(f.digest());
            const World& w = f.t.w;
            killed = w.enemiesKilled;
            if (workers > 1) {
                EXPECT_GT(w.workers.enemyPasses, 0);
                // Walkers alone can bar nothing: the movement surveys
                // nothing and takes each step itself. The darters' patterned
                // flight bars the walk, so theirs is surveyed.
                EXPECT_EQ(w.workers.enemySurveySkipped, !darters);
            }
        }
        EXPECT_EQ(killed > 0, c.deaths);
        EXPECT_EQ(digests[0], digests[1]);
        EXPECT_EQ(digests[0], digests[2]);
    }
}

// A death whose burst reaches others stops the enemies moved ahead wherever
// the pass's blocks fall: the walkers after it that it kills die in order
// this tick on any worker count instead of moving first, whether it stands
// in the first slot's run (the walkers far down the list) or in the last
// one's (the walkers right after it).
TEST(EnemyPhase, BurstStopsTheEnemiesAfterIt) {
    for (size_t at : {size_t(3), size_t(2000)}) {
        SCOPED_TRACE(at);
        std::vector<uint64_t> digests;
        std::vector<int64_t> left;
        for (int64_t workers : {1, 2, 4}) {
            SCOPED_TRACE(workers);
            mixedField f(workers, false, 2600, false);
            World& w = f.t.w;
            for (int k = 0; k < 2; ++k) f.t.tick();
            Enemy* burst = w.enemies[at];
            burst->Dead = true;
            burst->ResonanceStacks = 5;
            burst->ResonanceSource = w.towers[0];
            noteBarriersMayStand(w);  // as the beam's resonance mode does
            const double reach = 60 * w.worldScale;
            int victims = 0;
            for (size_t i = at + 1; i < w.enemies.size(); ++i) {
                Enemy* e = w.enemies[i];
                if (dist2(e->Pos, burst->Pos) < reach * reach) e->HP = 1, ++victims;
            }
            ASSERT_GT(victims, 20);
            const int64_t before = int64_t(w.enemies.size());
            f.t.tick();
            digests.push_back(f.digest());
            left.push_back(before - int64_t(w.enemies.size()));
        }
        EXPECT_GT(left[0], 20);
        EXPECT_EQ(left[0], left[1]);
        EXPECT_EQ(left[0], left[2]);
        EXPECT_EQ(digests[0], digests[1]);
        EXPECT_EQ(digests[0], digests[2]);
    }
}

// Darters admitted into a field of walkers whose movement surveyed nothing:
// the admission says they may bar the walk, so the next movement surveys
// again, and the walkers admitted after them wait for them in order as on
// one worker.
TEST(EnemyPhase, DartersAdmittedLaterBarTheWalkAgain) {
    std::vector<uint64_t> digests;
    for (int64_t workers : {1, 2, 4}) {
        SCOPED_TRACE(workers);
        mixedField f(workers, false, 2600, false);
        World& w = f.t.w;
        for (int k = 0; k < 3; ++k) f.t.tick();
        if (workers > 1) {
            EXPECT_TRUE(w.workers.enemySurveySkipped);
        }
        for (int i = 0; i < 600; ++i) {
            const data::EnemyDef* d = i % 100 == 0 ? &f.darter : &f.sturdy;
            auto [adm, ok] = w.reserveEnemyAdmissionForDef(1, admitToEnemies, d);
            ASSERT_TRUE(ok) << i;
            w.commitEnemy(admitToEnemies, adm.newEnemy(d, 0, 60 + 1.1 * (i % 500), 520 + 0.05 * i, 1));
        }
        for (int k = 0; k < 120; ++k) f.t.tick();
        if (workers > 1) {
            EXPECT_FALSE(w.workers.enemySurveySkipped);
        }
        digests.push_back(f.digest());
    }
    EXPECT_EQ(digests[0], digests[1]);
    EXPECT_EQ(digests[0], digests[2]);
}

// A field no tower reaches, of walkers with a herald among them every 500
// whose aura speeds up the walkers around it: every enemy moves ahead owing
// the walk nothing, so the list stands as it is and the sweeps after the
// walk run on the roles the workers noted, the heralds' aura among them.
TEST(EnemyPhase, StandingFieldKeepsTheHeraldsAura) {
    std::vector<uint64_t> digests;
    for (int64_t workers : {1, 2, 4}) {
        SCOPED_TRACE(workers);
        data::EnemyDef walker, herald;
        walker.ID = "test_walker", walker.Health = 1e9, walker.Speed = 20, walker.Size = 10;
        herald = walker;
        herald.ID = "test_herald";
        herald.AuraType = data::AuraType::Speed, herald.AuraRadius = 80, herald.AuraValue = 0.5;
        testWorld t;
        t.enterOpenField(1, workers);
        World& w = t.w;
        for (int i = 0; i < 2600; ++i) {
            const data::EnemyDef* d = i % 500 == 250 ? &herald : &walker;
            auto [adm, ok] = w.reserveEnemyAdmissionForDef(1, admitToEnemies, d);
            ASSERT_TRUE(ok) << "admission refused at " << i;
            w.commitEnemy(admitToEnemies, adm.newEnemy(d, 0, 60 + 1.1 * (i % 1000), 500 + 0.05 * i, 1));
        }
        for (int k = 0; k < 20; ++k) t.tick();
        uint64_t h = 1469598103934665603ull;
        int buffed = 0;
        for (const Enemy* e : w.enemies) {
            for (double v : {e->Pos.X, e->Pos.Y, e->AuraSpeedBuff}) mix(h, v);
            buffed += e->AuraSpeedBuff > 0 ? 1 : 0;
        }
        EXPECT_GT(buffed, 20);
        EXPECT_EQ(w.enemies.size(), 2600u);
        if (workers > 1) {
            EXPECT_GT(w.workers.enemyPasses, 0);
        }
        digests.push_back(h);
    }
    EXPECT_EQ(digests[0], digests[1]);
    EXPECT_EQ(digests[0], digests[2]);
}

// A field of a few hundred enemies does not pay for the helpers: the tick
// runs every pass on the game thread, to the same end as on one worker.
TEST(EnemyPhase, FewEnemiesLeaveTheHelpersAsleep) {
    std::vector<uint64_t> digests;
    for (int64_t workers : {1, 4}) {
        SCOPED_TRACE(workers);
        mixedField f(workers, false, 400);
        for (int k = 0; k < 60; ++k) f.t.tick();
        digests.push_back(f.digest());
        const workerState& w = f.t.w.workers;
        EXPECT_EQ(w.enemyPasses + w.towerPasses + w.projectilePasses + w.aimPasses + w.splashPasses, 0);
        EXPECT_FALSE(w.held);  // only for the tick's own span
    }
    EXPECT_EQ(digests[0], digests[1]);
}

}  // namespace
}  // namespace hw::gameplay
