/*
 * Builds the simulation of one versus arena from its rules and level, and carries out the player's
 * tower commands on it. A command is first brought into canonical form, then handed to the helper
 * for its type, which checks its conditions before it touches the tower list and answers with an
 * entity and whether it was applied. The arena's counts are then brought up to date and one event
 * reports the outcome. Currency and tower IDs live in the ArenaState passed in, while towers,
 * enemies and queued director effects live in the simulation. Positions and distances are compared
 * as Q8 integers, so placement checks involve no floating-point rounding once the inputs are
 * quantized.
 */
#include "internal/versus/simulation.hpp"

#include <algorithm>
#include <cmath>

#include "internal/core/numconv.hpp"
#include "internal/data/enemies.hpp"
#include "internal/data/towers.hpp"
#include "internal/versusrules/content.hpp"
#include "internal/pmath/pmath.hpp"

namespace hw::versus {

using arena::ArenaEntityRef;
using arena::ArenaState;

namespace {

constexpr int64_t sq(int64_t v) { return v * v; }

// Peers must compute a length in exactly this form.
double euclid(double dx, double dy) {
    // The larger side is factored out, so the squares cannot overflow: for (3, 4), p = 4, r = 0.75
    // and the result is 4 × 1.25 = 5. Two zero sides return early because q / p would be 0 / 0.
    const double p = std::max(std::fabs(dx), std::fabs(dy)), q = std::min(std::fabs(dx), std::fabs(dy));
    if (p == 0) return 0;
    const double r = q / p;
    return p * pmath::Sqrt(1 + r * r);
}

// The factor is 1/256, a power of two, so turning Q8 into units loses nothing. Sides of 768 and
// 1024 become 3 and 4, and the length 5 comes back as 1280.
int64_t lengthQ8(int64_t ax, int64_t ay, int64_t bx, int64_t by) {
    return versusQuantize(euclid(static_cast<double>(bx - ax) * 0.00390625, static_cast<double>(by - ay) * 0.00390625));
}

ArenaEntityRef towerRef(uint32_t id) { return {versusEntityTower, id, 0}; }

}  // namespace

int64_t versusQuantize(double v) { return RoundToInt<int64_t>(v * 256.0); }
int64_t versusNearest(double v) { return RoundToInt<int64_t>(v); }

int64_t versusPointSegmentDistanceSq(int64_t px, int64_t py, int64_t ax, int64_t ay, int64_t bx, int64_t by) {
    const int64_t dx = bx - ax, dy = by - ay;
    const int64_t l = dx * dx + dy * dy;
    // t / l is how far along the segment P projects, from 0 at A to 1 at B. At or beyond either
    // end the nearest point is that end, and a segment of zero length counts as the point A.
    const int64_t t = dx * (px - ax) + dy * (py - ay);
    if (l <= 0 || t <= 0) return sq(px - ax) + sq(py - ay);
    if (t >= l) return sq(px - bx) + sq(py - by);
    // Multiplying before dividing matters, since t / l alone would truncate to 0 here. With A (0,
    // 0), B (10, 0) and P (3, 4), l = 100 and t = 30, so the nearest point is (3, 0) and the
    // result is 16.
    const int64_t cx = ax + dx * t / l, cy = ay + dy * t / l;
    return sq(px - cx) + sq(py - cy);
}

Result<VersusSimulation> NewVersusSimulation(const VersusRules& r) {
    if (auto v = r.Validate(); !v) return Fail(v.error());
    const auto level = GetVersusLevel(VersusLevelID);
    if (!level || level->Paths.empty()) return Fail(Error(ErrInvalidVersusMatchConfig));
    VersusSimulation s;
    s.rules = r;
    s.coreXQ8 = versusQuantize(level->CorePosition.X);
    s.coreYQ8 = versusQuantize(level->CorePosition.Y);
    s.Towers.reserve(64);
    s.Enemies.reserve(256);
    s.Spawns.reserve(8);
    // Reserved to the full enemy limit at the start, so up to that many entries never make this
    // list grow during a tick.
    s.children.reserve(maxVersusEnemies);
    s.waveScratch.Spawns.reserve(8);
    s.NextWaveTick = r.OpeningBuildTicks;
    for (const auto& route : level->Paths) {
        if (route.Points.size() < 2) return Fail(Error(ErrInvalidVersusMatchConfig));
        versusPath p;
        for (const auto& pt : route.Points) {
            p.pointsXQ8.push_back(versusQuantize(pt.X));
            p.pointsYQ8.push_back(versusQuantize(pt.Y));
        }
        // Lengths are measured between the quantized points, not the level's real ones, so they
        // agree with the stored positions. Two points that fall on the same Q8 position give a
        // length of 0 and the level is refused.
        for (size_t i = 0; i + 1 < p.pointsXQ8.size(); ++i) {
            const int64_t l = lengthQ8(p.pointsXQ8[i], p.pointsYQ8[i], p.pointsXQ8[i + 1], p.pointsYQ8[i + 1]);
            if (l <= 0) return Fail(Error(ErrInvalidVersusMatchConfig));
            p.segmentsQ8.push_back(l);
            p.totalQ8 += l;
        }
        // The straight line from the route's start to the core, separate from totalQ8, which
        // follows the bends. A route starting on the core is refused, so directQ8 is positive in
        // every path kept.
        p.directQ8 = lengthQ8(p.pointsXQ8[0], p.pointsYQ8[0], s.coreXQ8, s.coreYQ8);
        if (p.directQ8 <= 0) return Fail(Error(ErrInvalidVersusMatchConfig));
        s.paths.push_back(std::move(p));
    }
    return s;
}

// The tower and enemy lists are copied, so the view does not follow later changes to the
// simulation.
VersusArenaView VersusSimulation::View(const arena::ArenaView& foundation) const {
    return {foundation, WaveNumber, WaveActive, NextWaveTick, Towers, Enemies};
}

// Rules, paths and the core position are not copied, so both simulations must have been built from
// the same rules. The scratch lists are left out too. A new field of match state has to be added
// both here and in sameState, or a restore would silently lose it.
void VersusSimulation::copyStateFrom(const VersusSimulation& o) {
    Towers = o.Towers;
    Enemies = o.Enemies;
    WaveNumber = o.WaveNumber;
    WaveActive = o.WaveActive;
    NextWaveTick = o.NextWaveTick;
    WaveStartedTick = o.WaveStartedTick;
    Spawns = o.Spawns;
    LastPlacedTower = o.LastPlacedTower;
    injections = o.injections;
    suspension = o.suspension;
}

bool VersusSimulation::sameState(const VersusSimulation& o) const {
    return Towers == o.Towers && Enemies == o.Enemies && WaveNumber == o.WaveNumber && WaveActive == o.WaveActive &&
           NextWaveTick == o.NextWaveTick && WaveStartedTick == o.WaveStartedTick && Spawns == o.Spawns &&
           LastPlacedTower == o.LastPlacedTower && injections == o.injections && suspension == o.suspension &&
           rules == o.rules && paths == o.paths && coreXQ8 == o.coreXQ8 &&
           coreYQ8 == o.coreYQ8;
}

bool VersusSimulation::QueueInjection(VersusInjection units) {
    // Counts live enemies, units already waiting and the new ones together. With 4000 alive and 90
    // queued, 6 more reach the limit of 4096 and are accepted, while 7 are refused.
    size_t queued = Enemies.size() + units.Paths.size();
    for (const auto& u : injections) queued += u.Paths.size();
    // Writing the multiplier test as !(x > 0) also refuses NaN, which x <= 0 would let through.
    // Nothing is queued until every check, including each path index, has passed.
    const data::EnemyDef* d = data::GetEnemy(units.EnemyID);
    if (d == nullptr || !IsVersusEnemySupported(units.EnemyID) || !(units.HealthMultiplier > 0) ||
        queued > maxVersusEnemies)
        return false;
    for (uint8_t p : units.Paths)
        if (p >= paths.size()) return false;
    injections.push_back(std::move(units));
    return true;
}

// Requests before the same tick do not add up; the longest wins, so 60 followed by 30 stays 60.
void VersusSimulation::QueueSuspension(uint32_t ticks) { suspension = std::max(suspension, ticks); }

void VersusSimulation::syncCounts(ArenaState& state) const {
    state.Counts.Towers = static_cast<uint32_t>(Towers.size());
    state.Counts.Enemies = static_cast<uint32_t>(Enemies.size());
    state.Counts.Projectiles = 0;
    state.Counts.PoisonClouds = 0;
}

// Answers -1 for an unknown ID. An index is good only until the list changes, because a sale
// shifts the towers behind it.
int VersusSimulation::towerIndex(uint32_t id) const {
    for (size_t i = 0; i < Towers.size(); ++i) {
        if (Towers[i].ID == id) return static_cast<int>(i);
    }
    return -1;
}

bool VersusSimulation::validPlacement(int64_t x, int64_t y, double size) const {
    // The limits below are 300 to 1900 across and 70 to 1060 down, in Q8, drawn in by this margin.
    // At the least margin of 18, x may run from 318 to 1882, both included.
    const int64_t m = versusQuantize(std::max(18.0, size));
    if (x < 76800 + m || y < 17920 + m || x > 486400 - m || y > 271360 - m) return false;
    // The required distances are 95 from the core, 42 between tower centres and 52 from any path
    // segment. Comparing squares avoids a root, and a spot at exactly the distance is allowed.
    if (sq(x - coreXQ8) + sq(y - coreYQ8) < sq(95 * 256)) return false;
    for (const auto& t : Towers) {
        if (sq(x - t.XQ8) + sq(y - t.YQ8) < sq(42 * 256)) return false;
    }
    for (const auto& p : paths) {
        for (size_t i = 0; i < p.segmentsQ8.size(); ++i) {
            if (versusPointSegmentDistanceSq(x, y, p.pointsXQ8[i], p.pointsYQ8[i], p.pointsXQ8[i + 1],
                                             p.pointsYQ8[i + 1]) < sq(52 * 256))
                return false;
        }
    }
    return true;
}

arena::ArenaCommandDisposition VersusSimulation::ApplyArenaCommand(ArenaState& state, arena::ArenaRuntime& runtime,
                                                                   const arena::ArenaCommand& command) {
    auto a = CanonicalizeVersusAction(command.Action, rules);
    if (!a) {
        emitCommand(runtime, state, false, {}, command);
        return 0;
    }
    // Starts out as not applied, so an action type without a case below is reported as rejected.
    result r;
    switch (a->Type) {
        case replay::ActionPlace: r = placeTower(state, *a); break;
        case replay::ActionSell: r = sellTower(state, a->TowerID, false); break;
        case replay::ActionUpgrade: r = upgradeTowers(state, *a); break;
        case replay::ActionUndo: r = undoTower(state, a->TowerID); break;
        case replay::ActionTargeting: r = setTargeting(*a); break;
        default: break;
    }
    // Done before the event is emitted, so the state handed to Emit already counts a tower just
    // placed or sold.
    syncCounts(state);
    emitCommand(runtime, state, r.applied, r.ref, command);
    return r.applied ? arena::arenaCommandApplied : 0;
}

// Emit's result is dropped on purpose: it has no influence on whether the command counts as
// applied.
void VersusSimulation::emitCommand(arena::ArenaRuntime& rt, ArenaState& s, bool applied, ArenaEntityRef ref,
                                   const arena::ArenaCommand& c) {
    arena::ArenaEvent e;
    e.Kind = applied ? versusEventCommandApplied : versusEventCommandRejected;
    e.Entity = ref;
    e.Code = c.Action.Type;
    (void)rt.Emit(&s, e);
}

VersusSimulation::result VersusSimulation::placeTower(ArenaState& s, const VersusAction& a) {
    const data::TowerDef* d = data::GetTower(a.TowerDefID);
    if (d == nullptr || d->Cost < 0 || Towers.size() >= maxVersusTowers) return {};
    // Position and price are checked before an ID is drawn, so a refused spot or an unaffordable
    // tower does not ask for one.
    if (!validPlacement(a.PosXQ8, a.PosYQ8, d->Size) || s.Resources.Currency < d->Cost) return {};
    auto id = s.IDs.NextTower(0);
    if (!id) return {};
    if (!s.Resources.SpendCurrency(d->Cost)) return {};
    VersusTowerState t;
    t.ID = *id;
    t.DefID = a.TowerDefID;
    t.XQ8 = a.PosXQ8, t.YQ8 = a.PosYQ8;
    t.TargetingMode = static_cast<int8_t>(static_cast<int64_t>(d->TargetMode) & 0xff);
    t.PlacedTick = s.Tick;
    // The running total that a refund is based on; each upgrade adds its price.
    t.Invested = d->Cost;
    Towers.push_back(std::move(t));
    LastPlacedTower = *id;
    return {towerRef(*id), true};
}

VersusSimulation::result VersusSimulation::sellTower(ArenaState& s, uint32_t id, bool fullRefund) {
    const int i = towerIndex(id);
    if (i < 0) return {towerRef(id), false};
    const auto invested = static_cast<uint64_t>(Towers[size_t(i)].Invested);
    // The limit is the largest int64 divided by 70, so the multiplication below cannot overflow. A
    // negative amount turns into a huge unsigned one and is refused here as well. An ordinary sale
    // rounds down: 333 invested pays back 233.
    if (invested > 131762457669353940ULL) return {towerRef(id), false};
    const uint64_t refund = fullRefund ? invested : invested * 70 / 100;
    // The refund is credited before the tower is removed, so a refused credit leaves the tower in
    // place.
    if (!s.Resources.AddCurrency(static_cast<int64_t>(refund), false)) return {towerRef(id), false};
    Towers.erase(Towers.begin() + i);
    if (LastPlacedTower == id) LastPlacedTower = 0;
    return {towerRef(id), true};
}

VersusSimulation::result VersusSimulation::undoTower(ArenaState& s, uint32_t id) {
    const int i = towerIndex(id);
    if (i >= 0) {
        const uint64_t placed = Towers[size_t(i)].PlacedTick;
        // A tower placed at tick 1000 can be undone up to and including tick 1300. The first
        // comparison keeps the unsigned subtraction from wrapping. The refund covers upgrades too,
        // but buying one does not extend the time.
        if (placed <= s.Tick && s.Tick - placed <= 300) return sellTower(s, id, true);
    }
    return {towerRef(id), false};
}

VersusSimulation::result VersusSimulation::upgradeTowers(ArenaState& s, const VersusAction& a) {
    // At most 65 identifiers: a fixed buffer keeps the command allocation-free.
    std::array<uint32_t, maxVersusActionTowerIDs + 1> ids{};
    size_t n = 0;
    for (uint32_t id : a.TowerIDs) ids[n++] = id;
    if (a.TowerID != 0) ids[n++] = a.TowerID;
    // Sorting and removing duplicates means a tower named twice is charged and raised once: 7, 3,
    // 7 becomes 3, 7. It also fixes which tower the result names, whatever order the IDs came in.
    std::sort(ids.begin(), ids.begin() + n);
    n = static_cast<size_t>(std::unique(ids.begin(), ids.begin() + n) - ids.begin());
    int64_t total = 0;
    // The first pass only checks and adds up, so the upgrade is all or nothing: one unknown or
    // fully upgraded tower refuses the whole group before any currency is spent.
    for (size_t k = 0; k < n; ++k) {
        const int i = towerIndex(ids[k]);
        if (i < 0) return {towerRef(ids[k]), false};
        const auto& t = Towers[size_t(i)];
        const data::TowerDef* d = data::GetTower(t.DefID);
        if (t.Level >= 3 || d == nullptr) return {towerRef(ids[k]), false};
        const int64_t price = d->UpgradeCost[t.Level];
        if (price < 0 || __builtin_add_overflow(total, price, &total)) return {towerRef(ids[k]), false};
    }
    if (!s.Resources.SpendCurrency(total)) return {};
    for (size_t k = 0; k < n; ++k) {
        auto& t = Towers[size_t(towerIndex(ids[k]))];
        // The price has to be read before Level goes up, as it is indexed by the old level.
        t.Invested += data::GetTower(t.DefID)->UpgradeCost[t.Level];
        ++t.Level;
    }
    return {towerRef(ids[0]), true};
}

VersusSimulation::result VersusSimulation::setTargeting(const VersusAction& a) {
    const int i = towerIndex(a.TowerID);
    // The cast turns a negative filter into a large number, -1 into 255, so one comparison refuses
    // both ends of the range.
    if (i < 0 || static_cast<uint8_t>(a.TargetingFilter) > 3) return {towerRef(a.TowerID), false};
    auto& t = Towers[size_t(i)];
    // Compared before the new values are stored. Sending the settings a tower already has keeps
    // its beam target and ramp, while a real change starts the beam afresh.
    if (t.TargetingMode != a.TargetingMode || t.TargetingFilter != a.TargetingFilter) {
        t.BeamTargetID = 0;
        t.BeamRampTicks = 0;
    }
    t.TargetingMode = a.TargetingMode;
    t.TargetingFilter = a.TargetingFilter;
    return {towerRef(a.TowerID), true};
}

}  // namespace hw::versus
