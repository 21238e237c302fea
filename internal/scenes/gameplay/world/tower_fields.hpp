#pragma once

// The tower and projectile sides of their records: stats, multipliers by
// source, firing, modes, corruption, experience and the projectile payload.
// Kept as bases of Tower and Projectile so set-up can overwrite the whole
// block in one assignment without allocating.

#include <array>
#include <cstdint>
#include <string_view>

#include "internal/data/towers.hpp"
#include "internal/geom/vec2.hpp"
#include "internal/scenes/gameplay/world/kinds.hpp"

namespace hw::gameplay {

struct Enemy;
struct Tower;
class matchAchievements;

// The operating mode of a tower, 0 for the base mode.
using TowerMode = int64_t;

inline constexpr TowerMode ModeSpray = 1, ModeCarpet = 2, ModeIceStorm = 3, ModeFreezeRay = 4, ModeGatling = 7,
                           ModeMinigun = 8, ModePlague = 9, ModeOrbital = 10, ModeAcidCloud = 11, ModeAutoRifle = 12,
                           ModeWarCry = 31, ModeNetworkNode = 32, ModeTactical = 33, ModeAssassin = 39;

// Name to number; 0 when the name is unknown.
std::pair<TowerMode, bool> ParseTowerMode(std::string_view name);
// The table entry; empty outside 0..58.
std::string_view TowerModeString(TowerMode m);

struct towerFields {
    double WorldScale = 1;  // the World's scale its stats are figured for
    double Rotation = 0;
    double PrevRotation = 0;

    // Firing.
    double CoolDown = 0;

    // Effective stats (written by recalculateStats only).
    double Damage = 0;
    double Range = 0;
    double RangeSq = 0;
    double FireRate = 0;

    // Multipliers by source.
    double DamageMult = 1, RangeMult = 1, CostMult = 1, ModFireRateMult = 1;
    double StarDamageMult = 1, StarRangeMult = 1, StarFireRateMult = 1;
    double SkillDamageMult = 1, SkillRangeMult = 1, SkillFireRateMult = 1, SkillSplashMult = 1, SkillSlowMult = 1,
           SkillSlowDurMult = 1, SkillPoisonMult = 1, SkillPoisonDurMult = 1, SkillProjSpeedMult = 1;

    // Skill-derived combat properties.
    int64_t Pierce = 0;
    int64_t ChainCount = 0;
    int64_t SkillPierce = 0, SkillChainCount = 0;
    double CritChance = 0;
    double CritMultiplier = 2;
    int64_t BurstCount = 0;
    double BurstDamageMult = 1;
    bool CanTargetPoisoned = false;
    double ExecuteThreshold = 0;
    bool AlphaStrikeNext = false;
    double ArmorPiercing = 0;
    double ArmorShred = 0;
    double ShatterBonus = 0;
    double ShrapnelBonus = 0;

    // Operating mode.
    double ModeDamageMult = 1, ModeRangeMult = 1, ModeFireRateMult = 1, ModeSlowAmountMult = 1, ModeSplashMult = 1;
    double MinigunSpinup = 0;
    double WindUp = 0;

    // Ultimate.
    bool UltUnlocked = false;
    double UltCharge = 0;
    bool UltReady = false;
    bool UltActive = false;
    double UltDuration = 0;

    // Disabling.
    bool Disabled = false;
    bool CorruptorDisabled = false;
    bool MimicryFrozen = false;
    double DrainMult = 1;
    double BomberDisableTimer = 0;
    // Set or run down for every tower as each frame starts, so they lie
    // beside the flags read then: the ARIA boost factors, the synergy link's
    // glow, the level-up flash, the tempo's crit and chain windows and its
    // damage buff.
    double ARIABoostDamage = 1, ARIABoostRate = 1;
    double SynergyLinkGlowTimer = 0, XPLevelUpTimer = 0;
    double PulseCritWindow = 0, PulseChainWindow = 0, TempoDamageBuff = 0;

    // Corruption.
    corruptionEffect CorruptionEffect = corruptionEffect::none;
    int64_t CorruptionDepth = 0;
    double CorruptionTimer = 0;
    Enemy* CorruptFixationTarget = nullptr;
    uint64_t CorruptFixationGen = 0;
    double CorruptStutterPhase = 0;
    int64_t CorruptOverclockPhase = 0;
    double CorruptOverclockTimer = 0;
    double CorruptLeakingPhase = 0;
    int64_t CorruptAmnesiaLevel = 0;
    int64_t CorruptElementType = 0;  // 0 pulse, 1 slowing, 2 poison, 3 splash
    double CorruptElementTimer = 0;
    geom::Vec2 CorruptDisplacedFrom;
    uint32_t CorruptWildcardPartnerID = 0;
    std::string_view CorruptWildcardSynergyID;

