#pragma once

// The enemy side of the Enemy record: status effects, boss and flight state,
// drones, attribution and co-op bookkeeping. Kept as a base of Enemy so the
// whole block can be zeroed in one assignment at set-up, without allocating.

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "internal/coop/setup_tag.hpp"
#include "internal/geom/vec2.hpp"

namespace hw::gameplay {

struct World;
struct Enemy;
struct Tower;

using CoopSetupTag = coop::CoopSetupTag;

struct enemyColor {
    uint8_t R = 0, G = 0, B = 0, A = 0;
};

// The result of a hit: whether armour lowered it, and the damage dealt.
struct damageResult {
    bool Armored = false;
    double Dealt = 0;
};

struct enemyFields {
    // The hot block: what the per-tick sweeps read of every enemy (movement,
    // the status countdowns, the synergy marks, the aura and drone sweeps,
    // the damage pipeline), on the lines right after the head, each line
    // written by as few of those passes as may run on different cores. Fields read only when a definition or a rare
    // state asks for them live below it, so a sweep over thousands of
    // enemies touches the head and these lines alone.

    // Flags; with the head's tail they fill its second line.
    bool ARIAMarkedIgnoreArmor = false;
    bool ShieldDisrupted = false;
    bool BlinkForward = false;
    bool Blinking = false;
    bool DroneMarked = false;
    bool VirusAttached = false;
    bool SentinelPinned = false;
    bool IsDecoy = false;
    bool MimicryActive = false;
    bool NearWarden = false;
    bool NearMender = false;
    bool HasWardenShield = false;
    bool Destabilized = false;
    bool PulsePainted = false;
    bool PerfectHarmonyMark = false;
    bool FrozenPrismRefracted = false;
    bool CrescendoMark = false;
    bool SpotlightExplosion = false;
    bool PoisonSpreads = false;
    bool HasMotionFacing = false;
    bool Suppressed = false;

    // Position, route and facing: written by movement, read by the target
    // searches' route order.
    geom::Vec2 PrevPos;
    double MotionFacingAngle = 0;
    double PrevMotionFacingAngle = 0;
    double PathProgress = 0;
    int64_t PathIndex = 0;
    double AuraSpeedBuff = 0;
    double StatusTextCooldown = 0;

    // Counted down on every tick, in movement's order.
    double StunTimer = 0;
    double ShieldDisableTimer = 0;
    double DaCapoImmune = 0;
    double DaCapoFlash = 0;
    double TemporalResistTimer = 0;
    double ARIAMarkedTimer = 0;
    double SyncopationTimer = 0;
    double SlowTimer = 0;
    double RallyCryTimer = 0;
    double MarkedTimer = 0;
    double ArmorShredTimer = 0;
    double VulnerabilityTimer = 0;
    double ShieldDisruptTimer = 0;
    double AccretionTimer = 0;
    double TeslaStunTimer = 0;
    double PoisonTimer = 0;

    // Speed, with the two marks the marks' sweep reads beside the root.
    double BurnTimer = 0;
    double SpeedMult = 0;
    double CacophonySpeedBuff = 0;
    double GravityRootTimer = 0;
    double SlowAmount = 0;
    double SuppressionSlow = 0;
    double OverwatchVuln = 0;
    int64_t SuppressionRapidStacks = 0;

    // Damage over time and armour: what movement reads of a poisoned or
    // burning enemy, and the last countdowns it runs on every enemy.
    double PoisonDamage = 0;
    Tower* PoisonSourceTower = nullptr;
    double BurnDamage = 0;
    int64_t BurnStacks = 0;
    Tower* BurnSourceTower = nullptr;
    double Armor = 0;
    int64_t ResonanceStacks = 0;
    double SentinelPinImmunity = 0;

    // The synergies' marks, run down by their own sweep. The sweep reads
    // them (and the root, the overwatch mark, the rapid stacks, the frozen
    // prism's refraction and the sentinel's freeze cool-down) only while the
    // World's mark clocks say some enemy may carry one: whatever leaves one
    // says so there (enemyMarkClocks::noteOtherMarks).
    double PulsePaintTimer = 0;
    double DestabilizedTimer = 0;
    double ShieldRegenBlockTimer = 0;
    double ShatteredVulnTimer = 0;
    double OverwatchVulnTimer = 0;
    double PerfectHarmonyTimer = 0;
    double SuppressionRapidTimer = 0;
    double ChaosEffectTimer = 0;

