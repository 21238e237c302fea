// Target choice and the corruption effects that bend it. Everything here
// except tickCorruptionEffect may run on a tower worker: it reads enemies
// and the grid and writes only the caller's buffer and the tower's own
// fixation fields. The tower pass's cell bounds are taken on the game thread
// or over the workers in a pass of their own; once taken, the workers'
// searches walk them too, each worker with its own cell order, and until
// then they pause while the workers search.

#include <algorithm>
#include <cmath>
#include <limits>

#include "internal/pmath/pmath.hpp"
#include "internal/scenes/gameplay/world/world.hpp"
#include "internal/scenes/gameplay/towers/tower.hpp"
#include "internal/scenes/gameplay/towers/target_rule.hpp"
#include "internal/scenes/gameplay/world/geometry.hpp"
#include "internal/scenes/gameplay/world/prefetch.hpp"

namespace hw::gameplay {

namespace {

using fx = corruptionEffect;


std::vector<int>& queryEnemies(const World& s, std::vector<int>& buf, geom::Vec2 p, double r) {
    buf.clear();
    if (!s.enemyGrid) return buf;
    return s.enemyGrid->QueryRadius(buf, p.X, p.Y, r);
}

// Picks by score among accepted enemies within r; sign -1 inverts the mode.
Enemy* bestByScore(const World& s, const Tower* t, std::vector<int>& buf, bool allowPhased, double r, double sign) {
    auto mode = EffectiveTargetMode(*t);
    double r2 = r * r;
    Enemy* best = nullptr;
    double bestScore = 0;
    for (int idx : queryEnemies(s, buf, t->Pos, r)) {
        if (idx < 0 || size_t(idx) >= s.enemies.size()) continue;
        Enemy* e = s.enemies[size_t(idx)];
        if (!towerCanTargetEnemy(s, t, e, allowPhased)) continue;
        double d2 = dist2(t->Pos, e->Pos);
        if (d2 > r2) continue;
        double sc = sign * scoreEnemyByTargetMode(mode, *e, d2);
        if (best == nullptr || sc > bestScore) best = e, bestScore = sc;
    }
    return best;
}

}  // namespace

namespace {

// One scoring for the records and their copies.
template <class E>
double scoreByTargetMode(data::TargetMode mode, const E& e, double d2) {
    using M = data::TargetMode;
    switch (mode) {
        case M::First: return double(e.PathIndex) * 10000 + e.PathProgress;
        case M::Last: return -double(e.PathIndex) * 10000 - e.PathProgress;
        case M::Strongest: return e.HP + e.Shield;
        case M::Nearest: return -d2;
        case M::Weakest: return -(e.HP + e.Shield);
        case M::Fastest: return e.GetSpeed();
        case M::Farthest: return d2;
        case M::Armored: return e.Armor;
        case M::Shielded: return e.Shield;
        default: return 0;
    }
}

}  // namespace

double scoreEnemyByTargetMode(data::TargetMode mode, const Enemy& e, double d2) { return scoreByTargetMode(mode, e, d2); }

bool towerCanTargetEnemy(const World& s, const Tower* t, const Enemy* e, bool allowPhased) {
    return targetRule(s, t, allowPhased).accepts(e);
}

bool towerCorruptionAllowsPhaseSight(const Tower* t) { return corruptionLive(t, fx::phaseSight); }

bool towerNeedsRetarget(const World& s, const Tower* t) {
    if (t == nullptr || t->Target.E == nullptr) return true;
    const Enemy* e = t->Target.E;
    if (e->Dead || e->Generation != t->Target.Generation) return true;
    if (!towerCanTargetEnemy(s, t, e, towerCorruptionAllowsPhaseSight(t))) return true;
    double r = corruptionEffectiveRange(t);
    return dist2(t->Pos, e->Pos) > r * r;
}

namespace {

// A search's candidates read straight from their records.
struct recordCandidates {
    Enemy* const* enemies;
    bool poison;  // the rule asks about poison
    geom::Vec2 pos(size_t idx) const { return enemies[idx]->Pos; }
    uint8_t flags(size_t idx) const { return targetFlagsOf(enemies[idx], poison); }
    double score(size_t idx, data::TargetMode mode, bool execute, double d2) const {
        const Enemy& e = *enemies[idx];
        return execute ? -(e.HP / e.MaxHP) : scoreByTargetMode(mode, e, d2);
    }
    void ahead(size_t idx) const { prefetchBetween(enemies[idx], &enemies[idx]->ARIAMarkedTimer); }
};

// The same candidates read from the shot pass's copy, each entry copied from
// its record the first time this pass meets it.
struct copiedCandidates {
    Enemy* const* enemies;
    targetProbe* probes;
    uint32_t stamp;

