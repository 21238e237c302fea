#pragma once

// The Reprise's records: the state of one Reprise owner with its ring of
// battlefield snapshots, and the scene's scratch for capture and restore.
// Every list a snapshot fills is a window into storage prepared once per
// encounter, so frozen play refills and never allocates.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "internal/data/waves.hpp"
#include "internal/geom/vec2.hpp"
#include "internal/scenes/gameplay/parts/aria_state.hpp"
#include "internal/scenes/gameplay/world/entities.hpp"
#include "internal/scenes/gameplay/waves/waves.hpp"

namespace hw::gameplay {

// A list with a fixed capacity over storage it does not own.
template <class T>
struct snapWindow {
    T* data = nullptr;
    int64_t len = 0;
    int64_t cap = 0;

    void bind(T* storage, int64_t capacity) { data = storage, len = 0, cap = capacity; }
    bool push(const T& v) {
        if (len >= cap) return false;
        data[len++] = v;
        return true;
    }
    // The next entry, for the caller to fill in place; none when full.
    T* next() { return len < cap ? &data[len++] : nullptr; }
    // Zeroes every entry up to the capacity and empties the list.
    void wipe() {
        for (int64_t i = 0; i < cap; ++i) data[i] = T{};
        len = 0;
    }
    void zeroFrom(int64_t from, int64_t to) {
        for (int64_t i = from; i < to && i < cap; ++i) data[i] = T{};
    }
    T& operator[](int64_t i) { return data[i]; }
    const T& operator[](int64_t i) const { return data[i]; }
    std::span<const T> view() const { return {data, size_t(len)}; }
};

// The Enemy fields a snapshot keeps as they are, by name.
#define HW_REPRISE_ENEMY_FIELDS(X)                                                                                    \
    X(MotionFacingAngle) X(PrevMotionFacingAngle) X(HasMotionFacing) X(PathID) X(PathIndex) X(PathProgress) X(Shield) \
    X(MaxShield) X(ShieldRegenTimer) X(SlowAmount) X(SlowTimer) X(InIceStorm) X(PermafrostMult) X(MarkedMult)         \
    X(MarkedTimer) X(PoisonDamage) X(PoisonTimer) X(PoisonSpreads) X(PoisonSpreadTimer) X(Armor) X(MaxArmor)          \
    X(SpeedMult) X(WaveMult) X(SourceWaveNum) X(CoopSetupTags) X(CoopSetupTagCount) X(CoopConvoyProtected)           \
    X(CoopRoutePassed) X(CoopRouteCounted) X(CoopRouteAttributed) X(CoopRouteSeat) X(IsPortal) X(PortalLifetime)     \
    X(PortalMaxLife) X(PortalSpawnTimer) X(PortalSpawnCount) X(PortalBossPhase) X(PortalSpawnFlash)                  \
    X(BossShieldTimer) X(MinionSpawnTimer) X(BossPhase) X(BossEntranceImmune) \
    X(BossPhaseGateTimer) X(BossPhaseGateTriggered) X(ResonanceStacks) X(ResonanceAccum) X(ResonanceDecay)           \
    X(PhaseTimer) X(Phased) X(FlightPatternTime) X(FlightPhase) X(FlightFacingAngle) X(FlightVelX) X(FlightVelY)     \
    X(FlightGoalX) X(FlightGoalY) X(FlightHasGoal) X(FlightGoalTimer) X(FlightGoalIndex) X(FlightDartTimer)          \
    X(FlightLingerTimer) X(FlightDartSide) X(FlightDartIndex) X(FlightDartTargetX) X(FlightDartTargetY)              \
    X(FlightHasDartGoal) X(PayloadTimer) X(BossDiveActive) X(BossDiveTimer) X(BossDiveReturnX) X(BossDiveReturnY)    \
    X(BossOrbitRadius) X(BossSplit) X(BossIsClone) X(BossSplitExpanding) X(BossSplitTargetX) X(BossSplitTargetY)     \
    X(RallyCryTimer) X(StunTimer) X(ShieldDisableTimer) X(ARIAMarkedMult) X(ARIAMarkedTimer)         \
    X(ARIAMarkedIgnoreArmor) X(DaCapoImmune) X(VulnerabilityMult) X(VulnerabilityTimer) X(ShieldDisrupted)           \
    X(ShieldDisruptTimer) X(AccretionMult) X(AccretionTimer) X(GravitySlowed) X(TeslaStunTimer) X(BurnDamage)        \
    X(BurnTimer) X(BurnStacks)

// The Tower fields a snapshot writes back to the same tower, by name.
#define HW_REPRISE_TOWER_FIELDS(X)                                                                                     \
    X(Level) X(CoolDown) X(Rotation) X(XP) X(XPLevel) X(XPDamageMult) X(XPRangeMult) X(XPFireRateMult)                \
    X(XPEndlessBonusMult) X(XPEndlessRangeMult) X(XPWaveDamageMult) X(XPPseudoLevel) X(UltCharge) X(UltReady)        \
    X(UltActive) X(UltDuration) X(TargetingOverride) X(TargetFilter) X(ManualTargetUnlock) X(Disabled)               \
    X(BomberDisableTimer) X(MinigunSpinup) X(WindUp) X(ActiveMode) X(Reconfiguring) X(ReconfigureTimer)              \
    X(ReconfigureToMode) X(DamageAccum) X(DamageTimer) X(XPDamageAccum) X(TotalDamage) X(TotalKills)                  \
    X(TeslaChainCount) X(TeslaChainFalloff) X(TeslaChainRadius) X(GravityPushbackDist) X(GravitySlowDecay)           \
    X(GravityBaseSlowAmt) X(GravityBaseSlowDur) X(DisruptVulnAmount) X(DisruptVulnDuration) X(DisruptShieldStrip)    \
    X(DisruptArmorReduce) X(DisruptShieldMult) X(NexusAuraDmgBuff) X(NexusAuraRateBuff) X(NexusAuraRngBuff)          \
    X(PulseBeats) X(PulseCooldownReduc) X(PulseUltCharge) X(BeatsSinceLastPulse) X(CrescendoStacks)                   \
    X(PrismDamageBoost) X(PrismPierceBonus) X(PrismChainBonus) X(PrismSpeedBoost) X(PrismShieldMult)                  \
    X(PrismSplitCount) X(PrismSplitDmgMult) X(PrismChromaticPhase) X(PrismShotCount) X(CorruptionEffect)             \
    X(CorruptionDepth) X(CorruptionTimer) X(CorruptOverclockPhase) X(CorruptOverclockTimer) X(CorruptAmnesiaLevel)   \
    X(CorruptLeakingPhase) X(CorruptStutterPhase) X(CorruptElementType) X(CorruptElementTimer)                        \
    X(CorruptDisplacedFrom) X(CorruptWildcardPartnerID) X(CorruptWildcardSynergyID) X(SentinelAiming)                \
    X(SentinelFacing) X(SentinelPinTimer) X(SentinelCooldownTimer) X(SentinelPinElapsed) X(SentinelBeamSweep)

#define HW_REPRISE_DECLARE_ENEMY(f) decltype(Enemy::f) f{};
#define HW_REPRISE_DECLARE_TOWER(f) std::remove_cvref_t<decltype(std::declval<towerRecord&>().f)> f{};
using towerRecord = Tower;

struct escortDroneSnapshot {
    double Health = 0, RespawnTimer = 0, HitFlash = 0;
    int64_t State = 0;
};

struct EnemySnapshot {
    const data::EnemyDef* Def = nullptr;
    enemyKind Kind = enemyKind::none;
    uint64_t Generation = 0;
    geom::Vec2 Pos;
    double Health = 0, MaxHealth = 0;
    bool Dead = false;
    uint8_t SwarmDroneCount = 0, EscortDroneCount = 0;
    double CoreOrbitAngle = 0, EscortOrbitAngle = 0;
    uint64_t EscortTargetGeneration = 0;
    std::array<escortDroneSnapshot, 3> EscortDrones{};
    uint8_t OmegaPathPhase = 0;  // the low byte of the phase number
    bool BossShieldActive = false;
    double BossShieldAngle = 0;
    bool Invulnerable = false;
    HW_REPRISE_ENEMY_FIELDS(HW_REPRISE_DECLARE_ENEMY)
};

struct TowerSnapshot {
    towerRecord* Tower = nullptr;  // identity only: compared, never copied
    std::array<TowerMode, 8> AvailableModes{};
    uint8_t AvailableModeCount = 0;
    geom::Vec2 CorruptPos;  // corruptions move towers; the restore puts them back here
    HW_REPRISE_TOWER_FIELDS(HW_REPRISE_DECLARE_TOWER)
};

#undef HW_REPRISE_DECLARE_ENEMY
#undef HW_REPRISE_DECLARE_TOWER

struct PoisonCloudSnapshot {
    geom::Vec2 Pos;
    double Radius = 0, PoisonDamage = 0, PoisonDur = 0, Duration = 0, TickTimer = 0;
    data::Color Color{};
    towerRecord* SourceTower = nullptr;
};

struct ActiveWaveSnapshot {
    int64_t WaveNum = 0;
    int64_t DefNumber = 0;
    int64_t DefBonusCurrency = 0;
    snapWindow<data::WaveSpawn> SpawnGroups;  // the wave definition's groups
    double Timer = 0;
    snapWindow<spawnState> Spawns;
    bool Done = false;