    // What a hit writes: health, the tick's damage and the damage number.
    // Towers, shots and splashes on any core write this line and no other
    // hot one; the marks' sweep clears its tick damage.
    double HP = 0;
    double DamageTakenThisFrame = 0;
    double DmgAccum = 0;
    double DmgAccumTimer = 0;
    double DmgAccumMax = 0;
    enemyColor DmgAccumColor;
    bool DmgAccumCrit = false;
    bool DmgAccumArmor = false;
    // Which sweep's splash mark the enemy carries (0: none), and the sweep
    // its tick damage counts for: the World's mark clocks hold the rest.
    uint32_t SplashHitMark = 0;
    uint32_t DamageSweep = 0;
    double SentinelFreezeCDTimer = 0;

    // What the damage pipeline reads: the shield and the multipliers.
    double Shield = 0;
    double ShieldRegenTimer = 0;
    double PermafrostMult = 0;
    double MarkedMult = 0;
    double ARIAMarkedMult = 0;
    double DroneMarkDmgMult = 0;
    double VulnerabilityMult = 0;
    double AccretionMult = 0;
    double TemporalResistMult = 0;
    double SyncopationAmp = 0;
    double RootedDmgAmp = 0;
    double RallentandoDmgAmp = 0;
    bool InIceStorm = false;
    bool GravitySlowed = false;
    bool CoopConvoyProtected = false;
    bool CoopLethalValid = false;
    bool SuppressCompetitiveRewards = false;
    Tower* SlowSourceTower = nullptr;
    double MaxShield = 0;
    double MaxArmor = 0;
    // The hot block ends here.

    // The rest of the marks.
    double PoisonSpreadTimer = 0;
    double DroneMarkTimer = 0;

    // Counted down when a definition or a state asks for it.
    double PhaseTimer = 0;
    double BlinkTimer = 0;
    double BlinkRemain = 0;
    double VirusAoEDamage = 0;
    double VirusAoETimer = 0;
    double MinionSpawnTimer = 0;
    double PayloadTimer = 0;
    double ResonanceDecay = 0;
    int64_t ChaosEffectType = 0;
    Tower* ResonanceSource = nullptr;

    // Wave, rewards and identity over time.
    double WaveMult = 0;
    int64_t SourceWaveNum = 0;
    int64_t LastPulseHit = 0;

    // Boss behaviour state.
    double BossShieldAngle = 0;
    double BossShieldTimer = 0;
    double BossEntranceImmune = 0;
    double BossPhaseGateTimer = 0;
    std::array<bool, 2> BossPhaseGateTriggered{};
    double BossErosionTimer = 0;
    int64_t BossErosionCount = 0;
    double BossZiziduTimer = 0;
    double PortalLifetime = 0;
    double PortalMaxLife = 0;
    double PortalSpawnTimer = 0;
    int64_t PortalSpawnCount = 0;
    int64_t PortalBossPhase = 0;
    double PortalSpawnFlash = 0;
    double BossSlamTimer = 0;
    double BossSlamChargeDur = 0;
    double BossSlamMaxDur = 0;
    double BossSlamImpact = 0;
    bool BossDiveActive = false;
    double BossDiveTimer = 0;
    double BossDiveReturnX = 0;
    double BossDiveReturnY = 0;
    std::array<geom::Vec2, 5> DiveTargets{};
    int64_t DiveTargetCount = 0;
    int64_t DiveCurrentIdx = 0;
    double DiveSegProgress = 0;
    double DiveSegDuration = 0;
    std::array<bool, 5> DiveDisabledAt{};
    int64_t DiveCount = 0;
    bool DivingCore = false;
    double DiveWarningTimer = 0;
    double FlightBankAngle = 0;
    double FlightPitchOffset = 0;
    double BossOrbitRadius = 0;
    bool BossSplit = false;
    bool BossIsClone = false;
    bool BossSplitExpanding = false;
    double BossSplitTargetX = 0;
    double BossSplitTargetY = 0;
    double MimicryTimer = 0;
    geom::Vec2 MimicryReformPos;
    bool MimicryFound = false;
    double MimicryCooldown = 0;
    double MimicryVulnTimer = 0;
    bool SwarmRecallActive = false;
    double SwarmRecallTimer = 0;
    double SwarmDetonateTimer = 0;
    double SwarmDetonateCooldown = 0;
    int64_t SwarmDetonationCount = 0;
    double OmegaStasisTimer = 0;
    double OmegaSpliceTimer = 0;
    double OmegaSurgeTimer = 0;
    int64_t OmegaPathPhase = 0;
    bool OmegaStasisActive = false;
    double OmegaStasisRingR = 0;
    bool OmegaSavedInWorkspace = false;  // the saved routes are the workspace's store
    bool IsRealDecoy = false;
    Enemy* DecoyOwner = nullptr;
    double DecoyScatterT = 0;
    double DecoyScatterX = 0;
    double DecoyScatterY = 0;
    double DecoyOriginX = 0;
    double DecoyOriginY = 0;
    double DecoyDelay = 0;
    bool DecoyArrived = false;

