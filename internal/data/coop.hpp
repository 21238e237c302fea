#pragma once

// The co-op content: the twelve operations of the two-seat campaign, their
// ARIA transmissions and the five Command Suites. Built once at start-up and
// read-only afterwards, from any thread without locks. Look-ups hand out
// copies, except the transmissions, which are shared.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/data/ids.hpp"
#include "internal/data/levels.hpp"
#include "internal/data/narrative.hpp"
#include "internal/data/star_upgrades.hpp"
#include "internal/data/waves.hpp"

namespace hw::data {

// An operation number; the catalogue uses 1 to 12.
using CoopOperationID = int64_t;

// 1 Easy, 2 Normal, 3 Hard, 4 Extreme; anything else is invalid.
enum class CoopDifficulty : uint8_t { Easy = 1, Normal = 2, Hard = 3, Extreme = 4 };

// "Easy" .. "Extreme", "Unknown" outside 1 to 4.
std::string_view String(CoopDifficulty d);
bool Valid(CoopDifficulty d);

using CoopRulePrimitive = std::string;
using CoopObjectiveKind = std::string;
using CoopTriggerKind = std::string;
using CoopRoleID = std::string;
using CoopInteractableKind = std::string;
using CoopDuetID = std::string;
using CoopMedalID = std::string;
using CoopCheckpointPolicy = std::string;
using CoopCapability = std::string;
using CoopCommandSuiteID = std::string;
using CoopUnlockPackageID = std::string;
using CoopUnlockKind = std::string;
using CoopVariationID = std::string;

// Where a seat may build: its own zone (seat 0 or 1) or a shared one (-1).
struct CoopBuildZone {
    std::string ID;
    int8_t Seat = 0;
    double X = 0, Y = 0, Width = 0, Height = 0;  // top-left corner and size

    bool operator==(const CoopBuildZone&) const = default;
};

struct CoopObjectiveDef {
    std::string ID;
    CoopObjectiveKind Kind;
    std::string Text{};
    int64_t RequiredCount = 0;
    bool FailureLoses = false;

    bool operator==(const CoopObjectiveDef&) const = default;
};

struct CoopPhaseTrigger {
    CoopTriggerKind Kind;
    int64_t Wave = 0;         // for "wave_complete"
    std::string ObjectiveID{};  // for "objective_complete"
    int64_t ThresholdBPS = 0;

    bool operator==(const CoopPhaseTrigger&) const = default;
};

struct CoopPhaseDef {
    std::string ID;
    std::string Name;
    std::string ObjectiveText;
    CoopPhaseTrigger Start;
    CoopPhaseTrigger Complete;
    std::array<CoopRoleID, 2> Roles;  // seat 0, seat 1
    std::vector<CoopRulePrimitive> Rules;
    bool Checkpoint = false;

    bool operator==(const CoopPhaseDef&) const = default;
};

struct CoopInteractableDef {
    std::string ID;
    CoopInteractableKind Kind;
    int8_t Seat = -1;  // -1 shared
    PathPoint Position;
    double Radius = 0;
    int64_t Charges = 0;
    std::string TargetID;  // the paired interactable, or empty

    bool operator==(const CoopInteractableDef&) const = default;
};

// A suggested kit for one seat.
struct CoopQuickKit {
    CoopCommandSuiteID SuiteID;
    TowerID HeroID;
    std::vector<TowerID> Towers;
    std::vector<ARIAAbilityType> ARIA;

    bool operator==(const CoopQuickKit&) const = default;
};

struct CoopMissionReserve {
    std::string ID;
    data::TowerID TowerID;
    ARIAAbilityType Ability = ARIAAbilityType::None;
    std::vector<CoopCapability> Capabilities;
    std::string Label;

    bool operator==(const CoopMissionReserve&) const = default;
};

// The shared meter: points for MeterMax and HandoffValue, ticks (60 a second)
// for the durations.
struct CoopResonanceDef {
    bool Enabled = false;
    bool UnisonEnabled = false;
    int64_t MeterMax = 0;
    int64_t HandoffValue = 0;
    int64_t EqualDamageMinimumBPS = 0;
    int64_t SetupTagDurationTicks = 0;
    int64_t RequestWindowTicks = 0;
    int64_t UnisonDurationTicks = 0;

