#pragma once

// The enemy and tower definition index tables: both peers build them the
// same way from the same content, so an index in a state frame means the same
// definition on both sides.

#include <cstdint>
#include <optional>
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

// The index a definition travels as; none when the table lacks its id.
std::optional<uint16_t> IndexOf(const EnemyDefTable& t, const data::EnemyDef* d);
std::optional<uint8_t> IndexOf(const TowerDefTable& t, const data::TowerDef* d);
// The definition an index names; null past the table's end or for an id the
// content lacks.
const data::EnemyDef* DefAt(const EnemyDefTable& t, size_t index);
const data::TowerDef* DefAt(const TowerDefTable& t, size_t index);

}  // namespace hw::multiplayer
