/*
 * Moves the two flying bosses and stages the storm wing's dives. A trigger picks targets and
 * starts a warning; updateStormWingFlight counts it down, then hands each update to the sequential
 * dive until the last target is reached. Outside those stages, steering is left to bossai, which
 * works on the same Enemy through enemyBossFlyer. The dive fields on Enemy are the shared state,
 * so a trigger has to fill them all before the warning runs out.
 */
#include <algorithm>
#include <array>
#include <cmath>

#include "internal/pmath/pmath.hpp"
#include "internal/scenes/gameplay/enemies/boss_flyer.hpp"
#include "internal/scenes/gameplay/enemies/enemy_util.hpp"

namespace hw::gameplay {

using namespace enemyside;

namespace {

// Gives the shortest signed turn. Going from 3.1 to -3.1 is a raw difference of -6.2, which
// becomes about 0.08. The angle must be finite, or the loops would not end.
double wrapPi(double a) {
    while (a > std::numbers::pi) a -= twoPi;
    while (a < -std::numbers::pi) a += twoPi;
    return a;
}

// The context pointer must be the World passed in by sceneScale, since the cast is unchecked.
double scaleFn(void* ctx, double d) { return scaleDist(*static_cast<const World*>(ctx), d); }

bossai::Scale sceneScale(World& s) { return {scaleFn, &s}; }

// Restarts the interval along with the extra spawn. A boss with no spawn interval gets neither.
void spawnMinionsNow(World& s, Enemy* e) {
    if (e->Def->SpawnMinionInterval > 0) {
        s.spawnBossMinions(e);
        e->MinionSpawnTimer = e->Def->SpawnMinionInterval;
    }
}

}  // namespace

// Returns true only when normal steering reports arrival; warning and dive both return false. The
// boss holds its position throughout the warning, as nothing moves it before the early return.
bool updateStormWingFlight(World& s, Enemy* e, double tx, double ty, double dt) {
    if (e->DiveWarningTimer > 0) {
        e->DiveWarningTimer -= dt;
        if (e->DiveWarningTimer > 0) return false;
        e->BossDiveActive = true;
        // Lasts for the whole dive and is cleared by updateStormWingSequentialDive after the last
        // target.
        e->Invulnerable = true;
        if (e->DivingCore) {
            s.shake.Trigger(8, 0.4);
        } else {
            s.shake.Trigger(6, 0.3);
        }
        return false;
    }
    // The target count separates a multi-target dive from one that bossai runs itself under the
    // same active flag.
    if (e->BossDiveActive && e->DiveTargetCount > 0) {
        updateStormWingSequentialDive(s, e, dt);
        return false;
    }
    const double before = e->FlightFacingAngle;
    enemyBossFlyer f(*e);
    bossai::StormWingResult r = bossai::UpdateStormWingFlight(f, sceneScale(s), tx, ty, dt);
    if (r.DiveEnded) spawnMinionsNow(s, e);
    if (dt != 0) {
        double turn = wrapPi(e->FlightFacingAngle - before);
        // Banks in proportion to turn rate, levelling off at 2 rad/s. Turning 0.02 rad in 1/60 s
        // is 1.2 rad/s, so the target is 0.36 and one update closes a twelfth of the gap. The
        // division is why dt == 0 is excluded.
        double target = std::clamp(turn / dt * 0.3, -0.6, 0.6);
        e->FlightBankAngle += (target - e->FlightBankAngle) * std::min(1.0, 5 * dt);
    }
    e->FlightPitchOffset = 0;
    const battlefieldFrame& frame = s.enemySide.frame;
    // std::clamp needs its bounds in order, so the frame must be at least 100 wide and high. Dives
    // return earlier and are not held to this margin.
    e->Pos.X = std::clamp(e->Pos.X, 50.0, frame.screenW - 50);
    e->Pos.Y = std::clamp(e->Pos.Y, 50.0, frame.screenH - 50);
    return r.Arrived;
}

void triggerStormWingDive(World& s, Enemy* e) {
    ++e->DiveCount;
    // The first eight dives go for towers; from the ninth on, each one goes for the end of the
    // route.
    if (e->DiveCount > 8) {
        triggerStormWingCoreDive(s, e);
        return;
    }
    const int64_t want = e->BossPhase == 1 ? 3 : e->BossPhase == 2 ? 5 : 1;
    // The five nearest enabled towers, nearest first; ties keep list order.
    std::array<const Tower*, 5> best{};
    std::array<double, 5> bestD{};
    int kept = 0;
    for (const Tower* t : s.towers) {
        if (t == nullptr || t->Disabled) continue;
        double d = dist2(t->Pos, e->Pos);
        // Insertion into a sorted list of five. With squared distances 1, 4, 9, 16, 25 kept, a new
        // 10 settles at index 3, 16 moves to index 4 and 25 drops out.
        int at = kept;
        while (at > 0 && d < bestD[size_t(at - 1)]) --at;
        if (at >= 5) continue;
        for (int j = std::min(kept, 4); j > at; --j) best[size_t(j)] = best[size_t(j - 1)], bestD[size_t(j)] = bestD[size_t(j - 1)];
        best[size_t(at)] = t, bestD[size_t(at)] = d;
        kept = std::min(kept + 1, 5);
    }
    const int64_t k = std::min<int64_t>(kept, want);
    if (k == 0) {
        triggerStormWingCoreDive(s, e);
        return;
    }
    e->DivingCore = false;
    // Doubles as the starting point of the first dive segment.
    e->BossDiveReturnX = e->Pos.X;
    e->BossDiveReturnY = e->Pos.Y;
    e->DiveTargetCount = k;
    e->DiveCurrentIdx = 0;
    e->DiveSegProgress = 0;
    e->DiveSegDuration = 0.6;
    e->DiveWarningTimer = 1.5;
    e->FlightHasGoal = false;
    for (int64_t i = 0; i < k; ++i) {
        // Positions are stored instead of tower pointers, so a tower removed during the dive
        // leaves nothing dangling.
        e->DiveTargets[size_t(i)] = best[size_t(i)]->Pos;
        e->DiveDisabledAt[size_t(i)] = false;
    }
}

void triggerStormWingCoreDive(World& s, Enemy* e) {
    // PathID must be a valid index and the route non-empty, because its last point becomes the
    // target.
    const auto& route = s.paths[size_t(e->PathID)];
    e->DivingCore = true;
    e->BossDiveReturnX = e->Pos.X;
    e->BossDiveReturnY = e->Pos.Y;
    e->DiveTargetCount = 1;
    e->DiveCurrentIdx = 0;
    e->DiveSegProgress = 0;
    e->DiveSegDuration = 0.8;
    e->DiveWarningTimer = 1.5;
    e->FlightHasGoal = false;
    e->DiveTargets[0] = route.back();
    e->DiveDisabledAt[0] = false;
    if (!s.enemySide.stormWingCoreDiveShown) {
        s.enemySide.stormWingCoreDiveShown = true;
        overlay(s, "boss_stormwing_coredive");
    }
}

void updateStormWingSequentialDive(World& s, Enemy* e, double dt) {
    const size_t idx = size_t(e->DiveCurrentIdx);
    geom::Vec2 from = idx == 0 ? geom::Vec2{e->BossDiveReturnX, e->BossDiveReturnY} : e->DiveTargets[idx - 1];
    geom::Vec2 to = e->DiveTargets[idx];
    e->DiveSegProgress += dt / e->DiveSegDuration;
    e->FlightPitchOffset = -0.3;
    double t = std::clamp(e->DiveSegProgress, 0.0, 1.0);
    // Smoothstep: slow at both ends, 0.5 halfway. It passes the 0.85 hit threshold at about 76% of
    // the segment, or roughly 0.45 s into a 0.6 s one.
    double ease = (3 - 2 * t) * t * t;
    e->Pos = {from.X + (to.X - from.X) * ease, from.Y + (to.Y - from.Y) * ease};
    double heading = pmath::Atan2(to.Y - from.Y, to.X - from.X);
    if (to.X != from.X || to.Y != from.Y) {
        enemyBossFlyer f(*e);
        bossai::smoothFacing(f, heading, 2 * dt);
    }
    double bank = std::clamp(wrapPi(heading - e->FlightFacingAngle) * 0.5, -0.5, 0.5);
    e->FlightBankAngle += (bank - e->FlightBankAngle) * std::min(1.0, 8 * dt);
    // The flag limits each target to one hit. Testing before the segment is closed means a long
    // frame that jumps straight to the end still lands it.
    if (ease >= 0.85 && !e->DiveDisabledAt[idx]) {
        e->DiveDisabledAt[idx] = true;
        if (e->DivingCore) {
            s.lives = std::max<int64_t>(0, s.lives - 1);
            ++s.match.livesLost;
            if (s.enemySide.modes != nullptr) s.enemySide.modes->LifeLost();
            s.scoreSkill.livesLost = true;
            s.coreHealthBarsRevealed = true;
            s.shake.Trigger(12, 0.5);
            explode(s, to, 30, data::Color{255, 50, 50, 255});
        } else {
            disableTowerAt(s, to.X, to.Y, 50);
            s.shake.Trigger(4, 0.15);
            explode(s, to, 15, e->Def->Color);
        }
    }
    if (e->DiveSegProgress >= 1) {
        ++e->DiveCurrentIdx;
        e->DiveSegProgress = 0;
        // The next segment starts from the target just reached, and any progress beyond 1 is
        // discarded.
        if (e->DiveCurrentIdx < e->DiveTargetCount) return;
        e->DiveTargetCount = 0;
        e->DiveCurrentIdx = 0;
        e->BossDiveActive = false;
        e->Invulnerable = false;
        e->FlightHasGoal = false;
        e->FlightPitchOffset = 0;
        e->FlightGoalX = e->BossDiveReturnX;
        e->FlightGoalY = e->BossDiveReturnY;
        spawnMinionsNow(s, e);
    }
}

// Only the nearest tower in range is affected, and its timer is raised to 2.5 s but never
// shortened.
void disableTowerAt(World& s, double x, double y, double radius) {
    Tower* best = nullptr;
    double bestD = 0;
    const double r = scaleDist(s, radius);
    for (Tower* t : s.towers) {
        if (t == nullptr) continue;
        double d = dist2(t->Pos, {x, y});
        if (d > r * r) continue;
        if (best == nullptr || d < bestD) best = t, bestD = d;
    }
    if (best != nullptr && best->BomberDisableTimer < 2.5) {
        best->BomberDisableTimer = 2.5;
        best->Disabled = true;
    }
}

bool updateDreadSwarmFlight(World& s, Enemy* e, double tx, double ty, double dt) {
    enemyBossFlyer f(*e);
    return bossai::UpdateDreadSwarmFlight(f, sceneScale(s), tx, ty, dt, s.enemySide.frame.screenW, s.enemySide.frame.screenH);
}

}  // namespace hw::gameplay
