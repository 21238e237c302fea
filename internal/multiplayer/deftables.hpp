#pragma once

// The enemy and tower definition index tables: both peers build them the
// same way from the same content, so an index in a state frame means the same
// definition on both sides.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "internal/data/enemies.hpp"
#include "internal/data/towers.hpp"

namespace hw::multiplayer {

struct EnemyDefTable {
    std::vector<const data::EnemyDef*> Defs;
    std::unordered_map<std::string, uint16_t> Index;
    std::vector<std::string> IDs;  // the ids in index order
};

struct TowerDefTable {
    std::vector<const data::TowerDef*> Defs;
    std::unordered_map<std::string, uint8_t> Index;
    std::vector<std::string> IDs;
};

// Every enemy kind of the content, in its own order.
const std::vector<std::string>& EnemyKindIDs();

EnemyDefTable BuildEnemyDefTable();
TowerDefTable BuildTowerDefTable();

}  // namespace hw::multiplayer
