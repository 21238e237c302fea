#include "internal/scenes/gameplay/enemies/moving_ahead.hpp"

#include <algorithm>
#include <bit>
#include <chrono>
#include <climits>
#include <cstring>
#include <thread>

#include "internal/core/panic.hpp"
#include "internal/core/spin.hpp"
#include "internal/scenes/gameplay/enemies/enemy.hpp"
#include "internal/scenes/gameplay/world/barriers.hpp"
#include "internal/scenes/gameplay/world/enemy_side.hpp"
#include "internal/scenes/gameplay/enemies/enemy_util.hpp"
#include "internal/scenes/gameplay/world/world.hpp"

namespace hw::gameplay {

namespace {

enum : uint8_t { stepInOrder = 0, stepAhead = 1, stepBarrier = 2 };
enum : uint8_t { surveyIdle = 0, surveyClaimed = 1, surveyDone = 2 };
constexpr int32_t noBarrier = INT32_MAX;
static_assert(stepSettled == stepAhead, "a settled step is one moved ahead that owes nothing");

// Below this many enemies a pass costs more to hand over than it saves.
constexpr int64_t minSpread = 256;

// Deaths whose hooks reach other enemies: the adagio's frost burst and the
// upgraded synergies' kill effects.
bool deathsReachOthers(const World& s) {
    if (s.towerSide.synergy.plusActiveCount > 0) return true;
    auto adagio = [](const Tower* h) { return h != nullptr && h->IsHero && h->Kind == towerKind::heroAdagio; };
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
    return stepAhead;
}

// Damage over time credits towers and the damage total in the walk's order;
// one kind is credited from what the worker left, both in order (the second
// sees the first's effect on the enemy). Asked by the movement pass, which
// reads these lines anyway, so the survey reads only the first two.
bool bothDamagesOverTime(const Enemy* e) { return e->PoisonTimer > 0 && e->BurnTimer > 0; }

// How many records ahead the survey asks for the head: it reads little of
// each, so only lines far enough ahead keep it from waiting on memory.
constexpr size_t surveyAhead = 32;

bool spreads(const World& s, int64_t n) {
    const workerState& w = s.workers;
    return w.spreading() && n >= minSpread && int64_t(w.enemySteps.size()) >= n &&
           int64_t(w.enemyCredits.size()) >= n && int64_t(w.enemyRoles.size()) >= n &&
           int64_t(w.enemyCells.size()) >= n;
}

// Surveys block b of the open movement pass, unless another slot has
// claimed it: the steps of its enemies and its first barrier, published
// with the block's state. Nothing waits while it holds a claim.
void surveyBlock(World& s, int64_t b, int64_t length, int64_t n) {
    workerState::enemyBlockSurvey& mark = s.workers.enemySurveys[size_t(b)];
    uint8_t idle = surveyIdle;
    if (!mark.State.compare_exchange_strong(idle, surveyClaimed, std::memory_order_relaxed)) return;
    uint8_t* step = s.workers.enemySteps.data();
    const bool reach = s.workers.enemyDeathsReach;
    Enemy* const* list = s.enemies.data();
    const int64_t start = b * length, end = std::min(n, start + length);
    int32_t first = noBarrier;
    // Whether some enemy may bar the walk is asked only while the World says
    // so: the survey may then lower it. Once one is found, the resonance's
    // lines are read no more.
    bool bars = !s.enemySide.barriersMayStand;
    for (int64_t i = start; i < end; ++i) {
        if (const size_t j = size_t(i) + surveyAhead; j < size_t(end)) prefetchBetween(list[j], &list[j]->IsDecoy);
        step[i] = surveyEnemy(list[i], reach);
        if (step[i] == stepBarrier && first == noBarrier) first = int32_t(i);
        if (!bars) bars = step[i] == stepBarrier || mayBar(*list[i]);
    }
    mark.FirstBarrier = first;
    mark.MayBar = bars;
    mark.State.store(surveyDone, std::memory_order_release);
}

// Waits for a block's survey, which a claimer ends without waiting on
// anything. One the system holds back may share this core: past a short
// spin the wait gives the core up between looks. The game thread waits here
// inside its own block, out of the pass's stall limit, so it keeps that
// limit itself; a helper waiting here holds its block, which the game
// thread's wait for the pass then reports.
void awaitSurveyed(World& s, int64_t worker, int64_t b, const std::atomic<uint8_t>& state) {
    auto done = [&] { return state.load(std::memory_order_acquire) == surveyDone; };
    if (done()) return;
    const auto until = std::chrono::steady_clock::now() + s.workers.stallLimit;
    while (!core::SpinUntil(std::chrono::microseconds{20}, done)) {
        std::this_thread::yield();
        if (worker == 0 && std::chrono::steady_clock::now() >= until && !done()) {
            logWorkerPhaseTimeout(s, "enemy_movement_survey", b, b + 1);
            panicf("gameplay worker stall: phase=%s block=%d", "enemy_movement_survey", b);
        }
    }
}

// Where the enemies of block b stop moving ahead: the first barrier of the
// blocks up to it, once they are surveyed. A slot surveys its whole run as
// it takes its first block, so the slots after it soon see the run done,
// then from the back any earlier block still unclaimed rather than wait for
// it. The last run's owner surveys its own too, though no slot waits on it:
// it would wait for the earlier runs anyway, and surveying their blocks from
// the back instead left their lines on its core for their owners to fetch,
// the pass on four workers about a thirtieth slower.
int64_t aheadUntil(World& s, int64_t worker, int64_t b, int64_t length, int64_t n) {
    auto& marks = s.workers.enemySurveys;
    if (s.workers.enemySurveySkipped) {
        marks[size_t(b)].FirstBarrier = noBarrier;
        return n;
    }
    surveyBlock(s, b, length, n);
    if (const auto [first, last] = s.workers.pool.openRunOf(worker); b == first)
        for (int64_t j = b + 1; j < last; ++j) surveyBlock(s, j, length, n);
    for (int64_t j = b - 1; j >= 0; --j)
        if (marks[size_t(j)].State.load(std::memory_order_relaxed) == surveyIdle) surveyBlock(s, j, length, n);
    for (int64_t j = 0; j <= b; ++j) {
        const workerState::enemyBlockSurvey& mark = marks[size_t(j)];
        awaitSurveyed(s, worker, j, mark.State);
        if (mark.FirstBarrier != noBarrier) return mark.FirstBarrier;
    }
    return n;
}

}  // namespace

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

// Each block moves once it and the blocks before it are surveyed, up to the
// first barrier among them. The walk then reads only the step byte and the roles of an enemy that owes
// it nothing. The roles read the definition, the drones' list lengths and the
// poison-spread and virus flags: no in-order step before the enemy's own in
// the walk writes those of another enemy still in the list (what may is a
// barrier: bosses, portals, patterned flight, and deaths that reach others),
// so the ones taken here, after the enemy's own movement, are the walk's.
// The same holds for where it stands, which the grid after the walk indexes.
void enemyMoveAheadRange(World& s, int64_t worker, int64_t start, int64_t end, double dt) {
    workerState& w = s.workers;
    const auto n = int64_t(s.enemies.size());
    const int64_t length = w.pool.openBlockLength(), b = start / length;
    const int64_t blockEnd = end;
    end = std::min(end, aheadUntil(s, worker, b, length, n));
    // Whether the whole block moves ahead owing nothing, and its roles.
    bool settled = end == blockEnd;
    uint8_t settledRoles = 0;
    uint8_t* step = s.workers.enemySteps.data();
    uint8_t* roles = s.workers.enemyRoles.data();
    int* cells = s.workers.enemyCells.data();
    dotCredit* credits = s.workers.enemyCredits.data();
    Enemy* const* list = s.enemies.data();
    const spatial::SpatialGrid* grid = s.enemyGrid.get();
    const bool ownSteps = w.enemySurveySkipped;
    for (int64_t i = start; i < end; ++i) {
        prefetchAhead(list, size_t(i), size_t(end), [](const Enemy* a) { enemyside::movementLines(a); });
        Enemy* e = list[i];
        // With no barrier possible, a dead enemy pays out in order and any
        // other moves ahead.
        if (ownSteps) step[i] = e->Dead ? stepInOrder : stepAhead;
        if (step[i] != stepAhead) {
            settled = false;
            continue;
        }
        if (bothDamagesOverTime(e)) {
            step[i] = stepInOrder;
            settled = false;
            continue;
        }
        // The walk reads a credit only where the step says one is owed, so
        // the others leave the array's lines alone.
        dotCredit c;
        s.updateEnemyMovement(e, dt, &c);
        if (c.Owed) credits[i] = c;
        const uint8_t credit = c.Owed ? dueCredit : 0;
        // The roles before the countdowns' call: they read nothing it
        // writes, and with the call first the pass ran about a third slower
        // on four workers at full capacity.
        const uint8_t r = sweepRolesOf(e);
        roles[i] = r;
        const uint8_t due = settleAfterMovement(s, e, dt) | credit;
        step[i] = uint8_t(stepAhead | due << 2);
        settledRoles |= r;
        settled &= due == 0;
    }
    // Read by the walk once the pass is over, as the steps are.
    workerState::enemyBlockSurvey& mark = w.enemySurveys[size_t(b)];
    mark.Settled = settled;
    mark.Roles = settledRoles;
    // The cells once the block has moved, for the grid after the walk:
    // taken beside each enemy's movement they held the next one back, and
    // the pass ran about a sixth slower.
    if (grid == nullptr) return;
    for (int64_t i = start; i < end; ++i)
        if ((step[i] & 3) == stepAhead) cells[i] = grid->CellOf(list[i]->Pos.X, list[i]->Pos.Y);
}

// Copies the runs between the dropped enemies: the kept ones' places in the
// new list are their indices less the drops before them.
void enemyKeepRange(World& s, int64_t worker, int64_t start, int64_t end, double) {
    workerState& w = s.workers;
    const std::vector<int>& dropped = w.walkDropped;
    auto d = std::lower_bound(dropped.begin(), dropped.end(), int(start));
    size_t out = size_t(start) - size_t(d - dropped.begin());
    Enemy* const* list = s.enemies.data();
    const uint8_t* rolesFrom = w.enemyRoles.data();
    uint8_t roles = 0;
    for (size_t i = size_t(start), last = size_t(end); i < last;) {
        const size_t stop = d != dropped.end() && size_t(*d) < last ? size_t(*d) : last;
        const size_t run = stop - i;
        std::copy_n(list + i, run, w.keptTo + out);
        if (w.keptCellsTo != nullptr) std::copy_n(w.enemyCells.data() + i, run, w.keptCellsTo + out);
        for (size_t k = i; k < stop; ++k) roles |= rolesFrom[k];
        out += run;
        i = stop;
        if (stop < last) ++d, ++i;
    }
    w.keptRoles[size_t(worker)].Value |= roles;
}

namespace {

// The union of n role bytes, a word at a time.
uint8_t unionOfRoles(const uint8_t* roles, size_t n) {
    uint64_t all = 0;
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t word;
        std::memcpy(&word, roles + i, 8);
        all |= word;
    }
    for (; i < n; ++i) all |= roles[i];
    for (int shift = 32; shift >= 8; shift /= 2) all |= all >> shift;
    return uint8_t(all);
}

}  // namespace

