/*
 * Advances two kinds of boss flight by one time step, keeping no state here: what must last
 * between steps is read from and written to the BossFlyer. The Storm Wing weaves between side
 * goals, flies straight in once close, and hands over to its dive while one is active. The Dread
 * Swarm spirals inward around the target, unless a split expansion is running, which takes the
 * step instead. The expansion hands back through the orbit radius and pattern time that the spiral
 * uses.
 */
#include "internal/scenes/gameplay/bossai/bossai.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "internal/pmath/pmath.hpp"

namespace hw::bossai {

namespace {

constexpr double pi = std::numbers::pi;

// Moves toward a goal by step, or onto it when it is within the step.
void approach(BossFlyer& f, geom::Vec2 goal, double step) {
    geom::Vec2 p = f.GetPos();
    double dx = goal.X - p.X, dy = goal.Y - p.Y;
    double d = pmath::Sqrt(dx * dx + dy * dy);
    // With a non-negative step this also catches a distance of zero, which keeps the division
    // below defined.
    if (d <= step) {
        f.SetPos(goal);
    } else {
        f.SetPos({p.X + dx / d * step, p.Y + dy / d * step});
    }
}

}  // namespace

// Turns the short way round, at most 3 radians per second. From facing 3 to target -3 the
// difference is -6, which wraps to about 0.28, so the boss turns slightly forward instead of
// almost a full circle back. Only the difference is wrapped; the stored angle may leave the range
// of -pi to pi.
void smoothFacing(BossFlyer& f, double target, double dt) {
    double d = target - f.GetFlightFacingAngle();
    while (d > pi) d -= 2 * pi;
    while (d < -pi) d += 2 * pi;
    // std::clamp needs its lower bound no higher than its upper, so dt must not be negative.
    double turn = std::clamp(d, -3 * dt, 3 * dt);
    f.SetFlightFacingAngle(f.GetFlightFacingAngle() + turn);
}

StormWingResult UpdateStormWingFlight(BossFlyer& f, Scale scale, double tx, double ty, double dt) {
    if (f.GetBossDiveActive()) return UpdateStormWingDive(f, tx, ty, dt);
    const double step = f.GetSpeed() * dt;
    geom::Vec2 p = f.GetPos();
    double dx = tx - p.X, dy = ty - p.Y;
    double dist = pmath::Sqrt(dx * dx + dy * dy);
    // Inside this radius the weave is dropped and any stored goal ignored.
    if (dist <= scale(80)) {
        if (dist <= step) {
            f.SetPos({tx, ty});
            return {.Arrived = true};
        }
        f.SetPos({p.X + dx / dist * step, p.Y + dy / dist * step});
        smoothFacing(f, pmath::Atan2(dy, dx), dt);
        return {};
    }
    if (!f.GetFlightHasGoal()) {
        // The counter's parity picks the side, and it goes up with each new goal, so successive
        // goals alternate.
        double side = int64_t(f.GetFlightDartSide()) % 2 == 1 ? -1 : 1;
        double nx = dx / dist, ny = dy / dist;
        double h = scale(700), fo = scale(50);
        double gx = tx - ny * h * side + nx * fo * 0.3;
        // Only 0.4 of the vertical gap is taken, which flattens the weave. With an unchanged
        // scale, a boss at (0, 0) and a target at (1000, 0), the goals are (1015, 280) on one side
        // and (1015, -280) on the other.
        double gy = p.Y + 0.4 * (ty + nx * h * side + ny * fo * 0.3 - p.Y) + ny * fo;
        f.SetFlightGoalX(gx);
        f.SetFlightGoalY(gy);
        f.SetFlightHasGoal(true);
        f.SetFlightGoalTimer(0);
        f.SetFlightDartSide(f.GetFlightDartSide() + 1);
    }
    const double fast = step * 1.4;
    double gx = f.GetFlightGoalX() - p.X, gy = f.GetFlightGoalY() - p.Y;
    double gd = pmath::Sqrt(gx * gx + gy * gy);
    if (gd <= fast) {
        f.SetPos({f.GetFlightGoalX(), f.GetFlightGoalY()});
        // The timer grows only while the boss is at the goal, so it measures the pause there.
        // After 0.3 s the goal is released and the next distant step picks one on the other side.
        f.SetFlightGoalTimer(f.GetFlightGoalTimer() + dt);
        if (f.GetFlightGoalTimer() >= 0.3) f.SetFlightHasGoal(false);
    } else {
        f.SetPos({p.X + gx / gd * fast, p.Y + gy / gd * fast});
    }
    smoothFacing(f, pmath::Atan2(gy, gx), dt);
    return {};
}

StormWingResult UpdateStormWingDive(BossFlyer& f, double tx, double ty, double dt) {
    f.SetBossDiveTimer(f.GetBossDiveTimer() - dt);
    const double e = f.GetBossDiveTimer();
    // The ending step does not move the boss. Dropping the goal makes the weave plan afresh from
    // where the dive left it.
    if (e <= 0) {
        f.SetBossDiveActive(false);
        f.SetInvulnerable(false);
        f.SetFlightHasGoal(false);
        return {.DiveEnded = true};
    }
    geom::Vec2 p = f.GetPos();
    auto fly = [&](double x, double y, double speed) {
        double dx = x - p.X, dy = y - p.Y;
        double d = pmath::Sqrt(dx * dx + dy * dy);
        // Within one unit the boss keeps its place and facing, which also avoids dividing by zero.
        if (d <= 1) return;
        double step = speed * dt;
        f.SetPos({p.X + dx / d * step, p.Y + dy / d * step});
        f.SetFlightFacingAngle(pmath::Atan2(dy, dx));
    };
    // The timer counts down, so 3 - e is the time since a start at 3. At e = 2 the boss plunges at
    // three times its speed; at e = 1 it returns at 2.4 times.
    if (3 - e < 1.5) {
        fly(tx, ty, f.GetSpeed() * 3);
        return {.Plunging = true};
    }
    fly(f.GetBossDiveReturnX(), f.GetBossDiveReturnY(), f.GetSpeed() * 3 * 0.8);
    return {};
}

bool UpdateDreadSwarmFlight(BossFlyer& f, Scale scale, double tx, double ty, double dt, double w, double h) {
    if (f.GetBossSplitExpanding()) return UpdateDreadSwarmExpand(f, scale, dt, w, h);
    geom::Vec2 p = f.GetPos();
    // A radius of zero or less means the orbit is not set up. Radius and angle come from the
    // boss's present place, but a boss closer than 100 starts at 400, so that it circles before
    // closing in.
    if (f.GetBossOrbitRadius() <= 0) {
        double r = pmath::Hypot(p.X - tx, p.Y - ty);
        if (r < scale(100)) r = scale(400);
        f.SetBossOrbitRadius(r);
        f.SetFlightPatternTime(pmath::Atan2(p.Y - ty, p.X - tx));
    }
    // Shrinking by 7 a second, an orbit of 400 takes 50 s to reach 50, where the straight run at
    // the target begins.
    f.SetBossOrbitRadius(f.GetBossOrbitRadius() - scale(7) * dt);
    const double r = f.GetBossOrbitRadius();
    if (r < scale(50)) {
        double step = f.GetSpeed() * dt;
        double dx = tx - p.X, dy = ty - p.Y;
        double d = pmath::Sqrt(dx * dx + dy * dy);
        if (step >= d) {
            f.SetPos({tx, ty});
            return true;
        }
        f.SetPos({p.X + dx / d * step, p.Y + dy / d * step});
        f.SetFlightFacingAngle(pmath::Atan2(dy, dx));
        return false;
    }
    double angle = f.GetFlightPatternTime() + 0.35 * dt;
    f.SetFlightPatternTime(angle);
    // The boss chases the orbit point at limited speed, so a distant point never makes it jump.
    approach(f, {tx + r * pmath::Cos(angle), ty + r * pmath::Sin(angle)}, f.GetSpeed() * dt * 1.3);
    f.SetFlightFacingAngle(angle + pi / 2);
    return false;
}

bool UpdateDreadSwarmExpand(BossFlyer& f, Scale scale, double dt, double w, double h) {
    f.SetBossOrbitRadius(f.GetBossOrbitRadius() + scale(40) * dt);
    geom::Vec2 p = f.GetPos();
    const double sx = f.GetBossSplitTargetX(), sy = f.GetBossSplitTargetY();
    double d = pmath::Hypot(p.X - sx, p.Y - sy);
    // Near the split target the orbit is seeded from the actual offset. The next flight step keeps
    // a positive radius as it is, so the spiral goes on from there.
    if (d < scale(300)) {
        f.SetBossSplitExpanding(false);
        f.SetBossOrbitRadius(d);
        f.SetFlightPatternTime(pmath::Atan2(p.Y - sy, p.X - sx));
        return false;
    }
    double angle = f.GetFlightPatternTime() + 0.42 * dt;
    f.SetFlightPatternTime(angle);
    const double r = f.GetBossOrbitRadius();
    // The goal slides from a circle around the field's centre to the split target as the radius
    // grows: at 150 each counts half, from 300 on only the target does.
    double wt = std::min(1.0, r / scale(300));
    geom::Vec2 goal{sx * wt + (r * pmath::Cos(angle) + w / 2) * (1 - wt), sy * wt + (r * pmath::Sin(angle) + h / 2) * (1 - wt)};
    double gx = goal.X - p.X, gy = goal.Y - p.Y;
    approach(f, goal, f.GetSpeed() * dt * 1.5);
    f.SetFlightFacingAngle(pmath::Atan2(gy, gx));
    return false;
}

}  // namespace hw::bossai
