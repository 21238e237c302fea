#pragma once

// The enemy definitions the simulation, the codex and the wave tables read.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "internal/data/ids.hpp"
#include "internal/data/towers.hpp"

namespace hw::data {

// How a flying enemy moves; patterns 2 to 7 are movement routines of the enemy side.
enum class FlightPattern : int64_t {
    Straight = 0,
    Weave = 1,
    Dart = 2,
    Relay = 3,
    Bombing = 4,
    Escort = 5,
    StormWing = 6,
    DreadSwarm = 7,
};

// Kinds 1 to 3 act on nearby enemies, 4 and 5 on nearby towers.
enum class AuraType : int64_t { None = 0, Speed = 1, Shield = 2, Heal = 3, Disable = 4, Drain = 5 };

enum class BossShieldType : int64_t { None = 0, Timed = 1, RotatingBarrier = 2 };

// The counter data of a boss.
struct BossWeakness {
    std::vector<TowerID> WeakToTowers{};
    double WeakDamageMult = 0;
    double DamageResistance = 0;
    double SlowResistance = 0;
    BossShieldType ShieldType = BossShieldType::None;
    double ShieldDuration = 0;
    double ShieldCooldown = 0;
    std::vector<double> PhaseThresholds{};  // health fractions, falling

    bool operator==(const BossWeakness&) const = default;
};

// The static record of one enemy type or boss. Distances are in battlefield
// units, times in seconds; a field that does not apply is zero or empty.
struct EnemyDef {
    EnemyID ID{};
    std::string Name{};
    std::string Description{};
    std::string Counter{};
    ShapeType Shape = ShapeType::Triangle;
    data::Color Color{};
    data::Color GlowColor{};
    double Size = 0;
    double Health = 0;
    double Speed = 0;
    double Armor = 0;
    double ShieldHealth = 0;
    double ShieldRegenRate = 0;
    double ShieldRegenDelay = 0;
    int64_t CurrencyDrop = 0;
    int64_t ScoreValue = 0;
    int64_t SpawnCost = 0;
    EnemyID SpawnOnDeath{};
    int64_t SpawnOnDeathCount = 0;
    bool IsFlying = false;
    data::FlightPattern FlightPattern = data::FlightPattern::Straight;
    double StrafeAmplitude = 0;
    double StrafeFrequency = 0;
    double PayloadInterval = 0;
    double PayloadRadius = 0;
    double PayloadDisableFor = 0;
    double AuraRadius = 0;
    data::AuraType AuraType = data::AuraType::None;
    double AuraValue = 0;
    double PhaseInterval = 0;
    double PhasedDuration = 0;
    double BlinkInterval = 0;
    double BlinkDistance = 0;
    double BlinkDuration = 0;
    bool IsBoss = false;
    std::string BossName{};
    std::string Boss3DShaderID{};
    data::BossWeakness BossWeakness{};
    double SpawnMinionInterval = 0;
    EnemyID SpawnMinionType{};
    std::vector<EnemyID> SpawnMinionTypes{};
    int64_t SpawnMinionCount = 0;
    int64_t SwarmDroneCount = 0;
    double SwarmDroneHealth = 0;
    double SwarmDroneRespawnTime = 0;
    double SwarmDroneOrbitRadius = 0;

    bool operator==(const EnemyDef&) const = default;
};

using EnemyTable = std::unordered_map<EnemyID, const EnemyDef*, IDHash, IDEqual>;

// The enemy table: the 22 enemies, the campaign and maze bosses, the
// placeholder "rogue_protocol" and the generated bosses of running
// encounters. A walk has no defined order. The game-loop thread, which is the
// only writer during play, may read it directly; other threads use
// ForEachEnemy or GetEnemy.
const EnemyTable& EnemyDefs();

// The record of an enemy or boss, or nullptr when the table has none.
const EnemyDef* GetEnemy(std::string_view id);

// Walks the table under its read lock, for threads other than the game loop.
void ForEachEnemy(const std::function<void(const EnemyDef&)>& fn);

// Game-loop thread only. Puts a generated boss record into the table under
// its ID, replacing an earlier generated record of that ID; the table shares
// ownership of it. An authored ID is never replaced: the call then returns
// the authored record and leaves the table as it was. Returns the record the
// table now holds under the ID.
const EnemyDef* RegisterGeneratedEnemy(std::shared_ptr<const EnemyDef> def);

// Game-loop thread only. Removes the generated record from the table, but only
// if the table still holds that same record under its ID. Reports whether it did.
bool UnregisterGeneratedEnemy(const EnemyDef* def);

// The record as the development tools print it: the field names in order,
// the weakness as a nested object, an empty list as null.
std::string EnemyDefJSON(const EnemyDef& d);

}  // namespace hw::data
