/*
 * Builds the label texts and lookup tables once, so that later readers need not format strings.
 * InitPackage runs build a single time over the one shared store, and tables hands out that store
 * read-only. InitPackage must have returned before tables is read, since tables neither fills the
 * store nor waits for it.
 */
#include "internal/scenes/gameplay/world/startup_tables.hpp"

#include <algorithm>
#include <cctype>
#include <mutex>

#include "internal/data/enemies.hpp"
#include "internal/data/factions.hpp"
#include "internal/data/levels.hpp"
#include "internal/data/synergies.hpp"
#include "internal/data/towers.hpp"
#include "internal/maze/maps.hpp"

namespace hw::gameplay {

// The order matters: build records each position in threatRosterOrder, so "boss" is 0 and "bomber"
// is 15.
const std::array<const char*, 16> threatRosterKinds{"boss",  "flying",  "harrier", "commander", "warden", "mender",
                                                    "carrier", "relay", "shade",   "phantom",   "mirage", "corruptor",
                                                    "leech", "bulwark", "hive",    "bomber"};

namespace {

startupTables& store() {
    static startupTables t;
    return t;
}

const char* heatBand(int heat) {
    static const char* const bands[] = {"COOL", "WARM", "RISING", "HOT", "CRITICAL", "MELTDOWN", "REDLINE"};
    // Heat 0 has a band to itself and each later band spans five steps: 7 gives (7 - 1) / 5 + 1 =
    // 2, "RISING". Heat must lie in 0 to 30, as 31 would index past the seven names.
    int band = heat == 0 ? 0 : (heat - 1) / 5 + 1;
    return bands[band];
}

void build() {
    startupTables& t = store();
    t.crescendoHealBarkKeys["yes"] = {"crescendo_heal_yes_0", "crescendo_heal_yes_1", "crescendo_heal_yes_2"};
    t.crescendoHealBarkKeys["no"] = {"crescendo_heal_no_0", "crescendo_heal_no_1", "crescendo_heal_no_2"};

    size_t kinds = data::EnemyDefs().size();
    t.plusCounts.reserve(kinds + 1);
    // The empty entry at 0 lets the count itself be the index, so plusCounts[3] is "+3".
    t.plusCounts.emplace_back();
    for (size_t i = 1; i <= kinds; ++i) t.plusCounts.push_back("+" + std::to_string(i));

    for (int i = 0; i <= 30; ++i) {
        t.heatLabels[size_t(i)] = "HEAT " + std::to_string(i) + "/30";
        t.heatLabelsWithBand[size_t(i)] = t.heatLabels[size_t(i)] + " // " + heatBand(i);
    }

    for (const char* kind : threatRosterKinds) {
        // A kind without an intro gets no entry, so a lookup has to allow for a missing key.
        if (const data::EnemyIntroDef* intro = data::GetEnemyIntro(kind))
            t.rosterCounterTexts[kind] = "Counter: " + intro->RosterCounter;
    }
    for (const auto& [id, def] : data::EnemyDefs()) {
        std::string name = def->Name.empty() ? id : def->Name;
        // The cast matters because std::tolower is undefined for negative values, which a plain
        // char may hold.
        for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
        t.lowerEnemyNames[id] = name;
    }

    int64_t levels = int64_t(data::Levels().size());
    t.stageLabels.emplace_back();
    // Labels run one past the number of levels, so the number after the last level still has a
    // text.
    for (int64_t i = 1; i <= levels + 1; ++i) t.stageLabels.push_back("STAGE " + std::to_string(i));
    t.mazeLabels.emplace_back();
    const auto mazeMaps = int64_t(maze::MazeMaps().size());
    for (int64_t i = 1; i <= mazeMaps + 1; ++i) t.mazeLabels.push_back("MAZE " + std::to_string(i));

    static const char* const stars[] = {" *", " **", " ***", " ****"};
    for (const auto& [id, def] : data::TowerDefs()) {
        // The level in the key counts from 0, so level 0 shows one star and level 3 shows four.
        for (int lv = 0; lv < 4; ++lv) t.starredTowerNames[{def->Name, lv}] = def->Name + stars[lv];
    }

    t.synergyFigures = synergyTableCapacityFigures();
    t.zeroDigest.assign(64, '0');
    for (int i = 0; i <= 100; ++i) t.percentLabels[size_t(i)] = std::to_string(i) + "%";
    for (size_t i = 0; i < threatRosterKinds.size(); ++i) t.threatRosterOrder[threatRosterKinds[i]] = int(i);

    // Truncation of the rounding error gives 50, 33 and 16 for bars 12 to 14.
    for (int i = 0; i < 16; ++i) {
        double k = double(i) / 15;
        // The first channel falls from 255 to 0 across the bars while the second rises from 0 to
        // 255.
        t.equalizerBarColors[size_t(i)] = {uint8_t((1 - k) * 255), uint8_t(k * 255), 255, 255};
    }
}

}  // namespace

synergyCapacityFigures synergyTableCapacityFigures() {
    synergyCapacityFigures f;
    const auto& defs = data::SynergyDefs();
    f.Definitions = int64_t(defs.size());
    // Finds the most times one tower type repeats within a single definition: types A, A, B give
    // 2.
    for (const data::SynergyDef* d : defs)
        for (const auto& type : d->TowerTypes)
            f.MaxTypeMultiplicity = std::max<int64_t>(
                f.MaxTypeMultiplicity, int64_t(std::count(d->TowerTypes.begin(), d->TowerTypes.end(), type)));
    return f;
}

void InitPackage() {
    static std::once_flag once;
    // Callers arriving together wait here until the first has finished building.
    std::call_once(once, [] { build(); });
}

const startupTables& tables() { return store(); }

}  // namespace hw::gameplay
