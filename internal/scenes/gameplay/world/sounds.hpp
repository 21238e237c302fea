#pragma once

// The sounds the simulation asks for: a tower's firing sound follows its type.

#include <cstdint>
#include <string_view>

#include "internal/scenes/gameplay/world/kinds.hpp"

namespace hw::gameplay {

// The sound effects by the audio player's numbering.
enum soundID : int64_t {
    soundTowerFire = 0,
    soundEnemyDeath = 1,
    soundImpact = 2,
    soundWaveStart = 3,
    soundWaveComplete = 4,
    soundVictory = 5,
    soundDefeat = 6,
    soundUpgrade = 7,
    soundPlace = 8,
    soundUltimate = 9,
    soundTransmissionTick = 10,
    soundUIConfirm = 11,
    soundUICancel = 12,
    soundPulseFire = 13,
    soundBeamFire = 14,
    soundRapidFire = 15,
    soundSplashFire = 16,
    soundSlowingFire = 17,
    soundPoisonFire = 18,
    soundSniperFire = 19,
    soundMissileFire = 20,
    soundTeslaFire = 21,
    soundGravityFire = 22,
    soundDisruptorFire = 23,
    soundDroneFire = 24,
    soundSentinelFire = 25,
    soundTempoFire = 26,
    soundPrismFire = 27,
    soundNexusFire = 28,
    soundARIADaCapo = 29,
    soundARIADissonance = 30,
    soundARIAFortissimo = 31,
    soundARIAFermata = 32,
    soundARIASforzando = 33,
    soundEnemyDeathHeavy = 34,
    soundEnemyDeathSwarm = 35,
    soundEnemyDeathElite = 36,
    soundBossDeath = 37,
};

// The firing sound of a tower type; "tower_fire" for any other identifier.
int64_t towerFireSound(std::string_view towerID);
// The same by the kind resolved from the identifier, for the tick's firing code.
int64_t towerFireSound(towerKind kind);

}  // namespace hw::gameplay
