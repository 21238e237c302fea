#pragma once

// The co-op rules that need no scene: setting up an operation's runtime,
// the co-op difficulty, starting currency and the team's Unison window,
// the phase machine and objectives, handoffs and setup tags, link
// strength, pings and the helix window. The scene feeds them what it
// knows of towers and enemies and carries out their answers.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "internal/coop/runtime.hpp"
#include "internal/data/coop.hpp"

namespace hw::coop {

// A level number that names no fully authored operation plays operation 1.
struct loadedOperation {
    std::optional<data::CoopMissionDef> Mission;
    int64_t LevelNum = 1;
};
loadedOperation loadOperation(int64_t levelNum);
// The runtime of a freshly configured operation (all zero for none); the
// Switchyard's phase reset included.
coopRuntime configureRuntime(const data::CoopMissionDef* m);
// The scene's difficulty tier (0 easy .. 3 extreme) as a co-op difficulty.
data::CoopDifficulty coopDifficultyFor(int64_t tier);
const data::CoopDifficultyOverride* difficultyOverride(const data::CoopMissionDef& m, data::CoopDifficulty d);
// The seat's starting currency; economyBPS is 0 for a seat without a valid suite.
int64_t startingCurrency(int64_t amount, double currencyMult, int64_t economyBPS);
// The Unison window from the operation's base and the seats' Unison rates
// (0 for a seat without a valid suite).
uint64_t teamUnisonDuration(const data::CoopMissionDef* m, std::array<int64_t, 2> unisonDurationBPS);
bool hasAuthoredNextOperation(int64_t levelNum);
// Operations 1 to this one are fully authored.
int64_t authoredOperationCount();

// The phase machine over the wave number the wave manager reports.
bool phaseTriggerMet(const coopRuntime& rt, const data::CoopMissionDef& m, const data::CoopPhaseTrigger& t, int64_t waveNumber);
// True when the phase changed; in operation 4 the Switchyard's phase reset
// has then run.
bool advancePhase(coopRuntime& rt, const data::CoopMissionDef& m, int64_t waveNumber);
int64_t objectiveIndex(const data::CoopMissionDef& m, std::string_view id);  // -1 when absent
// Sets the objective's bit and runs the phase machine; true when the phase changed.
bool completeObjective(coopRuntime& rt, const data::CoopMissionDef& m, std::string_view id, int64_t waveNumber);
bool objectiveDone(const coopRuntime& rt, const data::CoopMissionDef& m, std::string_view id);
// After the last wave: an open objective other than a defend one loses.
bool openObjectiveLoses(const coopRuntime& rt, const data::CoopMissionDef& m);

bool addHandoff(coopRuntime& rt, int64_t setupSeat, int64_t finishSeat, CoopSetupKind kind, uint32_t towerID);

// The setup tags of one enemy.
struct setupTags {
    std::array<CoopSetupTag, 4>& Tags;
    uint8_t& Count;
};
bool applySetupTag(const coopRuntime& rt, setupTags e, CoopSetupTag tag);
bool applySetupForDuration(const coopRuntime& rt, setupTags e, CoopSetupKind kind, int64_t seat, uint32_t tower,
                           double potency, double seconds);
std::optional<CoopSetupTag> bestSetup(const coopRuntime& rt, std::span<const CoopSetupTag> tags, int64_t finishSeat);

// One damage source of a dead enemy.
struct damageShare {
    int64_t OwnerSeat = 0;
    uint64_t InstanceID = 0;  // the tower's instance
    uint32_t TowerID = 0;
    double Damage = 0;
};
struct enemyDefeat {
    bool LethalValid = false;
    uint8_t LethalSeat = 0;
    uint32_t LethalTowerID = 0;
    double MaxHealth = 0;
    std::span<const damageShare> Sources;
    std::span<const CoopSetupTag> Tags;
};
// The handoff a kill counts as, already added to the runtime; nothing when
// the kill is no handoff.
std::optional<coopHandoffEvent> registerDefeat(coopRuntime& rt, const enemyDefeat& d);

// What the mission rules read of an enemy.
struct missionEnemy {
    std::string_view DefID;
    uint64_t Generation = 0;
    int64_t SourceWave = 0;
};
// After a handoff kill: the handoff objectives of operations 1 and 2.
void updateHandoffObjectives(coopRuntime& rt, const data::CoopMissionDef& m, const missionEnemy& e, int64_t waveNumber);
// A newly spawned enemy: the final-wave bosses and the Switchyard payloads.
void identifyMissionEnemy(coopRuntime& rt, const data::CoopMissionDef& m, const missionEnemy& e);

// Links: whether two towers of different seats form the link, and the factor
// (multiplier x potency) / 100,000,000 in doubles.
bool linkEndpointsMatch(std::string_view towerA, int64_t ownerA, std::string_view towerB, int64_t ownerB,
                        const data::CoopLinkDef& def);
int64_t linkMultiplierBPS(const data::CoopLinkDef& def, bool unisonActive);
double linkFactor(int64_t multiplierBPS, int64_t potencyBPS);
struct linkMultipliers {
    double Damage = 1, Range = 1, FireRate = 1;
};
linkMultipliers linkBonus(const data::CoopLinkDef& def, double factor);
inline constexpr double LinkMultiplierCap = 1.35;

// Pings.
std::string_view pingLabel(int64_t context);
bool insideSeatZone(const data::CoopMissionDef& m, int64_t seat, double x, double y);
bool applyPing(coopRuntime& rt, int64_t seat, int64_t context, double x, double y, double refWidth, double refHeight);
inline constexpr uint64_t PingLifetime = 240;

// The medal mask of an operation's end: 1 clear, 2 integrity (the lives
// left reach the second medal's target), 4 duet by the operation's rule.
uint8_t terminalMedals(const coopRuntime& rt, const data::CoopMissionDef* m, bool victory, int64_t lives);

// The helix response window in ticks, and a revived twin's health.
uint64_t helixWindowTicks(const data::CoopMissionDef& m, data::CoopDifficulty d);
double helixReviveHealth(double maxHealth);

}  // namespace hw::coop
