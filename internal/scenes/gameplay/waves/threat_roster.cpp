/*
 * Builds two enemy displays for the HUD state in world.enemySide.roster: a threat icon list and a
 * per-enemy count of the live waves. rebuildThreatIcons gathers ids from the active waves' spawn
 * lists and from living enemies, orders them by a fixed threat ranking, then hands on to
 * rebuildCurrentWaveComp. That second step reads the live wave slots, and skips its work while a
 * stored signature still matches. prepareThreatRosterStorage comes first, since it reserves the
 * room both rebuilds fill and invalidates the signature.
 */
#include <algorithm>

#include "internal/data/factions.hpp"
#include "internal/scenes/gameplay/enemies/enemy_util.hpp"
#include "internal/scenes/gameplay/waves/director.hpp"
#include "internal/scenes/gameplay/world/world.hpp"

namespace hw::gameplay {

namespace {

// Position is priority: an id nearer the front sorts earlier, so reordering entries changes the
// icon order on screen.
constexpr std::string_view threatOrder[16] = {"boss",  "flying",  "harrier", "commander", "warden", "mender",
                                              "carrier", "relay", "shade",   "phantom",   "mirage", "corruptor",
                                              "leech", "bulwark", "hive",    "bomber"};

int rankOf(std::string_view id) {
    for (int i = 0; i < 16; ++i)
        if (threatOrder[i] == id) return i;
    return -1;
}

// Ranked ids come first in table order, unranked ones follow alphabetically. For example harrier
// (2) goes before relay (7), and relay goes before an id that rankOf answers with -1.
bool threatBefore(std::string_view a, std::string_view b) {
    const int ra = rankOf(a), rb = rankOf(b);
    if (ra >= 0 && rb >= 0) return ra < rb;
    if (ra >= 0 || rb >= 0) return ra >= 0;
    return a < b;
}

template <class T, class Less>
void insertionSort(std::vector<T>& v, Less less) {
    // Sorts in place without extra storage. The value x is copied out first because shifting
    // overwrites v[i]; ranks 7, 2, 5 become 2, 7, 5 and then 2, 5, 7.
    for (size_t i = 1; i < v.size(); ++i) {
        T x = v[i];
        size_t j = i;
        while (j > 0 && less(x, v[j - 1])) v[j] = v[j - 1], --j;
        v[j] = x;
    }
}

}  // namespace

void prepareThreatRosterStorage(World& s) {
    threatRosterState& r = s.enemySide.roster;
    // The entry has registered its generated boss already: no definition joins the table in play.
    const size_t n = data::EnemyDefs().size();
    r.threatSeen.clear(), r.threatIDs.clear(), r.activeThreatIcons.clear();
    r.currentWaveComp.clear(), r.currentWaveMap.clear();
    // Each list holds an id at most once, so one entry per enemy definition is enough room for
    // later rebuilds to fill without growing.
    r.threatSeen.reserve(n), r.threatIDs.reserve(n), r.activeThreatIcons.reserve(n);
    r.currentWaveComp.reserve(n), r.currentWaveMap.reserve(n);
    // Forces the next rebuildCurrentWaveComp to do a full pass, since the lists it would otherwise
    // keep were just emptied.
    r.waveCompSigValid = false;
    r.threatIconsDirty = false;
    r.lastActiveWaveCount = 0;
}

void rebuildThreatIcons(World& world, const sceneWaveDirector& wd) {
    threatRosterState& r = world.enemySide.roster;
    r.activeThreatIcons.clear();
    r.threatIconsDirty = false;
    r.threatSeen.clear();
    r.threatIDs.clear();
    auto consider = [&](const data::EnemyDef* def) {
        if (def == nullptr) return;
        const data::EnemyIntroDef* intro = data::GetEnemyIntro(def->ID);
        if (intro == nullptr || !intro->ShowInRoster) return;
        // Several groups or many living enemies can share one definition; the first sighting wins
        // and the rest are dropped.
        if (std::find(r.threatSeen.begin(), r.threatSeen.end(), def->ID) != r.threatSeen.end()) return;
        r.threatSeen.push_back(def->ID);
        r.threatIDs.push_back(def->ID);
    };
    for (int64_t i = 0; i < wd.waveMgr.activeCount; ++i)
        for (const WaveSpawn& g : wd.waveMgr.active[size_t(i)].Def.Spawns) consider(data::GetEnemy(g.EnemyID));
    // Living enemies count as well as spawn lists, because a wave leaves the active list once its
    // last unit is released, while its enemies may still be on the field.
    for (const Enemy* e : world.enemies)
        if (!e->Dead) consider(e->Def);
    insertionSort(r.threatIDs, threatBefore);
    for (std::string_view id : r.threatIDs) {
        const data::EnemyDef* def = data::GetEnemy(id);
        const data::EnemyIntroDef* intro = data::GetEnemyIntro(id);
        if (def == nullptr || intro == nullptr || !intro->ShowInRoster) continue;
        r.activeThreatIcons.push_back({def->ID, def->Shape, def->Color, def->GlowColor, intro->RosterLabel, 0});
    }
    r.threatDetailsDirty = true;
    rebuildCurrentWaveComp(world, wd);
}

// Sums the planned spawns of the live waves, not the survivors, so draining a slot changes nothing
// here until its wave drops out.
void rebuildCurrentWaveComp(World& world, const sceneWaveDirector& wd) {
    threatRosterState& r = world.enemySide.roster;
    std::array<wavePipDisplay, 6> live{};
    const int64_t n = loadWavePipDisplaySlots(world, live);
    const auto waves = int64_t(wd.waves.size());
    if (r.waveCompSigValid && r.waveCompSigCount == n && r.waveCompSigWaves == waves) {
        bool same = true;
        // Slots arrive sorted by wave number, so comparing position by position is enough.
        for (int64_t i = 0; i < n && same; ++i) same = r.waveCompSig[size_t(i)] == live[size_t(i)].Wave;
        if (same) return;
    }
    r.waveCompSigValid = true;
    r.waveCompSigCount = n;
    r.waveCompSigWaves = waves;
    for (int64_t i = 0; i < n; ++i) r.waveCompSig[size_t(i)] = live[size_t(i)].Wave;
    r.currentWaveComp.clear();
    r.currentWaveMap.clear();
    for (int64_t i = 0; i < n; ++i) {
        auto [def, ok] = waveDefForPreview(world, wd, live[size_t(i)].Wave);
        if (!ok || def == nullptr) continue;
        for (const WaveSpawn& g : def->Spawns) {
            if (g.Count <= 0) continue;
            const data::EnemyDef* ed = data::GetEnemy(g.EnemyID);
            if (ed == nullptr) continue;  // ids are kept as the table's own strings
            auto it = std::find_if(r.currentWaveMap.begin(), r.currentWaveMap.end(),
                                   [&](const auto& m) { return m.first == ed->ID; });
            // Groups of the same enemy merge into one row: groups of 5 and 8 show as 13.
            if (it != r.currentWaveMap.end()) {
                it->second += g.Count;
            } else {
                r.currentWaveMap.emplace_back(ed->ID, g.Count);
            }
        }
    }
    if (r.currentWaveMap.empty()) return;
    // Count descending, then display name, then id: independent of the map's order.
    insertionSort(r.currentWaveMap, [](const auto& a, const auto& b) {
        if (a.second != b.second) return a.second > b.second;
        const data::EnemyDef* da = data::GetEnemy(a.first);
        const data::EnemyDef* db = data::GetEnemy(b.first);
        // Both lookups succeed because an id enters the map only after GetEnemy found it.
        if (da->Name != db->Name) return da->Name < db->Name;
        return a.first < b.first;
    });
    for (const auto& [id, count] : r.currentWaveMap) {
        const data::EnemyDef* d = data::GetEnemy(id);
        r.currentWaveComp.push_back({d->Name, count, d->Shape, d->Color, d->GlowColor, d->IsFlying, d->ShieldHealth > 0});
    }
}

}  // namespace hw::gameplay
