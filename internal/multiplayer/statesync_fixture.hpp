/*
 * Supplies ready-made frames and a reusable decode target. FrameFixture holds the header and lists
 * to pass to SerializeFrame; the resulting bytes go to DecodedFrame::decode, whose records can
 * then be compared with the fixture's. The count fields of a fixture's header stay 0, because the
 * serializer goes by the list lengths, whereas a decoded header has them filled in.
 */
#pragma once

// State frames for tests and benchmarks: an empty one, and one with every
// scalar stored and every list at its cap, all of whose records are valid.

#include <vector>

#include "internal/multiplayer/statesync.hpp"

namespace hw::multiplayer {

// A guest's records for one decoded frame, kept from frame to frame.
struct DecodedFrame {
    FrameHeader h;
    std::vector<EnemyWire> enemies;
    std::vector<ProjWire> projectiles;
    std::vector<TowerVisWire> towers;
    std::vector<CloudWire> clouds;
    std::vector<EventWire> events;

    // Refills the same members on each call, so capacity gained by an earlier frame is used again.
    // After a failure, don't read them until a later decode succeeds.
    Result<void> decode(std::span<const uint8_t> data) {
        return DeserializeFrameInto(&h, data, &enemies, &projectiles, &towers, &clouds, &events);
    }
};

struct FrameFixture {
    FrameHeader header;
    std::vector<EnemyWire> enemies;
    std::vector<ProjWire> projectiles;
    std::vector<TowerVisWire> towers;
    std::vector<CloudWire> clouds;
    std::vector<EventWire> events;

    // With these values a tower decodes even in a frame without enemies, where a target of 0xFFFF
    // is accepted. Tests change single fields from here.
    static TowerVisWire Tower(uint32_t id) {
        TowerVisWire t;
        t.TowerID = id;
        t.XPLevel = 1;
        t.TargetEnemyIdx = 0xFFFF;
        return t;
    }

    static FrameFixture AtCaps() {
        FrameFixture f;
        FrameHeader& h = f.header;
        h.FrameNumber = 1234, h.GameState = 2, h.GameSpeedIndex = 3, h.WaveNumber = 17, h.Lives = 12;
        h.P0Currency = 950, h.P1Currency = 875, h.Score = 45210, h.P0Score = 22000, h.P1Score = 23210;
        // 0x1F sets the five defined header flags; the next bit, 0x20, makes the header invalid.
        h.VersusResult = 1, h.EarlyWaveBonus = 40, h.WaveCooldown = 4.5f, h.Flags = 0x1F;
        // The stored default of BossEntranceDefIndex is 0xFFFF, not 0, so 6 takes up space in the
        // frame like the other nonzero scalars.
        h.BossEntranceTimer = 2.25f, h.BossEntranceDefIndex = 6, h.BossEntranceFlashTimer = 0.5f;
        h.CrescendoChoice = 2, h.CrescendoCycle = 3, h.RepriseUsesP0 = 1, h.RepriseUsesP1 = 2;
        h.RepriseCooldownP0 = 12.5f, h.RepriseCooldownP1 = 7.25f, h.RepriseSnapCount = 90;
        h.BossMaxHealth = 250000, h.MusicTrack = 4, h.MusicPositionSec = 61.5f;
        for (size_t i = 0; i < MaxFrameEnemies; ++i) {
            EnemyWire e;
            e.PosX = static_cast<int16_t>(3000 + i * 7 % 16000);
            e.PosY = static_cast<int16_t>(700 + i * 13 % 9900);
            e.MaxHealth = 400, e.MaxShield = 100, e.DefIndex = static_cast<uint16_t>(i % 30);
            // Health runs through the whole half-percent range: enemy 200 gets 200, enemy 201
            // starts again at 0.
            e.HealthPct = static_cast<uint8_t>(i % 201), e.ShieldPct = 200, e.SlowPct = 64;
            e.PathID = static_cast<uint8_t>(i % 3), e.Flags = 0x08, e.BossPhase = 1, e.ResonanceStacks = 2;
            e.Armor = 0.25f, e.VulnerabilityTimer = 1.5f, e.VulnerabilityMult = 1.2f, e.SlowTimer = 0.75f;
            e.TeslaStunTimer = 0.1f;
            // Refs stay within the 100 towers added below: enemy 96 gets 97 and enemy 100 gets 1
            // again. A ref beyond the tower list would make the enemy invalid.
            if (i % 4 == 0) e.SentinelPinnedByTowerRef = static_cast<uint16_t>(1 + i % MaxFrameTowers);
            if (i % 4 == 0) e.SentinelPinTimer = 0.5f;
            f.enemies.push_back(e);
        }
        for (size_t i = 0; i < MaxFrameProjectiles; ++i) {
            ProjWire p;
            p.PosX = static_cast<int16_t>(4000 + i * 3), p.PosY = static_cast<int16_t>(900 + i * 5);
            p.VelX = 120, p.VelY = -80, p.DefIndex = static_cast<uint8_t>(i % 21);
            p.Flags = static_cast<uint8_t>(i % 128), p.PrismR = 255, p.PrismG = 128, p.PrismB = 64, p.PrismA = 200;
            f.projectiles.push_back(p);
        }
        for (size_t i = 0; i < MaxFrameTowers; ++i) {
            TowerVisWire t = Tower(static_cast<uint32_t>(i + 1));
            // The last tower targets 99 * 19 = 1881, still inside the 2000 enemies.
            t.Rotation = 1.5f, t.CooldownPct = 0.5f, t.TargetEnemyIdx = static_cast<uint16_t>(i * 19);
            // Bit 0x08 in Flags and a nonzero ReconfigureRemainingPct must come together, or the
            // decoder refuses the tower.
            t.Flags = 0x19, t.CorruptionEffect = 3, t.XPLevel = 5, t.Level = 3, t.UltChargePct = 100;
            t.CorruptionDepth = 2, t.ActiveModeSlot = 1, t.ReconfigureModeSlot = 2;
            t.ReconfigureRemainingPct = 40, t.UltDurationDeci = 25, t.TeslaChainCount = 8;
            t.TeslaTimerPct = 90, t.TempoPulsePct = 80, t.TempoBeatPct = 70;
            for (int k = 0; k < 8; ++k) t.TeslaPosX[k] = int16_t(5000 + k), t.TeslaPosY[k] = int16_t(6000 + k);
            // One bit for each of the 100 towers: 3 * 32 + 4. A bit past the last tower is
            // refused.
            t.TempoTargetMasks = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFu};
            t.PulseChargePct = 60, t.BeamRampPct = 50, t.XP = 123456, t.BeamChainCount = 5;
            t.DisruptChainTimerPct = 30, t.BeamChainTargets = {1, 2, 3, 4, 5};
            t.DisruptChainFromX = 3100, t.DisruptChainFromY = 800, t.DisruptChainToX = 4100, t.DisruptChainToY = 900;
            f.towers.push_back(t);
        }
        for (size_t i = 0; i < MaxFrameClouds; ++i) {
            f.clouds.push_back(CloudWire{500.5f + float(i), 300.25f, 60, 2.5f});
        }
        for (size_t i = 0; i < MaxFrameEvents; ++i) {
            // Types cycle through 1 to 7; 8 is refused.
            f.events.push_back(EventWire{static_cast<uint8_t>(1 + i % 7), static_cast<uint8_t>(i), 300,
                                         700.5f, 400.25f, 10, 20, 30, 0});
        }
        return f;
    }
};

}  // namespace hw::multiplayer
