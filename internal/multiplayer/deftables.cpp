/*
 * Turns the content's enemy and tower ids into sorted tables in which an id's position is its
 * index. Each builder sorts its own copy of the ids, then fills the definitions and the reverse
 * map in one pass, so position i means the same id in all three members. IndexOf goes from a
 * definition through its id to the number, and DefAt goes back by position.
 */
#include "internal/multiplayer/deftables.hpp"

#include <algorithm>

namespace hw::multiplayer {

const std::vector<std::string>& EnemyKindIDs() {
    static const std::vector<std::string> ids = {
        "basic",       "fast",       "tank",        "swarm",           "shielded",       "spawner",
        "boss",        "flying",     "harrier",     "commander",       "warden",         "mender",
        "carrier",     "relay",      "shade",       "hive",            "phantom",        "mirage",
        "corruptor",   "leech",      "bulwark",     "bomber",          "boss_helix7",    "boss_titanx",
        "boss_nexusprime", "boss_stormwing", "boss_voidkeeper", "boss_dreadswarm", "boss_omegacore",
        "rogue_protocol"};
    return ids;
}

EnemyDefTable BuildEnemyDefTable() {
    EnemyDefTable t;
    t.IDs = EnemyKindIDs();
    if (std::find(t.IDs.begin(), t.IDs.end(), "rogue_protocol") == t.IDs.end()) t.IDs.emplace_back("rogue_protocol");
    // Sorting makes an index depend on the set of ids and not on the order they are listed in:
    // "basic" comes before "bomber", and "bomber" before "boss".
    std::sort(t.IDs.begin(), t.IDs.end());
    for (size_t i = 0; i < t.IDs.size(); ++i) {
        t.Defs.push_back(data::GetEnemy(t.IDs[i]));
        t.Index.emplace(t.IDs[i], static_cast<uint16_t>(i));
    }
    return t;
}

TowerDefTable BuildTowerDefTable() {
    TowerDefTable t;
    t.IDs = data::TowerOrder();
    std::sort(t.IDs.begin(), t.IDs.end());
    for (size_t i = 0; i < t.IDs.size(); ++i) {
        t.Defs.push_back(data::GetTower(t.IDs[i]));
        // The cast keeps indexes distinct up to 255, so 256 towers is the limit.
        t.Index.emplace(t.IDs[i], static_cast<uint8_t>(i));
    }
    return t;
}

std::optional<uint16_t> IndexOf(const EnemyDefTable& t, const data::EnemyDef* d) {
    if (d == nullptr) return std::nullopt;
    // The lookup goes by ID and not by pointer, so a copy of a definition finds the same index.
    auto it = t.Index.find(d->ID);
    return it == t.Index.end() ? std::nullopt : std::optional<uint16_t>(it->second);
}

std::optional<uint8_t> IndexOf(const TowerDefTable& t, const data::TowerDef* d) {
    if (d == nullptr) return std::nullopt;
    auto it = t.Index.find(d->ID);
    return it == t.Index.end() ? std::nullopt : std::optional<uint8_t>(it->second);
}

const data::EnemyDef* DefAt(const EnemyDefTable& t, size_t index) {
    return index < t.Defs.size() ? t.Defs[index] : nullptr;
}

const data::TowerDef* DefAt(const TowerDefTable& t, size_t index) {
    return index < t.Defs.size() ? t.Defs[index] : nullptr;
}

}  // namespace hw::multiplayer