size_t nextUnsettledAhead(const World& s, size_t i, size_t covered) {
    const workerState& w = s.workers;
    const uint8_t* steps = w.enemySteps.data();
    const auto length = size_t(w.enemySurveyBlock);
    if (length == 0) return nextUnsettled(steps, i, covered);
    while (i < covered) {
        const size_t b = i / length, to = std::min(covered, (b + 1) * length);
        if (!w.enemySurveys[b].Settled)
            if (const size_t k = nextUnsettled(steps, i, to); k < to) return k;
        i = to;
    }
    return covered;
}

uint8_t aheadRolesUnion(const World& s, size_t covered) {
    const workerState& w = s.workers;
    const auto length = size_t(w.enemySurveyBlock);
    if (length == 0) return unionOfRoles(w.enemyRoles.data(), covered);
    uint8_t all = 0;
    for (size_t b = 0, from = 0; from < covered; ++b, from += length) {
        const size_t to = std::min(covered, from + length);
        const workerState::enemyBlockSurvey& mark = w.enemySurveys[b];
        all |= mark.Settled ? mark.Roles : unionOfRoles(w.enemyRoles.data() + from, to - from);
    }
    return all;
}

size_t nextUnsettled(const uint8_t* steps, size_t i, size_t end) {
    constexpr uint64_t settled = 0x0101010101010101ull * stepSettled;
    for (; i + 8 <= end; i += 8) {
        uint64_t word;
        std::memcpy(&word, steps + i, 8);
        if (const uint64_t diff = word ^ settled; diff != 0) return i + size_t(std::countr_zero(diff) / 8);
    }
    while (i < end && steps[i] == stepSettled) ++i;
    return i;
}

