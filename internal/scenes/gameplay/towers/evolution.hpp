#pragma once

// Evolution paths in an encounter: which equipped paths are in force, and
// the stat bonuses they add to the towers of a formed synergy.

#include <string_view>

namespace hw::data {
struct SynergyDef;
}

namespace hw::gameplay {

struct World;
struct Tower;
struct Enemy;

// Decides the encounter's paths from the synergy rules (built once at entry).
void loadActiveEvolutionPaths(World& s);
// The encounter's paths end with it: the lists are dropped, no path is in force.
void releaseActiveEvolutionPaths(World& s);
// The paths' bonuses of that synergy for one member tower, after its own effects.
void applyEvolutionPathStatBonuses(World& s, Tower* t, const data::SynergyDef* def);
bool evolutionPathActive(const World& s, std::string_view path);

// The splash paths' bonus damage, called by the upgraded splash hook.
void applyBonusDamage(World& s, Enemy* e, Tower* t, double amount);
void applySeepingRounds(World& s, Enemy* e, Tower* t);
void applySiegeProtocol(World& s, Enemy* e, Tower* t);
void applyAPShells(World& s, Enemy* e, Tower* t);
void applyChargedShells(World& s, Enemy* e, Tower* t);
// Every live, vulnerable enemy inside the circle takes the damage once.
void spawnSecondaryBlast(World& s, Tower* t, double x, double y, double radius, double damage);

}  // namespace hw::gameplay
