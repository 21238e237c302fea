/*
 * Picks the theme a generated level is built from, then answers which factions, enemies and
 * support enemies that theme lets in at that level. One store holds ten base themes and a table of
 * levels with an assigned theme; initLevelThemes fills both and has to run before the lookups,
 * which find empty tables until then. LevelThemeForLevel changes a copy of a base theme, so the
 * store keeps its rows as they were loaded. The query functions take that copy as a parameter and
 * build on each other, from the faction test to the enemy test to the lists.
 */
#include "internal/data/themes.hpp"

#include <algorithm>

#include "internal/data/levels_startup.hpp"
#include "internal/data/rng.hpp"

namespace hw::data {

namespace {

using Groups = std::vector<std::vector<EnemyID>>;

// The keys of assignments are level numbers and its values are keys into themes, so a theme
// assigned here needs a row there.
struct themeStore {
    std::map<LevelThemeID, LevelThemeDef> themes;
    std::map<int64_t, LevelThemeID> assignments;
};

// Built on the first call, so it can be reached during static initialisation whatever the order of
// the source files.
themeStore& store() {
    static themeStore s;
    return s;
}

// These three are kept out of the ordinary pool and offered by themeSupportChoices instead, which
// spells out the same names; a new support enemy has to go into both lists.
bool isSupport(std::string_view e) { return e == "commander" || e == "warden" || e == "mender"; }

// An unknown ID gives a default theme with no allowed factions. No error is raised: each enemy
// check against it fails and the pools come out empty.
LevelThemeDef baseTheme(LevelThemeID id) {
    const auto& m = store().themes;
    auto it = m.find(id);
    return it == m.end() ? LevelThemeDef{} : it->second;
}

// Moves one entry per level from first on and wraps at the end: in the cycle that starts at 21,
// level 27 gives 6 % 5 = 1 and so theme 7. The cycle must not be empty, because its size is the
// divisor.
LevelThemeID themeFromCycle(int64_t level, int64_t first, const std::vector<LevelThemeID>& cycle) {
    int64_t i = (level - first) % static_cast<int64_t>(cycle.size());
    // A C++ remainder takes the sign of the dividend, so a level below first would give a negative
    // index. With first 16 and five entries, level 14 gives -2, which becomes 3.
    if (i < 0) i += static_cast<int64_t>(cycle.size());
    return cycle[static_cast<size_t>(i)];
}

// Each band starts its own cycle, so its first level must be one more than the limit on the line
// above. Levels that get their theme elsewhere still use up a place: level 18 takes the third
// entry, theme 2, although 16 and 17 are assigned.
LevelThemeID cycleTheme(int64_t level) {
    if (level <= 20) return themeFromCycle(level, 16, {1, 3, 2, 6, 4});
    if (level <= 27) return themeFromCycle(level, 21, {2, 7, 1, 3, 4});
    if (level <= 33) return themeFromCycle(level, 28, {5, 3, 2, 1, 7});
    if (level <= 41) return themeFromCycle(level, 34, {5, 6, 4, 3, 1});
    if (level <= 49) return themeFromCycle(level, 42, {8, 9, 4, 7, 5, 3});
    if (level <= 59) return themeFromCycle(level, 50, {9, 8, 5, 4, 3});
    return themeFromCycle(level, 60, {8, 9, 5, 7, 4});
}

// Gives just the groups; the theme itself comes from the assignments table, and the level number
// is all that ties the two together. An assigned level without a case, such as 45 or 50, gets no
// groups.
Groups assignedSignatureGroups(int64_t level) {
    switch (level) {
        case 16: return {{"harrier", "flying"}, {"commander", "basic", "fast"}};
        case 17: return {{"warden", "tank", "shielded"}};
        case 19: return {{"mender", "tank", "basic"}};
        case 21: return {{"carrier", "flying"}};
        case 26: return {{"relay", "flying", "harrier"}, {"relay", "carrier"}};
        case 28: return {{"shade", "fast"}};
        case 34: return {{"phantom", "basic", "fast"}};
        case 35: return {{"mirage", "flying", "harrier"}};
        case 38: return {{"corruptor", "shielded", "tank"}};
        case 40: return {{"leech", "fast", "basic"}};
        case 44: return {{"hive", "flying"}, {"hive", "carrier"}, {"hive", "flying", "carrier"}, {"hive", "bulwark"}};
        case 46: return {{"bomber", "relay", "shielded", "harrier"}};
        case 60: return {{"bulwark", "relay", "tank"}, {"flying", "harrier", "shielded"}, {"carrier", "bomber", "fast"}};
    }
    return {};
}

LevelThemeDef convergenceTheme(int64_t level) {
    // Theme 10 allows all seven factions, and no case narrows that. Its mix of 3 is lowered to 2
    // for levels 71 and 72.
    LevelThemeDef t = baseTheme(10);
    switch (level) {
        case 71:
            t.Name = "Convergence I: Pressure";
            t.MaxFactionMix = 2;
            t.SignatureGroups = {{"basic", "fast", "swarm"},   {"tank", "shielded"},
                                 {"commander", "warden"},      {"flying", "harrier"},
                                 {"carrier", "relay"},         {"shade", "phantom"},
                                 {"mender", "leech", "corruptor"}, {"bomber", "bulwark", "mirage", "hive"}};
            break;
        case 72:
            t.Name = "Convergence II: Sabotage";
            t.MaxFactionMix = 2;
            t.SignatureGroups = {{"shade", "phantom", "corruptor", "leech"}, {"flying", "mirage", "harrier"},
                                 {"carrier", "relay"},                       {"tank", "shielded"},
                                 {"basic", "fast", "swarm", "spawner"},      {"commander", "warden", "mender"},
                                 {"bulwark", "bomber", "hive"}};
            break;
        case 73:
            t.Name = "Convergence III: Siege";
            t.MaxFactionMix = 3;
            t.SignatureGroups = {{"tank", "shielded", "bulwark"}, {"carrier", "relay", "bomber", "hive"},
                                 {"flying", "harrier"},           {"basic", "fast", "commander"},
                                 {"swarm", "spawner"},            {"mender", "warden"},
                                 {"shade", "phantom", "mirage"},  {"corruptor", "leech"}};
            break;
        case 74:
            t.Name = "Convergence IV: Crossfire";
            t.MaxFactionMix = 3;
            t.SignatureGroups = {{"carrier", "bulwark", "relay", "bomber", "hive"}, {"flying", "harrier", "mirage"},
                                 {"tank", "shielded", "warden"},                    {"basic", "fast", "commander"},
                                 {"swarm", "spawner"},                              {"shade", "phantom"},
                                 {"corruptor", "leech", "mender"}};
            break;
        default:  // 75 keeps the base name and mix
            t.SignatureGroups = {{"basic", "fast"},
                                 {"swarm", "spawner"},
                                 {"tank", "shielded"},
                                 {"commander", "warden", "mender"},
                                 {"corruptor", "leech"},
                                 {"shade", "phantom"},
                                 {"flying", "harrier", "mirage"},
                                 {"carrier", "relay", "bulwark", "bomber", "hive"}};
            break;
    }
    return t;
}

}  // namespace

const std::map<LevelThemeID, LevelThemeDef>& LevelThemes() { return store().themes; }

// A level without a case gets theme 8 as it stands, with factions 6, 7, 1 and 3 and a mix of 2.
LevelThemeDef mostlyAirThemeForLevel(int64_t level) {
    LevelThemeDef t = baseTheme(8);
    switch (level) {
        case 29:
            t.Name = "Air Supremacy: Tracking";
            // Level 29 keeps faction 3 beside the two that the later cases allow, but with a mix
            // of 1 where they have 2.
            t.AllowedFactions = {6, 7, 3};
            t.MaxFactionMix = 1;
            t.SignatureGroups = {{"flying", "harrier"}, {"flying", "harrier", "relay"}, {"carrier", "flying"},
                                 {"shielded", "tank"}};
            break;
        case 42:
            t.Name = "Air Supremacy: Shield Wall";
            t.AllowedFactions = {6, 7};
            t.MaxFactionMix = 2;
            t.SignatureGroups = {{"bulwark", "flying", "relay"}, {"carrier", "bulwark", "flying"},
                                 {"shielded", "tank", "relay"}, {"harrier", "mirage"}};
            break;
        case 55:
            t.Name = "Air Supremacy: Bombing Run";
            t.AllowedFactions = {6, 7};
            t.MaxFactionMix = 2;
            t.SignatureGroups = {{"harrier", "flying", "relay"}, {"bomber", "relay", "harrier"},
                                 {"carrier", "bomber", "flying"}, {"shielded", "tank"}, {"mirage", "harrier"}};
            break;
        case 68:
            t.Name = "Air Supremacy: Phase Net";
            t.AllowedFactions = {6, 7};
            t.MaxFactionMix = 2;
            t.SignatureGroups = {{"mirage", "harrier", "flying"}, {"relay", "mirage", "harrier"},
                                 {"carrier", "bulwark", "bomber"}, {"shielded", "tank", "warden"}};
            break;
    }
    return t;
}

LevelThemeDef LevelThemeForLevel(int64_t level) {
    // The order of the tests sets the priority: convergence, then air, then the assigned theme,
    // and the cycle for what is left.
    if (level >= 71 && level <= 74) return convergenceTheme(level);
    // Between 29 and 70 the remainder is 3 at 29, 42, 55 and 68, the four levels with a case in
    // mostlyAirThemeForLevel. The lower bound keeps out 16, which also leaves 3 but has an
    // assigned theme.
    if (level >= 29 && level <= 70 && level % 13 == 3) return mostlyAirThemeForLevel(level);
    if (level == 75) return convergenceTheme(75);
    const auto& a = store().assignments;
    if (auto it = a.find(level); it != a.end()) {
        LevelThemeDef t = baseTheme(it->second);
        t.SignatureGroups = assignedSignatureGroups(level);
        return t;
    }
    return baseTheme(cycleTheme(level));
}

bool themeAllowsFaction(const LevelThemeDef& theme, FactionID faction) {
    const auto& f = theme.AllowedFactions;
    return std::find(f.begin(), f.end(), faction) != f.end();
}

// An enemy passes from its introduction level on. One without a primary faction is refused
// whatever the theme allows.
bool themeAllowsEnemy(int64_t level, std::string_view enemy, const LevelThemeDef& theme) {
    if (enemyIntroLevel(enemy) > level) return false;
    const auto& m = EnemyPrimaryFactions();
    auto it = m.find(enemy);
    if (it == m.end()) return false;
    return themeAllowsFaction(theme, it->second);
}

bool factionHasThemeWaveRoster(int64_t level, FactionID faction, const LevelThemeDef& theme) {
    auto [primary, secondary] = FactionEnemiesForLevel(faction, level);
    for (const auto& e : primary) {
        // A support enemy doesn't count here, so a faction whose only allowed primary enemy is a
        // commander still needs a secondary one to qualify.
        if (!isSupport(e) && themeAllowsEnemy(level, e, theme)) return true;
    }
    for (const auto& e : secondary) {
        // The check looks up the enemy's own primary faction, not the one passed in, so a
        // secondary enemy counts only if the theme allows the faction it belongs to.
        if (themeAllowsEnemy(level, e, theme)) return true;
    }
    return false;
}

std::vector<FactionID> themedAvailableFactions(int64_t level, const LevelThemeDef& theme) {
    std::vector<FactionID> out;
    for (FactionID f : AvailableFactions(level)) {
        // The second test drops a faction that the theme allows but that has nothing to send at
        // this level. The order of AvailableFactions is kept.
        if (themeAllowsFaction(theme, f) && factionHasThemeWaveRoster(level, f, theme)) out.push_back(f);
    }
    return out;
}

std::vector<EnemyID> themedEnemyPool(int64_t level, const LevelThemeDef& theme) {
    std::vector<EnemyID> out;
    for (const auto& e : introductionOrder()) {
        if (e == "boss" || isSupport(e)) continue;
        if (themeAllowsEnemy(level, e, theme)) out.push_back(e);
    }
    return out;
}

std::vector<EnemyID> themeSupportChoices(int64_t level, const LevelThemeDef& theme) {
    std::vector<EnemyID> out;
    // The order matters, because themedSupportPair picks by index: moving a name changes which
    // pair a level and wave get.
    for (const char* e : {"commander", "warden", "mender"}) {
        if (themeAllowsEnemy(level, e, theme)) out.emplace_back(e);
    }
    return out;
}

std::vector<EnemyID> themedSupportPair(int64_t level, int64_t wave, const LevelThemeDef& theme) {
    auto choices = themeSupportChoices(level, theme);
    int64_t k = static_cast<int64_t>(choices.size());
    // With one choice or none there is no pair to draw, so the result can hold fewer than two
    // enemies. Returning here also keeps Intn from being called with 0.
    if (k <= 1) return choices;
    // The seed depends on the level and wave alone, so repeated calls agree: level 20, wave 5
    // seeds with 122000 + 65 = 122065.
    auto rng = newSeededRNG(6100 * level + 13 * wave);
    int64_t first = rng.Intn(k);
    // The step from first is between 1 and k - 1, so the two always differ without a second try.
    // With three choices, first 2 and a draw of 1 give (2 + 1 + 1) % 3 = 1.
    int64_t second = (first + 1 + rng.Intn(k - 1)) % k;
    return {choices[static_cast<size_t>(first)], choices[static_cast<size_t>(second)]};
}

void initLevelThemes() {
    auto& s = store();
    // The signature groups are empty in each row because they belong to single levels and are set
    // on the copy.
    const LevelThemeDef rows[] = {
        {1, "Ground Pressure", {1, 2}, 1, {}},
        {2, "Brood Surge", {2, 1}, 1, {}},
        {3, "Fortified Line", {3, 1}, 1, {}},
        {4, "Attrition Net", {4, 3}, 1, {}},
        {5, "Shadow Circuit", {5, 4}, 1, {}},
        {6, "Skirmish Air", {6, 1}, 1, {}},
        {7, "Siege Air", {7, 3}, 1, {}},
        {8, "Air Interdiction", {6, 7, 1, 3}, 2, {}},
        {9, "Mixed Arms", {1, 3, 4}, 2, {}},
        {10, "Final Convergence", {1, 2, 3, 4, 5, 6, 7}, 3, {}},
    };
    for (const auto& r : rows) s.themes[r.ID] = r;
    s.assignments = {{16, 6}, {17, 3}, {19, 4}, {21, 7}, {26, 7}, {28, 5}, {34, 5}, {35, 6},
                     {38, 4}, {40, 4}, {44, 7}, {45, 9}, {46, 7}, {50, 9}, {60, 8}, {75, 10}};
}

}  // namespace hw::data
