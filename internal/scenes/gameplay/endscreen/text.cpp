// The end screen's texts: every figure it shows is formatted once, when the
// encounter settles, into a key-to-text cache that drawing only looks up.

#include <cmath>
#include <cstdio>

#include "internal/data/enemies.hpp"
#include "internal/data/levels.hpp"
#include "internal/data/narrative.hpp"
#include "internal/data/towers.hpp"
#include "internal/data/waves.hpp"
#include "internal/maze/maps.hpp"
#include "internal/rogue/encounter/encounter_config.hpp"
#include "internal/scenes/gameplay/endscreen/format.hpp"
#include "internal/scenes/gameplay/endscreen/room.hpp"
#include "internal/scenes/gameplay/world/world.hpp"
#include "internal/scenes/gameplay/parts/host_services.hpp"
#include "internal/scenes/gameplay/parts/shell_state.hpp"
#include "internal/scenes/gameplay/parts/mode_states.hpp"
#include "internal/scenes/gameplay/parts/presentation.hpp"
#include "internal/scenes/gameplay/waves/director.hpp"
#include "internal/scenes/gameplay/rogue/entry.hpp"
#include "internal/scenes/gameplay/parts/text_numbers.hpp"
#include "internal/scenes/gameplay/towers/tower.hpp"