    bool operator==(const CoopResonanceDef&) const = default;
};

// Scaling of one difficulty, in basis points (10000 = x1).
struct CoopDifficultyOverride {
    CoopDifficulty Difficulty = CoopDifficulty::Normal;
    std::string WaveVariantID{};
    int64_t EnemyHealthBPS = 0;
    int64_t EnemySpeedBPS = 0;
    int64_t EconomyBPS = 0;
    int64_t ResponseWindowBPS = 0;
    bool PhaseRetry = false;

    bool operator==(const CoopDifficultyOverride&) const = default;
};

struct CoopMedalDef {
    CoopMedalID ID;
    std::string Name;
    std::string Description;
    int64_t Target = 0;

    bool operator==(const CoopMedalDef&) const = default;
};

struct CoopRewardDef {
    int64_t BaseXP = 0;
    int64_t Currency = 0;
    std::string FirstClearToken;

    bool operator==(const CoopRewardDef&) const = default;
};

// One operation of the co-op campaign. Fields in their record order.
struct CoopMissionDef {
    uint16_t Version = 0;
    CoopOperationID ID = 0;
    int64_t Ordinal = 0;
    int64_t Act = 0;
    std::string Name;
    std::string Description;
    std::string BriefingID;
    std::string OutroID;
    std::string CooperativeLesson;
    std::string Climax;
    std::string Scope;
    std::string LayoutID;
    bool FullyAuthored = false;
    LevelDef Level;
    std::vector<WaveDef> Waves;
    std::array<int64_t, 2> StartingCurrency{};
    std::vector<CoopBuildZone> BuildZones;
    std::vector<CoopObjectiveDef> Objectives;
    std::vector<CoopPhaseDef> Phases;
    std::vector<CoopInteractableDef> Interactables;
    std::vector<CoopRulePrimitive> Rules;
    std::array<CoopQuickKit, 2> RecommendedKits;
    std::array<std::vector<CoopMissionReserve>, 2> MissionReserves;
    std::vector<CoopDuetID> AllowedDuets;
    CoopResonanceDef Resonance;
    std::string BossRemixID;
    std::vector<CoopDifficultyOverride> DifficultyOverrides;
    std::array<CoopMedalDef, 3> Medals;  // clear, integrity, duet
    CoopRewardDef Rewards;
    CoopCheckpointPolicy Checkpoint;
};

// One rank's unlock package. LoadoutSlots 0 leaves the slot count unchanged.
struct CoopUnlockPackage {
    CoopUnlockPackageID ID;
    CoopUnlockKind Kind;
    std::string Name;
    std::string Description;
    std::vector<TowerID> TowerUnlocks;
    std::vector<ARIAAbilityType> ARIAUnlocks;
    std::vector<std::string> LinkModifierIDs;
    std::string ModifierID;
    int64_t LoadoutSlots = 0;
    int64_t PowerBudgetBPS = 0;
    bool VisibleChange = false;

    bool operator==(const CoopUnlockPackage&) const = default;
};

struct CoopCommandRankDef {
    int64_t Rank = 0;
    int64_t RequiredXP = 0;  // cycle XP
    CoopUnlockPackage Package;

    bool operator==(const CoopCommandRankDef&) const = default;
};

struct CoopVariationDef {
    CoopVariationID ID;
    CoopCommandSuiteID SuiteID;
    int64_t RecommissionRequired = 0;
    std::string Name;
    std::string Advantage;
    std::string Drawback;
    std::string ModifierID;