    // Zeroes the entry and both spawn windows, keeping the windows.
    void wipe() {
        Spawns.wipe();
        SpawnGroups.wipe();
        WaveNum = DefNumber = DefBonusCurrency = 0;
        Timer = 0;
        Done = false;
    }
};

struct repriseStorage;

struct GameSnapshot {
    double Time = 0;
    snapWindow<EnemySnapshot> Enemies;
    snapWindow<TowerSnapshot> Towers;
    snapWindow<PoisonCloudSnapshot> PoisonClouds;
    snapWindow<ActiveWaveSnapshot> ActiveWaves;
    snapWindow<int64_t> OmegaRouteLengths;
    snapWindow<geom::Vec2> OmegaRoutePoints;
    int64_t Currency = 0, Lives = 0, Score = 0;
    int64_t WaveNumber = 0;
    bool WaveActive = false;
    double WaveCooldown = 0, WaveCooldownMax = 0;
    int64_t EarlyWaveBonus = 0;
    std::array<uint64_t, 6> WavePipSlots{};
    int64_t ActiveBossIndex = -1;
    std::array<double, 4> ARIACooldowns{};
    // Kept without permanence, flicker or chain lightning.
    snapWindow<ARIAFirewall> Firewalls;
    snapWindow<ARIABoostZone> BoostZones;
    snapWindow<ARIADaCapoGate> DaCapoGates;
    int64_t EnemiesKilled = 0;
    double TotalDamageDealt = 0;
    snapWindow<uint8_t> MazeGridCells;
    // Outside frozen play, the storage of the windows this slot outgrew:
    // the ring's other slots keep theirs.
    std::shared_ptr<repriseStorage> grown;