    // Targeting choice.
    data::TargetMode TargetingOverride = data::TargetMode::Default;
    int8_t TargetFilter = 0;
    bool ManualTargetUnlock = false;
    bool Locked = false;

    // Mode switching.
    bool Reconfiguring = false;
    double ReconfigureTimer = 0;
    TowerMode ReconfigureToMode = 0;
    std::array<TowerMode, 8> availableModeBuf{};
    int64_t AvailableModeCount = 0;

    // Synergies and co-op links.
    double SynergyDamageMult = 1, SynergyRangeMult = 1, SynergyFireRateMult = 1;
    double SynergySlowDurMult = 1, SynergySplashMult = 1;
    double SynergyCritBonus = 0;
    double SynergyArmorShred = 0;
    bool SynergyMiniPoison = false;
    bool SynergyCanTargetGround = false, SynergyCanTargetFlying = false;
    double CoopLinkDamageMult = 1, CoopLinkRangeMult = 1, CoopLinkFireRateMult = 1;
    double CoopHeroOutputMult = 1, CoopHeroUptimeMult = 1;
    double SynergyAuraBuffMult = 1;
    double SynergyPushback = 0;
    double SynergyPlusCritChainTimer = 0;
    double SynergyPlusExtinctionBuff = 0;
    // The crescendo hero's last pulse buff, held by the upgraded cascade synergy.
    bool SynergyPlusCrescendoHoldBuff = false;
    double SynergyPlusCrescendoHeldDmg = 0, SynergyPlusCrescendoHeldRate = 0;
    // The link glow's colour and the upgraded synergies' formation flags.
    data::Color SynergyLinkGlowColor{};
    bool SynergyPlusKillzone = false, SynergyPlusHunterKillerCrit = false, SynergyPlusCritChain = false;
    bool SynergyPlusResonance = false, SynergyPlusPaintTargets = false, SynergyPlusPrismIlluminate = false;
    double SynergyPlusGravityBoost = 0, SynergyPlusFlyingDmgBoost = 0;
    double SynergyPlusOrbitalStrikeTimer = 0;
    // The upgraded killzone's stacks on one slowed enemy, by its generation.
    int64_t SynergyPlusKillzoneStacks = 0;
    uint64_t SynergyPlusKillzoneTargetGen = 0;

    // Per-type state.
    bool IceStormReady = false;
    bool phaseActs = false;   // passed the preamble this tick
    bool phaseIdle = false;   // had no target when the tick began
    bool phaseRetarget = false;  // chooses a new target in the target pass
    bool phaseFacingOwed = false;  // holds its fire; its facing was owed before the shot pass
    double DamageAccum = 0, DamageTimer = 0;

    // Experience.
    double XPDamageAccum = 0;
    int64_t XP = 0;
    int64_t XPLevel = 1;
    double XPDamageMult = 1, XPRangeMult = 1, XPFireRateMult = 1;
    double XPEndlessBonusMult = 1, XPEndlessRangeMult = 1, XPWaveDamageMult = 1;
    int64_t XPPseudoLevel = 0;
    bool IsEndlessMode = false;
    int64_t EndlessWaveNum = 0;
    double MasteryXPMult = 1;
    matchAchievements* XPLevelAchievements = nullptr;  // told of level-ups, when set
    double OmegaDamageMult = 1, OmegaRangeMult = 1, OmegaFireRateMult = 1;
    double IdleTime = 0;
    bool OverwatchNextShot = false;
    double OverwatchDmgMult = 0;
    int64_t XPPerkShotCounter = 0;

    // Chain and gravity values set at construction.
    double TeslaChainRadius = 0;
    double TeslaChainFalloff = 0.7;
    double GravityPushbackDist = 0;
    double GravitySlowDecay = 0.2;
    double GravityBaseSlowAmt = 0.8, GravityBaseSlowDur = 2.5;
    double NexusDamageBuff = 1, NexusFireRateBuff = 1, NexusRangeBuff = 1;
    double NexusAuraDmgBuff = 0.1, NexusAuraRateBuff = 0.05, NexusAuraRngBuff = 0.05;
    double NexusCritBuff = 0;  // carried with the nexus values; nothing reads it
    double DisruptVulnAmount = 0.1, DisruptVulnDuration = 4, DisruptShieldStrip = 25, DisruptArmorReduce = 3,
           DisruptShieldMult = 2;