    bool operator==(const CoopVariationDef&) const = default;
};

// A cross-seat link: a tower of one seat beside a tower of the other
// strengthens both. Bonuses in basis points, the radius in reference
// pixels. Fields in their record order.
struct CoopLinkDef {
    std::string_view ID;
    std::string_view Name;
    std::string_view EndpointA;  // tower IDs
    std::string_view EndpointB;
    double Radius = 0;
    int64_t DamageBonusBPS = 0;
    int64_t FireRateBonusBPS = 0;
    int64_t RangeBonusBPS = 0;
    int64_t UnisonMultiplierBPS = 0;
    std::string_view Description;
};

// The four links, in the order they are tried.
inline constexpr std::array<CoopLinkDef, 4> CoopLinkDefs = {{
    {"spotter_relay", "Spotter Relay", "drone", "sentinel", 230, 800, 0, 0, 20000,
     "Drone reconnaissance feeds a partner Sentinel's firing solution."},
    {"cadence_bus", "Cadence Bus", "tempo", "pulse", 240, 0, 900, 0, 20000,
     "A partner Pulse network rides Tempo's shared clock."},
    {"intercept_bus", "Intercept Bus", "sentinel", "missile", 250, 500, 0, 500, 20000,
     "A partner Sentinel supplies long-range tracks to a Missile network."},
    {"mirror_well", "Mirror Well", "gravity", "gravity", 235, 0, 500, 700, 20000,
     "Opposing Gravity Wells braid into one cross-owner control field."},
}};

// One hero's Command Suite. Fields in their record order.
struct CoopCommandDef {
    uint16_t Version = 0;
    CoopCommandSuiteID ID;
    TowerID HeroID;
    std::string Name;
    std::string Identity;
    std::string BasePassive;
    std::array<TowerID, 4> RankOneRoster;
    std::array<ARIAAbilityType, 2> RankOneARIA{};
    std::vector<TowerID> RosterSpine;
    std::vector<CoopCapability> CoreCapabilities;
    std::array<CoopCommandRankDef, 15> Ranks;
    std::vector<CoopVariationDef> Variations;

    bool operator==(const CoopCommandDef&) const = default;
};

// Operations: a copy of 1 to 12, nothing otherwise.
std::optional<CoopMissionDef> GetCoopMission(CoopOperationID id);
// The twelve operations in ID order, each a copy.
std::vector<CoopMissionDef> AllCoopMissions();
// id + 1 for 1 to 11; nothing for 12 and any other value.
std::optional<CoopOperationID> NextCoopOperation(CoopOperationID id);
// 250 * id + 750 for 1 to 12, else 0.
int64_t CoopOperationBaseXP(CoopOperationID id);

// Transmissions: the shared record, nullptr for an ID outside the table.
const Transmission* GetCoopTransmission(std::string_view id);
// The eight records, briefing then outro of operations 1 to 4.
std::vector<const Transmission*> AllCoopTransmissions();

// The Switchyard path of a route (0 North, 1 South, 2 Emergency): route + 3
// westbound, route eastbound; -1 for a route outside 0 to 2.
int64_t CoopSwitchyardPathID(int64_t route, bool westbound);

// Command Suites. Suite IDs outside the five give nothing.
std::optional<CoopCommandDef> GetCoopCommandDef(std::string_view suite);
std::vector<CoopCommandDef> AllCoopCommandDefs();
std::vector<CoopCommandSuiteID> AllCoopCommandSuiteIDs();
// The first suite, in suite order, whose hero is the given tower.
std::optional<CoopCommandSuiteID> CoopCommandSuiteForHero(std::string_view hero);
// Ranks are clamped to 1..15.
std::optional<std::vector<CoopUnlockPackage>> CoopCommandUnlockedPackages(std::string_view suite, int64_t rank);
std::optional<std::vector<TowerID>> CoopCommandUnlockedTowers(std::string_view suite, int64_t rank);
std::optional<std::vector<ARIAAbilityType>> CoopCommandUnlockedARIA(std::string_view suite, int64_t rank);
std::optional<CoopVariationDef> GetCoopVariation(std::string_view id);
bool CoopVariationUnlocked(std::string_view id, int64_t recommissions);
// The cycle XP a rank of 1 to 15 requires; 0 otherwise.
int64_t CoopCommandXPForRank(int64_t rank);

}  // namespace hw::data