    // Zeroes the scalar fields; the windows keep their storage.
    void resetScalars();
};

// The storage behind every window of a ring: one block per list kind.
struct repriseStorage {
    std::vector<EnemySnapshot> enemies;
    std::vector<TowerSnapshot> towers;
    std::vector<PoisonCloudSnapshot> clouds;
    std::vector<ActiveWaveSnapshot> waves;
    std::vector<data::WaveSpawn> spawnGroups;
    std::vector<spawnState> spawns;
    std::vector<int64_t> routeLengths;
    std::vector<geom::Vec2> routePoints;
    std::vector<uint8_t> mazeCells;
    std::vector<ARIAFirewall> firewalls;
    std::vector<ARIABoostZone> boostZones;
    std::vector<ARIADaCapoGate> gates;
};

struct RepriseState {
    std::vector<GameSnapshot> Snapshots;
    int64_t Head = 0;
    int64_t Count = 0;
    int64_t MaxSnapshots = 80;
    uint64_t SkippedSnapshots = 0;
    double LastSnapTime = 0;
    double Interval = 0.1;
    int64_t UsesRemaining = 2;
    double Cooldown = 0;
    double MaxCooldown = 90;
    double RewindDuration = 6;
    double BossRewindDuration = 3;
    int64_t NumCorruptions = 1;
    double FlashTimer = 0;
    int64_t Tier = 1;
    bool Hidden = false;
    std::string MutationID, MutationName, MutationDesc;
    bool RewindActive = false;
    double RewindTimer = 0;
    double RewindAnimDur = 0;
    double RewindGameDur = 0;
    bool RewindSkipCorrupt = false;
    bool RewindCancelledEnd = false;
    uint64_t RewindRunsTick = 0;  // a tick that runs before the rewind holds the ticks; 0: none
    GameSnapshot* RewindTargetSnap = nullptr;
    std::vector<int64_t> RewindSnapIndices;
    double RewindStartTime = 0;
    std::string RewindOverlayID, RewindOverlayText;
    int64_t RewindOverlayEmotion = 0;