uint8_t keepMovedAhead(World& s, int64_t covered, int64_t kept, Enemy** to, int* cellsTo, double dt) {
    workerState& w = s.workers;
    w.keptTo = to, w.keptCellsTo = cellsTo;
    for (auto& r : w.keptRoles) r.Value = 0;
    if (kept > 0) runOnWorkers(s, w.enemyKeepChan, w.enemyDoneChan, covered, dt, "enemy_keep");
    w.keptTo = nullptr, w.keptCellsTo = nullptr;
    uint8_t roles = 0;
    for (const auto& r : w.keptRoles) roles |= r.Value;
    return roles;
}

int64_t moveEnemiesAhead(World& s, double dt) {
    workerState& w = s.workers;
    const auto n = int64_t(s.enemies.size());
    if (!spreads(s, n)) return 0;
    w.enemyDeathsReach = deathsReachOthers(s);
    w.enemySurveySkipped = !w.enemyDeathsReach && !s.enemySide.barriersMayStand;
    for (auto& mark : w.enemySurveys) {
        mark.State.store(surveyIdle, std::memory_order_relaxed);
        mark.Settled = false;
        mark.MayBar = false;
    }
    // One pass: each block is surveyed, then moves up to the first barrier
    // of the blocks up to it.
    runOnWorkers(s, w.enemyWorkChan, w.enemyDoneChan, n, dt, "enemy_movement");
    w.enemySurveyBlock = w.pool.openBlockLength();
    // A survey that found no enemy that is or may become a barrier lowers
    // the World's word; whatever makes one from here on raises it again.
    if (!w.enemySurveySkipped && s.enemySide.barriersMayStand) {
        bool bars = false;
        for (int64_t b = 0, blocks = w.pool.openBlocks(); b < blocks; ++b) bars |= w.enemySurveys[size_t(b)].MayBar;
        s.enemySide.barriersMayStand = bars;
    }
    int64_t covered = n;
    for (int64_t b = 0, length = w.enemySurveyBlock; b * length < n && covered == n; ++b)
        covered = std::min<int64_t>(n, w.enemySurveys[size_t(b)].FirstBarrier);
    if (covered > 0) ++w.enemyPasses;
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
