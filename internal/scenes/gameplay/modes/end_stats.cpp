/*
 * Gathers the figures for the end screen and the lifetime record. accumulateSoldTowerStats keeps
 * tallies of towers as they are sold, and finalizeStats joins these with the towers still standing
 * into the final fields of endScreen. recordLifetimeStats reads some of those final fields, so
 * finalizeStats has to run before it. A sold tower must have left the towers list by then, or it
 * is counted both as sold and as standing.
 */
#include <algorithm>
#include <map>

#include "internal/data/enemies.hpp"
#include "internal/data/towers.hpp"
#include "internal/scenes/gameplay/scene.hpp"
#include "internal/scenes/gameplay/tower.hpp"

namespace hw::gameplay {

namespace {

// Gives an empty view for a tower without a definition, so all such towers share one row in the
// tallies.
std::string_view towerTypeID(const Tower* t) {
    const data::TowerDef* d = towerDef(t);
    return d == nullptr ? std::string_view() : std::string_view(d->ID);
}

}  // namespace

void Scene::finalizeStats() {
    endScreenState& e = endScreen;
    e.finalEnemiesKilled = enemiesKilled;
    e.finalDamageDealt = totalDamageDealt.load();
    e.finalScore = score;
    // Cleared first because the loop below adds to the counts, and a second call would otherwise
    // double them.
    e.finalTowerStats.clear();
    e.finalTowerCounts.clear();

    // Sold and standing towers add up here: 3 sold and 5 standing make 8. The fully upgraded count
    // likewise starts from the sold figure and gains one for each standing tower at level 3 or
    // more.
    e.finalTotalTowers = e.soldTotalTowers + int64_t(towers.size());
    e.finalFullyUpgraded = e.soldFullyUpgraded;
    for (const Tower* t : towers) {
        e.finalTowerStats[t->ID] = {t->TotalDamage, double(t->TotalKills)};
        ++e.finalTowerCounts[std::string(towerTypeID(t))];
        if (t->Level >= 3) ++e.finalFullyUpgraded;
    }
    for (const auto& [id, n] : e.soldTowerCounts) e.finalTowerCounts[id] += n;
    e.statsFinalized = true;

    // Per type, standing and sold together; the sort is a total order.
    std::map<std::string, TowerTypeStats, std::less<>> byType;
    // Finds a type's row or creates it at zero, so a type with all its towers sold still gets one.
    // Map references stay valid while further rows are added.
    auto row = [&](std::string_view id) -> TowerTypeStats& {
        auto it = byType.find(id);
        if (it == byType.end()) it = byType.emplace(std::string(id), TowerTypeStats{std::string(id)}).first;
        return it->second;
    };
    for (const Tower* t : towers) {
        TowerTypeStats& r = row(towerTypeID(t));
        ++r.Count;
        r.TotalDamage += t->TotalDamage;
        r.TotalKills += double(t->TotalKills);
    }
    for (const auto& [id, n] : e.soldTowerCounts) {
        TowerTypeStats& r = row(id);
        r.Count += n;
        if (auto it = e.soldTowerDamage.find(id); it != e.soldTowerDamage.end()) r.TotalDamage += it->second;
        if (auto it = e.soldTowerKills.find(id); it != e.soldTowerKills.end()) r.TotalKills += it->second;
    }
    e.finalTowerTypeStats.clear();
    // Moves the rows out of the local map, which is not read again.
    for (auto& [id, r] : byType) e.finalTowerTypeStats.push_back(std::move(r));
    std::sort(e.finalTowerTypeStats.begin(), e.finalTowerTypeStats.end(),
              [](const TowerTypeStats& a, const TowerTypeStats& b) {
                  if (a.TotalDamage != b.TotalDamage) return a.TotalDamage > b.TotalDamage;
                  return a.TowerID < b.TowerID;
              });

    e.finalCoreZizidues.assign(coreZizidues.begin(), coreZizidues.end());
    e.finalZiziduByType = ziziduByType;

    e.sortedTowers.assign(towers.begin(), towers.end());
    // Uses the damage captured above, so the order agrees with the figures in finalTowerStats, and
    // falls back to the tower's own total if it has no entry.
    auto damageOf = [&](const Tower* t) {
        auto it = e.finalTowerStats.find(t->ID);
        return it != e.finalTowerStats.end() ? it->second.first : t->TotalDamage;
    };
    std::sort(e.sortedTowers.begin(), e.sortedTowers.end(), [&](const Tower* a, const Tower* b) {
        double da = damageOf(a), db = damageOf(b);
        if (da != db) return da > db;
        std::string_view ta = towerTypeID(a), tb = towerTypeID(b);
        // Towers of one type with equal damage are ordered by their ID, so the result does not
        // depend on their order in the list.
        if (ta == tb) return a->ID < b->ID;
        return ta < tb;
    });
}

// Writes nothing without a save manager, during a performance test, or in the preview, tutorial,
// co-op and versus modes.
void Scene::recordLifetimeStats(bool victory) {
    if (saveManager == nullptr || devConsolePerfTest) return;
    if (gameMode == ModeTowerPreview || gameMode == ModeTutorial || gameMode == ModeCoop || gameMode == ModeVersus)
        return;
    MatchStatsReport r;
    r.GameMode = GameModeName(gameMode);
    r.Victory = victory;
    r.EnemiesKilled = endScreen.finalEnemiesKilled;
    r.DamageDealt = endScreen.finalDamageDealt;
    r.Score = endScreen.finalScore;
    r.TimePlayed = std::chrono::duration<double>(levelElapsedTime).count();
    r.TowersPlaced = int64_t(towers.size());
    // The report is keyed by display name, not id, so types that share a name are merged; ids
    // without a definition are left out.
    for (const std::string& id : match.towerTypes)
        if (const data::TowerDef* d = data::GetTower(id)) r.TowerTypes.insert(d->Name);
    for (const Tower* t : towers)
        if (const data::TowerDef* d = towerDef(t)) r.TowerDamage[d->Name] += t->TotalDamage;
    r.CurrencySpent = match.currencySpent;
    r.ReprisesUsed = match.reprisesUsed;
    r.LivesLost = match.livesLost;
    r.UpgradeCount = match.upgradeCount;
    r.AbilityUses = match.abilityUses;
    r.StarsAwarded = starsAwarded;
    r.WaveReached = waveMgr.WaveNumber;
    for (const auto& [id, n] : enemyKillsByType) {
        const data::EnemyDef* d = data::GetEnemy(id);
        if (d == nullptr || n <= 0) continue;
        // A boss kill counts twice over: 2 kills of a boss add 2 to BossesDefeated and 2 to that
        // enemy's own entry.
        if (d->IsBoss) r.BossesDefeated += n;
        r.EnemyKills[d->Name] += n;
    }
    saveManager->RecordMatchStats(r);
}

void Scene::accumulateSoldTowerStats(Tower* t) {
    const data::TowerDef* d = towerDef(t);
    if (d == nullptr) return;
    // A tower without a separate stats record uses its own embedded one, linked back to the tower
    // so that the capture below has a live source.
    if (t->statsSource == nullptr) {
        t->statsSource = &t->stats;
        t->stats.live = t;
    }
    captureTowerStats(*t);
    // Only the pointer is kept, and each later sale reads through it again, so the record has to
    // outlive the sale.
    endScreen.soldTowerSources.push_back(t->statsSource);

    // The sold tallies are rebuilt from every sold record; entries are
    // zeroed rather than erased, so a type sold before costs nothing again.
    endScreenState& e = endScreen;
    // Without this reset the loop below would add old records again: the second sale of a type
    // would give 1 + 2 = 3 and not 2.
    for (auto& [id, n] : e.soldTowerCounts) n = 0;
    for (auto& [id, d] : e.soldTowerDamage) d = 0;
    for (auto& [id, k] : e.soldTowerKills) k = 0;
    e.soldTotalTowers = 0;
    e.soldFullyUpgraded = 0;
    // Going over every record again also picks up figures that changed after a tower's own sale.
    for (const towerStatsSource* s : e.soldTowerSources) {
        const auto* sd = static_cast<const data::TowerDef*>(s->Def);
        if (sd == nullptr) continue;
        ++e.soldTowerCounts[sd->ID];
        e.soldTowerDamage[sd->ID] += s->TotalDamage;
        e.soldTowerKills[sd->ID] += double(s->TotalKills);
        ++e.soldTotalTowers;
        if (s->Level >= 3) ++e.soldFullyUpgraded;
    }
}

}  // namespace hw::gameplay