    // Tempo and prism.
    int64_t PulseBeats = 4;
    double PulseCooldownReduc = 0.2, PulseUltCharge = 0.05;
    double PulseLingerTimer = 0;  // carried; nothing reads it
    double FallbackTimer = 0, FallbackInterval = 1.5;
    double PrismDamageBoost = 0.15;
    int64_t PrismPierceBonus = 1;
    double PrismSplitDmgMult = 0.55;
    bool PrismOverchargeMode = false;
    double PrismFieldTimer = 0;

    // Sentinel.
    double SentinelArcWidth = 0.52, SentinelPinDuration = 2, SentinelPinCooldown = 1.5;
    double SynergySentinelPinVuln = 0, SynergySentinelPinExt = 0, SynergySentinelArcAdd = 0;
    // The synergy shares the last recalculation added, so the next one replaces them.
    double sentinelArcShare = 0, sentinelPinShare = 0;

    // Tesla.
    std::array<geom::Vec2, 8> TeslaChainPositions{};
    int64_t TeslaChainCount = 0;
    double TeslaChainTimer = 0;
    bool SynergyChainSplash = false, SynergyChainPoison = false, SynergyChainPoisonPlus = false;
    bool SynergySplashChainBounce = false, SynergyDisruptSplashCrit = false, SynergyGravitySupercharge = false;
    bool SynergyPulsePropagateNexus = false;

    // Beam, disruptor and freeze ray.
    bool DamageArmorReduced = false;
    double BeamRampTime = 0;
    Enemy* XPPerkBeamLockTarget = nullptr;
    double XPPerkBeamLockTime = 0;
    int64_t ChainTargetCount = 0;
    int64_t SynergyBeamExtraChain = 0;
    double SynergyPlusBeamRampBoost = 0;
    bool SynergyPlusOverwatch = false;
    bool SynergyDisruptChain = false;
    double DisruptChainPulseTimer = 0, DisruptChainVizTimer = 0;
    geom::Vec2 DisruptChainFrom, DisruptChainTo;

    // Tempo pulse.
    int64_t CrescendoStacks = 0;
    bool AllegroMode = false, FullBroadcast = false;
    double PulseVisualTimer = 0;
    double BeatPulse = 0;
    double LastBeatTime = 0;
    int64_t BeatsSinceLastPulse = 0;
    bool SyncopationPending = false;
    bool SynergyPulseBonusShot = false, SynergyPlusDownbeatFreeShot = false;
    double SynergyPulseCritBonus = 0;
    int64_t SynergyPulseChainBonus = 0;
    double SynergyPlusNexusDoubleBuff = 0;
    double SynergyPlusConductorBeatWindow = 0;

    // Prism field.
    int64_t PrismChainBonus = 0;
    double PrismSpeedBoost = 0, PrismShieldMult = 0;
    int64_t PrismSplitCount = 0;
    double SynergyPrismSlowBoost = 0, SynergyPrismSplashRadius = 0;
    int64_t SynergyPrismMiniExplosions = 0;
    int64_t PrismChromaticPhase = 0;
    double PrismChromaticTimer = 0;
    int64_t PrismShotCount = 0;
    double SynergyPrismFieldSlow = 0, SynergyPrismPoisonTickMult = 0;

    // Sentinel skills and aim.
    double SentinelDamageRamp = 0;
    bool SentinelShatterBurst = false;
    double SentinelKnockback = 0;
    bool SentinelContainSlow = false, SentinelOvercharge = false;
    bool SentinelAiming = false;
    double SentinelFacing = 0;
    Enemy* SentinelPinTarget = nullptr;
    uint64_t SentinelPinTargetGen = 0;
    double SentinelPinTimer = 0, SentinelPinElapsed = 0, SentinelCooldownTimer = 0;
    double SentinelBeamSweep = 0;

    // Drone skills.
    int64_t DroneCountBonus = 0;
    double DroneMarkDmgMult = 0, DroneMarkDuration = 0;
    bool DroneVirusMode = false, DroneSiphonMode = false, DroneOverclockMode = false;
    double DroneOrbitPhase = 0;
    double SynergyDroneSpotted = 0, SynergyDroneChainChance = 0;
    bool SynergyDroneDmgBuff = false, SynergyDroneRetarget = false;
    double SynergyDroneAuraRngBonus = 0, SynergyDroneChainDmg = 0;
    bool MutVampire = false, MutBounty = false;
    int64_t MutVampireKillCount = 0;

    // Barrage synergy.
    bool SynergyBarrageMiniMissile = false;
    int64_t BarrageQueued = 0;
    double BarrageIdleTimer = 0;
    int64_t BarrageShotCount = 0;
    int64_t SynergyPlusBarrageInterval = 0;
    double BarrageBobPhase = 0;

