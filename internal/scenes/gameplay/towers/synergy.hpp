#pragma once

// Synergy formation over a World: the rebuild, the effects of one formed
// synergy on one tower, the nexus buffs, the upgraded and complex synergies,
// synergy XP and the announcements, and the storage the rebuild reuses.

#include <cstdint>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "internal/data/ids.hpp"
#include "internal/geom/vec2.hpp"
#include "internal/scenes/gameplay/world/capacity_plan.hpp"
#include "internal/scenes/gameplay/world/content.hpp"
#include "internal/scenes/gameplay/world/tallies.hpp"
#include "internal/scenes/gameplay/world/synergy_state.hpp"

namespace hw::data {
struct SynergyDef;
}

namespace hw::gameplay {

struct World;
struct Tower;
struct Enemy;

// Clears every formed synergy and forms them all again from the towers, in
// tower list order; then the nexus buffs and every tower's stats.
void recalculateSynergies(World& s);
// Applies every effect entry of the definition for the tower's type, at strength x.
void applySynergyEffects(Tower& t, const data::SynergyDef& def, double x);
// The multiplier of every definition's radius: the mastery perk's, else 1.
double authoritativeSynergyRadiusMult(const World& s);
// The squared distance in authored units: each axis divided by the field's
// scale (a scale that is not usable falls back to the world scale, then 1).
double synergyDistanceSquared(const World& s, geom::Vec2 a, geom::Vec2 b);
// The strength a synergy level gives: 1 up to level 1, 1.5 from level 5.
double synergyLevelBonusFor(int64_t level);
// 1 plus one for each XP threshold reached (20, 50, ..., 1100): 1 to 10.
int64_t synergyLevelFromXP(int64_t xp);

// Sizes the records, arena, buckets and scratch from the plan before play.
void prepareSynergyCapacity(World& s, const EncounterCapacityPlan& plan);
// The scene's decisions for this encounter: levels, XP, evolution paths.
void prepareSynergyEncounter(World& s, const synergyEncounterRules& rules);
void installSynergyView(World& s);

// The wildcard corruption: a corrupted tower that joins one pair synergy with
// an uncorrupted partner, kept across rebuilds while the pair stays valid.
void applyCorruptWildcardSynergies(World& s);
// The stored choice when still valid, else a new draw: (definition index, partner) or (none, nullptr).
std::pair<size_t, Tower*> resolveCorruptWildcardSynergy(World& s, Tower* t);
void assignCorruptWildcardSynergy(World& s, Tower* t);
int64_t countCorruptWildcardCandidates(const World& s, const Tower* t);
bool corruptWildcardPairValid(const World& s, const Tower* t, const Tower* partner, const data::SynergyDef* def);
bool wildcardTypesAndModesMatch(const Tower* t, const Tower* partner, const data::SynergyDef* def);
void rebindComplexSynergyTowerSlices(World& s);
// The towers of a complex synergy's window, empty when none is formed.
std::span<Tower* const> complexTowers(const World& s, std::pair<int64_t, int64_t> window);
// The formed synergies in formation order (content order, then the towers'
// list order), and one record's member towers in its slot order.
std::span<const activeSynergy> activeSynergies(const World& s);
std::span<Tower* const> synergyTowers(const World& s, const activeSynergy& r);

// Nexus buffs: the best three offers per tower, their factors multiplied.
void recalculateNexusBuffs(World& s);
void recalculateNexusBuffsAndStats(World& s);
// The summed capacity of every pooled tower's buffed list. Only the sizing
// and a list that grows change it, so it is kept from then, and walked again
// only when the tower arena is not the one it was kept for.
int64_t nexusBuffedCapacity(const World& s);
// Keeps the target's best three offers in its three slots.
void insertNexusContributionBest(nexusContribution* slots, int64_t& count, const nexusContribution& offer);

// The definition's index in content order (the list's size when absent).
size_t synergyDefIndex(const data::SynergyDef* def);
// Whether a record of the definition with that identifier is upgraded.
bool synergyPlusActive(const World& s, std::string_view id);
bool synergyPlusActive(const World& s, plusSynergy which);
bool anySynergyPlusActive(const World& s);

// Formation-time flags of an upgraded record on one member.
void applySynergyPlusEffects(World& s, Tower& t, const activeSynergy& record);
// Kill hook of the upgraded synergies (a crediting tower and records exist).
void onSynergyPlusKill(World& s, Enemy* e, Tower* t);
// Splash-hit hook of the upgraded synergies: every enemy still alive after a
// splash hit, with the splash centre; never for shrapnel.
void onSynergyPlusSplashHit(World& s, Enemy* e, Tower* t, double x, double y);
// A direct projectile hit's upgraded marks: paint, resonance, crit chain, overwatch.
void onSynergyDirectHit(World& s, Tower* t, Enemy* e, bool crit, bool killed);

// Helpers of the upgraded synergies.
void thermalCascadeBurningGround(World& s, Enemy* e, Tower* t);
void contaminationZoneSpread(World& s, Enemy* e);
void siegeBatteryExplosion(World& s, Enemy* e, Tower* sniper);
void shrapnelStormScatter(World& s, Tower* missile, double x, double y);
void dealFrozenPrismRefraction(World& s, Enemy* e, double amount);
Tower* nearestPrismTower(const World& s, geom::Vec2 at);
void applyToxicRefractionAoE(World& s, double dt);
void hivemindPlusDPSTransfer(World& s, Enemy* dead);
void grantCritChainToPartner(World& s, Tower* t);
void overwatchBeamRetarget(World& s, Enemy* e);
void applyChaosEffectToEnemy(World& s, Enemy* e, int64_t type, Tower* t);
bool isEnemyInPrismField(const World& s, const Enemy* e);

// Synergy XP: the run-start snapshot, the per-wave and boss awards.
void snapshotSynergyRunStartXP(World& s);
void snapshotSynergyWaveDamage(World& s);
void awardSynergyXP(World& s);
void awardSynergyBossXP(World& s);
// One end-screen row per synergy that gained XP, best first, into rows
// (emptied first; it grows only past its capacity).
void computeEndSynergyProgress(World& s, std::vector<endSynergyProgress>& rows);
// The same rows from each synergy's XP before and after the run, by
// definition index (a missing entry counts as 0).
std::vector<endSynergyProgress> synergyProgressRows(std::span<const int64_t> before, std::span<const int64_t> after);

// Announcements: shown at once when the card is free, queued otherwise.
void triggerSynergyDiscovery(World& s, const data::SynergyDef* def, bool plus);
void checkSynergyPlusDiscovery(World& s, size_t defIndex);
// Shows the next queued announcement once the card has closed.
void advanceSynergyAnnouncements(World& s);
// One simulation tick of the discovery card: the slow-down when it appears,
// the halt from 0.5 s, the dismissal from 0.8 s, the 0.3 s fade. gameSpeed is
// the scene's; true when the card closed and the scene re-applies its speed step.
bool advanceSynergyBadge(World& s, double& gameSpeed, bool dismissPressed);

}  // namespace hw::gameplay
