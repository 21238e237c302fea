#pragma once

// The pooled combat objects as the shell sees them: the fields the pools,
// the capacity preparation and the release need. The enemy, tower and
// projectile code owns the rest of each record.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "internal/data/enemies.hpp"
#include "internal/scenes/gameplay/world/frost_stacks.hpp"
#include "internal/scenes/gameplay/world/enemy_fields.hpp"
#include "internal/scenes/gameplay/world/tower_fields.hpp"
#include "internal/scenes/gameplay/world/damage_numbers.hpp"
#include "internal/scenes/gameplay/world/kinds.hpp"
#include "internal/geom/vec2.hpp"

namespace hw::gameplay {

struct Enemy;
struct Tower;
struct towerStatsSource;
struct World;

// A fixed-capacity list over storage someone else owns (an enemy's inline
// drone slots): it never allocates and refuses to grow past its capacity.
template <class T>
struct inlineList {
    T* data = nullptr;
    int len = 0;
    int cap = 0;

    void bind(T* storage, int capacity) { data = storage, len = 0, cap = capacity; }
    int size() const { return len; }
    int capacity() const { return cap; }
    bool push(const T& v) {
        if (len >= cap) return false;
        data[len++] = v;
        return true;
    }
    void clear() { len = 0; }
    T& operator[](int i) { return data[i]; }
    const T& operator[](int i) const { return data[i]; }
};

struct SwarmDrone {
    geom::Vec2 Pos;
    double Health = 0;
    geom::Vec2 PrevPos;
    bool HasPrevPos = false;
    Enemy* Owner = nullptr;
    int64_t State = 0;  // 0 active, 1 destroyed and waiting to respawn
    double MaxHP = 0;
    double Size = 0;
    int64_t SlotIndex = 0;
    int64_t SlotCount = 0;
    bool Immortal = false;
    double RespawnTimer = 0;
    double HitFlash = 0;
};

// From tower stats source to accumulated damage. A flat list whose storage
// is reserved when the enemy is pooled: a node-based map would allocate for
// every new source during play. An enemy holds at most a few dozen sources,
// so a linear search is cheap.
class damageSourceMap {
public:
    using value_type = std::pair<const towerStatsSource*, double>;
    using iterator = std::vector<value_type>::iterator;
    using const_iterator = std::vector<value_type>::const_iterator;

    void reserve(size_t n) { items.reserve(n); }
    void clear() { items.clear(); }
    size_t size() const { return items.size(); }
    bool empty() const { return items.empty(); }
    iterator begin() { return items.begin(); }
    iterator end() { return items.end(); }
    const_iterator begin() const { return items.begin(); }
    const_iterator end() const { return items.end(); }

    iterator find(const towerStatsSource* k) {
        for (auto it = items.begin(); it != items.end(); ++it) {
            if (it->first == k) return it;
        }
        return items.end();
    }
    const_iterator find(const towerStatsSource* k) const { return const_cast<damageSourceMap*>(this)->find(k); }
    std::pair<iterator, bool> emplace(const towerStatsSource* k, double v) {
        if (auto it = find(k); it != items.end()) return {it, false};
        items.emplace_back(k, v);
        return {items.end() - 1, true};
    }
    double& operator[](const towerStatsSource* k) { return emplace(k, 0.0).first->second; }

private:
    std::vector<value_type> items;
};

// What nearly every pass reads of an enemy, first in the record so a sweep
// over thousands of enemies touches its leading cache lines only. The first
// line holds what a pass that skips most enemies tests: the definition,
// position, route, and whether it is dead, a portal, phased or moving. Only
// movement writes it during play: health lives on the hitters' line, so a
// hit on another core leaves the mover's line alone.
struct enemyHead {
    uint64_t Generation = 0;
    World* home = nullptr;  // the World the record lives in; none for a bare record
    const data::EnemyDef* Def = nullptr;
    geom::Vec2 Pos;
    int64_t PathID = 0;
    double MaxHP = 0;
    enemyKind Kind = enemyKind::none;  // resolved from Def when the record takes it
    bool Dead = false;
    bool Invulnerable = false;
    bool BossShieldActive = false;
    bool BossSlamCharging = false;
    // Reset with the enemy's other fields when the record is set up.
    bool IsPortal = false;
    bool HasPrevPos = false;
    bool Phased = false;
    // Owned by the pooled record and never reset with it; beside the flags
    // a hit reads anyway, so crediting a hit asks for no line of its own.
    damageSourceMap* DamageSources = nullptr;
    inlineList<SwarmDrone*> SwarmDrones;   // first 9 slots of the record's drone storage
    inlineList<SwarmDrone*> EscortDrones;  // last 3 slots
};

struct alignas(64) Enemy : enemyHead, enemyFields, enemyOwnedStorage {
    uint16_t damageSourcesPrepared = 0;
    std::array<SwarmDrone*, 12> swarmDroneStorage{};

