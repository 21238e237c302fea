/*
 * Rewrites the enemy routes as the omega core loses health, and drives its stasis ring and gravity
 * surge. updateOmegaCoreMechanics picks the actions each tick from health fraction, timers and
 * OmegaPathPhase: splice, then merge, then fracture. A rewrite captures the original routes,
 * builds new ones in the idle bank of omegaPathWorkspace and installs them, or builds plain
 * vectors when no workspace was prepared. In a frozen World without that workspace it gives up and
 * counts the skip. prepareOmegaPathCapacity has to run before the first capture, since it drops
 * saved originals. beginCrescendo brings the saved routes back.
 */
#include <algorithm>
#include <cmath>

#include "internal/scenes/gameplay/enemies/enemy_util.hpp"
#include "internal/pmath/pmath.hpp"

namespace hw::gameplay {

using namespace enemyside;

namespace {

using routeList = std::vector<std::vector<geom::Vec2>>;

bool isOmega(const Enemy* e) { return kindOf(e) == enemyKind::bossOmegacore; }

// Sums the points of the first n routes; an n beyond the list is cut to its size.
int64_t totalPoints(const routeList& r, size_t n) {
    int64_t t = 0;
    for (size_t i = 0; i < n && i < r.size(); ++i) t += int64_t(r[i].size());
    return t;
}

// An own copy that is empty counts as nothing saved, so a capture of an empty route list is simply
// taken again.
bool holdsSaved(const Enemy* boss) { return boss->OmegaSavedInWorkspace || !boss->OmegaOriginalPaths.empty(); }

// The saved routes the boss sees, and how many.
std::pair<const routeList*, size_t> savedRoutes(const World& s, const Enemy* boss) {
    if (boss->OmegaSavedInWorkspace) return {&s.enemySide.omegaPaths.originalHeaders, size_t(s.enemySide.omegaPaths.originalPathCount)};
    return {&boss->OmegaOriginalPaths, boss->OmegaOriginalPaths.size()};
}

// Counts the refusal only while capacity is frozen; otherwise the rewrite is dropped without a
// trace in the counter.
void refuse(World& s) {
    if (s.capacityFrozen) ++s.enemySide.omegaPaths.skipped;
}

// Only grows: surplus rows stay, and they get the larger reserve too.
void reserveRows(routeList& rows, size_t n, size_t points) {
    if (rows.size() < n) rows.resize(n);
    for (auto& r : rows) r.reserve(points);
}

}  // namespace

// Hands out the bank that is not active, bank 0 when activeBank is -1 or 1. clear() keeps each
// row's capacity, and activeBank stays as it is until the install, so both functions pick the same
// bank.
routeList& beginOmegaRouteBank(omegaPathWorkspace& w, size_t count) {
    routeList& bank = w.headers[w.activeBank == 0 ? 1 : 0];
    for (size_t j = 0; j < count && j < bank.size(); ++j) bank[j].clear();
    return bank;
}

// The rows of the scene's own list keep their prepared capacity, so this
// copies without allocating.
void installOmegaRouteBank(World& s, size_t count) {
    omegaPathWorkspace& w = s.enemySide.omegaPaths;
    const int other = w.activeBank == 0 ? 1 : 0;
    routeList& bank = w.headers[size_t(other)];
    // Rows come from the spare pool first because those already hold reserved memory. Going from 3
    // routes to 1 parks two rows here, and going on to 5 takes them back plus two more.
    while (s.paths.size() < count && !w.spareRows.empty()) {
        s.paths.push_back(std::move(w.spareRows.back()));
        w.spareRows.pop_back();
    }
    while (s.paths.size() < count) s.paths.emplace_back();
    // Surplus rows are moved to the pool, not destroyed, so their buffers survive for a later,
    // longer route list.
    while (s.paths.size() > count) {
        w.spareRows.push_back(std::move(s.paths.back()));
        s.paths.pop_back();
    }
    for (size_t j = 0; j < count; ++j) s.paths[j].assign(bank[j].begin(), bank[j].end());
    // Flipped only after the copy, as bank still refers to the row set chosen by the old value.
    w.activeBank = other;
    s.pathCacheDirty = true;
}

// Returns how many routes and how many points per row the fight can need, or zeros when no omega
// core is active, alive or planned in a wave. Two routes of six points give 12 in total and 2 * 2
// + 12 - 2 = 14 merged; the fracture's floor of five routes and 25 points then wins, so the answer
// is {5, 25}.
std::pair<int64_t, int64_t> omegaPathCapacityRequirement(const World& world, const std::vector<WaveDef>& waves) {
    bool has = world.bossActive != nullptr && isOmega(world.bossActive);
    for (size_t i = 0; !has && i < world.enemies.size(); ++i) has = isOmega(world.enemies[i]);
    for (size_t i = 0; !has && i < waves.size(); ++i)
        for (const WaveSpawn& g : waves[i].Spawns)
            if (g.EnemyID == "boss_omegacore" && g.Count > 0) has = true;
    if (!has) return {0, 0};
    const auto n = int64_t(world.paths.size());
    const int64_t total = totalPoints(world.paths, world.paths.size());
    // A merge puts all points in one row and adds two at each of the n - 1 joints, hence 2 * n - 2
    // on top of the total.
    const int64_t merged = n < 2 ? total : 2 * n + total - 2;
    return {std::max<int64_t>(n, 5), std::max({total, merged, int64_t(25)})};
}

void enemySideState::reset() {
    stormWingCoreDiveShown = voidErosionShown = nexusZiziduShown = titanSlamShown = false;
    helixMitosisCount = 0;
    lastBossPhase = 0;
    // updateOmegaCoreMechanics returns early while this is set, so a value left over from an
    // earlier fight would keep the next omega core's mechanics from running.
    crescendoFinale = false;
    poisonCountTimer = 0;
    inEnemyPhase = false;
    auraMarks = true;
    marks.noteOtherMarks();
    barriersMayStand = true;
    marks.noteSplashOwnTimes();
}

// With a positive plan, reserves every row the rewrites will use, so that later copies fit in
// place. Otherwise it empties the workspace and the rewrites fall back to their own vectors.
void prepareOmegaPathCapacity(World& s, const EncounterCapacityPlan& plan) {
    omegaPathWorkspace& w = s.enemySide.omegaPaths;
    if (plan.OmegaPaths > 0 && plan.OmegaPathPoints > 0) {
        const auto np = size_t(plan.OmegaPaths), pts = size_t(plan.OmegaPathPoints);
        reserveRows(w.originalHeaders, np, pts);
        // omegaPathFracture seeds this generator again before it draws from it.
        w.rng.Seed(1);
        for (auto& bank : w.headers) reserveRows(bank, np, pts);
        for (auto& r : s.paths) r.reserve(pts);
        s.paths.reserve(np);
        // Room for np spares plus np rows parked by an install, so the push_back there does not
        // have to grow the list.
        w.spareRows.reserve(2 * np);
        while (w.spareRows.size() < np) w.spareRows.emplace_back().reserve(pts);
        for (auto& r : w.spareRows) r.reserve(pts);
        w.prepared = true;
        w.maxPaths = int(np);
        w.maxPoints = int(plan.OmegaPathPoints);
        // No bank is live yet; the first rewrite will use bank 0.
        w.activeBank = -1;
        w.originalCaptured = false;
        w.originalPathCount = 0;
        w.skipped = 0;
        return;
    }
    w.prepared = false;
    w.maxPaths = w.maxPoints = 0;
    w.originalCaptured = false;
    w.originalPathCount = 0;
    w.activeBank = -1;
    w.skipped = 0;
    for (auto& bank : w.headers) bank.clear();
    w.originalHeaders.clear();
}

// Saves the routes once per boss. Later calls return at once, so a merge after a splice still
// keeps the routes from before the splice.
bool captureOmegaOriginalPaths(World& s, Enemy* boss) {
    if (holdsSaved(boss)) return true;
    omegaPathWorkspace& w = s.enemySide.omegaPaths;
    if (w.prepared) {
        // The workspace copy is shared: a second boss adopts the first one's originals even if the
        // current routes were rewritten since.
        if (!w.originalCaptured) {
            const size_t n = s.paths.size();
            // Each row holds maxPoints, so a total within that limit means every single route fits
            // its row.
            if (int64_t(w.maxPaths) < int64_t(n) || w.maxPoints < totalPoints(s.paths, n)) {
                ++w.skipped;
                return false;
            }
            for (size_t j = 0; j < n; ++j) w.originalHeaders[j].assign(s.paths[j].begin(), s.paths[j].end());
            w.originalCaptured = true;
            w.originalPathCount = int(n);
        }
        boss->OmegaSavedInWorkspace = true;
        return true;
    }
    if (!s.capacityFrozen) {
        boss->OmegaOriginalPaths = s.paths;
        return true;
    }
    ++w.skipped;
    return false;
}

// Puts the saved routes back and reports whether it did. The saved copy is kept, so it can be
// called again, and enemies' PathID and PathIndex are left to the caller.
bool restoreOmegaOriginalPaths(World& s, Enemy* boss) {
    if (boss == nullptr || !holdsSaved(boss)) return false;
    omegaPathWorkspace& w = s.enemySide.omegaPaths;
    auto [saved, n] = savedRoutes(s, boss);
    if (w.prepared) {
        if (w.maxPaths < int64_t(n) || w.maxPoints < totalPoints(*saved, n)) {
            refuse(s);
            return false;
        }
        routeList& bank = beginOmegaRouteBank(w, n);
        for (size_t j = 0; j < n; ++j) bank[j].assign((*saved)[j].begin(), (*saved)[j].end());
        installOmegaRouteBank(s, n);
        return true;
    }
    if (s.capacityFrozen) {
        ++w.skipped;
        return false;
    }
    s.paths.assign(saved->begin(), saved->begin() + std::ptrdiff_t(n));
    s.pathCacheDirty = true;
    return true;
}

void beginCrescendo(World& s, Enemy* boss) {
    if (boss == nullptr) return;
    boss->Invulnerable = true;
    s.crescendoActive = true;
    // The boss goes back to the start of route 0 only if the routes really changed; after a
    // refusal it keeps its place on the current ones.
    if (restoreOmegaOriginalPaths(s, boss)) {
        boss->PathID = 0;
        boss->PathIndex = 0;
    }
    // crescendoActive stops updateOmegaCoreMechanics, which is what counts StasisTimer down, so
    // frozen projectiles would hang in place if they were not released here.
    for (Projectile* p : s.projectiles)
        if (p != nullptr) p->StasisFrozen = false;
    boss->MinionSpawnTimer = 1e18;  // never
}

// One tick of the fight. The route steps are tested in order, so a drop from 90 % to 40 % health
// within one tick merges and fractures in that same tick, while a drop straight to 30 % merges
// only.
void updateOmegaCoreMechanics(World& world, Enemy* e, double dt) {
    if (!isOmega(e) || e->Dead || e->BossEntranceImmune > 0) return;
    if (world.crescendoActive || world.enemySide.crescendoFinale) return;
    const double f = e->HP / e->MaxHP;
    if (e->OmegaStasisActive) {
        const double r = e->OmegaStasisRingR + 600 * dt;
        e->OmegaStasisRingR = r;
        const battlefieldFrame& frame = world.enemySide.frame;
        // The ring ends once its radius passes the screen diagonal: about 1469 units on a 1280 x
        // 720 screen, some 2.4 s at 600 units per second.
        if (pmath::Sqrt(frame.screenW * frame.screenW + frame.screenH * frame.screenH) < r) e->OmegaStasisActive = false;
        // Only the band swept in this tick freezes projectiles, 10 units wide at 1/60 s, so a
        // projectile the ring has passed is not caught again just for being inside it.
        const double inner = std::max(0.0, r - 600 * dt);
        for (Projectile* p : world.projectiles) {
            if (p == nullptr || p->StasisFrozen) continue;
            double d2 = dist2(p->Pos, e->Pos);
            if (inner * inner <= d2 && d2 <= r * r) p->StasisFrozen = true, p->StasisTimer = 2;
        }
    } else {
        // The pause runs only between rings, and the lower the health, the shorter the next pause.
        e->OmegaStasisTimer -= dt;
        if (e->OmegaStasisTimer <= 0) {
            e->OmegaStasisActive = true;
            e->OmegaStasisRingR = 0;
            e->OmegaStasisTimer = f >= 0.8 ? 12 : f >= 0.6 ? 10 : f >= 0.45 ? 8 : 6;
            world.shake.Trigger(4, 0.2);
        }
    }
    // Runs with or without a ring, so projectiles thaw after it has ended; one frozen above loses
    // its first dt here already.
    for (Projectile* p : world.projectiles) {
        if (p == nullptr || !p->StasisFrozen) continue;
        p->StasisTimer -= dt;
        if (p->StasisTimer <= 0) p->StasisFrozen = false;
    }
    if (f >= 0.6 && f < 0.8 && e->OmegaPathPhase == 0) {
        e->OmegaSpliceTimer -= dt;
        if (e->OmegaSpliceTimer <= 0) {
            omegaPathSplice(world, e);
            // Matters only when the splice gave up and left the phase at 0: it is then tried again
            // after 15 s.
            e->OmegaSpliceTimer = 15;
        }
    }
    // A merge that gives up leaves the phase alone, so it is tried again on the next tick.
    if (f < 0.6 && e->OmegaPathPhase < 2) omegaPathMerge(world, e);
    if (f >= 0.33 && f < 0.45 && e->OmegaPathPhase < 3) omegaPathFracture(world, e);
    if (f < 0.6) {
        e->OmegaSurgeTimer -= dt;
        if (e->OmegaSurgeTimer <= 0) {
            omegaGravitySurge(world, e);
            e->OmegaSurgeTimer = 10;
        }
    }
}

void omegaPathSplice(World& s, Enemy* e) {
    const auto n = int64_t(s.paths.size());
    // With fewer than two routes the loop that looks for a different b could not end.
    if (n <= 1 || !captureOmegaOriginalPaths(s, e)) return;
    // The draws come in a fixed order, a, b until it differs, then the two cuts, and before the
    // capacity check, so simRNG advances even when the splice is then refused.
    const int64_t a = s.simRNG.Intn(n);
    int64_t b = s.simRNG.Intn(n);
    while (b == a) b = s.simRNG.Intn(n);
    const auto& ra = s.paths[size_t(a)];
    const auto& rb = s.paths[size_t(b)];
    // Six points allow cuts 0 to 3, which leaves at least two points for the tail. Routes of three
    // points or fewer cut at 0, and the lower bound of 1 keeps Intn's argument positive.
    const int64_t ca = s.simRNG.Intn(std::max<int64_t>(int64_t(ra.size()) - 2, 1));
    const int64_t cb = s.simRNG.Intn(std::max<int64_t>(int64_t(rb.size()) - 2, 1));
    // Joins head up to and including cut with tail after tcut. For six-point routes with cuts 1
    // and 3 the results have 2 + 2 and 4 + 4 points, so the total of 12 is unchanged.
    auto build = [&](std::vector<geom::Vec2>& out, const std::vector<geom::Vec2>& head, int64_t cut,
                     const std::vector<geom::Vec2>& tail, int64_t tcut) {
        for (int64_t i = 0; i <= cut && i < int64_t(head.size()); ++i) out.push_back(head[size_t(i)]);
        for (int64_t i = tcut + 1; i < int64_t(tail.size()); ++i) out.push_back(tail[size_t(i)]);
    };
    omegaPathWorkspace& w = s.enemySide.omegaPaths;
    if (w.prepared) {
        if (w.maxPaths < n || w.maxPoints < totalPoints(s.paths, size_t(n))) {
            refuse(s);
            return;
        }
        routeList& bank = beginOmegaRouteBank(w, size_t(n));
        for (int64_t j = 0; j < n; ++j) {
            if (j == a) {
                build(bank[size_t(j)], ra, ca, rb, cb);
            } else if (j == b) {
                build(bank[size_t(j)], rb, cb, ra, ca);
            } else {
                bank[size_t(j)].assign(s.paths[size_t(j)].begin(), s.paths[size_t(j)].end());
            }
        }
        installOmegaRouteBank(s, size_t(n));
    } else {
        if (s.capacityFrozen) {
            ++w.skipped;
            return;
        }
        // Both are finished before either is moved in, because ra and rb refer to the very rows
        // being replaced.
        std::vector<geom::Vec2> na, nb;
        build(na, ra, ca, rb, cb);
        build(nb, rb, cb, ra, ca);
        s.paths[size_t(a)] = std::move(na);
        s.paths[size_t(b)] = std::move(nb);
    }
    s.pathCacheDirty = true;
    e->OmegaPathPhase = 1;
    s.shake.Trigger(8, 0.4);
    explode(s, e->Pos, 20, e->Def->Color);
    overlay(s, "omega_splice");
}

void omegaPathMerge(World& s, Enemy* e) {
    const auto n = int64_t(s.paths.size());
    if (n < 2) {
        // Nothing to join, but the phase still advances so the merge is not asked for again.
        e->OmegaPathPhase = 2;
        return;
    }
    if (!captureOmegaOriginalPaths(s, e)) return;
    const int64_t need = 2 * n + totalPoints(s.paths, size_t(n)) - 2;
    omegaPathWorkspace& w = s.enemySide.omegaPaths;
    auto build = [&](std::vector<geom::Vec2>& out) {
        out.assign(s.paths[0].begin(), s.paths[0].end());
        for (int64_t j = 1; j < n; ++j) {
            const auto& r = s.paths[size_t(j)];
            if (r.empty()) continue;
            geom::Vec2 last = out.empty() ? r.front() : out.back();
            // Each joint adds the midpoint and the next route's start; the insert then repeats
            // that start, which makes the two extra points counted in need.
            out.push_back({(last.X + r.front().X) / 2, (last.Y + r.front().Y) / 2});
            out.push_back(r.front());
            out.insert(out.end(), r.begin(), r.end());
        }
    };
    if (w.prepared) {
        if (w.maxPaths < 1 || w.maxPoints < need) {
            refuse(s);
            return;
        }
        routeList& bank = beginOmegaRouteBank(w, 1);
        build(bank[0]);
        installOmegaRouteBank(s, 1);
    } else {
        if (s.capacityFrozen) {
            ++w.skipped;
            return;
        }
        std::vector<geom::Vec2> merged;
        merged.reserve(size_t(need));
        build(merged);
        s.paths.assign(1, std::move(merged));
        s.pathCacheDirty = true;
    }
    const auto& route = s.paths[0];
    // Gives x the nearest point of the merged route without moving it; on a tie the earlier point
    // wins.
    auto place = [&](Enemy* x) {
        x->PathID = 0;
        int64_t best = 0;
        double bestD = 0;
        for (size_t i = 0; i < route.size(); ++i) {
            double d = dist2(route[i], x->Pos);
            if (i == 0 || d < bestD) best = int64_t(i), bestD = d;
        }
        x->PathIndex = best;
    };
    for (Enemy* x : s.enemies) place(x);
    for (Enemy* x : s.spawnBuffer) place(x);
    place(e);
    e->OmegaPathPhase = 2;
    s.shake.Trigger(12, 0.6);
    for (const geom::Vec2& p : route) explode(s, p, 3, e->Def->Color);
    overlay(s, "omega_merge");
}

// Replaces the routes with five that start at the edges of the game area and meet in one point c.
void omegaPathFracture(World& s, Enemy* e) {
    if (!captureOmegaOriginalPaths(s, e)) return;
    auto [saved, count] = savedRoutes(s, e);
    const battlefieldFrame& area = s.enemySide.frame;
    geom::Vec2 c{area.areaX + 0.5 * area.areaW, area.areaY + 0.85 * area.areaH};
    if (count > 0) {
        double sx = 0, sy = 0;
        // The meeting point is the mean of the saved routes' ends, so each saved route must have
        // at least one point.
        for (size_t j = 0; j < count; ++j) sx += (*saved)[j].back().X, sy += (*saved)[j].back().Y;
        c = {sx / double(count), sy / double(count)};
    }
    omegaPathWorkspace& w = s.enemySide.omegaPaths;
    Rand* rng = &w.rng;
    Rand own;
    routeList fresh;
    routeList* out = nullptr;
    if (w.prepared) {
        if (w.maxPaths < 5 || w.maxPoints < 25) {
            refuse(s);
            return;
        }
        out = &beginOmegaRouteBank(w, 5);
        // The seed depends only on the level, 12 * 777 + 42 = 9366 for level 12, so simRNG is
        // untouched and both branches build the same routes.
        w.rng.Seed(s.levelNum * 777 + 42);
    } else {
        if (s.capacityFrozen) {
            ++w.skipped;
            return;
        }
        fresh.assign(5, {});
        out = &fresh;
        own.Seed(s.levelNum * 777 + 42);
        rng = &own;
    }
    const geom::Vec2 starts[5] = {{area.areaX + 0.1 * area.areaW, area.areaY},
                                  {area.areaX + 0.5 * area.areaW, area.areaY},
                                  {area.areaX + 0.9 * area.areaW, area.areaY},
                                  {area.areaX, area.areaY + 0.4 * area.areaH},
                                  {area.areaX + area.areaW, area.areaY + 0.4 * area.areaH}};
    for (size_t r = 0; r < 5; ++r) {
        auto& route = (*out)[r];
        route.clear();
        const geom::Vec2 st = starts[r];
        route.push_back(st);
        for (int k = 1; k <= 3; ++k) {
            double r1 = rng->Float64();
            double r2 = rng->Float64();
            // Points lie at a quarter, half and three quarters of the way, shifted by up to 60 in
            // X and 40 in Y. From X 100 to 900 with k = 1 and r1 = 0.75 this gives 100 + 200 + 30
            // = 330.
            route.push_back({st.X + (c.X - st.X) * k / 4 + 120 * (r1 - 0.5), st.Y + (c.Y - st.Y) * k / 4 + 80 * (r2 - 0.5)});
        }
        route.push_back(c);
    }
    if (w.prepared) {
        installOmegaRouteBank(s, 5);
    } else {
        s.paths = std::move(fresh);
        s.pathCacheDirty = true;
    }
    // Runs on across both lists, so enemies are dealt to routes 0 to 4 in turn; the boss is put on
    // route 0 afterwards whatever its turn gave.
    size_t k = 0;
    auto place = [&](Enemy* x, size_t route) {
        x->PathID = int64_t(route);
        x->PathIndex = 0;
        // PrevPos moves along, so the jump does not look like movement made in this tick.
        x->Pos = x->PrevPos = s.paths[route].front();
    };
    for (Enemy* x : s.enemies) place(x, k++ % 5);
    for (Enemy* x : s.spawnBuffer) place(x, k++ % 5);
    place(e, 0);
    e->OmegaPathPhase = 3;
    s.shake.Trigger(15, 0.8);
    explode(s, c, 40, e->Def->Color);
    overlay(s, "omega_fracture");
}

// Shoves living non-boss enemies straight towards their next route point; only Pos changes, not
// PathIndex.
void omegaGravitySurge(World& s, Enemy* e) {
    (void)e;
    const double pull = scaleDist(s, 50);
    for (Enemy* x : s.enemies) {
        if (x->Dead || x->Def->IsBoss) continue;
        const auto& route = s.paths[size_t(x->PathID)];
        // An enemy at the last point has no next one to be pulled to.
        if (x->PathIndex >= int64_t(route.size()) - 1) continue;
        geom::Vec2 nx = route[size_t(x->PathIndex + 1)];
        double dx = nx.X - x->Pos.X, dy = nx.Y - x->Pos.Y;
        double d = pmath::Sqrt(dx * dx + dy * dy);
        // Also keeps the division below away from zero.
        if (d < 1) continue;
        x->Pos.X += dx / d * pull;
        x->Pos.Y += dy / d * pull;
    }
    s.shake.Trigger(3, 0.15);
}

}  // namespace hw::gameplay
