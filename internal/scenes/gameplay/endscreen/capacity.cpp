// The end screen's storage: sized once per encounter from the capacity plan
// and the content tables, cleared between encounters keeping its storage.

#include <algorithm>

#include "internal/data/bosses.hpp"
#include "internal/data/enemies.hpp"
#include "internal/data/synergies.hpp"
#include "internal/data/towers.hpp"
#include "internal/scenes/gameplay/endscreen/room.hpp"
#include "internal/scenes/gameplay/world/world.hpp"
#include "internal/scenes/gameplay/parts/host_services.hpp"
#include "internal/scenes/gameplay/parts/shell_state.hpp"
#include "internal/scenes/gameplay/parts/mode_states.hpp"
#include "internal/scenes/gameplay/parts/presentation.hpp"
#include "internal/scenes/gameplay/waves/director.hpp"

namespace hw::gameplay {

namespace {

// Empty, with at least the target capacity; short storage is replaced.
template <class V>
void presize(V& v, int64_t target) {
    v.clear();
    if (target > 0 && v.capacity() < size_t(target)) {
        V fresh;
        fresh.reserve(size_t(target));
        v.swap(fresh);
    }
}

}  // namespace

// Every enemy id the encounter can name: the tables, this encounter's
// generated records and every spawn group. Duplicates count, so the figure
// bounds the distinct ids from above.
int64_t enemyIDCapacityCount(endOfLevelRoomView room) {
    const sceneWaveDirector& wd = room.waves();
    int64_t n = int64_t(data::EnemyDefs().size() + data::BossDefs().size() + wd.dynamicEnemyDefs.size());
    for (const WaveDef& w : wd.waves) n += int64_t(w.Spawns.size());
    return n;
}

void prepareEndScreenCapacity(endOfLevelRoom room, const EncounterCapacityPlan& p) {
    World& w = room.world();
    endScreenState& e = room.endOfLevel().endScreen;
    const int64_t T = towerOrderCount(), G = std::max<int64_t>(p.TowerGenerations, p.Towers), P = p.Towers;
    const int64_t B = p.CoreZizidues, E = enemyIDCapacityCount(room);
    presize(e.soldTowerSources, G);
    presize(e.soldTowerResults, G);
    presize(e.finalTowerTypeStats, T);
    presize(e.finalTimelineTypeStats, T);
    presize(e.finalTowerResults, G);
    presize(e.finalTowerResultsByType, G);
    presize(e.finalTowerStats, G);  // keyed by instance id, as many as the encounter makes
    presize(e.sortedTowers, P);
    presize(e.finalCoreZizidues, B);
    presize(e.finalZiziduByType, E);
    presize(e.finalZiziduStats, E);
    presize(e.finalSynergyProgress, int64_t(data::SynergyDefs().size()));  // a row per synergy at most
    e.finalTowerResultSpans.assign(size_t(T), {0, 0});
    // The text cache's row prefixes: one per type row, standing tower and leak row.
    presize(e.tsPrefixes, T);
    presize(e.twPrefixes, P);
    presize(e.bsPrefixes, E);
    presize(e.bwPrefixes, E);
    presize(e.previewEnemies, E);
    // The timeline: a series per type, 720 samples and G placements each, a bit per instance id.
    presize(e.timelineSeries, T);
    room.endOfLevel().timelineSampleArena.assign(size_t(T) * endScreenTimelineMaxSamples, {});
    room.endOfLevel().timelinePlacementSlots = size_t(std::max<int64_t>(G, 1));
    room.endOfLevel().timelinePlacementArena.assign(size_t(T) * room.endOfLevel().timelinePlacementSlots, {});
    e.timelinePlacementSeen.assign(size_t(G) / 64 + 2, 0);
    e.timelineSeriesByType.prepare();
    e.timelineDamageScratch.prepare();
    e.timelineCountScratch.prepare();
    e.finalTowerCounts.prepare();
    e.soldTowerCounts.prepare();
    e.soldTowerDamage.prepare();
    e.soldTowerKills.prepare();
    w.match.towerTypes.reserve(size_t(T));
    // The end-of-level bonus list is filled on the settling tick: four grants at most.
    w.scoreSkill.endBreakdown.reserve(4);
}

namespace {

// The lists and tables whose storage outlives an encounter, in pairs.
template <class F>
void forEachKeptStorage(endScreenState& a, endScreenState& b, F f) {
    f(a.soldTowerSources, b.soldTowerSources);
    f(a.soldTowerResults, b.soldTowerResults);
    f(a.finalTowerTypeStats, b.finalTowerTypeStats);
    f(a.finalTimelineTypeStats, b.finalTimelineTypeStats);
    f(a.finalTowerResults, b.finalTowerResults);
    f(a.finalTowerResultsByType, b.finalTowerResultsByType);
    f(a.finalTowerResultSpans, b.finalTowerResultSpans);
    f(a.finalTowerStats, b.finalTowerStats);
    f(a.finalCoreZizidues, b.finalCoreZizidues);
    f(a.finalZiziduByType, b.finalZiziduByType);
    f(a.finalZiziduStats, b.finalZiziduStats);
    f(a.finalSynergyProgress, b.finalSynergyProgress);
    f(a.sortedTowers, b.sortedTowers);
    f(a.tsPrefixes, b.tsPrefixes);
    f(a.twPrefixes, b.twPrefixes);
    f(a.bsPrefixes, b.bsPrefixes);
    f(a.bwPrefixes, b.bwPrefixes);
    f(a.previewEnemies, b.previewEnemies);
    f(a.finalTowerCounts, b.finalTowerCounts);
    f(a.soldTowerCounts, b.soldTowerCounts);
    f(a.soldTowerDamage, b.soldTowerDamage);
    f(a.soldTowerKills, b.soldTowerKills);
    f(a.timelineSeries, b.timelineSeries);
    f(a.timelineSeriesByType, b.timelineSeriesByType);
    f(a.timelinePlacementSeen, b.timelinePlacementSeen);
    f(a.timelineDamageScratch, b.timelineDamageScratch);
    f(a.timelineCountScratch, b.timelineCountScratch);
}

}  // namespace

// Everything returns to zero; the kept storage comes back emptied, with its capacity.
void resetEndScreenCapacityState(endOfLevelRoom room) {
    sceneEndOfLevelState& end = room.endOfLevel();
    endScreenState fresh;
    forEachKeptStorage(end.endScreen, fresh, [](auto& from, auto& to) {
        from.clear();
        to.swap(from);
    });
    end.endScreen = std::move(fresh);
}

void appendCoreZizidu(endOfLevelRoom room, const Enemy& e) {
    World& w = room.world();
    const data::EnemyDef* d = e.Def;
    if (d == nullptr) return;
    if (w.capacityFrozen && w.coreZizidues.size() >= w.coreZizidues.capacity()) return;
    w.coreZizidues.push_back({d->ID, d->Name, room.waves().waveMgr.WaveNumber});
}

}  // namespace hw::gameplay