    Enemy() { rebindDrones(); }
    Enemy(const Enemy&) = delete;
    Enemy& operator=(const Enemy&) = delete;
    ~Enemy() { delete DamageSources; }

    void rebindDrones() {
        swarmDroneStorage.fill(nullptr);
        SwarmDrones.bind(swarmDroneStorage.data(), 9);
        EscortDrones.bind(swarmDroneStorage.data() + 9, 3);
    }
};

// The 64-byte line of the record a member of the head or of the fields lies
// on: the fields follow the head with no gap. The passes' prefetches name
// lines, and which passes write a line decides whether it moves between
// cores, so the lines they rely on are checked here.
constexpr size_t enemyHeadLine(size_t offset) { return offset / 64; }
constexpr size_t enemyFieldLine(size_t offset) { return (sizeof(enemyHead) + offset) / 64; }
static_assert(sizeof(enemyHead) % alignof(enemyFields) == 0, "the fields start where the head ends");

// Identity and position on the first line, which only movement writes.
static_assert(enemyHeadLine(offsetof(enemyHead, Pos)) == 0 && enemyHeadLine(offsetof(enemyHead, Phased)) == 0 &&
              enemyHeadLine(offsetof(enemyHead, PathID)) == 0);
// The flags, the drone lists and the damage sources' pointer on the second.
static_assert(enemyHeadLine(offsetof(enemyHead, DamageSources)) == 1 &&
              enemyFieldLine(offsetof(enemyFields, ARIAMarkedIgnoreArmor)) == 1 &&
              enemyFieldLine(offsetof(enemyFields, Suppressed)) == 1);
// Movement's route line, which the target searches' route order reads too.
static_assert(enemyFieldLine(offsetof(enemyFields, PrevPos)) == 2 &&
              enemyFieldLine(offsetof(enemyFields, PathProgress)) == 2 &&
              enemyFieldLine(offsetof(enemyFields, StatusTextCooldown)) == 2);
// The countdowns start a line, so they are read two at a time on two lines.
static_assert((sizeof(enemyHead) + offsetof(enemyFields, StunTimer)) % 64 == 0);
// The hitters' line: health, the tick's damage and the damage number, on a
// line of their own between movement's lines and the damage pipeline's.
constexpr size_t enemyHitLine = enemyFieldLine(offsetof(enemyFields, HP));
static_assert(enemyFieldLine(offsetof(enemyFields, SentinelFreezeCDTimer)) == enemyHitLine &&
              enemyFieldLine(offsetof(enemyFields, SentinelPinImmunity)) < enemyHitLine &&
              enemyFieldLine(offsetof(enemyFields, Shield)) > enemyHitLine);

// A reference to a pooled enemy that stays valid only while the same
// generation lives in the record.
struct EnemyRef {
    Enemy* E = nullptr;
    uint64_t Generation = 0;
    bool Live() const { return E != nullptr && !E->Dead && E->Generation == Generation; }
};

// The enemies one projectile has hit. A flat list whose storage is reserved
// when the set is pooled: a node-based set would allocate on every hit of a
// piercing or chaining shot during play.
class hitEnemySet {
public:
    void reserve(size_t n) { items.reserve(n); }
    void clear() { items.clear(); }
    size_t size() const { return items.size(); }
    bool empty() const { return items.empty(); }
    size_t count(const Enemy* e) const {
        for (const Enemy* x : items)
            if (x == e) return 1;
        return 0;
    }
    void insert(const Enemy* e) {
        if (count(e) == 0) items.push_back(e);
    }
    std::vector<const Enemy*>::const_iterator begin() const { return items.begin(); }
    std::vector<const Enemy*>::const_iterator end() const { return items.end(); }

private:
    std::vector<const Enemy*> items;
};

struct Projectile : projectileFields {
    geom::Vec2 Pos;
    geom::Vec2 Vel;
    EnemyRef Target;
    double Damage = 0;
    bool Active = false;
    hitEnemySet* HitEnemies = nullptr;
};

// One of the overture hero's orbitals. The enemies it and its chain have hit
// are kept inline by reference and generation: a chain hits at most three, and
// a pooled enemy record reused by a new enemy is not the one that was hit.
struct OrbitalProjectile {
    int64_t SlotIndex = 0;
    double Age = 0;
    bool Launched = false;
    bool Dead = false;
    EnemyRef Target;
    geom::Vec2 Pos;
    geom::Vec2 PrevPos;
    bool HasPrevPos = false;
    geom::Vec2 Vel;
    double Angle = 0;
    double Damage = 0;
    double Speed = 0;
    int64_t ChainCount = 0;
    std::array<EnemyRef, 4> HitEnemies{};
    int64_t HitCount = 0;

