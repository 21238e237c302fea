// The tower phase. One order for every worker count: the preamble and the
// special types in list order, then target choice of the ordinary towers
// (inline or spread over the workers), then the ice-storm pulses and the
// shots in list order. Workers only take the cell bounds, search and aim
// ahead, reading nothing that another worker writes; the game thread keeps
// a tesla's or a shot's search made ahead only where it is what its own
// search would find, so the outcome does not depend on how many workers
// there are or how they are scheduled.

#include <algorithm>
#include <cmath>
#include <numbers>
#include <thread>

#include "internal/core/log.hpp"
#include "internal/core/panic.hpp"
#include "internal/pmath/pmath.hpp"
#include "internal/scenes/gameplay/world/combat_trace.hpp"
#include "internal/scenes/gameplay/world/enemy_side.hpp"
#include "internal/scenes/gameplay/world/prefetch.hpp"
#include "internal/scenes/gameplay/world/world.hpp"
#include "internal/scenes/gameplay/towers/tower.hpp"
#include "internal/scenes/gameplay/towers/synergy.hpp"
#include "internal/scenes/gameplay/towers/target_rule.hpp"

namespace hw::gameplay {

ariaBoost isARIABoosted(std::span<const ARIABoostZone> zones, const Tower* t) {
    ariaBoost b;
    if (t == nullptr || t->CorruptionEffect != corruptionEffect::none) return b;
    for (const ARIABoostZone& z : zones) {
        if (z.Def == nullptr) continue;
        double dx = t->Pos.X - z.Pos.X, dy = t->Pos.Y - z.Pos.Y;
        if (dx * dx + dy * dy > z.Def->Radius * z.Def->Radius) continue;
        b.damage *= z.BuffDamageOverride > 0 ? z.BuffDamageOverride : z.Def->BuffDamage;
        b.rate *= z.Def->BuffRate;
        if (z.Def->BuffRange > 0) b.range *= z.Def->BuffRange;
    }
    return b;
}

bool isTowerInChainLightningZone(std::span<const ARIABoostZone> zones, const Tower* t) {
    if (t == nullptr) return false;
    for (const ARIABoostZone& z : zones) {
        if (!z.ChainLightning || z.Def == nullptr) continue;
        double dx = t->Pos.X - z.Pos.X, dy = t->Pos.Y - z.Pos.Y;
        if (dx * dx + dy * dy <= z.Def->Radius * z.Def->Radius) return true;
    }
    return false;
}

void applyChainLightning(World& s, Enemy* hit, double dealt) {
    if (hit == nullptr || !s.enemyGrid) return;
    const double r = 150 * s.worldScale;
    std::vector<int>& buf = s.towerSide.chainScratch;
    buf.clear();
    s.enemyGrid->QueryRadius(buf, hit->Pos.X, hit->Pos.Y, r);
    for (int idx : buf) {
        if (idx < 0 || size_t(idx) >= s.enemies.size()) continue;
        Enemy* e = s.enemies[size_t(idx)];
        if (e == nullptr || e == hit || e->Dead || dist2(e->Pos, hit->Pos) > r * r) continue;
        const damageResult res = e->TakeDamage(0.3 * dealt, 0, 0, 0, 0, 0);
        traceUnattributed(s.damageTrace, "mutation:chain_lightning", e, res.Dealt);
        if (e->HP <= 0 || e->Dead) {
            e->AwardKillXP();
            enemyside::explode(s, e->Pos, 6, e->Def != nullptr ? e->Def->Color : data::Color{});
        }
        return;
    }
}


namespace {

bool specialType(const Tower* t) {
    switch (kindOf(t)) {
        case towerKind::none:
        case towerKind::tesla:
        case towerKind::nexus:
        case towerKind::tempo:
        case towerKind::prism:
        case towerKind::beam:
        case towerKind::disruptor:
        case towerKind::drone:
        case towerKind::sentinel: return true;
        default: return t->ActiveMode == ModeFreezeRay;
    }
}

void runSpecialType(World& s, Tower* t, double dt) {
    switch (kindOf(t)) {
        case towerKind::none: return;
        case towerKind::nexus: updateTowerNexus(s, t, dt); return;
        case towerKind::tempo: updateTowerTempo(s, t, dt); return;
        case towerKind::prism: updateTowerPrism(s, t, dt); return;
        case towerKind::tesla: updateTowerTesla(s, t, dt); return;
        case towerKind::beam: updateTowerBeam(s, t, dt); return;
        case towerKind::disruptor: updateTowerDisruptor(s, t, dt); return;
        case towerKind::drone: updateTowerDrone(s, t, dt); return;
        case towerKind::sentinel: updateTowerSentinel(s, t, dt); return;
        default:
            if (t->ActiveMode == ModeFreezeRay) updateTowerFreezeRay(s, t, dt);
            return;
    }
}

bool ordinary(const Tower* t) { return !specialType(t) && t->ActiveMode != ModeIceStorm; }

// The special types whose updates only damage, slow, weaken or kill
// enemies: the teslas' searches made before the pass hold through them.
bool keepsTeslaGuesses(const Tower* t) {
    switch (kindOf(t)) {
        case towerKind::none:
        case towerKind::tesla:
        case towerKind::beam:
        case towerKind::disruptor: return true;
        case towerKind::nexus:
        case towerKind::tempo:
        case towerKind::prism:
        case towerKind::drone:
        case towerKind::sentinel: return false;
        default: return t->ActiveMode == ModeFreezeRay;
    }
}

// Whether t's step in the tower phase leaves every enemy where it stands: a
// reconfiguration that ends this tick rebuilds the towers, and of the
// special types only those that damage, slow, weaken or kill qualify.
bool keepsEnemiesInPlace(const Tower* t, double dt) {
    if (t->Reconfiguring && !(t->ReconfigureTimer - dt > 0)) return false;
    return !specialType(t) || keepsTeslaGuesses(t);
}

// Whether the projectile phase's probes may be taken beside the tower
// phase: from there to that phase nothing moves an enemy, changes its
// definition or the list, where the towers' steps keep them in place (as
// the preamble finds), no hero acts, the complex synergies that strike or
// pull are not formed, and no run's hooks may act on a hit.
bool probesEarlyHold(const World& s) {
    const workerState& w = s.workers;
    const complexSynergyState& c = s.towerSide.synergy.complex;
    return w.spreading() && !w.pool.passOpen() && !w.marksSweepLeft &&
           !s.projectiles.empty() && !s.enemies.empty() && w.enemyProbes.size() >= s.enemies.size() &&
           s.heroTower == nullptr && s.coopHeroTowers[0] == nullptr && s.coopHeroTowers[1] == nullptr &&
           !c.ExtinctionActive && !c.DeadZoneActive && !c.ConvergenceActive &&
           !(s.gameMode == ModeRoguelike && s.towerSide.run != nullptr);
}

// The pass of those probes, open on the workers from before the preamble
// (which moves no enemy) to the end of the marks, unless another pass or a
// step that may move an enemy comes first.
struct probesBeside {
    bool open = false;
    size_t count = 0;  // the enemies the pass covers
    // keep: nothing has moved an enemy since it opened.
    void finish(World& s, bool keep) {
        if (!open) return;
        open = false;
        s.workers.pool.finish(s.workers.stallLimit, "projectile_probes");
        s.workers.probesEarly = keep;
        s.workers.probesEarlyCount = count;
        if (keep) ++s.workers.probesAheadPasses;
    }
};

// Below this many searches the target pass stays on the game thread: the
// pass and the bounds it walks cost more than a few searches.
constexpr int64_t minSpreadSearches = 4;

// Searches about to run on the game thread: how many, and whether one is
// over most of the grid.
struct dueSearches {
    int64_t count = 0;
    bool wide = false;
    void add(const World& s, const Tower* t, double radius) {
        ++count;
        wide = wide || wideTargetSearch(s, t->Pos, radius);
    }
};

// Whether searches about to run on the game thread would take the bounds
// there anyway.
bool takesBoundsAhead(const World& s, const dueSearches& due) {
    return s.workers.spreading() && (due.count > sweepsBeforeBounds || due.wide);
}

// Before such searches, takes the bounds over the workers.
void takeBoundsAhead(World& s, const dueSearches& due) {
    if (takesBoundsAhead(s, due)) takeTargetBounds(s);
}

// Whether an ordinary tower that acts only turns toward its target in the
// shot pass: it holds its fire there.
bool holdsFire(const Tower* t) {
    return t->CoolDown > 0 && t->Target.E != nullptr && towerDef(t) != nullptr && t->Kind != towerKind::heroOverture;
}

// What a target check reads of the tower's target: the first line (its
// liveness, definition and place), the flags' line and the marks' line. The
// targets moved on other threads, so each check waits on their copies
// unless they are asked for a few towers ahead.
constexpr int64_t checkAhead = 32;
void targetCheckLines(const Enemy* e) {
    if (e == nullptr) return;
    prefetchLine(&e->Dead);
    prefetchLine(&e->Blinking);
    prefetchLine(&e->ARIAMarkedTimer);
}

// Marks the ordinary towers that need a new target; the searches change
// nothing these tests read, so the marks hold through the pass. A tower
// that keeps its target and holds its fire owes its facing now: nothing
// from here to the end of the shot pass moves an enemy, changes that
// target or its cooldown, so the facing is the one its shot would take.
dueSearches markRetargets(World& s, int64_t n) {
    dueSearches due;
    for (int64_t i = 0; i < n; ++i) {
        if (i + checkAhead < n) targetCheckLines(s.towers[size_t(i + checkAhead)]->Target.E);
        Tower* t = s.towers[size_t(i)];
        const bool acts = t->phaseActs && ordinary(t);
        t->phaseRetarget = acts && towerNeedsRetarget(s, t);
        if (t->phaseRetarget) due.add(s, t, corruptionEffectiveRange(t));
        t->phaseFacingOwed = false;
        if (s.workers.facingsOpen && acts && !t->phaseRetarget && holdsFire(t)) {
            const Enemy* e = t->Target.E;
            t->phaseFacingOwed = s.workers.oweFacing(t, e->Pos.Y - t->Pos.Y, e->Pos.X - t->Pos.X);
        }
    }
    return due;
}

void retargetRange(World& s, int64_t start, int64_t end, std::vector<int>& buf, cellOrder& order) {
    for (int64_t i = start; i < end; ++i) {
        Tower* t = s.towers[size_t(i)];
        if (!t->phaseRetarget) continue;
        Enemy* e = findCorruptionAwareTargetInOrder(s, t, buf, order);
        t->Target.E = e;
        if (e != nullptr) t->Target.Generation = e->Generation;
    }
}

// Whether the shot's own retarget (see fireStandardProjectile) is a search
// the aim may make ahead for a tower that fires: a score by route place, no
// corruption bending it.
bool afterShotSearchAhead(const Tower* t, int64_t index, uint64_t tick, bool fires) {
    const auto mode = EffectiveTargetMode(*t);
    return fires && (uint64_t(index) + tick) % 3 == 0 &&
           (mode == data::TargetMode::First || mode == data::TargetMode::Last) &&
           corruptionOf(*t) == corruptionEffect::none && t->ExecuteThreshold <= 0 && towerDef(t) != nullptr &&
           t->Kind != towerKind::heroOverture;
}

// Whether tower t of the pass acts and fires: as the preamble left it, or,
// before the pass (early), as it will most likely leave it.
bool aimActs(const Tower* t, bool early) { return ordinary(t) && (early ? !t->Disabled && !t->Reconfiguring : t->phaseActs); }
bool aimFires(const Tower* t, bool early, double dt) { return early ? readyAfterPreamble(t, dt) : t->CoolDown <= 0; }

bool flashes(const Tower* t) {
    return t->Kind == towerKind::rapid || t->Kind == towerKind::pulse || t->Kind == towerKind::splash;
}

// The aims of towers [start, end); early: before the pass, for the targets
// the towers hold then. Each use checks that what an aim was taken for
// still stands.
void aimRange(World& s, int64_t start, int64_t end, std::vector<int>& buf, cellOrder& order, bool early, double dt) {
    const uint64_t tick = s.replayTick;
    for (int64_t i = start; i < end; ++i) {
        Tower* t = s.towers[size_t(i)];
        shotAim& a = s.workers.shotAims[size_t(i)];
        a.At = nullptr, a.Searched = false;
        const Enemy* e = t->Target.E;
        if (!aimActs(t, early) || e == nullptr) continue;
        a.At = e;
        a.Rotation = pmath::Atan2(e->Pos.Y - t->Pos.Y, e->Pos.X - t->Pos.X);
        const bool fires = aimFires(t, early, dt);
        a.Flash = fires && flashes(t);
        if (a.Flash) pmath::SinCos(a.Rotation, a.Sin, a.Cos);
        if (!afterShotSearchAhead(t, i, tick, fires)) continue;
        a.For = searchInputsOf(t, targetRule(s, t, false));
        a.Next = findTargetInOrder(s, t, buf, false, t->Range, order);
        a.Searched = true;
    }
}

// The aim taken for tower `index` of the shot pass, if it is t's.
const shotAim* aimOf(const World& s, const Tower* t, int64_t index) {
    const workerState& w = s.workers;
    if (!w.aimsTaken || index < 0 || size_t(index) >= s.towers.size() || s.towers[size_t(index)] != t) return nullptr;
    return &w.shotAims[size_t(index)];
}

// The shot's retarget searched ahead, while it still holds for t.
bool aimedNext(const World& s, const Tower* t, const shotAim* a, Enemy*& next) {
    if (a == nullptr || !a->Searched || !s.workers.aimSearchesHold) return false;
    const targetRule rule(s, t, false);
    if (corruptionOf(*t) != corruptionEffect::none || t->ExecuteThreshold > 0 || a->For != searchInputsOf(t, rule))
        return false;
    if (a->Next != nullptr && !rule.accepts(a->Next)) return false;
    next = a->Next;
    return true;
}

// This tick's shots that will search again after firing, where the aims
// may search for them ahead (early: as the towers stand before the pass).
dueSearches afterShotSearches(const World& s, int64_t n, uint64_t tick, bool early, double dt) {
    dueSearches due;
    for (int64_t i = 0; i < n; ++i) {
        const Tower* t = s.towers[size_t(i)];
        if (aimActs(t, early) && t->Target.E != nullptr && afterShotSearchAhead(t, i, tick, aimFires(t, early, dt)))
            due.add(s, t, t->Range);
    }
    return due;
}

// Enough searches after the shots pay for the aims' pass (and the bounds'
// pass it walks); on most ticks a few towers fire and the shots aim alone.
constexpr int64_t minSpreadAimSearches = 16;

// Below this many facings owed, a hand-over to the workers costs more than
// working them out here.
constexpr int64_t minSpreadFacings = 128;

// On a tick where enough teslas may fire, their searches ahead of the pass
// on the workers, and with them the aims where enough shots will search
// again after firing: the teslas' volley then hands the workers one pass,
// not two. The early aims are for the targets the towers hold before the
// pass, and hold only while nothing in it voids the teslas' guesses, as
// the same searches of the same enemies.
void searchAhead(World& s, int64_t n, uint64_t tick, double dt, probesBeside& probes) {
    workerState& w = s.workers;
    w.earlyAims = false;
    if (!markTeslaGuesses(s, dt)) return;
    probes.finish(s, true);
    w.earlyAims = w.shotAims.size() >= size_t(n) && afterShotSearches(s, n, tick, true, dt).count >= minSpreadAimSearches;
    takeTargetBounds(s);
    if (w.earlyAims) {
        // Each tesla's guess by its place in the list.
        for (int64_t i = 0, k = 0; i < n; ++i) {
            const bool its = k < w.teslaGuessCount && w.teslaGuesses[size_t(k)].T == s.towers[size_t(i)];
            w.shotAims[size_t(i)].Guess = its ? k++ : -1;
        }
        runOnWorkers(s, w.aheadWorkChan, w.towerDoneChan, n, dt, "tesla_searches");
        ++w.earlyAimPasses;
    } else {
        runOnWorkers(s, w.teslaWorkChan, w.towerDoneChan, w.teslaGuessCount, dt, "tesla_searches");
    }
    w.teslaGuessesHold = true;
}

// Runs a pass of searches over the workers, which walk the bounds, taken
// first, or sweep where there are none.
void spreadOverBounds(World& s, workQueue& q, int64_t n, double dt, const char* phase) {
    takeTargetBounds(s);
    pauseTargetBounds(s, !s.workers.targeting.bounds.built);
    runOnWorkers(s, q, s.workers.towerDoneChan, n, dt, phase);
    pauseTargetBounds(s, false);
}

void iceStormPulse(World& s, Tower* t) {
    double r = corruptionEffectiveRange(t);
    const data::TowerDef* D = towerDef(t);
    double slow = D->SlowAmount * t->SkillSlowMult * 0.7;
    auto& buf = s.queryResults;
    buf.clear();
    if (!s.enemyGrid) return;
    s.enemyGrid->QueryRadius(buf, t->Pos.X, t->Pos.Y, r);
    bool poisonOnSlow = s.gameMode == ModeRoguelike && s.towerSide.run != nullptr && s.towerSide.run->PoisonOnSlow();
    for (int idx : buf) {
        if (idx < 0 || size_t(idx) >= s.enemies.size()) continue;
        Enemy* e = s.enemies[size_t(idx)];
        double dx = e->Pos.X - t->Pos.X, dy = e->Pos.Y - t->Pos.Y;
        if (e->Dead || dx * dx + dy * dy > r * r) continue;
        if (slow > e->SlowAmount || e->SlowTimer <= 0) e->SlowAmount = slow;
        e->SlowTimer = 0.5;
        e->SlowSourceTower = t;
        if (poisonOnSlow) {
            e->PoisonDamage = std::max(e->PoisonDamage, 10.0);
            e->PoisonTimer = std::max(e->PoisonTimer, 3.0);
        }
        e->InIceStorm = true;
        if (t->XPLevel == 3) e->PermafrostMult = 1.15;
        if (t->XPLevel >= 4) e->PermafrostMult = 1.25;
        dropTargetProbe(s, idx);
    }
}

}  // namespace

// ---- pool ----

// The tower side's worker bodies the workers' channels run.
void towerBlock(World& s, int64_t worker, int64_t start, int64_t end, double) { towerWorkerRange(s, worker, start, end); }

void facingBlock(World& s, int64_t, int64_t start, int64_t end, double) {
    const facingOwed* owed = s.workers.facingsOwed.data() + s.workers.facingFrom;
    double* out = s.workers.facings.data() + s.workers.facingFrom;
    for (int64_t i = start; i < end; ++i) out[i] = pmath::Atan2(owed[i].Dy, owed[i].Dx);
}

void aimBlock(World& s, int64_t worker, int64_t start, int64_t end, double dt) {
    workerState& w = s.workers;
    aimRange(s, start, end, w.queryResults[size_t(worker)], w.cellOrders[size_t(worker)], false, dt);
}

// The searches made ahead of the pass with the aims taken early, by tower,
// so the teslas' heavier searches spread over the slots as the towers do.
void aheadBlock(World& s, int64_t worker, int64_t start, int64_t end, double dt) {
    workerState& w = s.workers;
    for (int64_t i = start; i < end; ++i) {
        const int64_t g = w.shotAims[size_t(i)].Guess;
        if (g >= 0) teslaGuessRange(s, worker, g, g + 1, dt);
        aimRange(s, i, i + 1, w.queryResults[size_t(worker)], w.cellOrders[size_t(worker)], true, dt);
    }
}

void setWorkerCount(World& s, int64_t count) {
    stopTowerWorkers(s);
    s.workers.forcedCount = std::max<int64_t>(0, count);
    s.workers.count = 0;
}

void resolveWorkerCount(World& s) {
    workerState& w = s.workers;
    const int64_t n = w.forcedCount > 0 ? w.forcedCount : int64_t(std::thread::hardware_concurrency());
    w.count = std::clamp<int64_t>(n, 1, maxWorkers);
    if (w.count > 1) {
        if (w.queryResults.size() < size_t(w.count)) w.queryResults.resize(size_t(w.count));
    } else {
        w.queryResults.clear();
    }
}

void startTowerWorkers(World& s) {
    workerState& w = s.workers;
    if (w.running) return;
    if (w.count == 0) resolveWorkerCount(s);
    if (w.projectileHitResults.capacity() < 4000) w.projectileHitResults.reserve(4000);
    if (w.count < 2) return;
    if (w.queryResults.size() < size_t(w.count)) w.queryResults.resize(size_t(w.count));
    for (auto& b : w.queryResults)
        if (b.capacity() < 8192) b.reserve(8192);
    w.running = true;
    w.pool.start(s, w.count);
}

void stopTowerWorkers(World& s) { s.workers.stop(); }

void towerWorkerRange(World& s, int64_t worker, int64_t start, int64_t end) {
    workerState& w = s.workers;
    retargetRange(s, start, end, w.queryResults[size_t(worker)], w.cellOrders[size_t(worker)]);
}

// ---- per-frame ----

bool prepareTowersForFrame(World& s, double dt, bool askInPlace) {
    bool prismEnded = false, nexusEnded = false, inPlace = askInPlace;
    for (Tower* t : s.towers) {
        if (t->CorruptionEffect != corruptionEffect::none) {
            t->CorruptionTimer += dt;
            tickCorruptionEffect(s, t, dt);
        }
        if (t->SynergyLinkGlowTimer > 0) t->SynergyLinkGlowTimer -= dt;
        t->Disabled = t->CorruptorDisabled || t->MimicryFrozen;
        if (t->BomberDisableTimer > 0) {
            t->BomberDisableTimer = std::max(0.0, t->BomberDisableTimer - dt);
            if (t->BomberDisableTimer > 0) t->Disabled = true;
        }
        if (t->UltUnlocked && !t->UltActive && !t->UltReady) {
            double m = t->IsHero && t->CoopHeroUptimeMult > 0 ? t->CoopHeroUptimeMult : 1;
            t->UltCharge += m * dt / 45;
            if (t->UltCharge >= 1) t->UltCharge = 1, t->UltReady = true;
        }
        if (t->UltActive) {
            t->UltDuration -= dt;
            if (t->UltDuration <= 0) {
                t->UltActive = t->UltReady = false;
                t->UltCharge = 0;
                recalculateStats(*t, s.worldScale);
                if (t->Kind == towerKind::prism) prismEnded = true;
                if (t->Kind == towerKind::nexus) nexusEnded = true;
                if (t->Kind == towerKind::sentinel) {
                    for (Enemy* e : s.enemies) {
                        if (!e->Dead && e->SentinelPinnedBy == t) e->SentinelPinned = false, e->SentinelPinnedBy = nullptr;
                    }
                }
            }
        }
        auto fall = [dt](double& v) {
            if (v > 0) v = std::max(0.0, v - dt);
        };
        fall(t->XPLevelUpTimer), fall(t->PulseCritWindow), fall(t->PulseChainWindow), fall(t->TempoDamageBuff);
        // ARIA boost zones belong to the companion; without them both factors are 1.
        t->ARIABoostDamage = 1, t->ARIABoostRate = 1;
        if (!s.ariaBoostZones.empty()) {
            ariaBoost b = isARIABoosted(s.ariaBoostZones, t);
            t->ARIABoostDamage = b.damage, t->ARIABoostRate = b.rate;
        }
        inPlace = inPlace && keepsEnemiesInPlace(t, dt);
    }
    // The nexus's tripled aura ends with its ultimate.
    if (nexusEnded) recalculateNexusBuffsAndStats(s);
    if (prismEnded) recomputePrismBounds(s);
    if (!s.hazards.empty() && !s.towers.empty()) {
        s.ensureTowerSpatialGrid();
        for (const Hazard& h : s.hazards) {
            if (h.Type != data::HazardType::EMPZone || !s.towerGrid) continue;
            s.towerQueryResults.clear();
            s.towerGrid->QueryRadius(s.towerQueryResults, h.X, h.Y, h.Radius);
            for (int idx : s.towerQueryResults) {
                if (idx < 0 || size_t(idx) >= s.towers.size()) continue;
                Tower* t = s.towers[size_t(idx)];
                double dx = t->Pos.X - h.X, dy = t->Pos.Y - h.Y;
                if (dx * dx + dy * dy <= h.Radius * h.Radius) t->Disabled = true;
            }
        }
    }
    return inPlace;
}

bool updateTowerPreamble(World& s, Tower* t, double dt) {
    if (t->Disabled) return true;
    if (t->Reconfiguring) {
        t->ReconfigureTimer -= dt;
        if (t->ReconfigureTimer > 0) return true;
        if (t->Kind == towerKind::sentinel && t->SentinelPinTarget != nullptr)
            releaseSentinelPin(s, t, heldSentinelPin(t));
        t->Reconfiguring = false;
        t->ActiveMode = t->ReconfigureToMode;
        if (s.gameMode == ModeVersus && s.towerKit != nullptr) {
            // The kit for the new mode; a mode the kit lacks falls back to the base mode.
            if (!s.towerKit->ApplyKit(t, t->ActiveMode)) {
                t->ActiveMode = 0;
                (void)s.towerKit->ApplyKit(t, 0);
            }
        } else {
            reapplySkillsForMode(s, t, t->ActiveMode);
        }
        recalculateStats(*t, s.worldScale);
        recalculateSynergies(s);
        return true;
    }
    t->CoolDown -= t->ARIABoostRate * dt;
    if (!std::isfinite(t->CoolDown) || t->CoolDown > 30) t->CoolDown = 0;
    if (t->ActiveMode == ModeMinigun || t->ActiveMode == ModeGatling) {
        if (t->Target.E != nullptr && t->CoolDown <= 0.1) {
            t->MinigunSpinup = std::min(1.0, t->MinigunSpinup + 0.5 * dt);
        } else {
            t->MinigunSpinup = std::max(0.0, t->MinigunSpinup - dt);
        }
    }
    if (t->Kind == towerKind::sniper) {
        if (t->Target.E != nullptr && t->CoolDown <= 0.5) {
            t->WindUp = std::min(1.0, (0.5 - t->CoolDown) * 2);
        } else {
            t->WindUp = std::max(0.0, t->WindUp - 2 * dt);
        }
    }
    if (t->Kind == towerKind::pulse) {
        if (t->Target.E != nullptr && t->CoolDown > 0 && t->CoolDown <= 0.4) {
            t->ChargeProgress = std::min(1.0, (0.4 - t->CoolDown) / 0.4);
        } else if (t->CoolDown <= 0) {
            t->ChargeProgress = 1;
        } else {
            t->ChargeProgress = std::max(0.0, t->ChargeProgress - 3 * dt);
        }
    }
    return false;
}

namespace {

// The facings owed before the shot pass, worked out on the helpers while
// the game thread goes on: how many, and whether their pass is open.
struct earlyFacings {
    int64_t count = 0;
    bool open = false;
};

earlyFacings openEarlyFacings(World& s) {
    workerState& w = s.workers;
    const auto owed = int64_t(w.facingCount);
    if (owed < minSpreadFacings || !w.spreading() || w.pool.passOpen()) return {};
    w.facingFrom = 0;
    const bool open = w.pool.open(w.facingWorkChan, w.towerDoneChan, owed, 0);
    if (open) ++w.facingPasses;
    return {open ? owed : 0, open};
}

// Before another pass, or once the shots are done.
void finishEarlyFacings(World& s, earlyFacings& early) {
    if (!early.open) return;
    s.workers.pool.finish(s.workers.stallLimit, "tower_facings");
    early.open = false;
}

// The facings owed in the tower phase, in its order: those after the early
// ones on the workers where they are many, each into its own slot, then
// all onto the towers here.
void settleFacings(World& s, earlyFacings& early) {
    finishEarlyFacings(s, early);
    workerState& w = s.workers;
    w.facingsOpen = false;
    const auto owed = int64_t(w.facingCount);
    w.facingCount = 0;
    // Only those the early pass did not work out.
    const int64_t from = std::min(early.count, owed);
    w.facingFrom = size_t(from);
    if (owed - from >= minSpreadFacings) {
        runOnWorkers(s, w.facingWorkChan, w.towerDoneChan, owed - from, 0, "tower_facings");
        ++w.facingPasses;
    } else if (owed > from) {
        facingBlock(s, 0, 0, owed - from, 0);
    }
    w.facingFrom = 0;
    for (int64_t i = 0; i < owed; ++i) w.facingsOwed[size_t(i)].T->Rotation = w.facings[size_t(i)];
}

}  // namespace

void fireStandardProjectile(World& s, Tower* t, int64_t index, uint64_t replayTick) {
    const data::TowerDef* D = towerDef(t);
    if (D == nullptr || t->Kind == towerKind::heroOverture) return;
    const shotAim* aim = aimOf(s, t, index);
    if (Enemy* e = t->Target.E; e != nullptr) {
        if (aim != nullptr && aim->At == e) {
            t->Rotation = aim->Rotation;
        } else if (t->CoolDown > 0 && s.workers.oweFacing(t, e->Pos.Y - t->Pos.Y, e->Pos.X - t->Pos.X)) {
            return;
        } else {
            t->Rotation = pmath::Atan2(e->Pos.Y - t->Pos.Y, e->Pos.X - t->Pos.X);
        }
    }
    if (t->Target.E == nullptr || t->CoolDown > 0) return;
    double r = t->FireRate * t->DrainMult * s.lastStandFireRateMult(t);
    if (t->ActiveMode == ModeMinigun || t->ActiveMode == ModeGatling) r *= 1 + 2 * t->MinigunSpinup;
    if (!(r > 0) || std::isinf(r)) {
        t->CoolDown = 0.1;
        return;
    }
    t->CoolDown = 1 / r;
    if (corruptionOf(*t) == corruptionEffect::stutter) t->CoolDown *= corruptionStutterMod(t);
    t->LastFireAngle = t->Rotation;
    if (flashes(t)) {
        muzzleFlash kind = t->Kind == towerKind::rapid   ? muzzleFlash::rapid
                           : t->Kind == towerKind::pulse ? muzzleFlash::pulse
                                                         : muzzleFlash::ordinary;
        // The aim's facing is the tower's while its target is the aim's.
        const bool aimed = aim != nullptr && aim->Flash && aim->At == t->Target.E;
        double c, sn;
        if (aimed) {
            c = aim->Cos, sn = aim->Sin;
        } else {
            pmath::SinCos(t->Rotation, sn, c);
        }
        geom::Vec2 at{t->Pos.X + 0.8 * D->Size * c, t->Pos.Y + 0.8 * D->Size * sn};
        // The guest's flash goes with the local one, at the same qualities.
        if (s.towerSide.effectsShown && !s.perf.reducedQuality) {
            postMuzzleFlash(s, kind, at.X, at.Y, t->Rotation, D->Color);
            if (kind == muzzleFlash::pulse) t->ChargeProgress = 0;
            sendVisualEvent(s, visualEvent::muzzleFlash, uint8_t(kind), angleDegreesWire(t->Rotation), at, D->Color);
        }
    }
    if (t->ActiveMode == ModeAutoRifle) {
        fireProjectileGroup(s, t, 3);
    } else {
        fireProjectileTrigger(s, t, false);
    }
    if (t->ActiveMode == ModeOrbital && s.towerSide.effectsShown && !s.perf.reducedQuality && t->Target.E != nullptr)
        postWarpImpulse(s, t->Target.E->Pos.X, t->Target.E->Pos.Y, 50, 100);
    auto mode = EffectiveTargetMode(*t);
    bool glitch = corruptionLive(t, corruptionEffect::targetingGlitch);
    if ((glitch || mode == data::TargetMode::First || mode == data::TargetMode::Last ||
         mode == data::TargetMode::Fastest) &&
        (uint64_t(index) + replayTick) % 3 == 0) {
        Enemy* e = nullptr;
        if (!aimedNext(s, t, aim, e)) e = findCorruptionAwareTarget(s, t, s.queryResults);
        t->Target.E = e;
        if (e != nullptr) t->Target.Generation = e->Generation;
    }
}

namespace {

// A tick without a target: the overwatch perk arms its shot after 3 s of it.
void accrueIdleTime(World& s, Tower* t, double dt) {
    t->IdleTime += dt;
    const data::MasteryPerkMods& perks = masteryPerksForTower(s, t);
    if (perks.OverwatchActive && t->IdleTime >= 3) {
        t->OverwatchNextShot = true;
        t->OverwatchDmgMult = perks.OverwatchDmgMult;
    }
}

}  // namespace

// The standard step of one tower on its own. The phase runs the same three
// steps across all its towers in its passes: the idle time in the fire pass
// below, the retarget in its target choice, then the shot.
void fireTowerStandard(World& s, Tower* t, int64_t index, uint64_t replayTick, double dt) {
    if (t->Target.E == nullptr) accrueIdleTime(s, t, dt);
    if (towerNeedsRetarget(s, t)) {
        Enemy* e = findCorruptionAwareTarget(s, t, s.queryResults);
        t->Target.E = e;
        if (e != nullptr) t->Target.Generation = e->Generation;
    }
    fireStandardProjectile(s, t, index, replayTick);
}

void World::updateTowers(double dt) {
    traceStep("updateTowers");
    int64_t n = int64_t(towers.size());
    // Where nothing moves an enemy before the projectile phase, the workers
    // take its probes while this thread runs the preamble, the main pass
    // and the marks, which read none of what they write.
    workers.probesEarly = false;
    probesBeside probes;
    probes.count = enemies.size();
    probes.open = probesEarlyHold(*this) && workers.pool.open(workers.projectileProbeChan, workers.projectileDoneChan,
                                                              int64_t(probes.count), 0);
    // A tower's step may move enemies: the probes end here unused.
    if (!prepareTowersForFrame(*this, dt, probes.open)) probes.finish(*this, false);
    if (workers.count == 0 || (workers.count >= 2 && !workers.running)) startTowerWorkers(*this);
    uint64_t tick = replayTick;
    openTargetBounds(*this);
    searchAhead(*this, n, tick, dt, probes);
    // Where the towers are many, the beams' facings and those of the shots
    // held are worked out on the workers: those owed before the shot pass
    // while it runs, the others after it.
    workers.facingCount = 0;
    workers.facingsOpen = workers.spreading() && n >= minSpreadFacings;
    // The facings owed are noted on this thread after the main pass, into
    // slots the workers read last tick: they are asked for as writes now,
    // so the notes do not wait on the workers' copies.
    if (workers.facingsOpen && !workers.facingsOwed.empty()) {
        const facingOwed* owed = workers.facingsOwed.data();
        prefetchBetweenToWrite(owed, owed + std::min(size_t(n), workers.facingsOwed.size()) - 1);
    }

    // Main pass: preamble and the towers with updates of their own.
    for (int64_t i = 0; i < n; ++i) {
        Tower* t = towers[size_t(i)];
        t->IceStormReady = false;
        t->phaseIdle = t->Target.E == nullptr;
        const bool reconfiguring = t->Reconfiguring;
        t->phaseActs = !updateTowerPreamble(*this, t, dt);
        // A finished reconfiguration rebuilds the synergies of every tower.
        if (reconfiguring && !t->Reconfiguring) workers.teslaGuessesHold = false;
        if (!t->phaseActs) continue;
        if (t->ActiveMode == ModeIceStorm) {
            t->Rotation += 1.5 * dt;
            if (t->CoolDown <= 0) {
                t->CoolDown = 0.25 * corruptionStutterMod(t);
                t->IceStormReady = true;
            }
            continue;
        }
        if (specialType(t)) {
            if (!keepsTeslaGuesses(t)) workers.teslaGuessesHold = false;
            runSpecialType(*this, t, dt);
        }
    }
    // The aims taken early hold while the teslas' guesses do.
    const bool earlyAims = workers.earlyAims && workers.teslaGuessesHold;
    workers.teslaGuessesHold = workers.earlyAims = false;

    // Target choice of the ordinary towers.
    const dueSearches searches = markRetargets(*this, n);
    probes.finish(*this, true);
    bool parallel = workers.spreading() && n * int64_t(enemies.size()) >= 200000 &&
                    searches.count >= minSpreadSearches;
    earlyFacings early;
    if (parallel) {
        spreadOverBounds(*this, workers.towerWorkChan, n, dt, "tower_targeting");
        ++workers.towerPasses;
        early = openEarlyFacings(*this);
    } else if (searches.count > 0) {
        takeBoundsAhead(*this, searches);
        early = openEarlyFacings(*this);
        retargetRange(*this, 0, n, queryResults, workers.targeting.bounds.order);
    } else {
        early = openEarlyFacings(*this);
    }

    // The aims, where enough shots search again after firing and they were
    // not taken early.
    const bool spread = workers.spreading() && workers.shotAims.size() >= size_t(n);
    const dueSearches afterShots = earlyAims || !spread ? dueSearches{} : afterShotSearches(*this, n, tick, false, dt);
    workers.aimsTaken = earlyAims || afterShots.count >= minSpreadAimSearches;
    // The early facings' pass ends before any other pass opens.
    if (workers.aimsTaken && !earlyAims) {
        finishEarlyFacings(*this, early);
        spreadOverBounds(*this, workers.aimWorkChan, n, dt, "tower_aims");
        ++workers.aimPasses;
    } else if (!workers.aimsTaken) {
        if (takesBoundsAhead(*this, afterShots)) finishEarlyFacings(*this, early);
        takeBoundsAhead(*this, afterShots);
    }
    workers.aimSearchesHold = workers.aimsTaken;

    // Pulses and shots, in list order. The shots' retargets search a copy
    // of the enemies that only the pulses change.
    openTargetCopy(*this);
    for (int64_t i = 0; i < n; ++i) {
        Tower* t = towers[size_t(i)];
        if (!t->phaseActs) continue;
        if (t->ActiveMode == ModeIceStorm) {
            if (t->IceStormReady) {
                // A pulse writes enemies: later shots search for themselves.
                workers.aimSearchesHold = false;
                iceStormPulse(*this, t);
            }
            continue;
        }
        if (!ordinary(t)) continue;
        // Target choice already ran above; the rest of the standard step follows.
        if (t->phaseIdle) accrueIdleTime(*this, t, dt);
        // Its facing is owed already, and it holds its fire.
        if (t->phaseFacingOwed) continue;
        fireStandardProjectile(*this, t, i, tick);
    }
    workers.aimsTaken = workers.aimSearchesHold = false;
    settleFacings(*this, early);
    closeTargetCopy(*this);
    closeTargetBounds(*this);
}

double World::lastStandFireRateMult(const Tower* t) const {
    // Two-seat play reads the owner seat's perks; the lives are the scene's.
    const data::MasteryPerkMods* m = &match.masteryPerks;
    const auto& seats = towerSide.sale.seatPerks;
    if ((gameMode == ModeCoop || gameMode == ModeVersus) && seats[0] != nullptr && t != nullptr && t->OwnerID >= 0 &&
        t->OwnerID < 2 && seats[size_t(t->OwnerID)] != nullptr)
        m = seats[size_t(t->OwnerID)];
    if (m->LastStandActive && lives <= m->LastStandThreshold) return m->LastStandRateMult;
    return 1.0;
}

}  // namespace hw::gameplay
