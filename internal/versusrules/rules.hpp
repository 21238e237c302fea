#pragma once

// The three rule records that fix a versus match's contract, their checks
// and the digests peers compare to prove they play the same rules. All
// three are plain values: copies are passed around, nothing is shared.

#include <array>
#include <cstdint>

#include "internal/core/error.hpp"
#include "internal/data/ids.hpp"

namespace hw::versus {

using Digest = std::array<uint8_t, 32>;

extern const ErrorCode ErrInvalidVersusRules;
extern const ErrorCode ErrInvalidProductionVersusRules;
extern const ErrorCode ErrInvalidProductionVersusDirectorRules;

// The rules of the deterministic lockstep engine (rules version 1).
struct VersusRules {
    uint16_t Version = 1;
    uint16_t TickRate = 60;
    uint16_t InputDelayTicks = 4;
    uint16_t DigestIntervalTicks = 120;
    uint32_t OpeningBuildTicks = 1200;
    uint32_t IntermissionTicks = 480;
    uint32_t MatchCapTicks = 90000;
    uint16_t AuthoredWaveCount = 15;
    int64_t StartingCurrency = 450;
    int64_t StartingIntegrity = 20;
    uint8_t KillBountyPercent = 25;
    uint8_t WaveStipendPercent = 75;
    uint16_t SuddenDeathHealthStepBPS = 1200;
    uint16_t SuddenDeathSpeedStepBPS = 500;
    uint16_t DisconnectGraceSeconds = 30;
    uint16_t MaxUnackedTicks = 60;
    uint32_t MaxInputBytesPerSeat = 4194304;
    std::array<data::TowerID, 8> CoreSet{"pulse", "beam", "rapid", "splash", "slowing", "poison", "sniper", "missile"};

    // The first failing rule's error, wrapping ErrInvalidVersusRules.
    Result<void> Validate() const;
    bool operator==(const VersusRules&) const = default;
};

// The rules of the live two-seat match over the LAN connection (version 2).
struct ProductionVersusRules {
    uint16_t Version = 2;
    uint16_t TowerKitVersion = 1;
    uint16_t TickRate = 60;
    uint32_t OpeningBuildTicks = 1200;
    uint32_t IntermissionTicks = 480;
    uint32_t MatchCapTicks = 90000;
    uint16_t AuthoredWaveCount = 15;
    int64_t StartingCurrency = 450;
    int64_t StartingIntegrity = 20;
    uint8_t KillBountyDivisor = 4;
    uint16_t AuthoredWaveBonusBPS = 7500;
    int64_t WaveClearBonusBase = 0;
    int64_t WaveClearBonusPerWave = 0;
    uint16_t SuddenDeathHealthStepBPS = 1200;
    uint16_t SuddenDeathSpeedStepBPS = 500;
    uint16_t MaxTowersPerSeat = 48;
    std::array<data::TowerID, 16> TowerRoster{"pulse", "beam",      "rapid",   "splash", "slowing", "poison",
                                              "sniper", "missile",  "tesla",   "disruptor", "gravity", "drone",
                                              "prism",  "sentinel", "nexus",   "tempo"};

    Result<void> Validate() const;
    bool operator==(const ProductionVersusRules&) const = default;
};

// The live match's director economy: Signal, tiers, RUSH and FERMATA.
struct ProductionVersusDirectorRules {
    uint16_t Version = 1;
    uint16_t StartingSignal = 100;
    uint16_t SignalCap = 250;
    uint16_t SignalPerWave = 35;
    uint16_t SignalPerFiveWaves = 5;
    uint32_t TierTwoLifetimeSignal = 140;
    uint32_t TierThreeLifetimeSignal = 360;
    uint8_t MaxQueuedPackets = 8;
    uint8_t MaxQueuedPacketsPerSeat = 2;
    uint16_t RushCost = 75;
    uint32_t RushCooldownTicks = 2100;
    uint32_t RushTelegraphTicks = 180;
    data::EnemyID RushEnemyID = "fast";
    uint8_t RushEnemyCount = 6;
    uint16_t FermataCost = 50;
    uint32_t FermataCooldownTicks = 3600;
    int64_t FermataAbility = 5;  // the ARIA ability Fermata

    Result<void> Validate() const;
    bool operator==(const ProductionVersusDirectorRules&) const = default;
};

VersusRules DefaultVersusRules();
ProductionVersusRules DefaultProductionVersusRules();
ProductionVersusDirectorRules DefaultProductionVersusDirectorRules();

Digest VersusRulesHash(const VersusRules& r);
// Covers the competitive kits too, so it depends on the skill table.
Digest ProductionVersusRulesHash(const ProductionVersusRules& r);

// 1, 2 or 3 by the seat's lifetime Signal.
int ProductionVersusTier(const ProductionVersusDirectorRules& r, uint64_t lifetimeSignal);
// The Signal a wave awards, capped at SignalCap; 0 for a wave below 1.
uint32_t ProductionVersusWaveSignal(const ProductionVersusDirectorRules& r, int64_t wave);

struct SuddenDeathMultipliers {
    double Health = 1;
    double Speed = 1;
};
SuddenDeathMultipliers VersusSuddenDeathMultipliers(const VersusRules& r, int64_t wave);
SuddenDeathMultipliers ProductionVersusSuddenDeathMultipliers(const ProductionVersusRules& r, int64_t wave);

}  // namespace hw::versus