namespace hw::gameplay {

namespace {

// snprintf returns the length the full text would need, not what it wrote, so the append is capped
// at the 63 characters b can hold. A huge value is cut short instead of being read past the
// buffer, and an encoding error (a negative n) appends nothing.
void appendFixed1(std::string& out, double v) {
    char b[64];
    int n = std::snprintf(b, sizeof b, "%.1f", v);
    if (n > 0) out.append(b, std::min(size_t(n), sizeof b - 1));
}

}  // namespace

// Fractions of a second are cut, not rounded, and a negative duration reads 00:00. Minutes never
// roll over into hours: 3,725 seconds reads 62:05.
void appendEndScreenDuration(std::string& out, std::chrono::nanoseconds d) {
    int64_t total = std::chrono::duration_cast<std::chrono::seconds>(d).count();
    if (total < 0) total = 0;
    int64_t m = total / 60, s = total % 60;
    if (m < 10) out += '0';
    appendInt(out, m);
    out += ':';
    if (s < 10) out += '0';
    appendInt(out, s);
}

std::string formatDuration(std::chrono::nanoseconds d) {
    std::string s;
    appendEndScreenDuration(s, d);
    return s;
}

// The suffix is picked from the unrounded value, then the text is rounded: 1,500 reads 1.5K, while
// 999.6 misses the K branch and reads 1000. Negative values fall through to the last branch and
// never get a suffix.
void appendLargeNumber(std::string& out, double v) {
    // Below a million the value stays in thousands: 999,999 reads 1000.0K.
    if (v >= 1e6) {
        appendFixed1(out, v / 1e6);
        out += 'M';
    } else if (v >= 1e3) {
        appendFixed1(out, v / 1e3);
        out += 'K';
    } else {
        char b[64];
        int n = std::snprintf(b, sizeof b, "%.0f", v);
        if (n > 0) out.append(b, std::min(size_t(n), sizeof b - 1));
    }
}

std::string formatLargeNumber(double v) {
    std::string s;
    appendLargeNumber(s, v);
    return s;
}

// A missing key and an unbuilt cache both give an empty view, so the caller cannot tell them from
// a blank text. The view points into the cache's own string and dies with the next
// buildEndScreenTextCache, which clears the map.
std::string_view endScreenText(endOfLevelRoomView room, std::string_view key) {
    const endScreenState& e = room.endOfLevel().endScreen;
    if (!e.hasTextCache) return {};
    auto it = e.cachedText.find(key);
    return it == e.cachedText.end() ? std::string_view() : std::string_view(it->second);
}

// A key over 96 characters returns empty rather than being truncated, since a cut key could match
// another row. The local buffer only has to live through the lookup; the returned view points into
// the cache.
std::string_view endScreenRowText(endOfLevelRoomView room, std::string_view prefix, std::string_view suffix) {
    // Composed in a fixed buffer: a row key costs no allocation.
    char key[96];
    if (prefix.size() + suffix.size() > sizeof key) return {};
    std::copy(prefix.begin(), prefix.end(), key);
    std::copy(suffix.begin(), suffix.end(), key + prefix.size());
    return endScreenText(room, {key, prefix.size() + suffix.size()});
}

// Rebuilds the cache from nothing, so no key of an earlier build lingers. Kills, damage, score and
// leaks come from the frozen figures once statsFinalized is set and from the live world before
// that. The other final lists are read either way, so they have to be filled before this runs for
// their rows to appear.
void buildEndScreenTextCache(endOfLevelRoom room) {
    World& w = room.world();
    const sceneWaveDirector& wd = room.waves();
    sceneModeStates& m = room.modes();
    sceneEndOfLevelState& end = room.endOfLevel();
    endScreenState& e = end.endScreen;
    auto& c = e.cachedText;
    c.clear();
    e.hasTextCache = true;
    const bool fin = e.statsFinalized;
    const int64_t kills = fin ? e.finalEnemiesKilled : w.enemiesKilled;
    const double damage = endScreenShownDamage(fin ? e.finalDamageDealt : w.totalDamageDealt.load(),
                                               fin ? e.finalTowerTypeStats : room.getTowerStatsByType());
    const int64_t sc = fin ? e.finalScore : w.score;
    std::string v;
    // A key put twice keeps the later text.
    auto put = [&](std::string key, std::string text) { c.insert_or_assign(std::move(key), std::move(text)); };
    auto num = [](int64_t n) {
        std::string s;
        appendInt(s, n);
        return s;
    };
    auto large = [](double d) { return formatLargeNumber(d); };

    put("enemies_killed", num(kills));
    put("damage_dealt", large(damage));
    put("duration", formatDuration(end.levelElapsedTime));
    // Lives below zero count as zero, so overkill does not inflate the loss: 20 starting lives and
    // -3 left reads 20, not 23.
    put("lives_lost", num(w.startingLives - std::max<int64_t>(0, w.lives)));
    put("score", num(sc));
    put("wave_num", num(wd.waveMgr.WaveNumber));
    put("total_waves", num(int64_t(wd.waves.size())));
    put("wave_slash", num(wd.waveMgr.WaveNumber) + "/" + num(int64_t(wd.waves.size())));
    put("total_towers", num(e.finalTotalTowers));
    put("fully_upgraded", num(e.finalFullyUpgraded));
    put("next_level", num(w.levelNum + 1));
    // ARIA's post-battle line after a campaign defeat.
    if (w.gameMode == ModeCampaign && e.defeatDelayTimer > 0)
        if (const data::Transmission* t = data::GetDefeatText(w.levelNum)) put("aria_defeat", std::string(t->Text));
    // With nothing awarded the key stays absent, and a lookup then yields an empty text rather
    // than a 0.
    if (end.crystalsAwarded > 0) put("crystals", num(end.crystalsAwarded));
    if (w.gameMode == ModeRoguelike) {
        put("rogue_credits", num(rogueEncounterDisplayedCreditsEarned(room)));
        put("rogue_score", num(sc));
        put("rogue_kills", num(kills));
        put("rogue_hero_xp", num(m.rogue.heroXP));
    }
    if (w.gameMode == ModeGauntlet && m.gauntletDef) {
        // The stored index starts at 0 and the shown one at 1: index 2 of 5 levels reads 3/5.
        const std::string pos = num(m.gauntletLevelIndex + 1), of = num(int64_t(m.gauntletDef->Levels.size()));
        put("gauntlet_mode", "GAUNTLET: " + m.gauntletDef->Name + " (" + pos + "/" + of + ")");
        put("gauntlet_tag", "GAUNTLET " + pos + "/" + of);
    }
    if (w.gameMode == ModeDaily && w.rules.waveSeed != 0) {
        put("seed_str", "Seed: " + num(w.rules.waveSeed));
        put("seed_str_copy", "Seed: " + num(w.rules.waveSeed) + "  [C to copy]");
    }
    const auto& types = e.finalTowerTypeStats;
    if (!types.empty()) {
        int64_t tk = 0, tc = 0;
        double td = 0;
        for (const TowerTypeStats& t : types) tk += t.TotalKills, tc += t.Count, td += t.TotalDamage;
        put("tower_types", num(int64_t(types.size())));
        put("total_kills", num(tk));
        put("total_count", num(tc));
        put("total_dmg", large(td));
        // The share is that of the first row, so it is the leader's only while finalTowerTypeStats
        // is sorted by damage. With 450 of 1,200 damage it is 37.5, rounded to 38% OUTPUT; no
        // damage at all gives 0 instead of a division by zero.
        double share = td > 0 ? std::round(types[0].TotalDamage / td * 100) : 0;
        put("top_share", num(int64_t(share)) + "% OUTPUT");
        put("top_kills", num(types[0].TotalKills));
        put("top_count", num(types[0].Count));
        put("top_dmg", large(types[0].TotalDamage));
    }
    const auto& leaks = fin ? e.finalCoreZizidues : w.coreZizidues;
    if (!leaks.empty()) {
        // The last entry of the list is taken as the fatal one, so leaks must stay in the order
        // they happened.
        const coreZizidu& z = leaks.back();
        const std::string tail = std::string(z.Name) + " (W" + num(z.Wave) + ")";
        put("kill_blow", "KILLING BLOW: " + tail);
        put("kill_blow_final", "FINAL: " + tail);
    }
    // The number of the next level. Past the last level the preview texts are not put, and the
    // icon list is emptied below.
    const int64_t J = w.levelNum + 1;
    if (J <= data::TotalLevels()) {
        const data::LevelDef& L = data::GetLevel(J);
        v = "WAVES: " + num(data::TotalWaves(J)) + "   |   DIFFICULTY: ";
        appendFixed1(v, L.DifficultyMult);
        put("preview_stats", v + "x");
        put("preview_name", "STAGE " + num(J) + ": " + L.Name);
        put("preview_name_maze", "MAZE " + num(J) + ": " + L.Name);
        // The icons' definitions (a missing one keeps its slot) and the count
        // of those that do not fit, for every count that can be shown.
        const std::vector<data::EnemyID> types = data::GetLevelEnemyTypes(J);
        e.previewEnemies.clear();
        for (const data::EnemyID& id : types) {
            // Once capacities are frozen the list may not reallocate, so icons beyond the reserved
            // room are left out. The clear above keeps that room.
            if (w.capacityFrozen && e.previewEnemies.size() >= e.previewEnemies.capacity()) break;
            e.previewEnemies.push_back(data::GetEnemy(id));
        }
        const int64_t n = int64_t(e.previewEnemies.size());
        // k is how many icons are drawn. With 5 enemies the keys 1 to 4 read +4, +3, +2 and +1;
        // there is no key for 5, as nothing is hidden then.
        for (int64_t k = 1; k < n; ++k) put("preview_more_" + num(k), "+" + num(n - k));
    } else {
        e.previewEnemies.clear();
    }
    if (const maze::MazeMapDef* next = maze::MazeMapByID(J)) {
        put("maze_preview_stats",
            "WAVES: " + num(next->Waves) + "   |   " + num(next->Cols) + "x" + num(next->Rows) + " GRID");
        put("maze_preview_name", "MAZE " + num(J) + ": " + next->Name);
    }
    // Both labels are made for any J, even past the last level, so their presence does not mean a
    // next stage exists.
    put("next_stage_btn", "STAGE " + num(J));
    put("next_maze_btn", "MAZE " + num(J));

    // Row keys: a prefix per row, the suffixes below.
    auto prefixes = [&](std::vector<std::string>& list, std::string_view head, size_t n) {
        // For the head sy_ and two rows this gives sy_0_ and sy_1_. Keeping the prefixes lets
        // drawing join one with a suffix through endScreenRowText without formatting a number.
        list.clear();
        for (size_t i = 0; i < n; ++i) list.push_back(std::string(head) + num(int64_t(i)) + "_");
    };
    prefixes(e.syPrefixes, "sy_", e.finalSynergyProgress.size());
    for (size_t i = 0; i < e.finalSynergyProgress.size(); ++i) {
        const endSynergyProgress& s = e.finalSynergyProgress[i];
        const std::string& p = e.syPrefixes[i];
        put(p + "name", std::string(s.Name));
        put(p + "xp", "+" + num(s.XPDelta) + " XP");
        // An unlock outranks a level change, so a row that gained both shows only SYNERGY+.
        // Otherwise levels 2 to 4 read LV 2 TO 4, and an unchanged level is shown alone.
        if (s.PlusUnlocked) put(p + "level", "SYNERGY+");
        else if (s.LevelAfter > s.LevelBefore) put(p + "level", "LV " + num(s.LevelBefore) + " TO " + num(s.LevelAfter));
        else put(p + "level", "LV " + num(s.LevelAfter));
    }
    prefixes(e.tsPrefixes, "ts_", types.size());
    for (size_t i = 0; i < types.size(); ++i) {
        const std::string& p = e.tsPrefixes[i];
        put(p + "kills", num(types[i].TotalKills));
        put(p + "kills_sfx", num(types[i].TotalKills) + " kills");
        put(p + "dmg", large(types[i].TotalDamage));
    }
    const auto& zs = e.finalZiziduStats;
    prefixes(e.bsPrefixes, "bs_", zs.size());
    prefixes(e.bwPrefixes, "bw_", zs.size());
    for (size_t k = 0; k < zs.size(); ++k) {
        put(e.bsPrefixes[k] + "count", num(zs[k].Count));
        put(e.bsPrefixes[k] + "xcount", "x" + num(zs[k].Count));
        // The bounds start crossed, so an enemy without a matching leak leaves lo above hi and
        // gets no waves text. Leaks in waves 7, 3 and 9 read W3-9; a single wave reads W3.
        int64_t lo = INT64_MAX, hi = INT64_MIN;
        for (const coreZizidu& z : leaks)
            if (z.EnemyID == zs[k].EnemyID) lo = std::min(lo, z.Wave), hi = std::max(hi, z.Wave);
        if (lo <= hi) put(e.bwPrefixes[k] + "waves", lo != hi ? "W" + num(lo) + "-" + num(hi) : "W" + num(lo));
    }
    // At least one second, so the damage per second below neither divides by zero nor explodes
    // right after the start.
    const double secs = std::max(1.0, room.elapsedSeconds());
    prefixes(e.twPrefixes, "tw_", e.sortedTowers.size());
    for (size_t l = 0; l < e.sortedTowers.size(); ++l) {
        const Tower* t = e.sortedTowers[l];
        const std::string& p = e.twPrefixes[l];
        double d = t->TotalDamage;
        int64_t k = t->TotalKills;
        // After finalizing, the frozen figures with the same instance ID replace the tower's live
        // ones; a tower without such a row keeps its live figures.
        for (const finalTowerStat& f : e.finalTowerStats)
            if (fin && f.InstanceID == t->ID) d = f.Damage, k = f.Kills;
        put(p + "lv", "LV" + num(t->Level));
        put(p + "dmg", large(d));
        put(p + "kills", num(k));
        put(p + "dps", large(d / secs));
    }
    const auto& order = data::TowerOrder();
    for (size_t k = 0; k < order.size(); ++k) {
        // finalTowerCounts is indexed by the same fixed order as TowerOrder, so k must mean the
        // same type in both.
        int64_t n = e.finalTowerCounts.atIndex(k);
        const data::TowerDef* d = data::GetTower(order[k]);
        if (n != 0 && d != nullptr) put("bar_" + std::string(order[k]), num(n) + "  " + d->Name);
    }
}

int64_t rogueEncounterDisplayedCreditsEarned(endOfLevelRoomView room) {
    const auto& cfg = room.modes().rogue.encounterCfg;
    if (room.world().gameMode != ModeRoguelike || !cfg) return 0;
    int64_t n = rogueEncounterBaseCredits(room.world(), room.modes(), room.endOfLevel());
    // Bonus and contract are paid on victory only. With a base of 40, a bonus of 15 and a contract
    // of 25, a win shows 80 and a loss 40.
    if (endScreenVictory(room)) {
        n += cfg->CombatPayBonus;
        if (cfg->Contract) n += cfg->Contract->RewardCredits;
    }
    return n;
}

}  // namespace hw::gameplay
