// The end screen's damage timeline: per tower type, cumulative damage and
// standing towers over play time, with the first sight of every instance.
// Recording runs every tick in storage sized before play; a full series is
// compacted in place.

#include <algorithm>
#include <array>
#include <cmath>

#include "internal/data/towers.hpp"
#include "internal/scenes/gameplay/endscreen/room.hpp"
#include "internal/scenes/gameplay/world/prefetch.hpp"
#include "internal/scenes/gameplay/world/world.hpp"
#include "internal/scenes/gameplay/parts/host_services.hpp"
#include "internal/scenes/gameplay/parts/shell_state.hpp"
#include "internal/scenes/gameplay/parts/mode_states.hpp"
#include "internal/scenes/gameplay/parts/presentation.hpp"
#include "internal/scenes/gameplay/waves/director.hpp"
#include "internal/scenes/gameplay/towers/tower.hpp"

namespace hw::gameplay {

namespace {

// Times closer than this count as one moment; sampleSeries also uses it as the slack before lower
// damage counts as a drop.
constexpr double timeEps = 1e-9;
constexpr size_t towersAhead = 24;

// Negative, not-a-number and infinite values count as 0.
double safe(double v) { return std::isfinite(v) && v > 0 ? v : 0; }

// Exact comparison is enough here: compaction copies samples unchanged, so a kept last sample
// matches bit for bit.
bool sameSample(const endScreenTimelineSample& a, const endScreenTimelineSample& b) {
    return a.ElapsedSeconds == b.ElapsedSeconds && a.CumulativeDamage == b.CumulativeDamage &&
           a.TowerCount == b.TowerCount;
}

// Kinds resolve to the fixed order's index without comparing identifiers;
// a definition from outside the content table falls back to its identifier.
struct kindOrderTable {
    // The size follows from heroStaccato being the last kind. A kind added after it would fall
    // outside the table and take the slower identifier lookup.
    static constexpr size_t count = size_t(towerKind::heroStaccato) + 1;
    std::array<int64_t, count> index{};
    std::array<const data::TowerDef*, count> def{};
};

// Filled once on first use and then only read. A kind that the order does not name keeps a null
// definition, which no real tower's definition equals, so its zero index is never mistaken for the
// first type.
const kindOrderTable& kindOrders() {
    static const kindOrderTable table = [] {
        kindOrderTable k;
        const auto& order = data::TowerOrder();
        for (size_t i = 0; i < order.size(); ++i) {
            const size_t kind = size_t(towerKindOf(order[i]));
            if (kind < kindOrderTable::count) k.index[kind] = int64_t(i), k.def[kind] = data::GetTower(order[i]);
        }
        return k;
    }();
    return table;
}

// The index of a standing tower's type in the fixed order; -1 for none.
inline int64_t orderIndexIn(const kindOrderTable& k, const Tower* t) {
    const data::TowerDef* d = towerDef(t);
    if (d == nullptr) return -1;
    const size_t kind = size_t(t->Kind);
    // The kind alone is not trusted: the tower's definition must be the very object in the table,
    // otherwise the index is found by identifier.
    if (kind < kindOrderTable::count && k.def[kind] == d) return k.index[kind];
    return towerOrderIndex(d->ID);
}
int64_t orderIndexOf(const Tower* t) { return orderIndexIn(kindOrders(), t); }

// A series' type is the place it was made for while the order names its
// type there; only otherwise is it looked up by name.
int64_t orderIndexOf(const endScreenTimelineSeries& s) {
    const auto& order = data::TowerOrder();
    if (s.orderIndex < order.size() && std::string_view(order[s.orderIndex]) == s.TowerID) return int64_t(s.orderIndex);
    return towerOrderIndex(s.TowerID);
}

std::string_view typeOf(const towerStatsSource* s) {
    // The cast is unchecked, so Def must be null or point at a data::TowerDef. Null gives an empty
    // name, which the caller turns into -1.
    const auto* d = s == nullptr ? nullptr : static_cast<const data::TowerDef*>(s->Def);
    return d == nullptr ? std::string_view() : std::string_view(d->ID);
}

}  // namespace

// Thins a full series in place and leaves a shorter one untouched. The first and last samples
// stay, and every window of up to 8 between them keeps its lowest and highest count, its lowest
// and highest damage and its final sample. Short peaks and dips thus survive, where keeping every
// other sample could lose them.
void compactEndScreenTimeline(endScreenTimelineSample* v, size_t& n, double& interval) {
    if (n < endScreenTimelineMaxSamples) return;
    const endScreenTimelineSample last = v[n - 1];
    size_t k = 1;
    // Windows cover [1, 9), [9, 17) and so on. The condition and the cap on end leave out the last
    // sample, which is put back after the loop.
    for (size_t start = 1; start + 1 < n; start += 8) {
        const size_t end = std::min(start + 8, n - 1);  // the window is [start, end)
        size_t lo = start, hi = start, dlo = start, dhi = start;
        for (size_t i = start; i < end; ++i) {
            if (v[i].TowerCount < v[lo].TowerCount) lo = i;
            if (v[i].TowerCount > v[hi].TowerCount) hi = i;
            if (v[i].CumulativeDamage < v[dlo].CumulativeDamage) dlo = i;
            if (v[i].CumulativeDamage > v[dhi].CumulativeDamage) dhi = i;
        }
        // The picks may coincide and come in any time order. Picks 5, 2, 2, 7 and 8 become 2, 5, 7
        // and 8, so no sample is doubled and time never runs backwards.
        std::array<size_t, 5> idx{lo, hi, dlo, dhi, end - 1};
        std::sort(idx.begin(), idx.end());
        const size_t m = size_t(std::unique(idx.begin(), idx.end()) - idx.begin());
        // Read before writing: the write position never passes the window's start.
        std::array<endScreenTimelineSample, 5> keep{};
        for (size_t j = 0; j < m; ++j) keep[j] = v[idx[j]];
        for (size_t j = 0; j < m; ++j) v[k++] = keep[j];
    }
    if (!sameSample(v[k - 1], last)) v[k++] = last;
    n = k;
    // Future samples are spaced twice as far apart, so the freed room lasts longer than it did
    // before.
    interval *= 2;
}

// A sample at the same time and with the same count replaces the last one: 300 damage and then 340
// at second 12 leaves only the 340. A changed count is appended, so a placement or sale shows as a
// step. keptStep turns the replacing off, for a drop whose two levels must both stay. The interval
// is a reference because compaction doubles it.
void appendEndScreenTimelineSample(endScreenTimelineSample* v, size_t& n, double& interval,
                                   endScreenTimelineSample s, bool keptStep) {
    if (n > 0 && !keptStep && std::abs(v[n - 1].ElapsedSeconds - s.ElapsedSeconds) <= timeEps &&
        v[n - 1].TowerCount == s.TowerCount) {
        v[n - 1] = s;
        return;
    }
    if (n >= endScreenTimelineMaxSamples) compactEndScreenTimeline(v, n, interval);
    if (n >= endScreenTimelineMaxSamples) return;  // never reached: compaction leaves at most 452
    v[n++] = s;
}

namespace {

// One series' observation at time t with count c and damage d.
void sampleSeries(endScreenTimelineSeries& s, endScreenTimelineSample* v, int64_t c, bool forced, double t,
                  double d) {
    // The previous observation, which need not be the previous stored sample, because most damage
    // changes between due times are only remembered.
    const endScreenTimelineSample prev{s.lastObservedAt, s.lastDamage, s.lastTowerCount};
    s.lastDamage = d, s.lastTowerCount = c, s.lastObservedAt = t;
    const bool dropped = prev.CumulativeDamage > d + timeEps;
    const bool due = t + timeEps >= s.nextSample;
    if (dropped) {
        // A rewind lowered the damage: the old level holds up to its observation.
        appendEndScreenTimelineSample(v, s.sampleCount, s.sampleInterval, prev, false);
        // Without the held level the curve would slope from an older sample down to the new one.
        // If 500 was observed at 20.0 but not stored and 320 follows at 20.1, both points are
        // stored now and the fall stays steep.
        appendEndScreenTimelineSample(v, s.sampleCount, s.sampleInterval, {t, d, c}, true);
    } else if (forced || due || c != prev.TowerCount) {
        // A change in damage alone waits until a sample is due; a change in count is stored at
        // once.
        appendEndScreenTimelineSample(v, s.sampleCount, s.sampleInterval, {t, d, c}, false);
    }
    // Skips every due time already passed, so a long gap yields one sample and not a burst. With a
    // next time of 3.0, an interval of 0.5 and t at 4.2 it ends at 4.5. The interval must be
    // positive or the loop would not end, and it is read after the append, which may have doubled
    // it.
    if (due)
        while (s.nextSample <= t + timeEps) s.nextSample += s.sampleInterval;
}

}  // namespace

const endScreenTimelineSeries* endScreenTimelineSeriesOf(endOfLevelRoomView room, std::string_view id) {
    const endScreenState& e = room.endOfLevel().endScreen;
    // The table stores the series index plus one, so 0 means no series and becomes -1 here. The
    // name is checked as well, and a mismatch falls back to the scan below.
    const int32_t k = e.timelineSeriesByType.at(id) - 1;
    if (k >= 0 && size_t(k) < e.timelineSeries.size() && e.timelineSeries[size_t(k)].TowerID == id)
        return &e.timelineSeries[size_t(k)];
    for (const endScreenTimelineSeries& s : e.timelineSeries)
        if (s.TowerID == id) return &s;
    return nullptr;
}

// The span points into the shared arena. While capacities are not frozen, a new series may resize
// that arena, so the span must not be kept across sampling.
std::span<const endScreenTimelineSample> endScreenTimelineForTowerType(endOfLevelRoomView room, std::string_view id) {
    const sceneEndOfLevelState& end = room.endOfLevel();
    const endScreenTimelineSeries* s = endScreenTimelineSeriesOf(room, id);
    if (s == nullptr || s->sampleBase + s->sampleCount > end.timelineSampleArena.size()) return {};
    return {end.timelineSampleArena.data() + s->sampleBase, s->sampleCount};
}

std::span<const endScreenTimelinePlacement> endScreenTimelinePlacementsForTowerType(endOfLevelRoomView room,
                                                                                    std::string_view id) {
    const sceneEndOfLevelState& end = room.endOfLevel();
    const endScreenTimelineSeries* s = endScreenTimelineSeriesOf(room, id);
    if (s == nullptr || s->placementBase + s->placementCount > end.timelinePlacementArena.size()) return {};
    return {end.timelinePlacementArena.data() + s->placementBase, s->placementCount};
}

// Totals the standing towers, adds the sold ones, opens series for new types, records the
// placements those types had to wait for, and last samples the older series. After the stats are
// finalized only a call with final set still records; final also forces a sample whether or not
// one is due.
void sampleEndScreenTimelineMode(endOfLevelRoom room, bool final, bool event) {
    World& w = room.world();
    sceneEndOfLevelState& end = room.endOfLevel();
    endScreenState& e = end.endScreen;
    if (e.statsFinalized && !final) return;
    room.refreshSoldTowerSnapshots();
    const double t = safe(room.shell().gamePlayTime);
    const size_t T = size_t(towerOrderCount());
    if (e.timelineSeriesByType.size() == 0) e.timelineSeriesByType.prepare();
    if (e.timelineDamageScratch.size() == 0) e.timelineDamageScratch.prepare();
    if (e.timelineCountScratch.size() == 0) e.timelineCountScratch.prepare();
    // Room for one series per type is taken up front. Once frozen the list cannot grow, and
    // newSeries refuses a type beyond its capacity.
    if (!w.capacityFrozen && e.timelineSeries.capacity() < T) e.timelineSeries.reserve(T);
    // Set once and then kept: each series' placements start at its index times this number, so a
    // later change would break the bases already handed out.
    if (end.timelinePlacementSlots == 0)
        end.timelinePlacementSlots = size_t(std::max<int64_t>(8, w.capacityPlan.TowerGenerations));

    // Towers already standing at the first ordinary pass belong to the start and are dated 0;
    // everything later, or seen through an event, gets the current time.
    const double p = e.timelineInitialized || event ? t : 0;
    // type: the instance's index in the fixed order, looked up only for an instance not seen yet.
    auto place = [&](uint32_t instance, auto&& type) {
        if (instance == 0) return;
        // One bit per instance ID: instance 130 is bit 2 of word 2. ID 0 means no instance and is
        // skipped.
        const size_t word = instance / 64;
        const uint64_t bit = uint64_t(1) << (instance % 64);
        if (word < e.timelinePlacementSeen.size() && (e.timelinePlacementSeen[word] & bit) != 0) return;
        const int64_t order = type();
        if (order < 0) return;
        const int32_t k = e.timelineSeriesByType.atIndex(size_t(order)) - 1;
        // The return comes before the seen bit is set, so the later pass can still place this
        // tower.
        if (k < 0 || size_t(k) >= e.timelineSeries.size()) return;  // recorded once its series exists
        endScreenTimelineSeries& s = e.timelineSeries[size_t(k)];
        if (word >= e.timelinePlacementSeen.size()) {
            if (w.capacityFrozen) {
                // Beyond the planned ids: the series' own list tells whether it was seen.
                for (size_t i = 0; i < s.placementCount; ++i)
                    if (end.timelinePlacementArena[s.placementBase + i].InstanceID == instance) return;
            } else {
                e.timelinePlacementSeen.resize(word + 1, 0);
            }
        }
        if (word < e.timelinePlacementSeen.size()) e.timelinePlacementSeen[word] |= bit;
        // The seen bit is already set at this point, so a placement that finds its series' list
        // full is dropped and not tried again.
        if (s.placementCount < s.placementRoom)
            end.timelinePlacementArena[s.placementBase + s.placementCount++] = {instance, safe(p)};
    };

    // One pass over the towers: totals by type, and the placement of every
    // tower whose series exists. A type without a series yet sends its
    // towers through the passes below, in the same tower order.
    e.timelineDamageScratch.clear(), e.timelineCountScratch.clear();
    bool unseriesed = false;
    const kindOrderTable& orders = kindOrders();
    const size_t n = w.towers.size();
    Tower* const* towers = w.towers.data();
    for (size_t i = 0; i < n; ++i) {
        // The towers' records lie apart: the lines of a tower's type and
        // damage are asked for a few towers ahead.
        if (i + towersAhead < n)
            if (const Tower* a = towers[i + towersAhead]; a != nullptr) prefetchLine(&a->Def), prefetchLine(&a->TotalDamage);
        const Tower* tw = towers[i];
        const int64_t k = orderIndexIn(orders, tw);
        if (k < 0) continue;
        e.timelineDamageScratch.refIndex(size_t(k)) += safe(tw->TotalDamage);
        ++e.timelineCountScratch.refIndex(size_t(k));
        if (e.timelineSeriesByType.atIndex(size_t(k)) == 0)
            unseriesed = true;
        else
            place(tw->ID, [k] { return k; });
    }
    // Sold towers' damage stays in the total, so a sale does not look like lost damage: 300
    // standing plus 120 sold gives 420. The count is left alone, as it means towers still
    // standing.
    for (size_t k = 0; k < T; ++k) e.timelineDamageScratch.refIndex(k) += e.soldTowerDamage.atIndex(k);

    // Series from this index on are new and get their sample inside newSeries; the closing loop
    // stops here so that none is sampled twice.
    const size_t before = e.timelineSeries.size();
    auto newSeries = [&](size_t type) {
        if (e.timelineSeriesByType.atIndex(type) != 0) return;
        const size_t k = e.timelineSeries.size(), G = end.timelinePlacementSlots;
        const size_t M = endScreenTimelineMaxSamples;
        if (w.capacityFrozen) {
            // The series list and both arenas must all have room, or the type is skipped without
            // touching any of them. The third series (k = 2) needs 3 * M samples and 3 * G
            // placements.
            if (k >= e.timelineSeries.capacity() || end.timelineSampleArena.size() < (k + 1) * M ||
                end.timelinePlacementArena.size() < (k + 1) * G)
                return;
        } else {
            if (end.timelineSampleArena.size() < (k + 1) * M) end.timelineSampleArena.resize((k + 1) * M);
            if (end.timelinePlacementArena.size() < (k + 1) * G) end.timelinePlacementArena.resize((k + 1) * G);
        }
        // On the first ordinary pass the towers stood from the start, so the opening sample
        // carries their count. A type that turns up later opens at zero towers and its arrival
        // shows as a step.
        const int64_t c0 = !e.timelineInitialized && !event ? e.timelineCountScratch.atIndex(type) : 0;
        endScreenTimelineSeries s;
        s.TowerID = data::TowerOrder()[type];
        s.orderIndex = type;
        s.sampleBase = k * M, s.placementBase = k * G, s.placementRoom = G;
        s.lastTowerCount = c0;
        end.timelineSampleArena[s.sampleBase] = {0, 0, c0};
        s.sampleCount = 1;
        e.timelineSeries.push_back(s);
        e.timelineSeriesByType.refIndex(type) = int32_t(k + 1);
        // Works on the stored series, not on the local s, because the sample count and due time it
        // updates must persist. The arena address is taken after any resize above.
        sampleSeries(e.timelineSeries.back(), end.timelineSampleArena.data() + s.sampleBase,
                     e.timelineCountScratch.atIndex(type), final || e.timelineInitialized, t,
                     e.timelineDamageScratch.atIndex(type));
    };
    // Series are opened in the order the first tower of each type stands in the list, ahead of
    // types that only exist as sold.
    if (unseriesed)
        for (const Tower* tw : w.towers)
            if (const int64_t k = orderIndexOf(tw); k >= 0) newSeries(size_t(k));
    // Sold-only types join in the fixed tower order, so their order is the same in every run.
    for (size_t k = 0; k < T; ++k)
        if (e.soldTowerCounts.atIndex(k) > 0) newSeries(k);

    // Places the towers the first pass had to refuse. Those already recorded are recognised by
    // their seen bit, so going over them again adds nothing.
    if (unseriesed)
        for (const Tower* tw : w.towers)
            if (tw != nullptr) place(tw->ID, [tw] { return orderIndexOf(tw); });
    // A tower placed and sold between two samples was never met in the tower list; its sold record
    // still gives it a placement.
    for (const towerStatsSource* src : e.soldTowerSources) {
        if (src == nullptr) continue;
        place(src->InstanceID, [src] {
            const std::string_view id = typeOf(src);
            return id.empty() ? int64_t(-1) : towerOrderIndex(id);
        });
    }

    // Runs over every older series, also one whose type has no tower standing, so its count can
    // fall to 0 while the sold damage holds its level.
    for (size_t i = 0; i < before; ++i) {
        endScreenTimelineSeries& s = e.timelineSeries[i];
        const int64_t k = orderIndexOf(s);
        const int64_t count = k < 0 ? 0 : e.timelineCountScratch.atIndex(size_t(k));
        const double damage = k < 0 ? 0 : e.timelineDamageScratch.atIndex(size_t(k));
        sampleSeries(s, end.timelineSampleArena.data() + s.sampleBase, count, final, t, damage);
    }
    // Set last, because the placement time, the opening count and the forced first sample above
    // all depend on whether this is the first pass.
    e.timelineInitialized = true;
}

// Starts from the final rows, adds a row for each type known only to the timeline, and takes the
// damage from the last sample so that table and curve agree.
void buildFinalEndScreenTimelineTypeStats(endOfLevelRoomView room, std::vector<TowerTypeStats>& out) {
    const endScreenState& e = room.endOfLevel().endScreen;
    out.assign(e.finalTowerTypeStats.begin(), e.finalTowerTypeStats.end());
    for (const endScreenTimelineSeries& s : e.timelineSeries) {
        if (s.TowerID.empty()) continue;
        auto it = std::find_if(out.begin(), out.end(), [&](const TowerTypeStats& r) { return r.TowerID == s.TowerID; });
        if (it == out.end()) {
            // Under frozen capacities a row that would reallocate the list is left out.
            if (room.world().capacityFrozen && out.size() >= out.capacity()) continue;
            out.push_back({s.TowerID, 0, 0, 0});
            // The push may have moved the rows, so the iterator is taken anew.
            it = out.end() - 1;
        }
        const std::span<const endScreenTimelineSample> v = endScreenTimelineForTowerType(room, s.TowerID);
        if (!v.empty()) it->TotalDamage = v.back().CumulativeDamage;
        // Counts every instance placed, or without placements the most that stood at once. The
        // larger of this and the row's own count wins: 3 placements against a count of 1 gives 3.
        int64_t count = int64_t(s.placementCount);
        if (count == 0)
            for (const endScreenTimelineSample& x : v) count = std::max(count, x.TowerCount);
        it->Count = std::max(it->Count, count);
    }
    // A stable insertion sort: a row count of the tower types needs no scratch buffer.
    for (size_t i = 1; i < out.size(); ++i)
        for (size_t j = i; j > 0; --j) {
            const TowerTypeStats &a = out[j], &b = out[j - 1];
            // Highest damage first, with ties going to the smaller TowerID so that equal rows come
            // out in a fixed order. Stopping at the first pair in order is enough, since the rows
            // before i are already sorted.
            if (!(a.TotalDamage > b.TotalDamage || (a.TotalDamage == b.TotalDamage && a.TowerID < b.TowerID))) break;
            std::swap(out[j], out[j - 1]);
        }
}

double endScreenTimelineRunDuration(endOfLevelRoomView room) {
    double d = 0;
    // Kept apart from d because a series whose only sample lies at 0 is a valid answer of 0 and
    // must not fall back to the clocks below.
    bool any = false;
    for (const endScreenTimelineSeries& s : room.endOfLevel().endScreen.timelineSeries) {
        std::span<const endScreenTimelineSample> v = endScreenTimelineForTowerType(room, s.TowerID);
        if (v.empty()) continue;
        any = true;
        d = std::max(d, v.back().ElapsedSeconds);
    }
    if (any) return d;
    // Without any samples the play time stands in, and the elapsed time only when that is 0 or not
    // usable.
    const double play = safe(room.shell().gamePlayTime);
    return play > 0 ? play : safe(room.elapsedSeconds());
}

}  // namespace hw::gameplay