    repriseStorage storage;

    // The k-th newest valid snapshot's slot (k = 0 the newest).
    int64_t slotOfNewest(int64_t k) const { return (Head + MaxSnapshots - k - 1) % MaxSnapshots; }
};

std::unique_ptr<RepriseState> NewRepriseState(int64_t tier);

// A fixed-capacity map from a non-zero 64-bit key (an enemy generation or a
// tower address) to a value: open addressing, sized before play, so filling
// it never allocates.
template <class V>
class repriseKeyMap {
public:
    void prepare(size_t n) {
        size_t c = 16;
        while (c < 2 * n + 2) c <<= 1;
        keys.assign(c, 0);
        values.assign(c, V{});
        used = 0;
    }
    void clear() {
        std::fill(keys.begin(), keys.end(), 0);
        used = 0;
    }
    bool prepared() const { return !keys.empty(); }
    // False when the map is full (it never grows).
    bool put(uint64_t key, const V& v) {
        if (keys.empty() || key == 0) return false;
        size_t mask = keys.size() - 1, i = mix(key) & mask;
        while (keys[i] != 0 && keys[i] != key) i = (i + 1) & mask;
        if (keys[i] == 0) {
            if (used + 1 >= keys.size() / 2 + keys.size() / 4) return false;
            keys[i] = key, ++used;
        }
        values[i] = v;
        return true;
    }
    const V* find(uint64_t key) const {
        if (keys.empty() || key == 0) return nullptr;
        size_t mask = keys.size() - 1, i = mix(key) & mask;
        while (keys[i] != 0) {
            if (keys[i] == key) return &values[i];
            i = (i + 1) & mask;
        }
        return nullptr;
    }
    size_t size() const { return used; }

private:
    static size_t mix(uint64_t k) {
        k ^= k >> 33;
        k *= 0xff51afd7ed558ccdull;
        k ^= k >> 33;
        return size_t(k);
    }
    std::vector<uint64_t> keys;
    std::vector<V> values;
    size_t used = 0;
};

struct repriseSnapPos {
    double X = 0, Y = 0, MotionFacingAngle = 0, FlightFacingAngle = 0;
    bool HasMotionFacing = false;
};

// The scene's Reprise: the active state, the rings it owns and the scratch
// that capture, restore and the rewind drawing reuse.
struct sceneRepriseState {
    std::unique_ptr<RepriseState> own;     // the single seat's state
    RepriseState* repriseState = nullptr;  // the active one; none: no Reprise in this encounter
    uint8_t repriseActivatingPlayer = 0;
    // The scripted introduction of level 8: 1 surprise line shown, 2 the game
    // slows towards the prompt, 3 prompt answered and its rewind expected, 4 done.
    int64_t repriseIntroState = 0;
    bool reprisePromptActive = false;
    double repriseSlowMoTimer = 0;
    double reprisePreSpeed = 0;  // the game speed before the slow motion
    repriseKeyMap<Tower*> repriseTowerSet;
    repriseKeyMap<double> repriseEchoHP;
    repriseKeyMap<uint8_t> repriseEchoDead;  // 1: dead
    repriseKeyMap<repriseSnapPos> repriseSnapLookup;
    repriseKeyMap<Enemy*> repriseEnemyLookup;
    std::vector<Tower*> repriseCandidates;
};

}  // namespace hw::gameplay
