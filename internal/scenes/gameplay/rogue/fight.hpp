#pragma once

// What the run's relics, anomalies, contract and tower mutations do inside a
// roguelike fight. Every hook answers neutrally outside a configured one.

#include <cstdint>
#include <string_view>
#include <utility>

#include "internal/data/ids.hpp"
#include "internal/scenes/gameplay/rogue/entry.hpp"

namespace hw::gameplay {

struct Enemy;
struct Tower;

// The encounter set-up's part: the relic counters and timers reset, the
// run's terms of sale, and the tower and projectile hooks installed.
void rogueSetUpFight(rogueEncounterRoom room);

// Factors of the anomalies and the contract; exactly 1 when absent.
double rogueAnomalyTowerCostMult(const rogueEncounterRoomView& room);
double rogueAnomalyCurrencyMult(const rogueEncounterRoomView& room);
double rogueAnomalyCooldownMult(const rogueEncounterRoomView& room);
double rogueContractARIACooldownMult(const rogueEncounterRoomView& room);
double rogueContractTowerRangeMult(const rogueEncounterRoomView& room);

// Wave start and clear, in the wave code's order: the anomaly hook first.
void rogueOnAnomalyWaveStart(rogueEncounterRoom room);
void rogueOnWaveStart(rogueEncounterRoom room);
void rogueOnAnomalyWaveCleared(rogueEncounterRoom room);
void rogueOnWaveCleared(rogueEncounterRoom room);
// A wave's clear reward, star factor applied: the ascension's income factor,
// then a relic's doubling, each truncated.
int64_t rogueWaveClearReward(rogueEncounterRoomView room, int64_t amount);

// A dead enemy, before its kill experience is awarded.
void rogueOnEnemyKilled(rogueEncounterRoom room, Enemy* e);
// The relics' damage factor against an enemy (the missing-enemy terms skipped).
double rogueDamageModifier(rogueEncounterRoom room, const Enemy* e);
double rogueFireRateModifier(rogueEncounterRoom room);
// The relic timers, once per tick before its work, by the tick's step (the
// run's autosave keeps the frame clock apart).
void rogueUpdateRelicTimers(rogueEncounterRoom room, double dt);
// After a projectile hit that dealt damage, in this order.
void rogueTriggerTether(rogueEncounterRoom room, Enemy* e, double dealt);
void rogueDimensionalLockSplash(rogueEncounterRoom room, Enemy* e, double dealt);
// A tower placed in the fight: the run's mutations of its type, its relic
// chain and pierce and the run's armour pierce and crit bonuses.
void rogueOnTowerPlaced(rogueEncounterRoom room, Tower* t);
void applyRogueMutationBehaviors(rogueEncounterRoom room, Tower* t, std::string_view towerType);
// A sold tower leaves an aura when the run has the relic.
void rogueOnTowerSold(rogueEncounterRoom room, const Tower* t);

// The relics' first-hit effects on a hit that crits by that multiplier:
// (critical, damage) after the first-hit crit, armour shred and crit cascade.
std::pair<bool, double> rogueFirstHitEffects(rogueEncounterRoom room, double critMultiplier, Enemy* e, bool crit,
                                             double damage);

// A leak at the core, in the core's order: a wave shield takes it whole;
// else a fortified, then an emergency-shield charge takes the life; the
// life lost starts the relic's buff; at 0 lives the run's second wind.
bool rogueWaveShieldAbsorbs(rogueEncounterRoom room, const Enemy* e);
bool rogueChargeAbsorbs(rogueEncounterRoom room);
void rogueOnLifeLost(rogueEncounterRoom room);
void rogueSecondWind(rogueEncounterRoom room);

// The roguelike effects' floating banner; dropped with 30 numbers showing.
void spawnRogueAnomalyText(rogueEncounterRoom room, std::string_view text, data::Color color);

}  // namespace hw::gameplay

namespace hw::gameplay {

struct RepriseState;
struct ARIAAbility;

// The Reprise's mutation after a restore, before the grid is rebuilt:
// "motif" shortens its cooldown, "remix" scrambles, "encore" fires a volley.
void applyRepriseMutationEffects(rogueEncounterRoom room, RepriseState* st);
void firePhantomVolley(rogueEncounterRoom room, double scale);
void remixScramble(rogueEncounterRoom room);
// "ritardando" in place of a rewind: every enemy slowed, a use spent.
void activateRitardando(rogueEncounterRoom room, RepriseState* st, double amount, double duration);
// ARIA's mutations: the instant mark of the three healthiest, the Da Capo's
// random gates, the marked enemy's explosion and the boost zone's chain.
void activateDoubleTime(rogueEncounterRoom room, ARIAAbility& slot);
void placeImpromptuGates(rogueEncounterRoom room, ARIAAbility& slot);
void applySpotlightExplosion(rogueEncounterRoom room, Enemy* dead);
void applyChainLightning(rogueEncounterRoom room, Enemy* hit, double dealt);

}  // namespace hw::gameplay
