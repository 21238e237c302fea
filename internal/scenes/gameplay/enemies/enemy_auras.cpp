/*
 * Rebuilds the grid over enemy positions and runs the sweeps in which enemies act on those around
 * them: support auras on other enemies, hostile auras on towers, and payloads that disable a
 * tower. Grid queries return indices into the enemy or tower list, so the enemy grid must match
 * the current list before updateSupportAuras reads it. Each sweep checks the exact distance
 * itself. The auraMarks flag records whether the last support sweep touched an enemy, so that the
 * reset is skipped when there is nothing to clear. The roles mask lets a sweep end early.
 */
#include <algorithm>

#include "internal/scenes/gameplay/enemies/enemy_util.hpp"
#include "internal/scenes/gameplay/enemies/moving_ahead.hpp"
#include "internal/scenes/gameplay/world/prefetch.hpp"

namespace hw::gameplay {

using namespace enemyside;

namespace {

// The definition, the flags and the drones' lists: what the aura sweeps test first.
void headLines(const Enemy* a) { prefetchBetween(a, &a->Phased); }

}  // namespace

// Clears what the support sweep sets afresh each time; health and shields it gave stay. Each call
// writes only the enemies in its own range, so ranges can be split between workers.
void enemyAuraResetRange(World& s, int64_t, int64_t start, int64_t end, double) {
    for (int64_t i = start; i < end; ++i) {
        prefetchAhead(s.enemies.data(), size_t(i), size_t(end), [](const Enemy* a) {
            prefetchLine(&a->Dead);
            prefetchLine(&a->AuraSpeedBuff);
        });
        Enemy* e = s.enemies[size_t(i)];
        if (e->Dead) continue;
        e->AuraSpeedBuff = 0;
        e->NearWarden = e->NearMender = false;
    }
}

void rebuildEnemyGrid(World& s) {
    if (!s.enemyGrid) return;
    spatial::SpatialGrid& g = *s.enemyGrid;
    const size_t n = s.enemies.size();
    Enemy* const* list = s.enemies.data();
    std::vector<int>& cells = s.workers.survivorCells;
    // With too little scratch room for a cell per enemy, they are inserted one at a time, in list
    // order either way.
    if (cells.size() < n) {
        g.Clear();
        for (size_t i = 0; i < n; ++i) g.InsertPrepared(list[i]->Pos.X, list[i]->Pos.Y);
        return;
    }
    for (size_t i = 0; i < n; ++i) {
        prefetchAhead(list, i, n, [](const Enemy* a) { prefetchLine(&a->Pos); });
        cells[i] = g.CellOf(list[i]->Pos.X, list[i]->Pos.Y);
    }
    g.BuildPrepared(cells.data(), int(n));
}

namespace {

// Below this many enemies the grid's build costs less than the hand-overs.
constexpr int gridPartsFrom = 2048;

// Builds the grid in parts on the workers; false when it is the caller's.
bool buildEnemyGridOnWorkers(World& s, const int* cells, int n) {
    workerState& w = s.workers;
    // The workers are used from 2048 enemies up, and only when no other pass is open on the pool.
    if (!w.spreading() || w.pool.passOpen() || n < gridPartsFrom) return false;
    // The range functions receive only the world, so the cells, count and number of parts reach
    // them through the worker state.
    w.gridCells = cells, w.gridCount = n;
    w.gridParts = int(std::min<int64_t>(w.count, spatial::SpatialGrid::buildParts));
    runOnWorkers(s, w.enemyGridCountChan, w.enemyDoneChan, w.gridParts, 0, "enemy_grid");
    // Each part lays out its share of the cells itself as it places its
    // entities: a layout here, between the passes, kept the helpers idle.
    bool laid = s.enemyGrid->ReadyParts(n, w.gridParts);
    // Placing relies on the finished counts of all parts. If either check fails, the caller builds
    // the whole grid itself.
    if (laid) {
        runOnWorkers(s, w.enemyGridPlaceChan, w.enemyDoneChan, w.gridParts, 0, "enemy_grid");
        laid = s.enemyGrid->PartsLaid();
    }
    // The array belongs to the caller, so the pointer is not kept past the build.
    w.gridCells = nullptr;
    return laid;
}

}  // namespace

// The range runs over part numbers, not enemies.
void enemyGridCountRange(World& s, int64_t, int64_t start, int64_t end, double) {
    const workerState& w = s.workers;
    for (int64_t k = start; k < end; ++k) s.enemyGrid->CountPart(w.gridCells, w.gridCount, int(k), w.gridParts);
}

void enemyGridPlaceRange(World& s, int64_t, int64_t start, int64_t end, double) {
    const workerState& w = s.workers;
    for (int64_t k = start; k < end; ++k) s.enemyGrid->LayOutAndPlacePart(w.gridCells, w.gridCount, int(k), w.gridParts);
}

// cells holds one cell per enemy, in the order of the enemy list.
void rebuildEnemyGridFromCells(World& s, const int* cells) {
    if (!s.enemyGrid) return;
    const int n = int(s.enemies.size());
    if (!buildEnemyGridOnWorkers(s, cells, n)) s.enemyGrid->BuildPrepared(cells, n);
}

// Its result goes to updateSupportAuras as resetOpen, which then finishes the pass opened here.
bool openAuraReset(World& s, double dt) {
    return s.enemySide.auraMarks && openOverEnemies(s, s.workers.enemyAuraResetChan, dt);
}

void updateSupportAuras(World& s, double dt, bool resetOpen, uint8_t roles) {
    bool& marks = s.enemySide.auraMarks;
    // The clearing has to be complete before any mark is set below, whether it was opened earlier,
    // is spread now or runs in place.
    if (resetOpen)
        finishOverEnemies(s, "enemy_auras");
    else if (marks && !spreadOverEnemies(s, s.workers.enemyAuraResetChan, dt, "enemy_auras"))
        enemyAuraResetRange(s, 0, 0, int64_t(s.enemies.size()), dt);
    // Set again at the first enemy an aura reaches; leaving early below rightly keeps it false.
    marks = false;
    if (!s.enemyGrid || !(roles & sweepsSupportAura)) return;
    for (size_t i = 0, n = s.enemies.size(); i < n; ++i) {
        prefetchAhead(s.enemies.data(), i, n, headLines);
        Enemy* e = s.enemies[i];
        if (e->Dead) continue;
        const data::AuraType kind = e->Def->AuraType;
        if (kind == data::AuraType::None || kind == data::AuraType::Disable || kind == data::AuraType::Drain) continue;
        const double r = scaleDist(s, e->Def->AuraRadius);
        const double v = e->Def->AuraValue;
        for (int idx : s.enemyGrid->QueryRadius(s.queryResults, e->Pos.X, e->Pos.Y, r)) {
            if (idx < 0 || size_t(idx) >= s.enemies.size()) continue;
            Enemy* o = s.enemies[size_t(idx)];
            // The caster gets nothing from its own aura.
            if (o->Dead || o == e || dist2(o->Pos, e->Pos) > r * r) continue;
            marks = true;
            switch (kind) {
                // Speed auras do not add up: 0.2 and 0.3 leave 0.3.
                case data::AuraType::Speed: o->AuraSpeedBuff = std::max(o->AuraSpeedBuff, v); break;
                case data::AuraType::Shield:
                    o->NearWarden = true;
                    // Given once, since HasWardenShield stays set and this sweep does not refill a
                    // spent shield. A WaveMult of 2 and a value of 30 give 60. An enemy whose
                    // definition has a shield gets only the flag.
                    if (o->Def->ShieldHealth == 0 && !o->HasWardenShield) {
                        o->Shield = o->MaxShield = o->WaveMult * v;
                        o->HasWardenShield = true;
                    }
                    break;
                case data::AuraType::Heal:
                    o->NearMender = true;
                    // Healing does add up over casters, to MaxHP at most: a value of 20 over a
                    // step of 0.05 gives 1 from each.
                    o->HP = std::min(o->MaxHP, o->HP + v * dt);
                    break;
                default: break;
            }
        }
    }
}

void updateHostileAuras(World& s, uint8_t roles) {
    // Done ahead of every early return, so old effects lapse even when no hostile aura is swept.
    // Disabled itself is not cleared here.
    for (Tower* t : s.towers) {
        if (t != nullptr) t->CorruptorDisabled = false, t->DrainMult = 1;
    }
    if (s.towers.empty()) return;
    s.ensureTowerSpatialGrid();
    if (!s.towerGrid || !(roles & sweepsHostileAura)) return;
    for (size_t i = 0, n = s.enemies.size(); i < n; ++i) {
        prefetchAhead(s.enemies.data(), i, n, headLines);
        Enemy* e = s.enemies[i];
        // A phased enemy casts no hostile aura, whereas the support sweep does not test for it.
        if (e->Dead || e->Phased) continue;
        const data::AuraType kind = e->Def->AuraType;
        if (kind != data::AuraType::Disable && kind != data::AuraType::Drain) continue;
        const double r = scaleDist(s, e->Def->AuraRadius);
        for (int idx : s.towerGrid->QueryRadius(s.towerQueryResults, e->Pos.X, e->Pos.Y, r)) {
            if (idx < 0 || size_t(idx) >= s.towers.size()) continue;
            Tower* t = s.towers[size_t(idx)];
            if (t == nullptr || dist2(t->Pos, e->Pos) > r * r) continue;
            if (kind == data::AuraType::Disable) {
                t->Disabled = t->CorruptorDisabled = true;
            } else {
                // The strongest drain wins: values of 0.3 and 0.5 leave 0.5, not 0.35.
                t->DrainMult = std::min(t->DrainMult, 1 - e->Def->AuraValue);
            }
        }
    }
}

// Reads and restarts PayloadTimer but does not count it down.
void updateBomberPayloads(World& s, uint8_t roles) {
    if (s.towers.empty()) return;
    s.ensureTowerSpatialGrid();
    if (!s.towerGrid || !(roles & sweepsPayload)) return;
    for (size_t i = 0, n = s.enemies.size(); i < n; ++i) {
        prefetchAhead(s.enemies.data(), i, n, headLines);
        Enemy* e = s.enemies[i];
        if (e->Dead || e->Phased) continue;
        const data::EnemyDef& def = *e->Def;
        if (!(def.PayloadInterval > 0) || e->PayloadTimer > 0) continue;
        const bool bomber = def.FlightPattern == data::FlightPattern::Bombing;
        const double R = scaleDist(s, def.PayloadRadius);
        if (bomber) {
            const auto& route = s.paths[size_t(e->PathID)];
            if (!e->FlightHasGoal && !route.empty()) chooseBomberFlightGoal(s, e, route.back());
            // A bomber drops only near its goal: with a scaled radius of 100, within 70 of it.
            // Until then its timer is left alone and it is tried again at the next call.
            const double near = 0.7 * R;
            if (!e->FlightHasGoal || dist2(e->Pos, {e->FlightGoalX, e->FlightGoalY}) > near * near) continue;
        }
        Tower* best = nullptr;
        double bestD = 0;
        for (int idx : s.towerGrid->QueryRadius(s.towerQueryResults, e->Pos.X, e->Pos.Y, R)) {
            if (idx < 0 || size_t(idx) >= s.towers.size()) continue;
            Tower* t = s.towers[size_t(idx)];
            // Towers still under a payload are passed over, so the drop goes to the nearest other
            // one.
            if (t == nullptr || t->BomberDisableTimer > 0) continue;
            double d = dist2(t->Pos, e->Pos);
            if (d > R * R) continue;
            // 1764 is 42 squared: a bomber's target must also stand within 42 of its goal, a
            // distance not scaled as R is.
            if (bomber && e->FlightHasGoal && dist2(t->Pos, {e->FlightGoalX, e->FlightGoalY}) > 1764) continue;
            if (best == nullptr || d < bestD) best = t, bestD = d;
        }
        if (best != nullptr) {
            best->BomberDisableTimer = std::max(best->BomberDisableTimer, def.PayloadDisableFor);
            best->Disabled = true;
            e->PayloadTimer = def.PayloadInterval;
            e->FlightHasGoal = false;
            e->FlightGoalTimer = 0;
            explode(s, best->Pos, 6, def.Color);
        } else if (bomber) {
            // The timer is not restarted, so the bomber can pick a new goal and drop there without
            // waiting an interval.
            e->FlightHasGoal = false;
            e->FlightGoalTimer = 0;
        } else {
            // Other carriers spend the interval even when no tower was in reach.
            e->PayloadTimer = def.PayloadInterval;
        }
    }
}

}  // namespace hw::gameplay
