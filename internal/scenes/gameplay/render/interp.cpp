/*
 * Records where moving objects stood at a tick and turns the real time since then into a blend
 * factor, so frames between ticks can show motion. snapshotInterpolationState has to run before
 * the tick moves anything, or the previous and current positions would be equal. The rest serves
 * drawing and the pointer: visibility tests against the game area, radius estimates for them, and
 * searches for the enemy or path point nearest to a position.
 */
#include "internal/scenes/gameplay/render/interp.hpp"

#include <algorithm>
#include <limits>

#include "internal/data/enemies.hpp"
#include "internal/data/towers.hpp"
#include "internal/game/layout.hpp"
#include "internal/geom/segment.hpp"
#include "internal/scenes/gameplay/render/enemy_reach.hpp"
#include "internal/scenes/gameplay/world/world.hpp"

namespace hw::gameplay::render {

namespace {
// Works for any type with these three members. The flag tells the interpolation that PrevPos
// really holds an earlier position.
template <class T>
void keepPrev(T& o) {
    o.PrevPos = o.Pos;
    o.HasPrevPos = true;
}
}  // namespace

void snapshotInterpolationState(World& w, interpState& st, interpClockTime now) {
    for (Enemy* e : w.enemies) {
        if (e == nullptr) continue;
        keepPrev(*e);
        // Copied only when a facing exists; otherwise the previous angle keeps its older value.
        if (e->HasMotionFacing) e->PrevMotionFacingAngle = e->MotionFacingAngle;
    }
    for (Projectile* p : w.projectiles)
        if (p != nullptr) keepPrev(*p);
    for (Tower* t : w.towers) {
        if (t == nullptr) continue;
        t->PrevRotation = t->Rotation;
        for (int i = 0; i < t->Drones.size(); ++i)
            if (t->Drones[i] != nullptr) keepPrev(*t->Drones[i]);
        // The list itself may be absent. Dead orbitals are passed over, so their PrevPos stays as
        // it was.
        if (t->HeroOrbitProjectiles != nullptr)
            for (OrbitalProjectile* o : *t->HeroOrbitProjectiles)
                if (o != nullptr && !o->Dead) keepPrev(*o);
    }
    for (SwarmDrone* d : w.activeSwarmDrones)
        if (d != nullptr && d->State != 1) keepPrev(*d);
    // Belongs with the positions saved above: a factor of 0 means this moment, so the two must be
    // updated together.
    st.lastTickRealTime = now;
}

double computeInterpAlpha(const interpState& st, interpClockTime now) {
    // A default time point means no snapshot has been taken, so the factor is that of a finished
    // tick.
    if (st.lastTickRealTime == interpClockTime{}) return 1;
    // Both counts are in the clock's own unit, and the casts avoid integer division. If a tick
    // lasted 50 ms, 20 ms after the snapshot would give 0.4. The clamp holds a late tick at 1
    // rather than running past the current position.
    const double a = double((now - st.lastTickRealTime).count()) /
                     double(std::chrono::duration_cast<interpClockTime::duration>(tickLength).count());
    return std::clamp(a, 0.0, 1.0);
}

geom::Vec2 interpProjectilePos(const Projectile& p, double alpha) {
    return interpPos(p.Pos, p.PrevPos, p.HasPrevPos, alpha);
}
geom::Vec2 interpSwarmDronePos(const SwarmDrone& d, double alpha) {
    return interpPos(d.Pos, d.PrevPos, d.HasPrevPos, alpha);
}
geom::Vec2 interpDronePos(const Drone& d, double alpha) { return interpPos(d.Pos, d.PrevPos, d.HasPrevPos, alpha); }

gameArea currentGameArea() {
    const auto& l = game::Layout();
    return {double(l.GameAreaX), double(l.GameAreaY), double(l.GameAreaW), double(l.GameAreaH)};
}

// Compares the segment's bounding box with the area widened by m on each side. It can accept a
// diagonal that only passes near a corner: for an area from (0, 0) to (100, 100), the segment
// (-50, 90) to (10, 150) counts as visible with m = 0.
bool gameplaySegmentVisible(const gameArea& a, double x1, double y1, double x2, double y2, double m) {
    return std::max(x1, x2) >= a.x - m && std::min(x1, x2) <= a.x + a.w + m && std::max(y1, y2) >= a.y - m &&
           std::min(y1, y2) <= a.y + a.h + m;
}

bool gameplayCircleVisible(double x, double y, double r) { return gameplayCircleVisible(currentGameArea(), x, y, r); }
bool gameplaySegmentVisible(double x1, double y1, double x2, double y2, double m) {
    return gameplaySegmentVisible(currentGameArea(), x1, y1, x2, y2, m);
}

double enemyVisualRadius(const Enemy* e) { return e == nullptr || e->Def == nullptr ? 0 : enemyVisualReach(*e); }

double projectileVisualRadius(const Projectile* p) {
    const double s = (p == nullptr || p->TowerDef == nullptr) ? 0 : p->TowerDef->ProjectileSize;
    if (p == nullptr) return std::max(s, 24 + s);
    // Later flags override earlier ones, so the order matters. For size 4 a plain shot gets 28, a
    // spray 34, a missile 84, and a singularity with scale 2 gets 3 * 8 + 36 = 60.
    double r = 24 + s;
    if (p->IsSpray) r = 24 + 2.5 * s;
    if (p->IsMissile) r = 7 * s + 56;
    if (p->IsGravitySingularity) {
        // A scale of 1 or less leaves the size unchanged, so it never shrinks the radius.
        const double g = p->GravityScale > 1 ? s * p->GravityScale : s;
        r = 3 * g + 36;
    }
    return std::max(s, r);
}

double scaleDist(const World& w, double d) { return d * w.worldScale; }

namespace {
// The live enemy behind a grid index, or nullptr.
const Enemy* enemyAt(const World& w, int idx) {
    if (idx < 0 || size_t(idx) >= w.enemies.size()) return nullptr;
    const Enemy* e = w.enemies[size_t(idx)];
    return (e == nullptr || e->Dead) ? nullptr : e;
}
}  // namespace

// Measures to the current tick position, not the interpolated one. The best squared distance
// starts at the radius squared, and the strict comparison leaves out an enemy exactly on the edge;
// ties keep the first one found.
const Enemy* findEnemyNearClick(const World& w, std::vector<int>& buf, double x, double y, double radius) {
    if (!w.enemyGrid) return nullptr;
    const Enemy* best = nullptr;
    double bestD = radius * radius;
    for (int idx : w.enemyGrid->QueryRadius(buf, x, y, radius)) {
        const Enemy* e = enemyAt(w, idx);
        if (e == nullptr) continue;
        const double dx = e->Pos.X - x, dy = e->Pos.Y - y, d = dx * dx + dy * dy;
        if (d < bestD) best = e, bestD = d;
    }
    return best;
}

// Tests the interpolated position, so the click is matched to where the enemy is shown at this
// alpha.
const Enemy* findSelectableEnemyAt(const World& w, std::vector<int>& buf, double alpha, double x, double y) {
    if (!w.enemyGrid) return nullptr;
    const Enemy* best = nullptr;
    double bestD = std::numeric_limits<double>::max();
    for (int idx : w.enemyGrid->QueryRadius(buf, x, y, 80)) {
        const Enemy* e = enemyAt(w, idx);
        if (e == nullptr || e->Def == nullptr) continue;
        const geom::Vec2 p = interpEnemyPos(*e, alpha);
        const double dx = p.X - x, dy = p.Y - y, d = dx * dx + dy * dy;
        // Small enemies still get a pick radius of 30: size 10 would give 18 and is raised, while
        // size 40 gives 48. Where several circles contain the click, the nearest centre wins.
        const double pick = std::max(e->Def->Size + 8, 30.0);
        if (d <= pick * pick && d < bestD) best = e, bestD = d;
    }
    return best;
}

closestPathPoint findClosestPathPoint(const World& w, double x, double y) {
    // With no segment to test, this comes back unchanged as route 0 at the largest distance, so
    // check the distance before using the route.
    closestPathPoint best{0, {0, 0}, std::numeric_limits<double>::max()};
    auto routes = int64_t(w.paths.size());
    const int64_t spawn = w.enemySide.maze.numSpawnPaths;
    // In maze mode with spawn paths, only that many leading entries are searched.
    if (w.gameMode == ModeMaze && spawn > 0) routes = std::min(routes, spawn);
    for (int64_t r = 0; r < routes; ++r) {
        const auto& path = w.paths[size_t(r)];
        // Starting at 1 pairs each point with the one before it, so empty and single-point paths
        // are skipped. On a stretch shared by two routes, the strict comparison keeps the lower
        // route index.
        for (size_t i = 1; i < path.size(); ++i) {
            const auto hit = geom::ClosestPointOnSegment({x, y}, path[i - 1], path[i]);
            if (hit.Distance < best.distance) best = {r, hit.Closest, hit.Distance};
        }
    }
    return best;
}

}  // namespace hw::gameplay::render
