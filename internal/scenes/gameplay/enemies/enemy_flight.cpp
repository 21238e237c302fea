/*
 * Steers flying enemies toward the end of their route by summing accelerations instead of
 * following waypoints. A flight update measures the way to the end point, advances the pattern
 * clock, picks or keeps an intermediate goal where its pattern uses one, and hands the summed pull
 * to finishFlight. That shared tail integrates velocity, moves the enemy and reports arrival.
 * Velocity, facing, goal and timers live on the Enemy between steps, so a flight resumes where it
 * stopped. The goal choosers score towers and read neighbours through the world's spatial grid,
 * which they ask for before reading it.
 */
#include <algorithm>
#include <cmath>
#include <tuple>

#include "internal/pmath/pmath.hpp"
#include "internal/scenes/gameplay/enemies/enemy_util.hpp"

namespace hw::gameplay {

using namespace enemyside;

namespace {

// Brings an angle into -pi to pi, so a difference of two headings becomes the shorter turn: 3 -
// (-3) = 6 becomes about -0.28.
double wrap(double a) { return std::remainder(a, twoPi); }

// Turns by at most rate * dt radians. The stored angle is not wrapped and may grow past pi; that
// does no harm here because the difference is wrapped and the angle otherwise goes into sine and
// cosine. rate * dt must not be negative, or the clamp bounds would cross.
void turnToward(Enemy* e, double angle, double rate, double dt) {
    double d = wrap(angle - e->FlightFacingAngle);
    e->FlightFacingAngle += std::clamp(d, -rate * dt, rate * dt);
}

double len(double x, double y) { return pmath::Sqrt(x * x + y * y); }

// Per-pattern tuning for finishFlight, filled by position at the call sites, so reordering these
// fields silently changes every flight that uses them.
struct flightConstants {
    double shortcut, drag, cap, turn, catchMin, catchFactor;
};

// Common steps 5 to 8: velocity, drag, cap, nose, move, catch.
bool finishFlight(Enemy* e, geom::Vec2 g, geom::Vec2 u, double ax, double ay, const flightConstants& k, double dt,
                  bool harrier) {
    double vx = e->FlightVelX + ax * dt, vy = e->FlightVelY + ay * dt;
    // Exponential damping makes the loss over a stretch of time independent of how it is cut into
    // steps: two half steps damp as much as one whole step.
    const double damp = pmath::Exp(-k.drag * dt);
    vx *= damp, vy *= damp;
    double v = len(vx, vy);
    // Scales both components alike, so the cap changes speed but not direction: 125 against a cap
    // of 100 multiplies both by 0.8. The length is taken again because the nose and catch tests
    // below use the capped speed.
    if (v > k.cap && v > 0) vx *= k.cap / v, vy *= k.cap / v, v = len(vx, vy);
    e->FlightVelX = vx, e->FlightVelY = vy;
    // Below this speed the velocity gives no usable heading. A harrier then turns toward the end
    // point, while the others keep the facing they have.
    if (v > 0.0001) {
        turnToward(e, pmath::Atan2(vy, vx), k.turn, dt);
    } else if (harrier) {
        turnToward(e, pmath::Atan2(u.Y, u.X), 6, dt);
    }
    e->Pos.X += vx * dt;
    e->Pos.Y += vy * dt;
    // The catch radius grows with the step length, so a fast enemy does not jump over the end
    // point. With 12 and 0.8 the speed term takes over once a step covers more than 15 units.
    if (len(g.X - e->Pos.X, g.Y - e->Pos.Y) <= std::max(k.catchMin, k.catchFactor * v * dt)) {
        e->Pos = g;
        return true;
    }
    return false;
}

bool eligibleForBomber(const Tower* t) { return t != nullptr && t->BomberDisableTimer <= 0 && !t->Disabled; }

}  // namespace

// Repeatable noise from 0 up to but not including 1, taken as the fractional part of a magnified
// sine. The same arguments give the same value, so no random state is needed.
double harrierNoise(int64_t n, double p, double c) {
    double x = pmath::Sin(p * 12.9898 + 78.233 * double(n) + 37.719 * c) * 43758.5453;
    return x - std::floor(x);
}

// Returns (dW/dY, -dW/dX) for W = sin(a1) + 0.55 cos(a2) + 0.35 sin(a3), a swirling field without
// sources or sinks. The factors are products of those weights and the phase coefficients, for
// instance 0.7975 = 0.55 * 1.45, so a coefficient in a1 to a3 can't change alone.
geom::Vec2 harrierCurlForce2D(double x, double y, double t, double p) {
    const double X = 0.0105 * x, Y = 0.0105 * y, T = 0.9 * t;
    const double a1 = 1.25 * X + 0.85 * Y + T + p;
    const double a2 = -0.7 * X + 1.45 * Y - 1.3 * T + 0.6 * p;
    const double a3 = 1.6 * X - 1.1 * Y + 0.55 * T + 1.7 * p;
    return {0.85 * pmath::Cos(a1) - 0.7975 * pmath::Sin(a2) - 0.385 * pmath::Cos(a3),
            -(1.25 * pmath::Cos(a1) + 0.385 * pmath::Sin(a2) + 0.56 * pmath::Cos(a3))};
}

bool updateHarrierFlight(World& s, Enemy* e, geom::Vec2 g, double dt) {
    (void)s;
    const double dx = g.X - e->Pos.X, dy = g.Y - e->Pos.Y;
    const double d = len(dx, dy);
    if (d <= 0) {
        e->Pos = g;
        return true;
    }
    const geom::Vec2 u{dx / d, dy / d};
    e->FlightPatternTime += dt;
    // Zero facing with zero velocity stands for a flight not yet begun; the nose is then set
    // straight at the end point instead of turning there from angle 0.
    if (e->FlightFacingAngle == 0 && e->FlightVelX == 0 && e->FlightVelY == 0) e->FlightFacingAngle = pmath::Atan2(u.Y, u.X);
    const double S = e->GetSpeed();
    const double T = e->FlightPatternTime, P = e->FlightPhase;
    double c, sn;
    pmath::SinCos(e->FlightFacingAngle, sn, c);
    const double F = (0.3 + 0.18 * pmath::Sin(8.4 * T + 1.3 * P)) * S;
    const double L = 1.25 * S * e->Def->StrafeAmplitude * (pmath::Sin(12.7 * T + 2.1 * P) + 0.45 * pmath::Sin(7.1 * T + 3.4 * P));
    // Rotates the forward push F and the sideways sway L from the enemy's own axes into world
    // axes: forward is (c, sn), sideways is (-sn, c).
    const double wx = F * c + L * -sn, wy = F * sn + L * c;
    geom::Vec2 n = harrierCurlForce2D(e->Pos.X, e->Pos.Y, T, P);
    const double nl = len(n.X, n.Y);
    if (nl > 0.00001) n.X /= nl, n.Y /= nl;
    // The noise index changes six times per unit of pattern time, so this strength moves in steps
    // between 0.85 and 1.1 times the speed.
    const double N = (0.85 + 0.25 * harrierNoise(int64_t(6 * T) + 1, P, 0.61)) * S;
    double bx = 0, by = 0;
    // Pushes back from the end point with a strength that grows as the square of nearness. At 110
    // units q is 0.5, so the push is 1.3 S, or 1.755 S once weighted, against a pull of 4.4 S.
    if (d < 220) {
        const double q = 1 - d / 220;
        bx = -u.X * 5.2 * S * q * q, by = -u.Y * 5.2 * S * q * q;
    }
    double ax = 4.4 * S * u.X + 0.95 * wx + 1.05 * N * n.X + 1.35 * bx;
    double ay = 4.4 * S * u.Y + 0.95 * wy + 1.05 * N * n.Y + 1.35 * by;
    // Adds pull when progress toward the end point drops below 0.28 S, so sway and swirl don't
    // hold the enemy in place.
    if (e->FlightVelX * u.X + e->FlightVelY * u.Y < 0.28 * S) ax += 1.6 * S * u.X, ay += 1.6 * S * u.Y;
    e->FlightHasDartGoal = false;
    e->FlightDartTimer = 0;
    e->FlightLingerTimer = 0;
    return finishFlight(e, g, u, ax, ay, {0, 2.25, 1.9 * S, 8.5, 12, 0.8}, dt, true);
}

void chooseRelayFlightGoal(World& s, Enemy* e, geom::Vec2 g) {
    const double dx = g.X - e->Pos.X, dy = g.Y - e->Pos.Y;
    const double d = len(dx, dy);
    e->FlightHasGoal = true;
    e->FlightGoalTimer = 0;
    if (d <= 0.00001) {
        e->FlightGoalX = g.X, e->FlightGoalY = g.Y;
        return;
    }
    const geom::Vec2 u{dx / d, dy / d};
    // The parity of n picks the side of the offset, and the index rises with each goal chosen, so
    // successive goals alternate. With phase 0.37 and index 0, n is 4 and sigma 1; the next goal
    // has n = 5 and sigma -1.
    const int64_t n = e->FlightGoalIndex + int64_t(10 * e->FlightPhase) + 1;
    const double sigma = n % 2 == 1 ? -1 : 1;
    ++e->FlightGoalIndex;
    const double R = std::max(scaleDist(s, 70 + e->Def->AuraRadius), scaleDist(s, 170));
    s.ensureTowerSpatialGrid();
    bool found = false;
    double bestScore = 0;
    geom::Vec2 bestC;
    int64_t bestK = 1;
    for (size_t i = 0; i < s.towers.size(); ++i) {
        const Tower* t = s.towers[i];
        if (t == nullptr) continue;
        double sx = t->Pos.X, sy = t->Pos.Y;
        int64_t k = 1;
        if (s.towerGrid) {
            spatial::RadiusIterator it = s.towerGrid->IterateRadius(t->Pos.X, t->Pos.Y, R);
            for (auto [idx, ok] = it.Next(); ok; std::tie(idx, ok) = it.Next()) {
                // The tower itself is left out because the sums and k already start with it;
                // counting it twice would drag the centroid toward it.
                if (idx < 0 || size_t(idx) >= s.towers.size() || size_t(idx) == i) continue;
                const Tower* o = s.towers[size_t(idx)];
                if (o == nullptr || dist2(o->Pos, t->Pos) > R * R) continue;
                sx += o->Pos.X, sy += o->Pos.Y, ++k;
            }
        }
        const geom::Vec2 C{sx / double(k), sy / double(k)};
        const double along = (C.X - e->Pos.X) * u.X + (C.Y - e->Pos.Y) * u.Y;
        if (along < -70) continue;
        // Favours clusters over near towers. Three towers centred 200 straight ahead, with the end
        // point 400 further on, score 130 + 420 - 90 - 72 = 388; a lone tower there scores 108.
        const double score = 0.65 * along + 140 * double(k) - 0.45 * len(C.X - e->Pos.X, C.Y - e->Pos.Y) -
                             0.18 * len(g.X - C.X, g.Y - C.Y);
        // Scores can be negative, so found marks the first candidate instead of a starting score
        // of 0. On a tie the earlier tower stays.
        if (!found || score > bestScore) found = true, bestScore = score, bestC = C, bestK = k;
    }
    geom::Vec2 anchor = bestC;
    int64_t k = bestK;
    if (!found) {
        const double ahead = std::clamp(0.32 * d, 110.0, 220.0);
        anchor = {e->Pos.X + u.X * ahead, e->Pos.Y + u.Y * ahead};
        k = 1;
    }
    // Share of the end point in the blend: 0.18 from 900 units outward, 0.455 at 450, and 0.72 at
    // most, so goals drift from the towers toward the exit.
    const double o = std::clamp(0.55 * (1 - d / 900) + 0.18, 0.18, 0.72);
    const geom::Vec2 base{o * g.X + (1 - o) * anchor.X, o * g.Y + (1 - o) * anchor.Y};
    const double m = std::min(58.0, 18 + 10 * double(k - 1));
    e->FlightGoalX = base.X - 0.4 * u.Y * m * sigma;
    e->FlightGoalY = base.Y + u.X * m * sigma;
}

bool updateRelayFlight(World& s, Enemy* e, geom::Vec2 g, double dt) {
    const double dx = g.X - e->Pos.X, dy = g.Y - e->Pos.Y;
    const double d = len(dx, dy);
    if (d <= 0.00001) {
        e->Pos = g;
        return true;
    }
    const geom::Vec2 u{dx / d, dy / d};
    e->FlightPatternTime += dt;
    if (e->FlightFacingAngle == 0 && e->FlightVelX == 0 && e->FlightVelY == 0) e->FlightFacingAngle = pmath::Atan2(u.Y, u.X);
    if (!e->FlightHasGoal) chooseRelayFlightGoal(s, e, g);
    double gx = e->FlightGoalX - e->Pos.X, gy = e->FlightGoalY - e->Pos.Y;
    double ge = len(gx, gy);
    // Time builds up only inside this ring around the goal. After 0.8 the next goal is chosen, but
    // within 150 of the end point the goal becomes the end point itself, with no lingering.
    if (ge <= std::max(24.0, 0.18 * e->Def->AuraRadius)) {
        e->FlightGoalTimer += dt;
        if (e->FlightGoalTimer >= 0.8 || d <= 150) {
            e->FlightHasGoal = false;
            e->FlightGoalTimer = 0;
            if (d <= 150) {
                e->FlightGoalX = g.X, e->FlightGoalY = g.Y, e->FlightHasGoal = true;
            } else {
                chooseRelayFlightGoal(s, e, g);
            }
            gx = e->FlightGoalX - e->Pos.X, gy = e->FlightGoalY - e->Pos.Y;
            ge = len(gx, gy);
        }
    }
    const geom::Vec2 gu = ge > 0.00001 ? geom::Vec2{gx / ge, gy / ge} : u;
    // The timer keeps its value if the enemy drifts out of the ring, so the lingering tuning lasts
    // until a goal is chosen or set anew.
    const bool lingering = e->FlightGoalTimer > 0;
    const double S = e->GetSpeed();
    turnToward(e, pmath::Atan2(gu.Y, gu.X), lingering ? 1.2 : 1.7, dt);
    double c, sn;
    pmath::SinCos(e->FlightFacingAngle, sn, c);
    const double o = lingering ? 1.8 * S : 2.9 * S;
    const double r = 1.1 * S * (ge < 140 ? 0.75 : 1);
    const double t = d < 240 ? 1.3 * S : 0.6 * S;
    const double w = pmath::Sin(0.8 * e->FlightPatternTime + e->FlightPhase) * 0.16 * S;
    const double ax = o * c + r * gu.X + t * u.X + w * -sn;
    const double ay = o * sn + r * gu.Y + t * u.Y + w * c;
    bool arrived = finishFlight(e, g, u, ax, ay, {0.00001, lingering ? 2.3 : 1.9, 1.25 * S, 1, 16, 0.9}, dt, false);
    if (arrived) e->FlightHasGoal = false, e->FlightGoalTimer = 0;
    return arrived;
}

void chooseBomberFlightGoal(World& s, Enemy* e, geom::Vec2 g) {
    const double dx = g.X - e->Pos.X, dy = g.Y - e->Pos.Y;
    const double d = len(dx, dy);
    e->FlightHasGoal = true;
    e->FlightGoalTimer = 0;
    if (d <= 0.00001) {
        e->FlightGoalX = g.X, e->FlightGoalY = g.Y;
        return;
    }
    const geom::Vec2 u{dx / d, dy / d};
    s.ensureTowerSpatialGrid();
    const Tower* best = nullptr;
    double bestScore = 0;
    for (size_t i = 0; i < s.towers.size(); ++i) {
        const Tower* t = s.towers[i];
        if (!eligibleForBomber(t)) continue;
        const double along = (t->Pos.X - e->Pos.X) * u.X + (t->Pos.Y - e->Pos.Y) * u.Y;
        if (along < -50) continue;
        int64_t k = 1;
        if (s.towerGrid) {
            spatial::RadiusIterator it = s.towerGrid->IterateRadius(t->Pos.X, t->Pos.Y, 160);
            for (auto [idx, ok] = it.Next(); ok; std::tie(idx, ok) = it.Next()) {
                if (idx < 0 || size_t(idx) >= s.towers.size() || size_t(idx) == i) continue;
                const Tower* o = s.towers[size_t(idx)];
                if (eligibleForBomber(o) && dist2(o->Pos, t->Pos) <= 25600) ++k;
            }
        }
        // A tower 200 straight ahead with one neighbour scores 70 + 220 - 140 = 150, while a lone
        // one 50 ahead scores 92.5. The goal is the tower's own position, not the cluster's
        // centre.
        const double score = 0.35 * along + 110 * double(k) - 0.7 * len(t->Pos.X - e->Pos.X, t->Pos.Y - e->Pos.Y);
        if (best == nullptr || score > bestScore) best = t, bestScore = score;
    }
    if (best != nullptr) {
        e->FlightGoalX = best->Pos.X, e->FlightGoalY = best->Pos.Y;
        return;
    }
    const double ahead = std::clamp(0.35 * d, 120.0, 240.0);
    e->FlightGoalX = e->Pos.X + u.X * ahead;
    e->FlightGoalY = e->Pos.Y + u.Y * ahead;
}

bool updateBomberFlight(World& s, Enemy* e, geom::Vec2 g, double dt) {
    const double dx = g.X - e->Pos.X, dy = g.Y - e->Pos.Y;
    const double d = len(dx, dy);
    if (d <= 0.00001) {
        e->Pos = g;
        return true;
    }
    const geom::Vec2 u{dx / d, dy / d};
    e->FlightPatternTime += dt;
    if (e->FlightFacingAngle == 0 && e->FlightVelX == 0 && e->FlightVelY == 0) e->FlightFacingAngle = pmath::Atan2(u.Y, u.X);
    // A goal lasts only while an eligible tower stands within 42 units of it (1764 = 42 * 42). A
    // fallback goal in open space therefore tends to be dropped at the next step and chosen again
    // further ahead.
    if (e->FlightHasGoal) {
        bool held = false;
        for (const Tower* t : s.towers) {
            if (eligibleForBomber(t) && dist2(t->Pos, {e->FlightGoalX, e->FlightGoalY}) <= 1764) {
                held = true;
                break;
            }
        }
        if (!held) e->FlightHasGoal = false;
    }
    if (!e->FlightHasGoal) chooseBomberFlightGoal(s, e, g);
    const double gx = e->FlightGoalX - e->Pos.X, gy = e->FlightGoalY - e->Pos.Y;
    const double ge = len(gx, gy);
    const geom::Vec2 gu = ge > 0.00001 ? geom::Vec2{gx / ge, gy / ge} : u;
    turnToward(e, pmath::Atan2(gu.Y, gu.X), 4, dt);
    double c, sn;
    pmath::SinCos(e->FlightFacingAngle, sn, c);
    const double S = e->GetSpeed();
    double m = 4.6 * S, o = 2.8 * S, q = 0.35 * S, w = 0.07 * S * pmath::Sin(0.9 * e->FlightPatternTime + e->FlightPhase);
    const double pr = e->Def->PayloadRadius;
    // Near the goal the pushes weaken, and inside the payload radius the drag below rises from
    // 1.45 to 2.35, so the enemy slows over its target.
    if (ge < 0.9 * pr) m *= 0.65, o *= 0.55, q *= 0.2, w *= 0.35;
    const double ax = m * c + o * gu.X + q * u.X + w * -sn;
    const double ay = m * sn + o * gu.Y + q * u.Y + w * c;
    return finishFlight(e, g, u, ax, ay, {0.00001, ge < pr ? 2.35 : 1.45, 1.55 * S, 2.2, 14, 0.85}, dt, false);
}

}  // namespace hw::gameplay