    const targetProbe& probe(size_t idx) const {
        targetProbe& p = probes[idx];
        const Enemy* e = enemies[idx];
        if (p.Stamp == stamp && p.E == e) return p;
        p.X = e->Pos.X, p.Y = e->Pos.Y;
        p.PathProgress = e->PathProgress, p.HP = e->HP;
        p.E = e;
        p.PathIndex = e->PathIndex;
        p.Stamp = stamp;
        p.Flags = targetFlagsOf(e, true);
        p.Shield = e->Shield, p.MaxHP = e->MaxHP, p.Armor = e->Armor;
        return p;
    }
    geom::Vec2 pos(size_t idx) const {
        const targetProbe& p = probe(idx);
        return {p.X, p.Y};
    }
    uint8_t flags(size_t idx) const { return probes[idx].Flags; }
    double score(size_t idx, data::TargetMode mode, bool execute, double d2) const {
        targetProbe& p = probes[idx];
        if (execute) return -(p.HP / p.MaxHP);
        if (mode == data::TargetMode::Fastest && !(p.Flags & candSpeedKnown)) {
            p.Speed = enemies[idx]->GetSpeed();
            p.Flags |= candSpeedKnown;
        }
        return scoreByTargetMode(mode, p, d2);
    }
    void ahead(size_t idx) const { prefetchLine(&probes[idx]); }
};

// One search's choice so far: a preferred candidate first, then the higher
// score, then the one the sweep meets first (rank: its cell, then its place
// there; a sweep counts its candidates in order).
struct targetChoice {
    Enemy* best = nullptr;
    bool preferred = false;
    double score = 0;
    uint64_t rank = 0;
};

// A bounded walk's score of an entry, as scoreByTargetMode gives it for the
// record in the modes the bounds order.
double entryScore(data::TargetMode mode, const boundEntry& b, double d2) {
    return mode == data::TargetMode::Nearest ? -d2 : mode == data::TargetMode::First ? b.First : b.Last;
}

// With `entries` (a bounded walk's), a candidate out of range or scoring
// below a preferred choice is passed over before its record is read: it
// could not take the choice.
template <class Candidates>
void weighCandidates(const World& s, const Tower* t, const std::vector<int>& found, const targetRule& rule,
                     double r2, uint64_t rankBase, const Candidates& c, targetChoice& ch,
                     const boundEntry* entries = nullptr) {
    const auto mode = EffectiveTargetMode(*t);
    const int64_t filter = t->TargetFilter;
    const bool execute = t->ExecuteThreshold > 0;
    const geom::Vec2 at = t->Pos;
    const size_t n = s.enemies.size();
    Enemy* const* enemies = s.enemies.data();
    const size_t m = found.size();
    for (size_t k = 0; k < m; ++k) {
        const int idx = found[k];
        if (entries != nullptr) {
            if (idx < 0 || size_t(idx) >= n) continue;
            const boundEntry& b = entries[idx];
            const double d2 = dist2(at, {b.X, b.Y});
            if (d2 > r2 || (ch.best != nullptr && ch.preferred && entryScore(mode, b, d2) < ch.score)) continue;
        } else if (k + sweepAhead < m) {
            // A wide range meets thousands of candidates: ask for what the
            // test and the score read a few candidates ahead.
            const int ahead = found[k + sweepAhead];
            if (ahead >= 0 && size_t(ahead) < n) c.ahead(size_t(ahead));
        }
        if (idx < 0 || size_t(idx) >= n) continue;
        double d2 = dist2(at, c.pos(size_t(idx)));
        if (d2 > r2) continue;
        const uint8_t f = c.flags(size_t(idx));
        if (!rule.acceptsFlags(f)) continue;
        bool fl = (f & candFlying) != 0;
        if (filter == 3 && !fl) continue;
        bool preferred = filter == 0 || filter == 3 || (filter == 1 && !fl) || (filter == 2 && fl);
        double sc = c.score(size_t(idx), mode, execute, d2);
        if (f & candMarked) sc += 1e9;
        const uint64_t rank = rankBase | uint64_t(k);
        if (ch.best == nullptr || (preferred && !ch.preferred) ||
            (preferred == ch.preferred && (sc > ch.score || (sc == ch.score && rank < ch.rank))))
            ch = {enemies[idx], preferred, sc, rank};
    }
}

template <class Candidates>
Enemy* bestTarget(const World& s, const Tower* t, const std::vector<int>& found, bool allowPhased, double radius,
                  const Candidates& c) {
    targetChoice ch;
    weighCandidates(s, t, found, targetRule(s, t, allowPhased), radius * radius, 0, c, ch);
    return ch.best;
}

bool finite(double v) { return std::isfinite(v); }

// Takes the bounds of cells [c0, c1) from the records, and the entries of
// the enemies indexed there. false: an enemy is marked or not finite.
bool boundCells(const World& s, int c0, int c1, std::vector<int>& buf) {
    targetBounds& b = s.workers.targeting.bounds;
    const spatial::SpatialGrid& g = *s.enemyGrid;
    const size_t n = s.enemies.size();
    Enemy* const* enemies = s.enemies.data();
    // Before the encounter is sized the entries may be short: the bounds then go without them.
    boundEntry* entries = b.entries.size() >= n ? b.entries.data() : nullptr;
    constexpr double inf = std::numeric_limits<double>::infinity();
    for (int c = c0; c < c1; ++c) {
        cellBound& cb = b.cells[size_t(c)];
        cb = {inf, inf, -inf, -inf, -inf, -inf, 0};
        const std::vector<int>& in = g.QueryCell(buf, c);
        const size_t m = in.size();
        for (size_t k = 0; k < m; ++k) {
            if (k + sweepAhead < m) {
                const int ahead = in[k + sweepAhead];
                if (ahead >= 0 && size_t(ahead) < n) prefetchBetween(enemies[ahead], &enemies[ahead]->ARIAMarkedTimer);
            }
            const int idx = in[k];
            if (idx < 0 || size_t(idx) >= n) continue;
            const Enemy& e = *enemies[idx];
            if (e.ARIAMarkedTimer > 0 && e.ARIAMarkedMult > 0) return false;
            const double first = scoreByTargetMode(data::TargetMode::First, e, 0);
            const double last = scoreByTargetMode(data::TargetMode::Last, e, 0);
            if (!finite(e.Pos.X) || !finite(e.Pos.Y) || !finite(first) || !finite(last)) return false;
            cb.MinX = std::min(cb.MinX, e.Pos.X), cb.MaxX = std::max(cb.MaxX, e.Pos.X);
            cb.MinY = std::min(cb.MinY, e.Pos.Y), cb.MaxY = std::max(cb.MaxY, e.Pos.Y);
            cb.MaxFirst = std::max(cb.MaxFirst, first), cb.MaxLast = std::max(cb.MaxLast, last);
            ++cb.Count;
            if (entries != nullptr) entries[idx] = {e.Pos.X, e.Pos.Y, first, last};
        }
    }
    return true;
}

int boundCellCount(const World& s) { return s.enemyGrid->Width() * s.enemyGrid->Height(); }

// Takes the bounds from the records. A mark lifts a score past anything a
// cell bounds, and a value that is not finite orders nothing: either leaves
// them unusable for the pass.
void buildTargetBounds(const World& s, std::vector<int>& buf) {
    targetBounds& b = s.workers.targeting.bounds;
    b.built = true;
    b.usable = false;
    b.entered = false;
    const int cells = boundCellCount(s);
    if (cells > targetBounds::maxCells || !boundCells(s, 0, cells, buf)) return;
    b.usable = true;
    b.entered = b.entries.size() >= s.enemies.size();
}

// The modes whose score a cell bounds: by distance or by route position.
bool boundedMode(data::TargetMode mode) {
    return mode == data::TargetMode::Nearest || mode == data::TargetMode::First || mode == data::TargetMode::Last;
}

}  // namespace

bool targetBoundsHold(const World& s, std::vector<int>& buf, geom::Vec2 at, double radius) {
    targetBounds& b = s.workers.targeting.bounds;
    if (!b.open || b.paused || !s.enemyGrid) return false;
    if (!b.built) {
        if (!wideTargetSearch(s, at, radius) && ++b.searches <= sweepsBeforeBounds) return false;
        buildTargetBounds(s, buf);
    }
    return b.usable;
}

bool wideTargetSearch(const World& s, geom::Vec2 at, double radius) {
    if (!s.enemyGrid) return false;
    const spatial::SpatialGrid& g = *s.enemyGrid;
    const spatial::CellRange box = g.RadiusCells(at.X, at.Y, radius);
    const int64_t covered = int64_t(std::max(0, box.C1 - box.C0 + 1)) * int64_t(std::max(0, box.R1 - box.R0 + 1));
    return 2 * covered >= int64_t(g.Width()) * int64_t(g.Height());
}

size_t orderTargetCells(const World& s, geom::Vec2 at, double radius, data::TargetMode mode, cellOrder& order) {
    const targetBounds& b = s.workers.targeting.bounds;
    const spatial::SpatialGrid& g = *s.enemyGrid;
    const spatial::CellRange box = g.RadiusCells(at.X, at.Y, radius);
    const double r2 = radius * radius;
    size_t cells = 0;
    for (int r = box.R0; r <= box.R1; ++r) {
        for (int c = box.C0; c <= box.C1; ++c) {
            const int cell = r * g.Width() + c;
            const cellBound& cb = b.cells[size_t(cell)];
            if (cb.Count == 0) continue;
            const double near = dist2(at, {std::clamp(at.X, cb.MinX, cb.MaxX), std::clamp(at.Y, cb.MinY, cb.MaxY)});
            if (near > r2) continue;  // every enemy of the cell is out of range
            const double top = mode == data::TargetMode::Nearest ? -near
                               : mode == data::TargetMode::First ? cb.MaxFirst
                                                                 : cb.MaxLast;
            order[cells++] = {top, cell};
        }
    }
    // Best first; among equal bounds, the cell the sweep meets first.
    std::sort(order.begin(), order.begin() + std::ptrdiff_t(cells), [](const auto& x, const auto& y) {
        return x.first > y.first || (x.first == y.first && x.second < y.second);
    });
    return cells;
}

namespace {

// The sweep's choice, found by walking the cells under the query best first:
// the same candidates, tests and scores, and among equal scores the one the
// sweep meets first (its cell, then its place in the cell). Stops once no
// cell left can reach the choice's score. false: the bounds do not apply.
bool boundedTarget(const World& s, const Tower* t, std::vector<int>& buf, bool allowPhased, double radius,
                   cellOrder& order, Enemy*& found) {
    const auto mode = EffectiveTargetMode(*t);
    const geom::Vec2 at = t->Pos;
    const double r2 = radius * radius;
    if (!boundedMode(mode) || t->ExecuteThreshold > 0 || !finite(at.X) || !finite(at.Y) || !finite(r2)) return false;
    if (!targetBoundsHold(s, buf, at, radius)) return false;
    const size_t cells = orderTargetCells(s, at, radius, mode, order);
    const spatial::SpatialGrid& g = *s.enemyGrid;

    const targetRule rule(s, t, allowPhased);
    const recordCandidates records{s.enemies.data(), rule.skipPoisoned};
    const targetBounds& b = s.workers.targeting.bounds;
    const boundEntry* entries = b.entered ? b.entries.data() : nullptr;
    targetChoice ch;
    for (size_t k = 0; k < cells; ++k) {
        const auto [top, cell] = order[k];
        // A cell that cannot top the choice, or only tie it later in the sweep, ends the walk.
        if (ch.best != nullptr && ch.preferred &&
            (top < ch.score || (top == ch.score && uint64_t(uint32_t(cell)) > ch.rank >> 32)))
            break;
        weighCandidates(s, t, g.QueryCell(buf, cell), rule, r2, uint64_t(uint32_t(cell)) << 32, records, ch, entries);
    }
    found = ch.best;
    return true;
}

}  // namespace

Enemy* findTargetWithBufferRange(const World& s, const Tower* t, std::vector<int>& buf, bool allowPhased,
                                 double radius) {
    return findTargetInOrder(s, t, buf, allowPhased, radius, s.workers.targeting.bounds.order);
}

Enemy* findTargetInOrder(const World& s, const Tower* t, std::vector<int>& buf, bool allowPhased, double radius,
                         cellOrder& order) {
    if (towerDef(t) == nullptr || !(radius > 0)) return nullptr;
    if (Enemy* e = nullptr; boundedTarget(s, t, buf, allowPhased, radius, order, e)) return e;
    const std::vector<int>& found = queryEnemies(s, buf, t->Pos, radius);
    targetCopy& copy = s.workers.targeting;
    if (copy.open && copy.probes.size() >= s.enemies.size())
        return bestTarget(s, t, found, allowPhased, radius,
                          copiedCandidates{s.enemies.data(), copy.probes.data(), copy.stamp});
    const bool poison = targetRule(s, t, allowPhased).skipPoisoned;
    return bestTarget(s, t, found, allowPhased, radius, recordCandidates{s.enemies.data(), poison});
}

void openTargetCopy(World& s) {
    targetCopy& c = s.workers.targeting;
    if (++c.stamp == 0) {
        // After four billion passes the stamps start over.
        for (targetProbe& p : c.probes) p.Stamp = 0;
        c.stamp = 1;
    }
    c.open = true;
}

void closeTargetCopy(World& s) { s.workers.targeting.open = false; }

void dropTargetProbe(World& s, int idx) {
    targetCopy& c = s.workers.targeting;
    if (c.open && idx >= 0 && size_t(idx) < c.probes.size()) c.probes[size_t(idx)].Stamp = 0;
}

void openTargetBounds(World& s) {
    targetBounds& b = s.workers.targeting.bounds;
    b.open = true, b.paused = false, b.built = false, b.usable = false;
    b.searches = 0;
}

void pauseTargetBounds(World& s, bool paused) { s.workers.targeting.bounds.paused = paused; }

void closeTargetBounds(World& s) { s.workers.targeting.bounds.open = false; }

void dropTargetBounds(World& s) {
    targetBounds& b = s.workers.targeting.bounds;
    b.built = true, b.usable = false;
    // An enemy moved: a search made before may no longer be the one now.
    s.workers.teslaGuessesHold = false;
}

void targetBoundsRange(World& s, int64_t worker, int64_t start, int64_t end, double) {
    workerState& w = s.workers;
    if (!boundCells(s, int(start), int(end), w.queryResults[size_t(worker)])) w.boundsRefused[size_t(worker)].Value = true;
}

// Enough cells are worth a pass: each worker reads the records of its own.
constexpr int minSpreadBoundCells = 64;

void takeTargetBounds(World& s) {
    targetBounds& b = s.workers.targeting.bounds;
    if (!b.open || b.paused || b.built || !s.enemyGrid) return;
    workerState& w = s.workers;
    const int cells = boundCellCount(s);
    if (!w.spreading() || cells < minSpreadBoundCells || cells > targetBounds::maxCells) {
        buildTargetBounds(s, s.queryResults);
        return;
    }
    for (auto& f : w.boundsRefused) f.Value = false;
    runOnWorkers(s, w.boundsWorkChan, w.towerDoneChan, cells, 0, "target_bounds");
    bool refused = false;
    for (const auto& f : w.boundsRefused) refused = refused || f.Value;
    b.built = true;
    b.usable = !refused;
    b.entered = !refused && b.entries.size() >= s.enemies.size();
}

Enemy* findCorruptionAwareTarget(const World& s, Tower* t, std::vector<int>& buf) {
    return findCorruptionAwareTargetInOrder(s, t, buf, s.workers.targeting.bounds.order);
}

Enemy* findCorruptionAwareTargetInOrder(const World& s, Tower* t, std::vector<int>& buf, cellOrder& order) {
    if (t != nullptr && corruptionOf(*t) != fx::none && t->CorruptionTimer > 0) {
        double r = corruptionEffectiveRange(t);
        switch (corruptionOf(*t)) {
            case fx::targetingGlitch: {
                uint64_t k = 0;
                double r2 = r * r;
                auto accepted = [&](int idx) -> Enemy* {
                    if (idx < 0 || size_t(idx) >= s.enemies.size()) return nullptr;
                    Enemy* e = s.enemies[size_t(idx)];
                    if (!towerCanTargetEnemy(s, t, e, false) || dist2(t->Pos, e->Pos) > r2) return nullptr;
                    return e;
                };
                for (int idx : queryEnemies(s, buf, t->Pos, r))
                    if (accepted(idx) != nullptr) ++k;
                if (k == 0) return nullptr;
                uint64_t choice = 0;
                if (k > 1) {
                    uint64_t h = uint64_t(t->ID) ^ (uint64_t(uint32_t(s.replayTick)) * 0x9E3779B97F4A7C15ull) ^
                                 (uint64_t(int64_t(t->Pos.X)) * 73856093ull) ^
                                 (uint64_t(int64_t(t->Pos.Y)) * 19349663ull);
                    h ^= h >> 33;
                    h *= 0xFF51AFD7ED558CCDull;
                    h ^= h >> 33;
                    choice = h % k;
                }
                uint64_t i = 0;
                for (int idx : buf) {
                    Enemy* e = accepted(idx);
                    if (e == nullptr) continue;
                    if (i++ == choice) return e;
                }
                return nullptr;
            }
            case fx::fixation: {
                Enemy* f = t->CorruptFixationTarget;
                if (f != nullptr && towerCanTargetEnemy(s, t, f, false) && dist2(t->Pos, f->Pos) <= r * r) return f;
                t->CorruptFixationTarget = nullptr;
                t->CorruptFixationGen = 0;
                Enemy* e = findTargetInOrder(s, t, buf, false, r, order);
                if (e != nullptr) t->CorruptFixationTarget = e, t->CorruptFixationGen = e->Generation;
                return e;
            }
            case fx::phaseSight: return bestByScore(s, t, buf, true, r, 1);
            case fx::inversion: return bestByScore(s, t, buf, false, r, -1);
            default: break;
        }
    }
    return findTargetInOrder(s, t, buf, false, corruptionEffectiveRange(t), order);
}

double corruptionEffectiveRange(const Tower* t) {
    if (t == nullptr) return 0;
    if (corruptionLive(t, fx::leakingRange)) return t->Range * (0.6 + 0.4 * std::fabs(pmath::Sin(t->CorruptLeakingPhase)));
    return t->Range;
}

double corruptionStutterMod(const Tower* t) {
    if (corruptionLive(t, fx::stutter)) return 0.3 + 1.7 * std::fabs(pmath::Sin(3 * t->CorruptStutterPhase));
    return 1;
}

void tickCorruptionEffect(World& s, Tower* t, double dt) {
    switch (corruptionOf(*t)) {
        case fx::fixation: {
            Enemy* f = t->CorruptFixationTarget;
            if (f != nullptr) {
                double r = corruptionEffectiveRange(t);
                if (f->Dead || f->Generation != t->CorruptFixationGen || !towerCanTargetEnemy(s, t, f, false) ||
                    dist2(t->Pos, f->Pos) > r * r)
                    t->CorruptFixationTarget = nullptr;
            }
            break;
        }
        case fx::stutter: t->CorruptStutterPhase += 3 * dt; break;
        case fx::leakingRange: t->CorruptLeakingPhase += 2 * dt; break;
        case fx::overclock:
            t->CorruptOverclockTimer -= dt;
            if (t->CorruptOverclockTimer <= 0) {
                if (t->CorruptOverclockPhase == 0) {
                    t->CorruptOverclockPhase = 1, t->CorruptOverclockTimer = 4;
                } else {
                    t->CorruptOverclockPhase = 0, t->CorruptOverclockTimer = 8;
                }
                recalculateStats(*t, s.worldScale);
                if (t->CoolDown > 10) t->CoolDown = 0;
            }
            break;
        case fx::elementShift:
            t->CorruptElementTimer += dt;
            if (t->CorruptElementTimer >= 5) {
                t->CorruptElementTimer = 0;
                t->CorruptElementType = s.simRNG.Intn(4);
            }
            break;
        default: break;
    }
}

}  // namespace hw::gameplay
