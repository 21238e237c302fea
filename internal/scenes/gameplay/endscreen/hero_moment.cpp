
/*
 * Reduces a finished or running level to what the overview shows: one highlight and a few counts
 * of the defence. The highlight is picked in one pass over the tower rows, with the run's own
 * figures as the fallback, and the name lookup then labels the winning row. The counts prefer the
 * final figures and fall back to the live world. Nothing here changes the world or the end state.
 */
#include <algorithm>

#include "internal/data/towers.hpp"
#include "internal/scenes/gameplay/endscreen/hero_moment.hpp"
#include "internal/scenes/gameplay/parts/end_state.hpp"
#include "internal/scenes/gameplay/towers/tower.hpp"
#include "internal/scenes/gameplay/world/world.hpp"

namespace hw::gameplay {

namespace {

// An empty text counts as blank too, since the search then finds nothing; a tab does not.
bool blank(std::string_view t) { return t.find_first_not_of(' ') == std::string_view::npos; }

// -1, 0 or 1 as a is below, equal to or above b.
template <class T>
int order(const T& a, const T& b) {
    return a < b ? -1 : b < a ? 1 : 0;
}

}  // namespace

// The first key that differs decides. A standing tower against a sold one with equal figures gives
// order(true, false) = 1 and wins before the identifiers are looked at.
bool betterEndScreenHeroTower(const endTowerResult& c, const endTowerResult& b) {
    // Higher first for the figures, smaller first for the identifiers.
    const int keys[] = {order(c.Damage, b.Damage),         order(c.Kills, b.Kills),
                        order(c.DPS, b.DPS),               order(!c.Sold, !b.Sold),
                        order(c.Level, b.Level),           -order(c.TowerID, b.TowerID),
                        -order(c.InstanceID, b.InstanceID), -order(c.DisplayName, b.DisplayName),
                        -order(c.Mode, b.Mode)};
    for (int k : keys)
        if (k != 0) return k > 0;
    // Full equality is not better, so the earlier of two equal rows stays the best.
    return false;
}

endScreenHeroMoment selectEndScreenHeroMoment(std::span<const endTowerResult> rows, bool victory, int64_t coreZizidues,
                                              int64_t enemiesKilled, int64_t waveNumber, int64_t score) {
    endScreenHeroMoment m;
    m.Victory = victory;
    const endTowerResult* best = nullptr;
    for (const endTowerResult& r : rows) {
        // A row needs damage or kills to compete; the negated test also turns away a NaN damage.
        if (!(r.Damage > 0) && r.Kills <= 0) continue;
        if (best == nullptr || betterEndScreenHeroTower(r, *best)) best = &r;
    }
    // The order of these branches is the priority: a lost run with 12 kills at wave 5 shows the
    // kills, not the wave.
    if (best != nullptr) {
        m.Kind = heroMomentTower, m.Tower = *best;
    } else if (victory && coreZizidues == 0) {
        m.Kind = heroMomentCleanCore;
    } else if (enemiesKilled > 0) {
        m.Kind = heroMomentKills, m.EnemiesKilled = enemiesKilled;
    } else if (waveNumber < 1) {
        m.Kind = heroMomentScore, m.Score = score;
    } else {
        m.Kind = heroMomentWave, m.WaveNumber = waveNumber;
    }
    return m;
}

std::string_view endScreenHeroWaveHeadline(const endScreenHeroMoment& m) {
    return m.Victory ? "LINE HELD" : "WAVE REACHED";
}

// Returns a view, not a copy, so the text behind it has to outlive the result.
std::string_view endScreenHeroTowerName(const endTowerResult& r) {
    if (!blank(r.DisplayName)) return r.DisplayName;
    if (const data::TowerDef* d = data::GetTower(r.TowerID); d != nullptr && !blank(d->Name)) return d->Name;
    if (!r.TowerID.empty()) return r.TowerID;
    return "TOP TOWER";
}

endScreenSnapshotCounts endScreenOverviewSnapshot(const World& w, const endScreenState& e) {
    const bool finalised = e.statsFinalized;
    int64_t placed = e.finalTotalTowers, upgraded = e.finalFullyUpgraded;
    // With 3 sold and 5 standing this gives 8.
    if (!finalised && placed == 0) placed = e.soldTotalTowers + int64_t(w.towers.size());
    if (!finalised && upgraded == 0)
        for (const Tower* t : w.towers) upgraded += t->Level > 2;
    // The per-type rows as the scene lists them: the kept list once it has
    // storage, else one row for each type standing.
    int64_t types = int64_t(e.finalTowerTypeStats.size());
    if (e.finalTowerTypeStats.capacity() == 0)
        for (const std::string& id : data::TowerOrder())
            types += std::any_of(w.towers.begin(), w.towers.end(), [&](const Tower* t) {
                const data::TowerDef* d = towerDef(t);
                return d != nullptr && d->ID == id;
            });
    endScreenSnapshotCounts c;
    // The early return leaves valid at 0, which tells the layout to reserve no tiles.
    if (placed <= 0 && types == 0 && upgraded <= 0) return c;
    c.towersPlaced = placed, c.towerTypes = types, c.fullyUpgraded = upgraded;
    c.coreZizidues = int64_t(finalised ? e.finalCoreZizidues.size() : w.coreZizidues.size());
    c.hasTowersPlaced = placed > 0, c.hasTowerTypes = types > 0, c.hasFullyUpgraded = upgraded > 0, c.valid = 1;
    return c;
}

}  // namespace hw::gameplay
