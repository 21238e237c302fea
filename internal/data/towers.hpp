#pragma once

// The tower definitions the simulation, the build panel and the codex read.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "internal/data/ids.hpp"

namespace hw::data {

// The silhouette a tower or enemy is drawn with.
enum class ShapeType : int64_t {
    Triangle = 0,
    Square = 1,
    Pentagon = 2,
    Hexagon = 3,
    Heptagon = 4,
    Star = 5,
    Circle = 6,
    Diamond = 7,
    Rectangle = 8,  // twice as wide as high
    Airfoil = 9,
    Octagon = 10,
    Cross = 11,
    TeslaCoil = 12,
    Lens = 13,
    WaveEmitter = 14,
    Fang = 15,
    Hangar = 16,
    Crescent = 17,
    Bomber = 18,
    Blimp = 19,
    Hive = 20,
    Chevron = 21,
    Sentinel = 22,
    Baton = 23,
    Snowflake = 24,
    Crosshair = 25,
    Amplifier = 26,
    Maelstrom = 27,
    // 28 to 33 are the ARIA ability icons.
};

// The targeting rule a tower starts in.
enum class TargetMode : int64_t {
    Default = -1,
    First = 0,
    Last = 1,
    Strongest = 2,
    Nearest = 3,
    Weakest = 4,
    Fastest = 5,
    Farthest = 6,
    Armored = 7,
    Shielded = 8,
};

// The display name of a targeting mode; "UNKNOWN" for any other value.
std::string_view Name(TargetMode m);

// The music band a tower reacts to.
enum class FrequencyBand : int64_t { None = 0, Bass = 1, Mid = 2, Treble = 3 };

// The static record of one tower type or hero tower. Distances are in
// battlefield units, times in seconds; a field that does not apply is zero.
struct TowerDef {
    TowerID ID{};
    std::string Name{};
    std::string Description{};
    ShapeType Shape = ShapeType::Triangle;
    data::Color Color{};
    data::Color GlowColor{};
    double Size = 0;
    double Damage = 0;
    double Range = 0;
    double FireRate = 0;
    double ProjectileSpeed = 0;
    double ProjectileSize = 0;
    bool Homing = false;
    double HomingSpeed = 0;
    double SplashRadius = 0;
    double SlowAmount = 0;
    double SlowDuration = 0;
    double PoisonDamage = 0;
    double PoisonDuration = 0;
    bool OnlyTargetUnpoisoned = false;
    double BurnDamage = 0;
    double BurnDuration = 0;
    data::TargetMode TargetMode = data::TargetMode::First;
    bool OnlyTargetFlying = false;
    bool CanTargetFlying = false;
    int64_t Cost = 0;
    std::array<int64_t, 3> UpgradeCost{};
    int64_t UnlockCost = 0;
    int64_t UnlockLevel = 0;
    double DamageUpgrade = 0;
    double RangeUpgrade = 0;
    double FireRateUpgrade = 0;
    double PulseCooldownReduction = 0;
    double PulseUltCharge = 0;
    int64_t PulseBeats = 0;
    double PrismDamageBoost = 0;
    int64_t PrismPierceBonus = 0;
    int64_t DroneCount = 0;
    double DroneAttackRate = 0;
    double SentinelArcWidth = 0;
    double SentinelPinDuration = 0;
    double SentinelPinCooldown = 0;
    bool IsHero = false;
    data::FrequencyBand FrequencyBand = data::FrequencyBand::None;
};

using TowerTable = std::unordered_map<TowerID, const TowerDef*, IDHash, IDEqual>;

// The tower table: the sixteen towers and the five hero towers. A walk has
// no defined order; readers that show towers in order keep their own list.
const TowerTable& TowerDefs();

// The record of a tower or hero, or nullptr when the table has none.
const TowerDef* GetTower(std::string_view id);

// The crystal price of unlocking a tower in the hub; 0 for an unknown ID.
int64_t GetTowerUnlockCost(std::string_view id);

// The campaign level from which a tower is available; 0 for an unknown ID.
int64_t GetTowerUnlockLevel(std::string_view id);

// True when the table holds the ID and its record is a hero tower.
bool IsHeroTower(std::string_view id);

// The 21 tower and hero IDs in the order lists and end-screen rows show them.
const std::vector<TowerID>& TowerOrder();

// The record as the development tools print it: the field names in order.
std::string TowerDefJSON(const TowerDef& d);

}  // namespace hw::data
