#pragma once

// Tower and enemy kinds: the content's identifiers resolved once, when a
// record takes its definition, so the tick dispatches on a small number
// instead of comparing strings.

#include <cstdint>
#include <string_view>

namespace hw::data {
struct TowerDef;
struct EnemyDef;
struct SynergyDef;
}  // namespace hw::data

namespace hw::gameplay {

enum class towerKind : uint8_t {
    none,   // no definition
    other,  // a definition the tick has no special rules for
    pulse,
    rapid,
    splash,
    sniper,
    slowing,
    poison,
    tesla,
    beam,
    missile,
    gravity,
    sentinel,
    tempo,
    prism,
    nexus,
    disruptor,
    drone,
    heroOverture,
    heroCrescendo,
    heroAdagio,
    heroCacophony,
    heroStaccato,
};

enum class enemyKind : uint8_t {
    none,
    other,
    basic,
    fast,
    swarm,
    tank,
    flying,
    shielded,
    boss,
    bomber,
    bulwark,
    carrier,
    commander,
    corruptor,
    harrier,
    hive,
    leech,
    mender,
    mirage,
    phantom,
    relay,
    shade,
    spawner,
    warden,
    bossDreadswarm,
    bossGridshatter,
    bossHelix7,
    bossNexusprime,
    bossOmegacore,
    bossStormwing,
    bossTitanx,
    bossTunnelbore,
    bossVoidkeeper,
    rogueProtocol,
};

// The synergies whose upgrade gives their towers rules of their own, by
// their identifier.
enum class synergyKind : uint8_t {
    none,
    other,
    killzone,
    overwatch,
    hunterKiller,
    gravitonNexus,
    downbeatSurge,
    perfectHarmony,
    resonanceField,
    airSuperiority,
    barrageProtocol,
    targetingMatrix,
    signalAmplifier,
    syncopatedStorm,
    prismaticBarrage,
    disruptionCascade,
    harmonicPrecision,
    amplificationGrid,
    corrosionProtocol,
    focusedDevastation,
    fireControlNetwork,
};

// The complex synergies, by their complex identifier.
enum class complexSynergy : uint8_t {
    none,
    other,
    omegaProtocol,
    convergenceBeam,
    extinctionEvent,
    perpetualEngine,
    deadZone,
};

// A tower's corruption by its slot in the corruption table; none is slot 0.
enum class corruptionEffect : int64_t {
    none,
    targetingGlitch,
    echoFire,
    fixation,
    drift,
    stutter,
    amnesia,
    leakingRange,
    overclock,
    corruptedRounds,
    wildcardSynergy,
    splitFire,
    phaseSight,
    elementShift,
    inversion,
    displacement,
};

// The visual events a networked guest replays, by their wire type.
enum class visualEvent : uint8_t {
    warpExplosion = 3,  // data: the particles; extra: warpExplosionExtra
    impact = 4,
    explosion = 5,
    muzzleFlash = 6,
    ring = 7,  // data: the ring's style (areaRing); extra: its radius
};

// The styles of a ring event.
enum class areaRing : uint8_t { splash = 0, poison = 1 };

// The muzzle flashes the effects draw; the wire carries the same numbers.
enum class muzzleFlash : uint8_t { ordinary = 0, sniper = 1, spray = 2, missileLaunch = 3, rapid = 4, pulse = 5 };

towerKind towerKindOf(std::string_view id);
enemyKind enemyKindOf(std::string_view id);
// None for no definition.
towerKind towerKindOf(const data::TowerDef* def);
enemyKind enemyKindOf(const data::EnemyDef* def);
synergyKind synergyKindOf(const data::SynergyDef* def);
complexSynergy complexSynergyOf(const data::SynergyDef* def);

}  // namespace hw::gameplay
