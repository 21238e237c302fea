#pragma once

// The package's own start-up steps. Only the start-up (init.cpp) and the
// table files call these; everyone else reads through the public look-ups.

#include <string_view>

#include "internal/data/enemies.hpp"
#include "internal/data/towers.hpp"

namespace hw::data {

// Tower table.
void initTowerDefs();
void addTowerDef(TowerDef d);
TowerDef* mutableTower(std::string_view id);

// Enemy table.
void initEnemyDefs();
void addEnemyRef(const EnemyDef* d);

// Boss tables: built before the enemy table, merged into it afterwards
// together with the placeholder "rogue_protocol".
void initCampaignBosses();
void initMazeBosses();
void mergeBossesIntoEnemyTable();

}  // namespace hw::data