    bool hasHit(const Enemy* e) const;
    void addHit(Enemy* e);
};

struct PoisonCloud {
    geom::Vec2 Pos;
    double Radius = 0;
    double PoisonDamage = 0;
    double PoisonDur = 0;
    double Duration = 0;
    double TickTimer = 0;
    data::Color Color{};
    Tower* SourceTower = nullptr;
    double SlowAmount = 0;
    double SlowDuration = 0;
    bool IsBurning = false;
    double BurnDPS = 0;
};

// A shockwave (Type 0) or toxic pool (Type 1) on the encounter clock; other
// types draw nothing.
struct ImpactEffect {
    double X = 0, Y = 0;
    double StartTime = 0;  // the encounter time at spawn
    double Duration = 0;
    double Radius = 0;
    data::Color Color{};
    int64_t Type = 0;
};

struct Drone {
    geom::Vec2 Pos;
    geom::Vec2 PrevPos;
    bool HasPrevPos = false;
    EnemyRef Target;
    int64_t State = 0;  // 0 orbiting, 1 attacking, 2 returning, 3 attached
    int64_t SlotIndex = 0;
    double AttackTimer = 0;
    double AttachTimer = 0;
    geom::Vec2 ReturnFrom;
    double ReturnProgress = 0;
    std::array<geom::Vec2, 4> Trail{};
    int64_t TrailIndex = 0;
    double TrailTimer = 0;
    bool Engaged = false;
    double DPSTransferTimer = 0;
};

inline enemyKind kindOf(const Enemy* e) { return e == nullptr ? enemyKind::none : e->Kind; }
// Gives a record its definition and the kind resolved from it.
inline void setEnemyDef(Enemy& e, const data::EnemyDef* def) { e.Def = def, e.Kind = enemyKindOf(def); }

// Keeps a tower's figures readable after the tower is gone.
struct towerStatsSource {
    uint32_t InstanceID = 0;
    int64_t OwnerID = 0;
    const data::TowerDef* Def = nullptr;
    int64_t Level = 0;
    int64_t ActiveMode = 0;
    double TotalDamage = 0;
    int64_t TotalKills = 0;
    Tower* live = nullptr;
};

struct Tower : towerFields {
    uint32_t ID = 0;
    int64_t OwnerID = 0;
    const data::TowerDef* Def = nullptr;
    towerKind Kind = towerKind::none;  // resolved from Def when the record takes it
    geom::Vec2 Pos;
    int64_t Level = 0;
    int64_t ActiveMode = 0;
    double TotalDamage = 0;
    int64_t TotalKills = 0;
    // Presentation timer the tick advances (the beat flash and upgrade pulse are
    // the visuals' BeatFlashTimer and UpgradeScaleTimer).
    double StaccatoFireFX = 0;
    EnemyRef Target;
    std::array<EnemyRef, 5> ChainTargets{};
    std::array<EnemyRef, 8> TeslaChainTargets{};
    std::vector<Tower*> NexusBuffedTowers;
    inlineList<Tower*> PulsedTowers;  // a window of the scene's pulse storage
    std::vector<Tower*> pulseOwn;      // storage of a tempo tower made before the freeze
    std::array<Drone*, 16> droneStorage{};
    inlineList<Drone*> Drones;
    towerStatsSource stats;
    towerStatsSource* statsSource = nullptr;
    frostStackMap* HeroFrostStacks = nullptr;  // the World's one frost map
    std::vector<OrbitalProjectile*>* HeroOrbitProjectiles = nullptr;  // a buffer of the World's pool

    Tower() { Drones.bind(droneStorage.data(), 16); }
};

// Hands a tower experience points and raises its level by the table; kill
// attribution calls it, the towers define it.
void AwardTowerXP(Tower* t, int64_t amount);
// Whether AwardTowerXP gives the tower anything: heroes earn their own, and
// outside endless mode the last level takes no more.
inline bool towerTakesXP(const Tower& t) { return !t.IsHero && (t.IsEndlessMode || t.XPLevel < 5); }
// How many points short of its next level the tower is, when AwardTowerXP
// would only add points below that to its XP; 0 when an award may do more.
int64_t towerXPRoom(const Tower& t);

// Gives a tower its definition and the kind resolved from it.
inline void setTowerDef(Tower& t, const data::TowerDef* def) { t.Def = def, t.Kind = towerKindOf(def); }
// Gives a shot its firing tower's definition and kind.
inline void setShotTowerDef(Projectile& p, const data::TowerDef* def) {
    p.TowerDef = def, p.TowerKind = towerKindOf(def);
}

}  // namespace hw::gameplay
