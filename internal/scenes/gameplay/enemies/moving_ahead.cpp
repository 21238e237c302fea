#include "internal/scenes/gameplay/enemies/moving_ahead.hpp"

#include <algorithm>

#include "internal/scenes/gameplay/enemy.hpp"
#include "internal/scenes/gameplay/enemy_side.hpp"
#include "internal/scenes/gameplay/enemies/enemy_util.hpp"
#include "internal/scenes/gameplay/tower.hpp"
#include "internal/scenes/gameplay/towers/hero_util.hpp"
#include "internal/scenes/gameplay/towers/synergy.hpp"
#include "internal/scenes/gameplay/world/world.hpp"

namespace hw::gameplay {

namespace {

enum : uint8_t { stepInOrder = 0, stepAhead = 1, stepBarrier = 2 };
static_assert(stepSettled == stepAhead, "a settled step is one moved ahead that owes nothing");

// Below this many enemies a pass costs more to hand over than it saves.
constexpr int64_t minSpread = 256;

// Deaths whose hooks reach other enemies: the adagio's frost burst and the
// upgraded synergies' kill effects.
bool deathsReachOthers(const World& s) {
    if (anySynergyPlusActive(s)) return true;
    auto adagio = [](const Tower* h) { return h != nullptr && h->IsHero && heroID(h) == "hero_adagio"; };
    if (s.gameMode == ModeCoop) return std::any_of(s.coopHeroTowers.begin(), s.coopHeroTowers.end(), adagio);
    return adagio(s.heroTower);
}

uint8_t surveyEnemy(const Enemy* e, bool deathsReach) {
    const data::EnemyDef& def = *e->Def;
    if (e->Dead) {
        // A death pays out in order; it acts on others through the hooks,
        // the resonance burst and the bosses' twins and splits.
        const bool reaches = deathsReach || def.IsBoss || e->Kind == enemyKind::bossDreadswarm ||
                             e->Kind == enemyKind::bossHelix7 ||
                             (e->ResonanceStacks > 0 && e->ResonanceSource != nullptr);
        return reaches ? stepBarrier : stepInOrder;
    }
    // Bosses, portals, decoys and patterned flight read or change other
    // enemies, the routes or the field.
    if (def.IsBoss || e->IsPortal || e->IsDecoy || (def.IsFlying && def.FlightPattern >= data::FlightPattern::Dart))
        return stepBarrier;
    // Damage over time credits towers and the damage total in the walk's
    // order; one kind is credited from what the worker left, both in order
    // (the second sees the first's effect on the enemy).
    if (e->PoisonTimer > 0 && e->BurnTimer > 0) return stepInOrder;
    return stepAhead;
}

bool spreads(const World& s, int64_t n) {
    const workerState& w = s.workers;
    return w.running && w.count >= 2 && n >= minSpread && int64_t(w.enemySteps.size()) >= n &&
           int64_t(w.enemyCredits.size()) >= n && int64_t(w.enemyRoles.size()) >= n &&
           int64_t(w.enemyCells.size()) >= n;
}

}  // namespace

void enemySurveyRange(World& s, int64_t, int64_t start, int64_t end, double) {
    uint8_t* step = s.workers.enemySteps.data();
    const bool reach = s.workers.enemyDeathsReach;
    for (int64_t i = start; i < end; ++i) {
        prefetchAhead(s.enemies.data(), size_t(i), size_t(end), [](const Enemy* a) {
            prefetchBetween(a, &a->IsDecoy);
            prefetchLine(&a->PoisonTimer);
        });
        step[i] = surveyEnemy(s.enemies[size_t(i)], reach);
    }
}

uint8_t settleAfterMovement(const World& s, Enemy* e, double dt) {
    uint8_t due = 0;
    if (e->StatusTextCooldown > 0) {
        e->StatusTextCooldown -= dt;
    } else if (!getNewStatusEffect(e).first.empty()) {
        due |= dueStatusText;
        e->StatusTextCooldown = 1.5;
    }
    if (e->Def->SpawnMinionInterval > 0 && e->MinionSpawnTimer <= 0) due |= dueMinions;
    if (e->PathIndex >= int64_t(s.paths[size_t(e->PathID)].size()) - 1) due |= dueCore;
    return due;
}

// The walk then reads only the step byte and the roles of an enemy that owes
// it nothing. The roles read the definition, the drones' list lengths and the
// poison-spread and virus flags: no in-order step before the enemy's own in
// the walk writes those of another enemy still in the list (what may is a
// barrier: bosses, portals, patterned flight, and deaths that reach others),
// so the ones taken here, after the enemy's own movement, are the walk's.
// The same holds for where it stands, which the grid after the walk indexes.
void enemyMoveAheadRange(World& s, int64_t, int64_t start, int64_t end, double dt) {
    uint8_t* step = s.workers.enemySteps.data();
    uint8_t* roles = s.workers.enemyRoles.data();
    int* cells = s.workers.enemyCells.data();
    const spatial::SpatialGrid* grid = s.enemyGrid.get();
    for (int64_t i = start; i < end; ++i) {
        prefetchAhead(s.enemies.data(), size_t(i), size_t(end), enemyside::movementLines);
        if (step[i] != stepAhead) continue;
        Enemy* e = s.enemies[size_t(i)];
        dotCredit& c = s.workers.enemyCredits[size_t(i)];
        c = {};
        s.updateEnemyMovement(e, dt, &c);
        const uint8_t credit = c.Owed ? dueCredit : 0;
        step[i] = uint8_t(stepAhead | (settleAfterMovement(s, e, dt) | credit) << 2);
        roles[i] = sweepRolesOf(e);
        if (grid != nullptr) cells[i] = grid->CellOf(e->Pos.X, e->Pos.Y);
    }
}

int64_t moveEnemiesAhead(World& s, double dt) {
    workerState& w = s.workers;
    const auto n = int64_t(s.enemies.size());
    if (!spreads(s, n)) return 0;
    w.enemyDeathsReach = deathsReachOthers(s);
    runOnWorkers(s, w.enemySurveyChan, w.enemyDoneChan, n, dt, "enemy_survey");
    const uint8_t* step = w.enemySteps.data();
    const int64_t covered = std::find(step, step + n, stepBarrier) - step;
    if (covered > 0) {
        runOnWorkers(s, w.enemyWorkChan, w.enemyDoneChan, covered, dt, "enemy_movement");
        ++w.enemyPasses;
    }
    return covered;
}

int aheadDue(const World& s, size_t i, int64_t covered) {
    if (int64_t(i) >= covered) return -1;
    const uint8_t step = s.workers.enemySteps[i];
    return (step & 3) == stepAhead ? step >> 2 : -1;
}

bool spreadOverEnemies(World& s, workQueue& q, double dt, const char* phase) {
    if (!openOverEnemies(s, q, dt)) return false;
    finishOverEnemies(s, phase);
    return true;
}

bool openOverEnemies(World& s, workQueue& q, double dt) {
    const auto n = int64_t(s.enemies.size());
    return spreads(s, n) && s.workers.pool.open(q, s.workers.enemyDoneChan, n, dt);
}

void finishOverEnemies(World& s, const char* phase) { s.workers.pool.finish(s.workers.stallLimit, phase); }

}  // namespace hw::gameplay
