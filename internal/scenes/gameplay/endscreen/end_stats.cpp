/*
 * Turns the towers, sales and kills of one encounter into the figures the end screen shows and the
 * statistics the save manager records. Sales are kept as pointers to stats sources, from which the
 * sold rows and the per-type sums are rebuilt. finalizeStats copies the closing figures into the
 * shared endScreenState, sets statsFinalized and then fills the sorted and grouped lists. Before
 * that flag is set, several readers work from the live world instead, and some build their list on
 * first use. recordLifetimeStats reads the finalized totals, so finalizeStats has to run before
 * it.
 */
#include <algorithm>
#include <cmath>

#include "internal/data/enemies.hpp"
#include "internal/data/towers.hpp"
#include "internal/scenes/gameplay/endscreen/room.hpp"
#include "internal/scenes/gameplay/endscreen/end_stats.hpp"
#include "internal/scenes/gameplay/parts/host_services.hpp"
#include "internal/scenes/gameplay/parts/dev_hooks.hpp"
#include "internal/scenes/gameplay/waves/director.hpp"
#include "internal/scenes/gameplay/world/world.hpp"
#include "internal/scenes/gameplay/towers/synergy.hpp"
#include "internal/scenes/gameplay/towers/tower.hpp"

namespace hw::gameplay {

namespace {

std::string_view towerTypeID(const Tower* t) {
    const data::TowerDef* d = towerDef(t);
    return d == nullptr ? std::string_view() : std::string_view(d->ID);
}

// A sold tower's damage as the sums take it: negative or non-finite counts 0.
double soundDamage(double d) { return std::isfinite(d) && d > 0 ? d : 0; }

// Binary search, so v must be sorted by ascending InstanceID; finalizeStats sorts its list before
// the first lookup. The result points into v and is valid until v changes; an absent id gives
// null.
const finalTowerStat* findFinalStat(const std::vector<finalTowerStat>& v, uint32_t id) {
    auto it = std::lower_bound(v.begin(), v.end(), id,
                               [](const finalTowerStat& s, uint32_t k) { return s.InstanceID < k; });
    return it != v.end() && it->InstanceID == id ? &*it : nullptr;
}

// Damage descending; other types by id; the same type by instance, then
// standing before sold, level descending, kills descending, mode, name.
bool resultBefore(const endTowerResult& a, const endTowerResult& b) {
    // std::sort does not keep equal elements in order, so the long chain of tie-breaks is what
    // makes the list come out the same on each build.
    if (a.Damage != b.Damage) return a.Damage > b.Damage;
    if (a.TowerID != b.TowerID) return a.TowerID < b.TowerID;
    if (a.InstanceID != b.InstanceID) return a.InstanceID < b.InstanceID;
    if (a.Sold != b.Sold) return !a.Sold;
    if (a.Level != b.Level) return a.Level > b.Level;
    if (a.Kills != b.Kills) return a.Kills > b.Kills;
    if (a.Mode != b.Mode) return a.Mode < b.Mode;
    return a.DisplayName < b.DisplayName;
}

}  // namespace

// A null source still gives a row, with Sold set and the rest at its defaults, so callers can keep
// one row per source. DPS is not set here; buildFinalEndTowerResults fills it in.
endTowerResult snapshotEndTowerResultFromSource(towerStatsSource* src, bool sold) {
    endTowerResult r;
    r.Sold = sold;
    if (src == nullptr) return r;
    // While the source is tied to a live tower, the capture runs before the fields are read, so
    // what it updates is in the copy.
    if (src->live != nullptr) captureTowerStats(*src->live);
    r.InstanceID = src->InstanceID;
    r.Level = src->Level;
    r.Damage = src->TotalDamage;
    r.Kills = src->TotalKills;
    r.Mode = src->ActiveMode;
    // Def is cast back to its tower definition. The comma puts both assignments under the if, so
    // without a definition the id and name keep their defaults.
    if (const auto* d = static_cast<const data::TowerDef*>(src->Def)) r.TowerID = d->ID, r.DisplayName = d->Name;
    return r;
}

// Merges sold and standing towers into one sorted list. The list is emptied before the sold rows
// are read, so out and sold must be different vectors.
void buildFinalEndTowerResults(std::vector<endTowerResult>& out, const std::vector<Tower*>& standing,
                               const std::vector<endTowerResult>& sold, double seconds) {
    // The floor of one second avoids a division by zero and inflated rates: 300 damage after 0.5 s
    // gives a DPS of 300, not 600.
    if (seconds < 1) seconds = 1;
    out.clear();
    // The row is taken by value, so setting its DPS leaves the caller's sold rows unchanged.
    for (endTowerResult r : sold) {
        r.DPS = r.Damage / seconds;
        out.push_back(r);
    }
    for (const Tower* t : standing) {
        if (t == nullptr) continue;
        endTowerResult r;
        r.InstanceID = t->ID;
        if (const data::TowerDef* d = towerDef(t)) r.TowerID = d->ID, r.DisplayName = d->Name;
        r.Level = t->Level, r.Damage = t->TotalDamage, r.Kills = t->TotalKills, r.Mode = t->ActiveMode;
        r.DPS = r.Damage / seconds;
        out.push_back(r);
    }
    std::sort(out.begin(), out.end(), resultBefore);
}

double elapsedSeconds(endOfLevelRoomView s) {
    return std::chrono::duration<double>(s.endOfLevel().levelElapsedTime).count();
}

// Rebuilds the sold rows, per-type sums and totals from the sources instead of adding to them, so
// repeated calls do not count a sale twice.
void refreshSoldTowerSnapshots(endOfLevelRoom s) {
    World& world = s.world();
    endScreenState& e = s.run().endScreen;
    if (e.soldTowerSources.empty()) return;
    e.soldTowerCounts.clear(), e.soldTowerDamage.clear(), e.soldTowerKills.clear();
    e.soldTotalTowers = e.soldFullyUpgraded = 0;
    // Once capacity is frozen the rows may not reallocate, so they are left alone when they cannot
    // hold one per source.
    if (e.soldTowerResults.capacity() < e.soldTowerSources.size() && world.capacityFrozen) return;
    e.soldTowerResults.resize(e.soldTowerSources.size());
    for (size_t i = 0; i < e.soldTowerSources.size(); ++i) {
        towerStatsSource* src = e.soldTowerSources[i];
        // Row i belongs to source i. A source that is null or has no definition keeps its row, but
        // the continue below leaves it out of the sums and totals.
        e.soldTowerResults[i] = snapshotEndTowerResultFromSource(src, true);
        const auto* d = src == nullptr ? nullptr : static_cast<const data::TowerDef*>(src->Def);
        if (d == nullptr) continue;
        ++e.soldTowerCounts[d->ID];
        // The sum takes the damage through soundDamage, while the row keeps the source's own
        // figure: a source at -5 adds 0 here and still shows -5 in its row.
        e.soldTowerDamage[d->ID] += soundDamage(src->TotalDamage);
        e.soldTowerKills[d->ID] += src->TotalKills;
        ++e.soldTotalTowers;
        // Level 3 and above counts as fully upgraded; finalizeStats uses the same threshold for
        // standing towers, and the two counts are added together.
        if (src->Level > 2) ++e.soldFullyUpgraded;
    }
}

// Records a sale: stores the tower's stats source, then has the rows and sums rebuilt. A tower
// without a definition is not recorded.
void accumulateSoldTowerStats(endOfLevelRoom s, Tower* t) {
    World& world = s.world();
    const data::TowerDef* d = towerDef(t);
    if (d == nullptr) return;
    endScreenState& e = s.run().endScreen;
    // Past the plan's ceiling the sale is not recorded rather than grown.
    if (world.capacityFrozen && e.soldTowerSources.size() >= e.soldTowerSources.capacity()) return;
    // A tower without a source uses its own embedded stats, linked back through live. The stored
    // pointer then leads into the tower object, which must stay alive as long as the entry is
    // read.
    if (t->statsSource == nullptr) {
        t->statsSource = &t->stats;
        t->stats.live = t;
    }
    captureTowerStats(*t);
    e.soldTowerSources.push_back(t->statsSource);
    // The new row is added when it fits or when growth is still allowed. The refresh below then
    // rewrites the whole list from the sources, this row included.
    if (!world.capacityFrozen || e.soldTowerResults.size() < e.soldTowerResults.capacity())
        e.soldTowerResults.push_back(snapshotEndTowerResultFromSource(t->statsSource, true));
    refreshSoldTowerSnapshots(s);
}

// Copies the results type by type into one flat list and notes where each type's part lies. A span
// is a start and a count, not an end: with 2, 0 and 3 rows for the first three types, the spans
// are {0,2}, {2,0} and {2,3}. Within a type the rows keep the order of finalTowerResults; a row
// whose id is not in TowerOrder is left out.
void groupEndTowerResults(endOfLevelRoom s) {
    endScreenState& e = s.run().endScreen;
    const size_t T = size_t(towerOrderCount());
    if (e.finalTowerResultSpans.size() != T) e.finalTowerResultSpans.assign(T, {0, 0});
    std::fill(e.finalTowerResultSpans.begin(), e.finalTowerResultSpans.end(), std::pair<int32_t, int32_t>{0, 0});
    e.finalTowerResultsByType.clear();
    for (size_t k = 0; k < T; ++k) {
        auto& span = e.finalTowerResultSpans[k];
        span.first = int32_t(e.finalTowerResultsByType.size());
        const std::string_view id = data::TowerOrder()[k];
        for (const endTowerResult& r : e.finalTowerResults)
            if (r.TowerID == id) e.finalTowerResultsByType.push_back(r);
        span.second = int32_t(e.finalTowerResultsByType.size()) - span.first;
    }
    e.resultsGrouped = true;
}

// Returns one type's rows, grouping them first if that is still to be done. The span points into
// finalTowerResultsByType, so it is valid until the next grouping or reset.
std::span<const endTowerResult> endTowerResultsForType(endOfLevelRoom s, std::string_view id) {
    World& world = s.world();
    endScreenState& e = s.run().endScreen;
    if (!e.resultsGrouped) {
        // The test is on capacity, not emptiness: a list that already has storage, even an empty
        // one, is grouped as it stands and not built here.
        if (e.finalTowerResults.capacity() == 0)
            buildFinalEndTowerResults(e.finalTowerResults, world.towers, e.soldTowerResults, elapsedSeconds(s));
        groupEndTowerResults(s);
    }
    int64_t k = towerOrderIndex(id);
    // An id without a usable index gives an empty span.
    if (k < 0 || size_t(k) >= e.finalTowerResultSpans.size()) return {};
    auto [first, n] = e.finalTowerResultSpans[size_t(k)];
    return {e.finalTowerResultsByType.data() + first, size_t(n)};
}

endScreenHeroMoment currentEndScreenHeroMoment(endOfLevelRoom s) {
    const World& w = s.world();
    endScreenState& e = s.run().endScreen;
    const bool standing = std::any_of(w.towers.begin(), w.towers.end(), [](const Tower* t) { return t != nullptr; });
    // Builds the results when the list is empty and there is something to put in it. With no
    // standing towers and no sold rows the build is skipped, and the selection gets the empty
    // list.
    if (e.finalTowerResults.empty() && (standing || !e.soldTowerResults.empty())) {
        buildFinalEndTowerResults(e.finalTowerResults, w.towers, e.soldTowerResults, elapsedSeconds(s));
        // The spans were made for the earlier list, so the flag is dropped and the next request by
        // type groups again.
        e.resultsGrouped = false;
    }
    // After finalizing, the frozen figures are used, so later changes in the world do not alter
    // them; before that, the live ones are. The wave number is read live in both cases.
    const bool fin = e.statsFinalized;
    return selectEndScreenHeroMoment(e.finalTowerResults, endScreenVictory(s),
                                     int64_t(fin ? e.finalCoreZizidues.size() : w.coreZizidues.size()),
                                     fin ? e.finalEnemiesKilled : w.enemiesKilled, s.waves().waveMgr.WaveNumber,
                                     fin ? e.finalScore : w.score);
}

// Per type over the standing towers, and at the end the sold ones too, in
// the fixed order, then sorted by damage descending and id.
void fillTowerTypeStats(endOfLevelRoomView s, std::vector<TowerTypeStats>& out, bool withSold) {
    const World& world = s.world();
    const endScreenState& e = s.endOfLevel().endScreen;
    out.clear();
    const auto& order = data::TowerOrder();
    // k indexes both TowerOrder and the sold counters, so the two must follow the same order.
    for (size_t k = 0; k < order.size(); ++k) {
        TowerTypeStats r;
        r.TowerID = order[k];
        // Presence decides whether a type gets a row, not its damage: a tower that dealt none
        // still gives its type a row.
        bool any = false;
        for (const Tower* t : world.towers) {
            if (towerTypeID(t) != r.TowerID) continue;
            any = true;
            ++r.Count;
            // After finalizing, the figures frozen under the instance id are used; a tower without
            // such an entry falls back to its live totals.
            const finalTowerStat* f = e.statsFinalized ? findFinalStat(e.finalTowerStats, t->ID) : nullptr;
            r.TotalDamage += f != nullptr ? f->Damage : t->TotalDamage;
            r.TotalKills += f != nullptr ? f->Kills : t->TotalKills;
        }
        // Sold figures are added on top of the standing ones: standing towers with 100 and 50
        // damage plus one sold with 30 give a count of 3 and 180 damage.
        if (withSold && e.soldTowerCounts.atIndex(k) > 0) {
            any = true;
            r.Count += e.soldTowerCounts.atIndex(k);
            r.TotalDamage += e.soldTowerDamage.atIndex(k);
            r.TotalKills += e.soldTowerKills.atIndex(k);
        }
        if (any) out.push_back(r);
    }
    std::sort(out.begin(), out.end(), [](const TowerTypeStats& a, const TowerTypeStats& b) {
        if (a.TotalDamage != b.TotalDamage) return a.TotalDamage > b.TotalDamage;
        return a.TowerID < b.TowerID;
    });
}

const std::vector<TowerTypeStats>& getTowerStatsByType(endOfLevelRoom s) {
    // Filled here, without sold towers, only while the list has no storage. A list with reserved
    // capacity is returned as it is, even if empty.
    if (s.run().endScreen.finalTowerTypeStats.capacity() == 0)
        fillTowerTypeStats(s, s.run().endScreen.finalTowerTypeStats, false);
    return s.run().endScreen.finalTowerTypeStats;
}

// Lists the counts by enemy type, highest first and then by id. It reads finalZiziduByType once
// finalized, after clearing out, so that list must not be passed as out.
void computeZiziduStats(endOfLevelRoomView s, std::vector<ziziduStat>& out) {
    const World& world = s.world();
    const endScreenState& e = s.endOfLevel().endScreen;
    out.clear();
    if (e.statsFinalized) {
        for (const ziziduStat& z : e.finalZiziduByType) out.push_back(z);
    } else {
        for (const auto& [id, n] : world.ziziduByType) {
            if (n <= 0) continue;
            const data::EnemyDef* d = data::GetEnemy(id);
            // An id without a definition is still listed, with the id itself as its name.
            out.push_back({id, d != nullptr ? std::string_view(d->Name) : std::string_view(id), n});
        }
    }
    std::sort(out.begin(), out.end(), [](const ziziduStat& a, const ziziduStat& b) {
        if (a.Count != b.Count) return a.Count > b.Count;
        return a.EnemyID < b.EnemyID;
    });
}

// Freezes the closing figures and builds the lists from them. The order of the steps matters, as
// later ones read what earlier ones store.
void finalizeStats(endOfLevelRoom s) {
    World& world = s.world();
    endScreenState& e = s.run().endScreen;
    if (e.finalTowerCounts.size() == 0) e.finalTowerCounts.prepare();
    sampleEndScreenTimelineMode(s, true, false);  // the closing sample; it refreshes the sold rows
    e.finalEnemiesKilled = world.enemiesKilled;
    e.finalDamageDealt = world.totalDamageDealt.load();
    e.finalScore = world.score;

    e.finalTowerStats.clear();
    e.finalTowerCounts.clear();
    // Sold and standing towers are added together: 2 sold and 5 standing give 7. The sold totals
    // come from the refresh made by the closing sample, which therefore has to come first.
    e.finalTotalTowers = e.soldTotalTowers + int64_t(world.towers.size());
    e.finalFullyUpgraded = e.soldFullyUpgraded;
    for (const Tower* t : world.towers) {
        e.finalTowerStats.push_back({t->ID, t->TotalDamage, t->TotalKills});
        ++e.finalTowerCounts[towerTypeID(t)];
        if (t->Level > 2) ++e.finalFullyUpgraded;
    }
    // findFinalStat searches this list by halves, so it must be sorted before fillTowerTypeStats
    // and the damage sort below look towers up.
    std::sort(e.finalTowerStats.begin(), e.finalTowerStats.end(),
              [](const finalTowerStat& a, const finalTowerStat& b) { return a.InstanceID < b.InstanceID; });
    // The sold counts are added after the standing ones, index by index; the clear above keeps a
    // second call from adding them twice.
    for (size_t k = 0; k < e.finalTowerCounts.size(); ++k) e.finalTowerCounts.refIndex(k) += e.soldTowerCounts.atIndex(k);
    // Set once the per-tower figures are in place and before the lists are built, because
    // fillTowerTypeStats and computeZiziduStats choose their source by this flag.
    e.statsFinalized = true;

    fillTowerTypeStats(s, e.finalTowerTypeStats, true);
    buildFinalEndScreenTimelineTypeStats(s, e.finalTimelineTypeStats);

    buildFinalEndTowerResults(e.finalTowerResults, world.towers, e.soldTowerResults, elapsedSeconds(s));
    groupEndTowerResults(s);

    e.finalCoreZizidues.assign(world.coreZizidues.begin(), world.coreZizidues.end());
    // Must be filled before computeZiziduStats runs below, since with the flag set that function
    // reads this list and not the world's map.
    e.finalZiziduByType.clear();
    for (const auto& [id, n] : world.ziziduByType) {
        if (n <= 0) continue;
        const data::EnemyDef* d = data::GetEnemy(id);
        e.finalZiziduByType.push_back({id, d != nullptr ? std::string_view(d->Name) : std::string_view(id), n});
    }

    e.sortedTowers.assign(world.towers.begin(), world.towers.end());
    auto damageOf = [&](const Tower* t) {
        const finalTowerStat* f = findFinalStat(e.finalTowerStats, t->ID);
        return f != nullptr ? f->Damage : t->TotalDamage;
    };
    std::sort(e.sortedTowers.begin(), e.sortedTowers.end(), [&](const Tower* a, const Tower* b) {
        double da = damageOf(a), db = damageOf(b);
        if (da != db) return da > db;
        std::string_view ta = towerTypeID(a), tb = towerTypeID(b);
        // Equal damage within one type is settled by instance id, so two different towers do not
        // compare as equal and the order is stable between runs.
        if (ta == tb) return a->ID < b->ID;
        return ta < tb;
    });

    computeZiziduStats(s, e.finalZiziduStats);
    computeEndSynergyProgress(world, e.finalSynergyProgress);
    buildEndScreenTextCache(s);
}

// Fills one match report and passes it to the save manager. Nothing is recorded without a save
// manager, during the console's performance test, or in the preview, tutorial, co-op and versus
// modes.
void recordLifetimeStats(endOfLevelRoom s, bool victory) {
    World& world = s.world();
    const sceneHostServices& host = s.host();
    const sceneWaveDirector& director = s.waves();
    if (host.saveManager == nullptr || s.dev().devConsolePerfTest) return;
    if (world.gameMode == ModeTowerPreview || world.gameMode == ModeTutorial || world.gameMode == ModeCoop ||
        world.gameMode == ModeVersus)
        return;
    MatchStatsReport r;
    r.GameMode = GameModeName(world.gameMode);
    r.Victory = victory;
    r.EnemiesKilled = s.run().endScreen.finalEnemiesKilled;
    r.DamageDealt = s.run().endScreen.finalDamageDealt;
    r.Score = s.run().endScreen.finalScore;
    r.TimePlayed = elapsedSeconds(s);
    // The towers standing at the end: one sold on the way is not counted.
    r.TowersPlaced = 0;
    for (const Tower* t : world.towers) r.TowersPlaced += t != nullptr ? 1 : 0;
    // The match keeps type ids while the report holds display names; an id without a definition is
    // skipped.
    for (const std::string& id : world.match.towerTypes)
        if (const data::TowerDef* d = data::GetTower(id)) r.TowerTypes.insert(d->Name);
    // Damage is summed by name, so two standing towers of one type with 40 and 60 give a single
    // entry of 100. Sold towers add nothing here.
    for (const Tower* t : world.towers)
        if (const data::TowerDef* d = towerDef(t)) r.TowerDamage[d->Name] += t->TotalDamage;
    r.CurrencySpent = world.match.currencySpent;
    r.ReprisesUsed = world.match.reprisesUsed;
    r.LivesLost = world.match.livesLost;
    r.UpgradeCount = world.match.upgradeCount;
    r.AbilityUses = world.match.abilityUses;
    r.StarsAwarded = s.run().starsAwarded;
    r.WaveReached = director.waveMgr.WaveNumber;
    for (const auto& [id, n] : world.enemyKillsByType) {
        const data::EnemyDef* d = data::GetEnemy(id);
        if (d == nullptr) continue;
        // The map holds every type at 0 from the entry, so it never allocates in
        // play: only a type killed has a row, else every match would write a
        // row for each type the player never met.
        if (n <= 0) continue;
        // Counts kills, not kinds: one boss type killed twice adds 2. Its kills are also entered
        // under its name below.
        if (d->IsBoss) r.BossesDefeated += n;
        r.EnemyKills[d->Name] += n;
    }
    host.saveManager->RecordMatchStats(r);
}

// The members from here on forward to the free functions. The gameplay:: prefix is needed, since
// inside the class the plain name would find the member itself.
const std::vector<TowerTypeStats>& endOfLevelRoom::getTowerStatsByType() const {
    return gameplay::getTowerStatsByType(*this);
}
std::span<const endTowerResult> endOfLevelRoom::endTowerResultsForType(std::string_view towerID) const {
    return gameplay::endTowerResultsForType(*this, towerID);
}
void endOfLevelRoom::refreshSoldTowerSnapshots() const { gameplay::refreshSoldTowerSnapshots(*this); }
double endOfLevelRoom::elapsedSeconds() const { return gameplay::elapsedSeconds(*this); }
void endOfLevelRoom::computeZiziduStats(std::vector<ziziduStat>& out) const { gameplay::computeZiziduStats(*this, out); }
double endOfLevelRoomView::elapsedSeconds() const { return gameplay::elapsedSeconds(*this); }
void endOfLevelRoomView::computeZiziduStats(std::vector<ziziduStat>& out) const {
    gameplay::computeZiziduStats(*this, out);
}

}  // namespace hw::gameplay