    // Gravity and placement.
    bool SynergyLeaveFrostField = false;
    bool CoopMissionReserve = false;

    // Rail-cannon visuals of the sniper: fire and impact flashes (1 when set,
    // fading on the tick) and the trace from the muzzle to the hit.
    double RailFireVFX = 0, RailImpactVFX = 0;
    geom::Vec2 RailTraceFrom, RailTraceTo;

    // Mutations and hero.
    bool MutSplitShot = false;
    double MutExecutionerBonus = 0;
    bool MutFrostSlow = false;
    bool IsHero = false;
    int64_t HeroLevel = 0;
    int64_t HeroXPEarned = 0;
    int64_t HeroKills = 0;
    // Crescendo hero: growing pulse base damage, pulse clock and count, the
    // current pulse wave's values and its visual.
    double HeroPulseTimer = 0;
    int64_t HeroPulseCount = 0;
    double HeroPulseDmg = 0, HeroPulseVFX = 0, HeroPulseWaveDmg = 0, HeroPulseWaveSlow = 0;
    bool HeroPulseWaveForte = false;
    double HeroPulseWaveHit = 0;
    // Overture hero: momentum, the ring's angle and slots, launches.
    double HeroMomentum = 0, HeroOrbitAngle = 0;
    int64_t HeroOrbitMaxSlots = 0, HeroLaunchCount = 0;
    // Staccato hero: enemies suppressed in its last tick.
    int64_t HeroSuppressedCount = 0;
    // Cacophony hero: pulse clock, visual, first effect of the last pulse.
    double HeroChaosTimer = 0, HeroChaosVFX = 0;
    int64_t HeroChaosEffectType = 0;

    // Visuals.
    double LastFireAngle = 0;
    double ChargeProgress = 0;
    double BeatFlashTimer = 0;
    double UpgradeScaleTimer = 0;
};

struct projectileFields {
    geom::Vec2 PrevPos;
    bool HasPrevPos = false;
    double SplashRadius = 0;
    double SlowAmount = 0, SlowDuration = 0;
    double PoisonDamage = 0, PoisonDuration = 0;
    double BurnDamage = 0, BurnDuration = 0;
    bool PoisonSpreads = false;
    bool CreatesCloud = false;
    double AppliesPermafrost = 0;
    bool SuppressCompetitiveRewards = false;
    int64_t Pierce = 0;
    int64_t ChainCount = 0;
    double CritChance = 0;
    double CritMultiplier = 0;
    double ExecuteThreshold = 0;
    double ArmorPiercing = 0;
    double ArmorShred = 0;
    double ShatterBonus = 0;
    double ShrapnelBonus = 0;
    bool SynergyMiniPoison = false;
    bool IsSpray = false;
    std::array<geom::Vec2, 8> Trail{};
    int64_t TrailIndex = 0;
    double TrailTimer = 0;
    bool IsClusterMini = false;
    bool IsShrapnel = false;  // a shrapnel-storm fragment: its hits start no splash synergy
    bool GroundFirePenalty = false;
    double StasisTimer = 0;
    bool OrphanFlyOnly = false;

    // Gravity singularity.
    bool IsGravitySingularity = false;
    double GravityScale = 0;
    double GravityPushback = 0;
    double GravitySlowAmt = 0, GravitySlowDecay = 0, GravitySlowDur = 0;
    bool GravityFirstHit = false;

    // Barrage arc.
    geom::Vec2 BarrageStartPos, BarrageTargetPos;
    double BarrageArcOffset = 0;
    double BarrageFlightTime = 0, BarrageFlightDuration = 0;

    // Splits and prism modification.
    bool SplitOnImpact = false;
    double SplitDamageMult = 0;
    bool PrismModified = false;
    data::Color PrismColor{};
    double PrismDamageBoost = 0;
    int64_t PrismExtraPierce = 0, PrismExtraChain = 0;
    double PrismSpeedBoost = 0;
    double PrismShieldMult = 0;
    bool PrismSplit = false;
    double PrismSplitDmgMult = 0;
    int64_t PrismMiniExplosions = 0;

    // What every flight step reads, last so it shares lines with the
    // record's position, velocity, target and hit set.
    const data::TowerDef* TowerDef = nullptr;
    Tower* SourceTower = nullptr;
    double HomingSpeed = 0;
    double Speed = 0;
    double Angle = 0;
    double FlightTime = 0;
    towerKind TowerKind = towerKind::none;  // the kind of TowerDef
    bool Homing = false;
    bool IsMissile = false;
    bool IsGhostProjectile = false;
    bool StasisFrozen = false;
    bool OrphanDecided = false;
    bool IsBarrageMissile = false;
};

}  // namespace hw::gameplay
