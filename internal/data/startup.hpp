#pragma once

// The package's own start-up steps. Only the start-up (init.cpp) and the
// table files call these; everyone else reads through the public look-ups.

#include <span>
#include <string_view>

#include "internal/data/enemies.hpp"
#include "internal/data/evolution.hpp"
#include "internal/data/skills.hpp"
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

// Skill trees: the sixteen tower trees, later the five hero trees.
void addSkillTree(const TowerID& tower, std::span<const SkillDef> rows);
void initTowerSkillTrees();
void initHeroSkillTrees();

// Heroes: narrative records, hero tower records, then the music bands.
void initHeroDefs();
void initHeroTowers();
void initFrequencyBands();

// Boss-free tables, in start-up order.
void initEvolutionRecommendations();
void initMasteryPerks();
void initMasteryPerkCategories();
void initStarUpgrades();
void initEvolutionRegistry();
void initTowerXPPerks();
void initEvolutionPaths();
// Stops the program on a duplicate ID.
void registerEvolutionPath(EvolutionPath p);
void initMasteryChallenges();
void initSynergyDefs();

}  // namespace hw::data
