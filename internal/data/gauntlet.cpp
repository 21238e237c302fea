/*
 * Builds the gauntlet list in two stages: a fixed catalogue of challenges, then a copy cut down to
 * the levels the campaign has. Small helpers make the modifiers, each setting one multiplier on an
 * otherwise default Modifier. AllGauntlets runs the filter against TotalLevels and keeps the
 * result in a function-local static, which GetGauntlet searches by ID. The level count must be
 * final before the first call, because a non-empty result is not rebuilt here.
 */
#include "internal/data/gauntlet.hpp"

#include "internal/data/levels.hpp"

namespace hw::data {

namespace {

Modifier mod(const char* id, const char* name) {
    Modifier m;
    m.ID = id;
    m.Name = name;
    return m;
}

// The strength varies by gauntlet, 1.3 on its own but 1.2 when stacked, while the ID stays the
// same, so the ID alone does not tell the multiplier.
Modifier swift(double speed) {
    Modifier m = mod("fast_enemies", "Swift Assault");
    m.EnemySpeedMult = speed;
    return m;
}
Modifier premium(double cost) {
    Modifier m = mod("expensive_towers", "Premium Parts");
    m.TowerCostMult = cost;
    return m;
}
Modifier fortified() {
    Modifier m = mod("tough_enemies", "Fortified");
    m.EnemyHealthMult = 1.3;
    return m;
}
Modifier ironLives() {
    Modifier m = mod("iron_lives", "Iron Lives");
    m.StartingLivesMult = 0.5;
    return m;
}
Modifier closeQuarters() {
    Modifier m = mod("short_range", "Close Quarters");
    m.TowerRangeMult = 0.75;
    return m;
}

std::vector<GauntletDef>& filtered() {
    static std::vector<GauntletDef> list;
    return list;
}

}  // namespace

const std::vector<GauntletDef>& gauntletCatalogue() {
    // Rows are filled by position: levels, then modifiers, then allowed towers, then stars. The
    // two empty braces look alike, so reordering the fields of GauntletDef would change what they
    // mean.
    static const std::vector<GauntletDef> rows = {
        {"boot_camp", "Boot Camp", "Introduction to gauntlet challenges. Three early levels, no modifiers.", {1, 2, 3}, {}, {}, 1},
        {"speed_demon", "Speed Demon", "Complete five levels with enemies moving 30% faster.", {5, 9, 14, 18, 23},
         {swift(1.3)}, {}, 2},
        {"minimalist_run", "Minimalist Run", "Four levels with tower costs doubled. Efficiency is survival.",
         {4, 11, 19, 27}, {premium(2.0)}, {}, 3},
        {"iron_man", "Iron Man", "Five mid-game levels with halved starting lives.", {15, 25, 35, 45, 50}, {ironLives()},
         {}, 3},
        {"tower_master", "Tower Master", "Four levels using only Pulse, Beam, and Slowing towers.", {8, 16, 24, 32}, {},
         {"pulse", "beam", "slowing"}, 3},
        {"purist_path", "Purist Path", "Five levels with no ARIA abilities. Towers reduced range.", {20, 30, 40, 50, 60},
         {closeQuarters()}, {}, 4},
        {"armored_siege", "Armored Siege", "Four levels against fortified enemies with 30% bonus health.",
         {12, 24, 36, 48}, {fortified()}, {}, 3},
        {"final_stand", "Final Stand", "Three endgame levels with fortified, swift, and premium modifiers stacked.",
         {45, 60, 75}, {fortified(), swift(1.2), premium(1.25)}, {}, 5},
        {"boss_rush", "Boss Rush", "Five bosses, HELIX to OMEGA. Every modifier active. No mercy.", {15, 30, 45, 60, 75},
         {fortified(), swift(1.2), premium(1.25), ironLives()}, {}, 6},
    };
    return rows;
}

// With n = 20, levels {5, 9, 14, 18, 23} become {5, 9, 14, 18}, while {15, 25, 35, 45, 50} keeps
// only 15 and the entry goes. Level order and catalogue order are preserved.
std::vector<GauntletDef> filterGauntlets(const std::vector<GauntletDef>& catalogue, int64_t n) {
    std::vector<GauntletDef> out;
    for (const auto& g : catalogue) {
        std::vector<int64_t> kept;
        for (int64_t l : g.Levels)
            if (l > 0 && l <= n) kept.push_back(l);
        if (kept.size() > 1) {
            // Works on a copy, since the catalogue is const and must keep its full level lists.
            GauntletDef c = g;
            c.Levels = std::move(kept);
            out.push_back(std::move(c));
        }
    }
    return out;
}

const std::vector<GauntletDef>& AllGauntlets() {
    auto& list = filtered();
    // Emptiness doubles as the "not built yet" mark, so a filter result with no entries is
    // computed again on the next call.
    if (list.empty()) list = filterGauntlets(gauntletCatalogue(), TotalLevels());
    return list;
}

// Returns a copy. An ID whose gauntlet was filtered out gives nullopt, just like an unknown one.
std::optional<GauntletDef> GetGauntlet(std::string_view id) {
    for (const auto& g : AllGauntlets())
        if (g.ID == id) return g;
    return std::nullopt;
}

}  // namespace hw::data
