/*
 * Runs a small self-contained fight around one showcased tower. SetupDemo only records the
 * request; the next UpdateDemo builds the scene through InitDemo, and each tick then spawns when
 * due, moves enemies, compacts their list, steps the towers, flies projectiles and drains the
 * visuals. The order matters, because compaction rebuilds the spatial grid whose entries the tower
 * code reads as indices into the enemy list. Enemies and projectiles are pooled records, while
 * towers are allocated here and owned through owned_. Jitter and launch spread draw from
 * visualRNG_, apart from the world's own generator with its fixed seed.
 */
#include "internal/scenes/gameplay/aria/tower_preview.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numbers>

#include "internal/data/data.hpp"
#include "internal/scenes/gameplay/enemies/enemy.hpp"
#include "internal/scenes/gameplay/parts/visual_outlet.hpp"
#include "internal/scenes/gameplay/towers/tower.hpp"
#include "internal/scenes/gameplay/world/barriers.hpp"
#include "internal/scenes/gameplay/world/combat_effects.hpp"
#include "internal/scenes/gameplay/world/damage_numbers.hpp"
#include "internal/scenes/gameplay/world/enemy_admission.hpp"
#include "internal/scenes/gameplay/world/enemy_marks.hpp"

namespace hw::gameplay {
namespace {

int64_t wallClockNanos() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Radians, with Y growing down the screen: from (400, 230) to (400, 310) the result is atan2(80,
// 0), or pi/2, straight down.
double angleTo(geom::Vec2 from, geom::Vec2 to) { return std::atan2(to.Y - from.Y, to.X - from.X); }

// Scales the enemy definition's base health for the tower on show. A definition with 100 health
// spawns with 800 against the beam and 50 against a kind not listed.
double enemyHealthMult(towerKind k) {
    switch (k) {
        case towerKind::beam: return 8;
        case towerKind::disruptor: return 6;
        case towerKind::tesla: return 1.5;
        case towerKind::prism: return 0.8;
        default: return 0.5;
    }
}

}  // namespace

// A null clock falls back to the wall clock here, so InitDemo can call clock_ without a check.
TowerPreview::TowerPreview(clockFn clock) : clock_(clock != nullptr ? clock : &wallClockNanos) {
    setWorkerCount(w_, 1);
}

// The pooled records go back while w_ and its pools are still alive; the members are destroyed
// only after this body.
TowerPreview::~TowerPreview() {
    releaseCombat();
    releaseTowers();
}

// Null is allowed and turns effects off. The world's flag must follow the pointer, so both are set
// only together.
void TowerPreview::setEffects(towerEffectSink* fx) {
    fx_ = fx;
    w_.towerSide.effectsShown = fx != nullptr;
}

// Builds nothing itself. Clearing the flag makes the next InitDemo throw away the old scene and
// lay out the new bounds, so towers from the earlier setup stay in place until then.
void TowerPreview::SetupDemo(std::string_view tower, double x, double y, double w, double h) {
    w_.gameMode = demoGameMode;
    demo_.towerID = std::string(tower);
    demo_.bounds = {x, y, w, h};
    demo_.initialized = false;
}

// Does nothing once the scene stands, so UpdateDemo can call it on every tick. A rebuild resets
// clocks, lists, route, seeds and counters; w_.nextTowerID is left alone, so tower IDs keep rising
// across rebuilds.
void TowerPreview::InitDemo() {
    if (demo_.initialized) return;
    w_.time = 0;
    w_.tickTime = 0;
    // A rebuild lets go of the old records with their lists; pooled ones go home.
    releaseCombat();
    releaseTowers();
    w_.towers.reserve(1);
    w_.enemies.reserve(10);
    w_.projectiles.reserve(20);
    w_.aliveEnemies.clear();
    w_.aliveEnemies.reserve(10);
    w_.aliveProjectiles.clear();
    w_.aliveProjectiles.reserve(20);
    w_.queryResults.clear();
    w_.queryResults.reserve(50);
    w_.spawnBuffer.clear();

    // A single segment, inset 10 at both ends. Bounds {100, 50, 600, 400} give a route from (110,
    // 310) to (690, 310).
    const double ry = routeY();
    w_.paths.assign(1, {{demo_.bounds.X + 10, ry}, {demo_.bounds.X + demo_.bounds.W - 10, ry}});
    w_.corePositions.clear();
    w_.pathCacheDirty = true;

    w_.enemyGrid = std::make_unique<spatial::SpatialGrid>(spatial::NewSpatialGrid(1920, 1080, 50));
    w_.enemyGrid->PrepareCapacity(4096);

    // The simulation's generator starts the same at every rebuild; only the visual one takes its
    // seed from the clock.
    w_.simRNGSeed = 1;
    w_.simRNG.Seed(1);
    visualRNG_.Seed(clock_());

    placeDemoTower();
    w_.lives = 999;
    w_.currency = 0;
    w_.score = 0;
    // With the timer at zero, the first tick takes it below zero and spawns at once.
    demo_.spawnTimer = 0;
    demo_.initialized = true;
}

// Creates a tower, records it in owned_ for deletion and in w_.towers for stepping. Returns null
// for an unknown id and leaves both lists untouched, so callers must check before using the
// result.
Tower* TowerPreview::placeOne(std::string_view id, double x, double y) {
    const data::TowerDef* def = data::GetTower(id);
    if (def == nullptr) return nullptr;
    Tower* t = new Tower();
    initializeTowerWithMods(t, def, data::NeutralModifier(), x, y, w_.worldScale);
    t->ID = ++w_.nextTowerID;
    if (t->Kind == towerKind::tempo) {
        // The tempo's list writes into pulseStore_, which must outlive the tower and not be
        // resized while bound. Sixteen slots are ample, as the line-ups place at most two
        // partners. The store is shared, so only one tempo can be placed at a time.
        pulseStore_.assign(16, nullptr);
        t->PulsedTowers.bind(pulseStore_.data(), int(pulseStore_.size()));
    }
    owned_.push_back(t);
    w_.towers.push_back(t);
    return t;
}

// Lays out the tower and its partners from the current bounds. It expects the tower lists to be
// empty, since it only adds to them. An unknown id leaves the scene without towers, and the
// enemies still come.
void TowerPreview::placeDemoTower() {
    const double cx = centreX(), ty = towerRowY(), ry = routeY();
    Tower* main = nullptr;
    switch (towerKindOf(demo_.towerID)) {
        case towerKind::nexus: {
            main = placeOne(demo_.towerID, cx, ty);
            if (main == nullptr) return;
            if (Tower* p = placeOne("pulse", cx + 80, ty)) {
                // The auras are fractions added to 1, so an aura of 0.2 becomes a factor of 1.2.
                // The partner's stats are recalculated afterwards, or the buffs would not reach
                // the values it fires with.
                p->NexusDamageBuff = 1 + main->NexusAuraDmgBuff;
                p->NexusFireRateBuff = 1 + main->NexusAuraRateBuff;
                p->NexusRangeBuff = 1 + main->NexusAuraRngBuff;
                recalculateStats(*p, w_.worldScale);
                main->NexusBuffedTowers.push_back(p);
            }
            return;
        }
        case towerKind::prism: {
            main = placeOne(demo_.towerID, cx, ry - 60);
            if (main == nullptr) return;
            w_.prismTowers.assign(1, main);
            if (Tower* p = placeOne("pulse", cx + 60, ry - 220)) {
                // The partner stands 220 above the route, so its range is widened to reach it.
                // RangeSq must be kept as the square of Range: 400 * 400 = 160000.
                p->Range = 400;
                p->RangeSq = 160000;
            }
            return;
        }
        case towerKind::tempo:
            if (placeOne(demo_.towerID, cx, ty) == nullptr) return;
            placeOne("pulse", cx - 80, ty);
            placeOne("rapid", cx + 80, ty);
            return;
        default: placeOne(demo_.towerID, cx, ty); return;
    }
}

// Takes a pooled record and sets its health, path and status fields afresh, so that slow, poison
// or burn from an earlier use does not carry over. Without a definition or a route of two points
// it returns before taking a record.
void TowerPreview::spawnDemoEnemy() {
    const towerKind tk = towerKindOf(demo_.towerID);
    const data::EnemyDef* def = data::GetEnemy(tk == towerKind::missile ? "flying" : "basic");
    if (def == nullptr || w_.paths.empty() || w_.paths[0].size() < 2) return;
    Enemy* e = w_.pools.getEnemy();
    keepRecordMarks(w_, *e);
    noteBarriersMayStand(w_);
    e->Def = def;
    e->Kind = enemyKindOf(def);
    e->HP = e->MaxHP = def->Health * enemyHealthMult(tk);
    e->Armor = e->MaxArmor = def->Armor;
    e->SpeedMult = 1;
    e->PathID = 0, e->PathIndex = 0, e->PathProgress = 0;
    e->Dead = false;
    e->SlowAmount = e->SlowTimer = e->PoisonDamage = e->PoisonTimer = 0;
    e->PoisonSourceTower = nullptr;
    e->BurnDamage = e->BurnTimer = 0;
    e->BurnStacks = 0;
    e->BurnSourceTower = nullptr;
    // Splash enemies come three at a time; a random start within the first 3% of the route keeps
    // them from stacking. On a 580 long route that is up to 17.4.
    if (tk == towerKind::splash) e->PathProgress = 0.03 * visualRNG_.Float64();
    const geom::Vec2 a = w_.paths[0][0], b = w_.paths[0][1];
    e->Pos = a.Add(b.Sub(a).Scale(e->PathProgress));
    w_.enemies.push_back(e);
}

void TowerPreview::explode(geom::Vec2 at, int64_t n, data::Color c) {
    if (fx_ != nullptr) fx_->SpawnExplosion(at.X, at.Y, n, c);
}

// A null tint gives white. The value is shown at the enemy's position at the moment of the call.
void TowerPreview::emitDamage(const Enemy* e, bool armored, double value, const data::Color* tint) {
    spawnDamageNumber(w_, false, armored, tint != nullptr ? *tint : data::Color{255, 255, 255, 255}, e->Pos.X, e->Pos.Y,
                      value);
    takeDamageNumbers(w_, marks_, &visualRNG_);  // its jitter drawn now, in turn with the generator's other draws
}

// Advances status timers, poison and movement. Dead enemies are only flagged here and stay in the
// list until compactEnemies, so the loop never changes the vector it walks. The route must already
// exist, as paths[0] is read unchecked.
void TowerPreview::stepEnemies(double dt) {
    const std::vector<geom::Vec2>& route = w_.paths[0];
    for (Enemy* e : w_.enemies) {
        if (e->Dead) continue;
        // The position and facing from before the move are kept first; after the move they would
        // be lost.
        e->PrevPos = e->Pos;
        e->HasPrevPos = true;
        if (e->HasMotionFacing) e->PrevMotionFacingAngle = e->MotionFacingAngle;
        if (e->SlowTimer > 0) {
            e->SlowTimer -= dt;
            if (e->SlowTimer <= 0) e->SlowSourceTower = nullptr, e->InIceStorm = false;
        }
        if (e->MarkedTimer > 0) {
            e->MarkedTimer -= dt;
            if (e->MarkedTimer <= 0) e->MarkedMult = 0;
        }
        if (e->PoisonTimer > 0) {
            // Poison damage is per second: 12 over a tick of 1/60 takes 0.2. It ignores armor
            // here, and a kill skips the movement below.
            const double d = e->PoisonDamage * dt;
            e->HP -= d;
            e->PoisonTimer -= dt;
            if (e->PoisonSourceTower != nullptr) e->TrackDamageSource(e->PoisonSourceTower, d);
            if (e->HP <= 0) {
                e->Dead = true;
                explode(e->Pos, 8, e->Def->Color);
                continue;
            }
        }
        // An enemy whose PathIndex is already at the last point skips the move and stands still,
        // though its timers and facing go on.
        if (e->PathIndex < int64_t(route.size()) - 1) {
            const geom::Vec2 a = route[size_t(e->PathIndex)], b = route[size_t(e->PathIndex) + 1];
            const double L = b.Sub(a).Length();
            if (L > 0) {
                // Progress is a fraction of the segment, hence the division by its length. At
                // speed 100 an enemy covers 70 per second, which on a 580 segment adds about 0.12
                // each second.
                e->PathProgress += 0.7 * e->GetSpeed() * dt / L;
                if (e->PathProgress >= 1) {
                    e->PathIndex++;
                    e->PathProgress = 0;
                    // Past the last segment: it leaves the preview, lives untouched.
                    if (e->PathIndex >= int64_t(route.size()) - 1) {
                        e->Dead = true;
                        e->Pos = b;
                        continue;
                    }
                }
                const geom::Vec2 s0 = route[size_t(e->PathIndex)], s1 = route[size_t(e->PathIndex) + 1];
                e->Pos = s0.Add(s1.Sub(s0).Scale(e->PathProgress));
            }
            w_.advanceGroundEnemyFacing(e, dt);
        }
    }
}

// Returns the dead to the pool and keeps the living in their order. Pointers to a returned enemy
// may later name a reused record, which is why targets are stored with a generation.
void TowerPreview::compactEnemies() {
    w_.aliveEnemies.clear();
    for (Enemy* e : w_.enemies) {
        if (!e->Dead) w_.aliveEnemies.push_back(e);
        else w_.pools.returnEnemy(e);
    }
    w_.enemies.assign(w_.aliveEnemies.begin(), w_.aliveEnemies.end());
    // Enemies are inserted in list order, so a grid entry's number is its index in w_.enemies.
    // Reordering or removing enemies before the next rebuild would make queries name the wrong
    // ones.
    w_.enemyGrid->Clear();
    for (Enemy* e : w_.enemies) w_.enemyGrid->Insert(e->Pos.X, e->Pos.Y);
}

// Holds the current target while it lives, is the same pooled use and stays within rangeSq;
// otherwise searches within t->Range. On false the target is left empty, so callers must not read
// t->Target.E.
bool TowerPreview::keepOrChooseTarget(Tower* t, double rangeSq) {
    Enemy* cur = t->Target.E;
    if (cur != nullptr && !cur->Dead && cur->Generation == t->Target.Generation &&
        cur->Pos.DistanceSq(t->Pos) <= rangeSq)
        return true;
    t->Target = {};
    Enemy* e = findTargetWithBufferRange(w_, t, w_.queryResults, false, t->Range);
    if (e == nullptr) return false;
    t->Target = {e, e->Generation};
    return true;
}

// Damage factor from the music; 1 when networked or without a music source. In a beat window with
// band energy 1 it gives 1.12 * 1.08 = 1.2096. It also starts the tower's beat flash, unless one
// is still running.
double TowerPreview::musicFactor(Tower* t) const {
    if (w_.networked) return 1;
    towerMusicView* mv = w_.towerSide.music;
    if (mv == nullptr) return 1;
    double m = 1;
    if (mv->BeatBonusWindow() > 0) {
        m = 1.12;
        if (t->BeatFlashTimer <= 0) t->BeatFlashTimer = 0.15;
    }
    switch (t->Def->FrequencyBand) {
        case data::FrequencyBand::Bass: m *= 1 + 0.08 * mv->BassEnergy(); break;
        case data::FrequencyBand::Mid: m *= 1 + 0.08 * mv->MidEnergy(); break;
        case data::FrequencyBand::Treble: m *= 1 + 0.08 * mv->TrebleEnergy(); break;
        default: break;
    }
    return m;
}

// Pulses every 1.5 s whether or not a partner is in range, and rebuilds the list of pulsed towers
// each time. Tempo, prism and nexus towers are passed over.
void TowerPreview::stepTempo(Tower* t, double dt) {
    if (t->PulseVisualTimer > 0) t->PulseVisualTimer -= dt;
    t->FallbackTimer += dt;
    if (t->FallbackTimer < 1.5) return;
    t->FallbackTimer = 0;
    t->PulseVisualTimer = 0.3;
    t->PulsedTowers.clear();
    for (Tower* o : w_.towers) {
        if (o == t) continue;
        const towerKind k = o->Kind;
        if (k == towerKind::tempo || k == towerKind::prism || k == towerKind::nexus) continue;
        if (o->Pos.DistanceSq(t->Pos) > t->Range * t->Range) continue;
        // Shortens only the wait still left: with a reduction of 0.25, a cooldown of 0.8 becomes
        // 0.6.
        o->CoolDown *= 1 - t->PulseCooldownReduc;
        t->PulsedTowers.push(o);
    }
}

// Strikes one target and jumps to at most two more, all in one tick. The chain's targets and
// positions stay recorded for 0.15 s, then the count drops to 0.
void TowerPreview::stepTesla(Tower* t, double dt) {
    if (t->TeslaChainTimer > 0) {
        t->TeslaChainTimer -= dt;
        if (t->TeslaChainTimer <= 0) t->TeslaChainCount = 0;
    }
    t->CoolDown -= dt;
    if (t->CoolDown > 0) return;
    Enemy* first = findTargetWithBufferRange(w_, t, w_.queryResults, false, t->Range);
    // Without a target the cooldown is not restarted, so the tower strikes on the first tick an
    // enemy comes into range.
    if (first == nullptr) return;
    t->CoolDown = 1 / t->FireRate;
    double c = musicFactor(t) * t->Damage;
    auto hit = [&](Enemy* e) {
        // The lambda reads c by reference, so each jump hits with the falloff applied so far. With
        // damage 10 and falloff 0.5 the hits are 10, 5 and 2.5 before armor.
        const damageResult r = e->TakeDamage(c, 0, 0, 0, 0, t->ArmorPiercing);
        e->TrackDamageSource(t, r.Dealt);
        emitDamage(e, r.Armored, r.Dealt);
        if (e->HP <= 0) {
            e->Dead = true;
            explode(e->Pos, 8, e->Def->Color);
        }
    };
    hit(first);
    t->TeslaChainTargets[0] = {first, first->Generation};
    t->TeslaChainPositions[0] = first->Pos;
    t->TeslaChainCount = 1;
    t->TeslaChainTimer = 0.15;
    while (t->TeslaChainCount < 3) {
        // The last enemy may have just been killed, but its record stays valid until the next
        // compactEnemies, so its position can still be read.
        const Enemy* last = t->TeslaChainTargets[size_t(t->TeslaChainCount - 1)].E;
        w_.enemyGrid->QueryRadius(w_.queryResults, last->Pos.X, last->Pos.Y, t->TeslaChainRadius);
        Enemy* best = nullptr;
        double bestD = t->TeslaChainRadius * t->TeslaChainRadius;
        for (int idx : w_.queryResults) {
            // Grid results are indices into w_.enemies and are checked against its size before
            // use.
            if (idx < 0 || size_t(idx) >= w_.enemies.size()) continue;
            Enemy* e = w_.enemies[size_t(idx)];
            if (e->Dead) continue;
            bool inChain = false;
            for (int64_t j = 0; j < t->TeslaChainCount; ++j) inChain |= t->TeslaChainTargets[size_t(j)].E == e;
            if (inChain) continue;
            const double d = e->Pos.DistanceSq(last->Pos);
            // The strict comparison against the squared radius leaves out an enemy exactly at the
            // radius, and keeps the first found of two at equal distance.
            if (d < bestD) bestD = d, best = e;
        }
        if (best == nullptr) break;
        c *= t->TeslaChainFalloff;
        hit(best);
        t->TeslaChainTargets[size_t(t->TeslaChainCount)] = {best, best->Generation};
        t->TeslaChainPositions[size_t(t->TeslaChainCount)] = best->Pos;
        t->TeslaChainCount++;
    }
    explode(t->TeslaChainPositions[0], 4, t->Def->Color);
}

// One tick of one tower, by kind. The prism does nothing of its own here; kinds without a case aim
// and fire projectiles.
void TowerPreview::stepTower(Tower* t, double dt) {
    switch (t->Kind) {
        case towerKind::nexus: t->Rotation += 0.5 * dt; return;
        case towerKind::tempo: stepTempo(t, dt); return;
        case towerKind::prism: return;
        case towerKind::tesla: stepTesla(t, dt); return;
        case towerKind::drone: updateTowerDrone(w_, t, dt); return;
        case towerKind::sentinel:
            // Faces the route straight on: for a tower 80 above it, atan2(80, 0) is pi/2, straight
            // down.
            t->SentinelFacing = std::atan2(routeY() - t->Pos.Y, 0.0);
            updateTowerSentinel(w_, t, dt);
            return;
        case towerKind::beam: {
            if (!keepOrChooseTarget(t, t->Range * t->Range)) return;
            Enemy* e = t->Target.E;
            t->Rotation = angleTo(t->Pos, e->Pos);
            // Continuous damage is a rate: fire rate 4 and damage 5 make 20 per second before the
            // music factor. What is dealt is summed and shown as one number every 0.15 s, instead
            // of one each tick.
            const damageResult r = e->TakeDamageContinuous(musicFactor(t) * t->FireRate * t->Damage, dt, t->ArmorPiercing);
            if (r.Armored) t->DamageArmorReduced = true;
            e->TrackDamageSource(t, r.Dealt);
            t->DamageAccum += r.Dealt;
            t->DamageTimer += dt;
            if (t->DamageTimer >= 0.15) {
                // The beam's numbers carry the tower's colour.
                emitDamage(e, t->DamageArmorReduced, t->DamageAccum, t->Def != nullptr ? &t->Def->Color : nullptr);
                t->DamageAccum = 0, t->DamageArmorReduced = false, t->DamageTimer = 0;
            }
            return;
        }
        case towerKind::disruptor: {
            if (!keepOrChooseTarget(t, t->RangeSq)) return;
            Enemy* e = t->Target.E;
            t->Rotation = angleTo(t->Pos, e->Pos);
            const double d = musicFactor(t) * t->FireRate * t->Damage;
            const damageResult r = e->TakeDamageContinuous(d, dt, t->ArmorPiercing);
            if (r.Armored) t->DamageArmorReduced = true;
            e->TrackDamageSource(t, r.Dealt);
            // Refreshed on every tick under fire, so the weakening lasts DisruptVulnDuration
            // beyond the last hit. Shield and armor are worn down per second and stop at 0.
            e->VulnerabilityMult = 1 + t->DisruptVulnAmount;
            e->VulnerabilityTimer = t->DisruptVulnDuration;
            e->ShieldDisrupted = true;
            e->ShieldDisruptTimer = t->DisruptVulnDuration;
            if (e->Shield > 0) e->Shield = std::max(0.0, e->Shield - t->DisruptShieldStrip * dt);
            if (e->Armor > 0) e->Armor = std::max(0.0, e->Armor - t->DisruptArmorReduce * dt);
            t->DamageTimer += dt;
            if (t->DamageTimer >= 0.25) {
                emitDamage(e, r.Armored, d * t->DamageTimer);
                t->DamageTimer = 0;
            }
            return;
        }
        default: {
            const bool live = keepOrChooseTarget(t, t->Range * t->Range);
            if (live) t->Rotation = angleTo(t->Pos, t->Target.E->Pos);
            // The cooldown runs down without a target too, so a waiting tower fires as soon as one
            // is found.
            t->CoolDown -= dt;
            if (t->CoolDown <= 0 && live) {
                fireDemoProjectile(t, t->Target.E);
                t->CoolDown = 1 / t->FireRate;
            }
            return;
        }
    }
}

// Launches one projectile at e. When admission refuses it, nothing is fired, yet stepTower still
// restarts the cooldown.
void TowerPreview::fireDemoProjectile(Tower* t, Enemy* e) {
    if (!admitProjectileGroup(w_, 1, 1)) return;
    // With capacity frozen the list must not grow, so a full list gives the admitted slot back and
    // counts a fizzle.
    if (w_.capacityFrozen && w_.projectiles.size() >= w_.projectiles.capacity()) {
        w_.projectileAdmissionUsed--;
        w_.perf.projCapFizzlesFrame++;
        return;
    }
    const data::TowerDef* def = t->Def;
    geom::Vec2 dir = e->Pos.Sub(t->Pos);
    // An enemy exactly on the tower has no direction; the zero vector avoids normalizing a zero
    // length, and the projectile starts at rest.
    dir = dir.LengthSq() > 0 ? dir.Normalize() : geom::Vec2{};
    const double speed = def->ProjectileSpeed;
    Projectile* p = getProjectile(w_);
    p->Pos = t->Pos;
    if (int64_t(def->Shape) == 15) p->Pos = p->Pos.Add(dir.Scale(1.1 * def->Size));
    p->Vel = dir.Scale(speed);
    p->Damage = t->Damage;
    p->Target = {e, e->Generation};
    p->TowerDef = def;
    p->TowerKind = towerKindOf(def);
    p->Homing = def->Homing;
    p->HomingSpeed = def->HomingSpeed;
    p->Speed = speed;
    p->Angle = std::atan2(p->Vel.Y, p->Vel.X);
    p->HitEnemies = w_.pools.getHitEnemiesMap();
    // The map comes from a pool, so it is emptied; leftover entries would count as enemies this
    // shot has already hit.
    if (p->HitEnemies != nullptr) p->HitEnemies->clear();
    p->SplashRadius = def->SplashRadius * w_.worldScale;
    p->SlowAmount = def->SlowAmount, p->SlowDuration = def->SlowDuration;
    p->PoisonDamage = def->PoisonDamage, p->PoisonDuration = def->PoisonDuration;
    p->Active = true;
    const towerKind k = t->Kind;
    if (k == towerKind::missile) {
        p->IsMissile = true;
        p->FlightTime = 0, p->TrailIndex = 0, p->TrailTimer = 0;
        p->Speed = 0.7 * speed;
        // Missiles leave upward, not at the target, within 0.15 radians of vertical: a draw of 0
        // gives -pi/2 - 0.15. They start at 70% of their speed, with the whole trail at the tower.
        const double a = -std::numbers::pi / 2 + (visualRNG_.Float64() - 0.5) * 0.3;
        p->Vel = geom::Vec2{std::cos(a), std::sin(a)}.Scale(p->Speed);
        p->Angle = a;
        p->Trail.fill(t->Pos);
    }
    if (k == towerKind::rapid && t->ActiveMode == 1) p->IsSpray = true;
    if (k == towerKind::gravity) {
        p->IsGravitySingularity = true;
        p->GravitySlowAmt = t->GravityBaseSlowAmt;
        p->GravitySlowDecay = t->GravitySlowDecay;
        p->GravitySlowDur = t->GravityBaseSlowDur;
        p->Pierce = 99;
    }
    w_.projectiles.push_back(p);
    // The projectile is already in the list, so it flies even when no effects are shown.
    if (fx_ == nullptr) return;
    if (k == towerKind::missile) {
        fx_->SpawnMuzzleFlash(muzzleFlash::missileLaunch, t->Pos.X, t->Pos.Y, 0, def->Color);
        return;
    }
    const geom::Vec2 at = t->Pos.Add(dir.Scale(0.8 * def->Size));
    const muzzleFlash kind = k == towerKind::sniper                          ? muzzleFlash::sniper
                             : (k == towerKind::rapid && t->ActiveMode == 1) ? muzzleFlash::spray
                                                                             : muzzleFlash::ordinary;
    fx_->SpawnMuzzleFlash(kind, at.X, at.Y, std::atan2(dir.Y, dir.X), def->Color);
}

// Advances the whole preview by dt seconds, building the scene first if needed. Enemies killed by
// towers or projectiles here stay in the list, flagged dead, until the next tick's compaction.
void TowerPreview::UpdateDemo(double dt) {
    InitDemo();
    w_.time += dt;
    w_.tickTime += dt;
    demo_.spawnTimer -= dt;
    if (demo_.spawnTimer <= 0) {
        const bool splash = towerKindOf(demo_.towerID) == towerKind::splash;
        for (int i = 0; i < (splash ? 3 : 1); ++i) spawnDemoEnemy();
        // The timer is set, not added to, so any overshoot is dropped and the spacing can run up
        // to a tick long.
        demo_.spawnTimer = splash ? 2 : 1.2;
    }
    stepEnemies(dt);
    // Must come between moving the enemies and stepping the towers, so that range queries see this
    // tick's positions.
    compactEnemies();
    for (Tower* t : w_.towers) stepTower(t, dt);
    w_.updateProjectiles(dt);
    // Its particles and impacts in the order posted; it draws no rings, arcs or flashes.
    w_.posted.drainVisuals([this](const combatVisual& v) {
        if (v.kind == combatVisualKind::impactEffect) {
            (void)placeCombatMark(w_, marks_, v);
        } else {
            showCombatParticle({fx_, nullptr}, v);
        }
    });
    takeDamageNumbers(w_, marks_, &visualRNG_);
    updateDamageNumbers(marks_, dt);
    updateImpactEffects(marks_, w_.time);
}

// Drones go back to the pool before their tower is deleted, since the tower holds the pointers to
// them. The world's lists do not own towers and are emptied so none keeps a dangling pointer.
void TowerPreview::releaseTowers() {
    for (Tower* t : owned_) {
        for (int i = 0; i < t->Drones.size(); ++i) w_.pools.returnTowerDrone(t->Drones[i]);
        delete t;
    }
    owned_.clear();
    w_.towers.clear();
    w_.prismTowers.clear();
}

// Hands every enemy, projectile and poison cloud back to its pool and clears the lists, so nothing
// is returned twice. Damage numbers and impacts go with them.
void TowerPreview::releaseCombat() {
    for (Enemy* e : w_.enemies) w_.pools.returnEnemy(e);
    w_.enemies.clear();
    w_.aliveEnemies.clear();
    for (Projectile* p : w_.projectiles) w_.pools.returnProjectile(p);
    w_.projectiles.clear();
    w_.aliveProjectiles.clear();
    for (PoisonCloud* c : w_.poisonClouds) w_.pools.returnPoisonCloud(c);
    w_.poisonClouds.clear();
    marks_.clear();
}

// Swaps the tower without a rebuild: route, clocks and spawn timer go on. The combat records must
// go too, as enemies can still point to the deleted towers as the source of slow, poison or burn.
void TowerPreview::SetDemoTower(std::string_view tower) {
    if (tower == demo_.towerID) return;
    demo_.towerID = std::string(tower);
    releaseTowers();
    releaseCombat();
    placeDemoTower();
}

}  // namespace hw::gameplay