    // Co-op play.
    std::array<CoopSetupTag, 4> CoopSetupTags{};
    uint8_t CoopSetupTagCount = 0;
    bool CoopRoutePassed = false;
    bool CoopRouteCounted = false;
    bool CoopRouteAttributed = false;
    uint8_t CoopRouteSeat = 0;
    uint8_t CoopLethalSeat = 0;
    uint32_t CoopLethalTowerID = 0;

    // Crowd control, marks and companion effects.
    int64_t BossPhase = 0;
    double ResonanceAccum = 0;
    bool TemporalRewound = false;
    double FlightPatternTime = 0;
    double FlightPhase = 0;
    double FlightFacingAngle = 0;  // heading in radians, 0 along +x, as atan2(dy, dx)
    double FlightVelX = 0;
    double FlightVelY = 0;
    double FlightGoalX = 0;
    double FlightGoalY = 0;
    bool FlightHasGoal = false;
    double FlightGoalTimer = 0;
    int64_t FlightGoalIndex = 0;
    double FlightDartTimer = 0;
    double FlightLingerTimer = 0;
    double FlightDartSide = 0;
    int64_t FlightDartIndex = 0;
    double FlightDartTargetX = 0;
    double FlightDartTargetY = 0;
    bool FlightHasDartGoal = false;
    bool DroneSpotted = false;
    double DroneSpottedMult = 0;
    Tower* VirusSourceTower = nullptr;

    // Drones, feedback and auras.
    World* swarmDroneAdmissionOwner = nullptr;
    double CoreOrbitAngle = 0;
    double EscortOrbitAngle = 0;
    Enemy* EscortTarget = nullptr;
    uint64_t EscortTargetGen = 0;
    double EscortSearchTime = 0;

    // Tower, synergy and run effects.
    Tower* SentinelPinnedBy = nullptr;
    double MPSentinelPinTimer = 0;
    uint64_t sentinelPinEpoch = 0;
    double SentinelPinAccum = 0;
    double DeadZoneTime = 0;
    int64_t ConvergenceBeams = 0;
    double SpotlightDmgPct = 0;
    double RallentandoSlowBase = 0;
    double RallentandoTimer = 0;
    bool OvertureKillCredit = false;
    bool FirstStrikeHit = false;

    // A splash mark's time of its own, for a record without a World's clocks
    // or one that took its time back from them.
    double SplashHitTimer = 0;

    // Network guest presentation.
    double MPPrevX = 0;
    double MPPrevY = 0;
    double MPTargetX = 0;
    double MPTargetY = 0;
    double MPLerpT = 0;
    uint16_t MPWireIndex = 0;

    // Speed and the damage pipeline.
    double GetSpeed() const;
    std::pair<bool, double> applyDamageModifiers(double damage, double piercing) const;
    double applyShieldAndHealth(double d);
    damageResult TakeDamage(double damage, double slowAmount, double slowDuration, double poisonDamage,
                            double poisonDuration, double piercing);
    damageResult TakeDamageContinuous(double damagePerSec, double dt, double piercing);
    bool IsPoisoned() const { return PoisonTimer > 0; }
    bool IsBurning() const { return BurnTimer > 0 && BurnStacks > 0; }
    void ApplyBurn(Tower* source, double damagePerSec, double duration);
    void TrackDamageSource(Tower* t, double amount);
    Tower* AwardKillXP();

private:
    Enemy& self();
    const Enemy& self() const;
};

// The routes an omega core rewrote, kept outside the zeroed block so their
// storage survives reuse of the record.
struct enemyOwnedStorage {
    std::vector<std::vector<geom::Vec2>> OmegaOriginalPaths;
};

}  // namespace hw::gameplay
