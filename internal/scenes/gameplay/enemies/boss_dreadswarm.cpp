/*
 * Runs one boss's special attacks through a single per-update entry, updateDreadSwarmMechanics. In
 * phase 1 the boss leaves the field while twenty decoys stand in for it; from phase 2 it splits
 * into three and repeats a cycle of recall, wind-up and blast. Progress is held in timers and
 * flags on the Enemy record, so each call resumes where the last one stopped. Decoys point back to
 * their owner, which is how the burst finds them again. Both spawning steps reserve room first and
 * change the boss only once that succeeds.
 */
#include <algorithm>
#include <cmath>

#include "internal/pmath/pmath.hpp"
#include "internal/scenes/gameplay/world/barriers.hpp"
#include "internal/scenes/gameplay/enemies/enemy_util.hpp"

namespace hw::gameplay {

using namespace enemyside;

namespace {

constexpr int64_t decoyCount = 20;

bool isDreadSwarm(const Enemy* e) { return e->Kind == enemyKind::bossDreadswarm; }

// Searches both lists because spawnDestination decides where new decoys go. The callback may alter
// a decoy but must not add to or remove from either list, since that would invalidate the running
// loops.
template <class F>
void forLiveDecoys(World& s, const Enemy* boss, F&& f) {
    for (Enemy* d : s.enemies)
        if (d->IsDecoy && d->DecoyOwner == boss && !d->Dead) f(d);
    for (Enemy* d : s.spawnBuffer)
        if (d->IsDecoy && d->DecoyOwner == boss && !d->Dead) f(d);
}

void releaseMimicryTowers(World& s) {
    for (Tower* t : s.towers) {
        // Towers without the freeze flag are left alone, so the second call from endMimicryBurst
        // does nothing to towers released when the decoys landed.
        if (t != nullptr && t->MimicryFrozen) t->MimicryFrozen = false, t->Disabled = false;
    }
}

// Built at program start: making it during play would allocate its strings.
const data::EnemyDef decoyDef = [] {
    data::EnemyDef d;
    d.ID = "dreadswarm_decoy";
    d.Name = "Swarm Decoy";
    d.Shape = data::ShapeType(0);
    d.Color = {220, 160, 30, 255};
    d.GlowColor = {255, 200, 60, 255};
    d.Size = 35;
    d.Health = 500;
    d.Speed = 80;
    // This also keeps decoys out of the speed rally in executeTitanSlam, which skips enemies whose
    // definition is a boss.
    d.IsBoss = true;
    d.BossName = "???";
    d.Boss3DShaderID = "boss_dreadswarm";
    return d;
}();

}  // namespace

const data::EnemyDef& dreadSwarmDecoyDef() { return decoyDef; }

void updateDreadSwarmMechanics(World& s, Enemy* e, double dt) {
    if (!isDreadSwarm(e) || e->Dead || e->BossEntranceImmune > 0) return;
    if (e->MimicryActive) {
        updateMimicryBurst(s, e, dt);
    } else if (e->BossPhase > 0 && !e->BossSplit) {
        if (e->MimicryCooldown > 0) e->MimicryCooldown -= dt;
        if (e->MimicryVulnTimer > 0) e->MimicryVulnTimer -= dt;
        // If the reservation inside is refused, the cooldown stays at or below zero and the
        // trigger is tried again on the next update.
        if (e->MimicryCooldown <= 0 && e->MimicryVulnTimer <= 0 && e->BossPhase == 1) triggerMimicryBurst(s, e);
    }
    if (e->BossPhase < 2) return;
    // Clones are created with BossSplit already set, so they never split again. A refused
    // reservation leaves the flag clear and the split is retried on the next update.
    if (!e->BossSplit) splitDreadSwarmCascade(s, e);
    if (e->SwarmRecallActive) {
        updateSwarmRecall(s, e, dt);
    } else if (e->SwarmDetonateCooldown > 0) {
        e->SwarmDetonateCooldown -= dt;
    } else {
        // One cycle is 3 s of recall, 0.5 s of wind-up, the blast, then a 20 s cooldown, all
        // advanced by updateSwarmRecall and the branch above.
        e->SwarmRecallActive = true;
        e->SwarmRecallTimer = 3;
        e->SwarmDetonateTimer = 0;
        s.shake.Trigger(4, 0.2);
    }
}

void triggerMimicryBurst(World& s, Enemy* e) {
    if (e->MimicryActive || e->Dead) return;
    const uint8_t dest = spawnDestination(s);
    // Room for the whole group is reserved before the boss is hidden or a tower frozen; a refusal
    // therefore leaves no half-started burst behind.
    auto [adm, ok] = s.reserveEnemyAdmissionWithSwarm(decoyCount, dest, 0, 0);
    if (!ok) return;
    e->MimicryActive = true;
    e->MimicryTimer = 10;
    e->MimicryFound = false;
    e->MimicryReformPos = e->Pos;
    // The old position was saved just above because the decoys start from it and the boss may have
    // to return there.
    e->Pos = e->PrevPos = offField;
    for (Tower* t : s.towers) {
        if (t != nullptr) t->MimicryFrozen = true, t->Disabled = true;
    }
    const int64_t cols = 5, rows = 4;
    const battlefieldFrame& frame = s.enemySide.frame;
    const double cw = (frame.screenW - 160) / double(cols), ch = (frame.screenH - 160) / double(rows);
    const int64_t real = s.simRNG.Intn(decoyCount);
    const data::EnemyDef* def = &dreadSwarmDecoyDef();
    for (int64_t i = 0; i < decoyCount; ++i) {
        const int64_t col = i % cols, row = i / cols;
        // The random draws happen in separate statements so that their order is fixed; reordering
        // them would change the outcome for the same generator state.
        double jx = s.simRNG.Float64();
        double jy = s.simRNG.Float64();
        int64_t ti = -1;
        if (!s.towers.empty()) ti = s.simRNG.Intn(int64_t(s.towers.size()));
        Enemy* d = adm.newEnemy(def, e->PathID, e->MimicryReformPos.X, e->MimicryReformPos.Y, 1);
        // Flat health: decoys do not scale with the wave. MaxHP must equal HP here, because any
        // drop below it on the real decoy counts as finding the boss.
        d->HP = d->MaxHP = 500;
        d->Shield = d->MaxShield = 0;
        d->SpeedMult = 1;
        d->PathIndex = e->PathIndex;
        d->SourceWaveNum = e->SourceWaveNum;
        d->IsDecoy = true;
        noteBarriersMayStand(s);
        d->DecoyOwner = e;
        d->Invulnerable = true;
        d->DecoyScatterT = 0;
        // Cell centre plus jitter of at most 15% of the cell either way. With screenW 1160, cw is
        // 200, so column 2 gives 80 + 400 + 100 = 580, shifted by up to 30.
        d->DecoyScatterX = 80 + double(col) * cw + 0.5 * cw + (jx - 0.5) * cw * 0.3;
        d->DecoyScatterY = 80 + double(row) * ch + 0.5 * ch + (jy - 0.5) * ch * 0.3;
        d->DecoyOriginX = e->MimicryReformPos.X;
        d->DecoyOriginY = e->MimicryReformPos.Y;
        // Decoys leave one after another: the last waits 19 * 0.15 = 2.85 s and then flies 0.6 s,
        // well within the 10 s burst.
        d->DecoyDelay = 0.15 * double(i);
        d->DecoyArrived = false;
        d->IsRealDecoy = i == real;
        if (ti >= 0 && s.towers[size_t(ti)] != nullptr) {
            d->FlightGoalX = s.towers[size_t(ti)]->Pos.X;
            d->FlightGoalY = s.towers[size_t(ti)]->Pos.Y;
            d->FlightHasGoal = true;
        }
        addWavePipEnemies(s, d->SourceWaveNum, 1);
        s.commitEnemy(dest, d);
    }
    explode(s, e->MimicryReformPos, 30, e->Def->Color);
    s.shake.Trigger(8, 0.4);
}

// Moves a decoy through its stages: wait out the delay, ease to the scatter point, hover while
// invulnerable, then fly at the tower position chosen at spawn. A decoy without a goal keeps
// hovering.
void updateDecoyFlight(World& s, Enemy* e, double dt) {
    if (!e->IsDecoy) return;
    if (e->DecoyDelay > 0) {
        e->DecoyDelay -= dt;
        return;
    }
    if (!e->DecoyArrived) {
        e->DecoyScatterT += dt / 0.6;
        // Capping at 1 makes the easing factor exactly 1, so the decoy lands on its scatter point
        // even after a long frame.
        if (e->DecoyScatterT >= 1) e->DecoyScatterT = 1, e->DecoyArrived = true;
        double t = e->DecoyScatterT;
        double k = (3 - 2 * t) * t * t;
        double dx = e->DecoyScatterX - e->DecoyOriginX, dy = e->DecoyScatterY - e->DecoyOriginY;
        e->Pos = {e->DecoyOriginX + dx * k, e->DecoyOriginY + dy * k};
        e->FlightFacingAngle = pmath::Atan2(dy, dx);
        return;
    }
    if (e->Invulnerable || !e->FlightHasGoal) return;
    double step = e->SpeedMult * e->Def->Speed * dt;
    double dx = e->FlightGoalX - e->Pos.X, dy = e->FlightGoalY - e->Pos.Y;
    double d = pmath::Sqrt(dx * dx + dy * dy);
    // Catching arrival here prevents overshoot and also covers d == 0, which would otherwise
    // divide by zero below.
    if (d <= step) {
        e->Pos = {e->FlightGoalX, e->FlightGoalY};
        disableNearestTower(s, e->FlightGoalX, e->FlightGoalY, 30, 2);
        e->Dead = true;
        explode(s, e->Pos, 8, e->Def->Color);
        return;
    }
    e->Pos.X += dx / d * step;
    e->Pos.Y += dy / d * step;
    e->FlightFacingAngle = pmath::Atan2(dy, dx);
}

void updateMimicryBurst(World& s, Enemy* e, double dt) {
    e->MimicryTimer -= dt;
    int64_t live = 0;
    bool allArrived = true;
    forLiveDecoys(s, e, [&](Enemy* d) {
        ++live;
        if (!d->DecoyArrived) allArrived = false;
    });
    // allArrived stays true when no decoy is alive, hence the separate check on live. Decoys
    // become vulnerable together, and towers are released in that same update.
    if (live > 0 && allArrived) {
        bool released = false;
        forLiveDecoys(s, e, [&](Enemy* d) {
            if (d->Invulnerable) d->Invulnerable = false, released = true;
        });
        if (released) releaseMimicryTowers(s);
    }
    if (!e->MimicryFound) {
        auto find = [&](std::vector<Enemy*>& list) {
            for (Enemy* d : list) {
                // Dead is not tested, so a real decoy killed by a single hit still counts as found
                // while it remains in a list.
                if (d->IsDecoy && d->DecoyOwner == e && d->IsRealDecoy && !d->Invulnerable && d->HP < d->MaxHP) {
                    e->MimicryFound = true;
                    return true;
                }
            }
            return false;
        };
        if (!find(s.enemies)) find(s.spawnBuffer);
    }
    if (e->MimicryTimer <= 0 || e->MimicryFound || live == 0) endMimicryBurst(s, e);
}

void endMimicryBurst(World& s, Enemy* e) {
    geom::Vec2 reform = e->MimicryReformPos;
    // The real decoy's position must be read before the next loop marks the decoys dead, because
    // forLiveDecoys skips dead ones. If it has already died, the boss reforms where the burst
    // began.
    forLiveDecoys(s, e, [&](Enemy* d) {
        if (d->IsRealDecoy) reform = d->Pos;
    });
    forLiveDecoys(s, e, [&](Enemy* d) {
        d->Dead = true;
        explode(s, d->Pos, 5, d->Def->Color);
    });
    releaseMimicryTowers(s);
    e->Pos = e->PrevPos = reform;
    e->MimicryActive = false;
    e->MimicryCooldown = 30;
    // Finding the real decoy spares the player the minions and starts a 4 s timer; running out of
    // time costs five minion waves instead.
    if (e->MimicryFound) {
        e->MimicryVulnTimer = 4;
        overlay(s, "boss_dreadswarm_found");
    } else {
        for (int i = 0; i < 5; ++i) s.spawnBossMinions(e);
        s.shake.Trigger(10, 0.5);
        overlay(s, "boss_dreadswarm_reform");
    }
    explode(s, reform, 25, e->Def->Color);
}

// Returns 1 if a tower was disabled, otherwise 0. Only the nearest tower in range is considered:
// if it is already disabled for as long or longer, no other is tried.
int64_t disableNearestTower(World& s, double x, double y, double radius, double seconds) {
    Tower* best = nullptr;
    double bestD = 0;
    const double r = scaleDist(s, radius);
    for (Tower* t : s.towers) {
        if (t == nullptr) continue;
        double d = dist2(t->Pos, {x, y});
        if (d > r * r) continue;
        if (best == nullptr || d < bestD) best = t, bestD = d;
    }
    if (best == nullptr || !(seconds > best->BomberDisableTimer)) return 0;
    best->BomberDisableTimer = seconds;
    best->Disabled = true;
    return 1;
}

void updateSwarmRecall(World& s, Enemy* e, double dt) {
    if (e->SwarmRecallTimer > 0) {
        e->SwarmRecallTimer -= dt;
        if (e->SwarmRecallTimer <= 0) e->SwarmDetonateTimer = 0.5;
        return;
    }
    if (e->SwarmDetonateTimer > 0) {
        e->SwarmDetonateTimer -= dt;
        if (e->SwarmDetonateTimer <= 0) {
            executeSwarmDetonation(s, e);
            e->SwarmRecallActive = false;
            e->SwarmDetonateCooldown = 20;
            ++e->SwarmDetonationCount;
        }
    }
}

void executeSwarmDetonation(World& s, Enemy* e) {
    // The count rises after the blast, so the radius before scaling is 150 the first time, 170 the
    // second and 190 the third.
    const double r = scaleDist(s, 150 + 20 * double(e->SwarmDetonationCount));
    for (Tower* t : s.towers) {
        if (t == nullptr || dist2(t->Pos, e->Pos) > r * r) continue;
        if (t->BomberDisableTimer < 3) t->BomberDisableTimer = 3, t->Disabled = true;
    }
    for (Projectile* p : s.projectiles) {
        // Projectiles are moved away rather than erased, which leaves the list intact during the
        // loop.
        if (p != nullptr && dist2(p->Pos, e->Pos) <= r * r) p->Pos = offField;
    }
    s.shake.Trigger(12, 0.5);
    explode(s, e->Pos, 40, e->Def->Color);
}

void splitDreadSwarmCascade(World& s, Enemy* e) {
    if (e->BossSplit || e->BossIsClone || s.paths.empty()) return;
    const uint8_t dest = spawnDestination(s);
    auto [adm, ok] = s.reserveEnemyAdmissionForDef(2, dest, e->Def);
    if (!ok) return;
    e->BossSplit = true;
    // Parent and clones each get 33% of the current health, so 9000 becomes three times 2970.
    // MaxHP stays whole, which leaves room for absorbDreadSwarmHP to heal them.
    const double h = 0.33 * e->HP;
    e->HP = h;
    const auto n = int64_t(s.paths.size());
    for (int64_t i = 1; i <= 2; ++i) {
        // Wraps around the path list: with 3 paths and PathID 2 the clones take 0 and 1. With a
        // single path all three share it.
        const int64_t r = (e->PathID + i) % n;
        Enemy* c = adm.newEnemy(e->Def, r, e->Pos.X, e->Pos.Y, e->WaveMult);
        c->SourceWaveNum = e->SourceWaveNum;
        c->HP = h;
        c->MaxHP = e->MaxHP;
        c->BossPhase = e->BossPhase;
        c->BossSplit = c->BossIsClone = true;
        c->BossOrbitRadius = e->BossOrbitRadius;
        c->Invulnerable = false;
        c->BossPhaseGateTriggered = {true, true};
        c->BossSplitExpanding = true;
        const geom::Vec2 target = s.paths[size_t(r)].back();
        c->BossSplitTargetX = target.X, c->BossSplitTargetY = target.Y;
        // Staggers the blasts: the first clone starts its recall after 12 s, the second after 18
        // s.
        c->SwarmDetonateCooldown = (0.3 + 0.3 * double(i)) * 20;
        addWavePipEnemies(s, c->SourceWaveNum, 1);
        s.commitEnemy(dest, c);
    }
    e->BossSplitExpanding = true;
    const geom::Vec2 own = s.paths[size_t(e->PathID)].back();
    e->BossSplitTargetX = own.X, e->BossSplitTargetY = own.Y;
    explode(s, e->Pos, 40, e->Def->Color);
    s.shake.Trigger(12, 0.6);
    s.posted.hiveSplit();
    overlay(s, "boss_dreadswarm_cascade");
}

// Heals the other living members by 2% of e's MaxHP, each capped at its own MaxHP; with 9000 that
// is 180 apiece. Members still in the spawn buffer get nothing.
void absorbDreadSwarmHP(World& s, Enemy* e) {
    for (Enemy* o : s.enemies) {
        if (o == e || o->Dead || !isDreadSwarm(o)) continue;
        o->HP = std::min(o->MaxHP, o->HP + 0.02 * e->MaxHP);
        data::Color c = o->Def->Color;
        c.A = 200;
        explode(s, o->Pos, 10, c);
    }
}

}  // namespace hw::gameplay
