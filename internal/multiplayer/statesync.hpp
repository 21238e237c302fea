#pragma once

// The host's state frames: the records the host fills and the guest receives,
// the quantizers of their small integer fields, and the codec that turns them
// into the payload of message 8 (a FlatBuffers GameFrame framed with LZ4) and
// back. The decoder treats its input as untrusted.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "internal/core/error.hpp"

namespace hw::multiplayer {

struct FrameHeader {
    uint32_t FrameNumber = 0;
    uint8_t GameState = 0;
    int8_t GameSpeedIndex = 0;
    uint16_t WaveNumber = 0;
    int16_t Lives = 0;
    int32_t P0Currency = 0;
    int32_t P1Currency = 0;
    int32_t Score = 0;
    int32_t P0Score = 0;
    int32_t P1Score = 0;
    uint8_t VersusResult = 0;
    uint16_t EnemyCount = 0;
    uint16_t ProjectileCount = 0;
    uint16_t TowerCount = 0;
    uint8_t CloudCount = 0;
    uint8_t EventCount = 0;
    int16_t EarlyWaveBonus = 0;
    float WaveCooldown = 0;
    uint8_t Flags = 0;
    float BossEntranceTimer = 0;
    uint16_t BossEntranceDefIndex = 0;
    float BossEntranceFlashTimer = 0;
    uint8_t CrescendoChoice = 0;
    uint8_t CrescendoCycle = 0;
    uint8_t RepriseUsesP0 = 0;
    uint8_t RepriseUsesP1 = 0;
    float RepriseCooldownP0 = 0;
    float RepriseCooldownP1 = 0;
    uint8_t RepriseSnapCount = 0;
    uint32_t BossMaxHealth = 0;
    uint8_t MusicTrack = 0;
    float MusicPositionSec = 0;

    bool operator==(const FrameHeader&) const = default;
};

// Header flag bits.
inline constexpr uint8_t FrameFlagBossEntrance = 1 << 0;
inline constexpr uint8_t FrameFlagRewind = 1 << 1;
inline constexpr uint8_t FrameFlagCrescendo = 1 << 2;
inline constexpr uint8_t FrameFlagCrescendoChoice = 1 << 3;
inline constexpr uint8_t FrameFlagARIAOverlay = 1 << 4;

struct EnemyWire {
    int16_t PosX = 0;
    int16_t PosY = 0;
    uint16_t MaxHealth = 0;
    uint16_t MaxShield = 0;
    uint16_t DefIndex = 0;
    uint8_t HealthPct = 0;
    uint8_t ShieldPct = 0;
    uint8_t SlowPct = 0;
    uint8_t PathID = 0;
    uint8_t Flags = 0;
    uint8_t BossPhase = 0;
    uint8_t ResonanceStacks = 0;
    float Armor = 0;
    float VulnerabilityTimer = 0;
    float VulnerabilityMult = 0;
    float SlowTimer = 0;
    float TeslaStunTimer = 0;
    uint16_t SentinelPinnedByTowerRef = 0;
    float SentinelPinTimer = 0;

    bool operator==(const EnemyWire&) const = default;
};

struct ProjWire {
    int16_t PosX = 0;
    int16_t PosY = 0;
    int16_t VelX = 0;
    int16_t VelY = 0;
    uint8_t DefIndex = 0;
    uint8_t Flags = 0;
    uint8_t PrismR = 0;
    uint8_t PrismG = 0;
    uint8_t PrismB = 0;
    uint8_t PrismA = 0;

    bool operator==(const ProjWire&) const = default;
};

struct TowerVisWire {
    uint32_t TowerID = 0;
    float Rotation = 0;
    float CooldownPct = 0;
    uint16_t TargetEnemyIdx = 0;
    uint8_t Flags = 0;
    uint8_t CorruptionEffect = 0;
    uint8_t XPLevel = 0;
    uint8_t Level = 0;
    uint8_t UltChargePct = 0;
    uint8_t CorruptionDepth = 0;
    uint8_t ActiveModeSlot = 0;
    uint8_t ReconfigureModeSlot = 0;
    uint8_t ReconfigureRemainingPct = 0;
    uint8_t UltDurationDeci = 0;
    uint8_t TeslaChainCount = 0;
    uint8_t TeslaTimerPct = 0;
    uint8_t TempoPulsePct = 0;
    uint8_t TempoBeatPct = 0;
    std::array<int16_t, 8> TeslaPosX{};
    std::array<int16_t, 8> TeslaPosY{};
    std::array<uint32_t, 4> TempoTargetMasks{};
    uint8_t PulseChargePct = 0;
    uint8_t BeamRampPct = 0;
    uint32_t XP = 0;
    uint8_t BeamChainCount = 0;
    uint8_t DisruptChainTimerPct = 0;
    std::array<uint16_t, 5> BeamChainTargets{};
    int16_t DisruptChainFromX = 0;
    int16_t DisruptChainFromY = 0;
    int16_t DisruptChainToX = 0;
    int16_t DisruptChainToY = 0;

    bool operator==(const TowerVisWire&) const = default;
};

struct CloudWire {
    float PosX = 0;
    float PosY = 0;
    float Radius = 0;
    float Duration = 0;

    bool operator==(const CloudWire&) const = default;
};

struct EventWire {
    uint8_t Type = 0;
    uint8_t Data = 0;
    uint16_t Extra = 0;
    float X = 0;
    float Y = 0;
    uint8_t R = 0;
    uint8_t G = 0;
    uint8_t B = 0;
    uint8_t Pad = 0;

    bool operator==(const EventWire&) const = default;
};

// A damage number collected during a tick, sent with the next frame as an
// event of type 2.
struct DamageEvent {
    float X = 0;
    float Y = 0;
    float Amount = 0;
    uint8_t Flags = 0;
};

// List caps the decoder enforces; the host never puts more into a frame.
inline constexpr size_t MaxFrameEnemies = 2000;
inline constexpr size_t MaxFrameProjectiles = 500;
inline constexpr size_t MaxFrameTowers = 100;
inline constexpr size_t MaxFrameClouds = 20;
inline constexpr size_t MaxFrameEvents = 255;

// Positions and velocities in tenths, clamped to 16 bits; NaN gives 0.
int16_t QuantizePos(double value);
int16_t QuantizeVel(double value);
// value / maximum in half-percent steps, 0..200.
uint8_t QuantizePct(double value, double maximum);

// The worst-case serialized size of a frame with these list lengths.
constexpr size_t MaxFrameSize(size_t enemies, size_t projectiles, size_t towers, size_t clouds, size_t events) {
    return 48 * enemies + 14 * projectiles + 104 * towers + 16 * clouds + 16 * events + 200;
}
inline constexpr size_t MaxFrameBytes =
    MaxFrameSize(MaxFrameEnemies, MaxFrameProjectiles, MaxFrameTowers, MaxFrameClouds, MaxFrameEvents);
// Four bytes of length plus the LZ4 worst-case bound of a frame at the caps.
inline constexpr size_t MaxCompressedFrameBytes = MaxFrameBytes + MaxFrameBytes / 255 + 20;

// The FlatBuffers builder a host reuses for every frame. Reset keeps its
// storage and only rewinds it.
class FrameBuilder {
public:
    explicit FrameBuilder(size_t initialBytes = 131072);
    ~FrameBuilder();
    FrameBuilder(FrameBuilder&&) noexcept;
    FrameBuilder& operator=(FrameBuilder&&) noexcept;
    void Reset();

    struct Impl;
    Impl& impl() { return *p; }

private:
    std::unique_ptr<Impl> p;
};

// The serialized frame as a view of the builder's buffer, valid until its
// next Reset. The header's counts are ignored; the lists' lengths decide.
std::span<const uint8_t> SerializeFrame(FrameBuilder& builder, const FrameHeader& header,
                                        std::span<const EnemyWire> enemies, std::span<const ProjWire> projectiles,
                                        std::span<const TowerVisWire> towers, std::span<const CloudWire> clouds,
                                        std::span<const EventWire> events);

// Frames the source as its raw length and one LZ4 block, or the raw bytes
// when compression gains nothing; answers the bytes written.
Result<size_t> CompressFrame(std::span<uint8_t> destination, std::span<const uint8_t> source);
// The inverse; answers the decoded length.
Result<size_t> DecompressFrame(std::span<uint8_t> destination, std::span<const uint8_t> source);

// Decodes a serialized frame into the caller's records, refilling the lists
// in place. On failure the records are unusable and the frame is dropped.
Result<void> DeserializeFrameInto(FrameHeader* header, std::span<const uint8_t> data,
                                  std::vector<EnemyWire>* enemies, std::vector<ProjWire>* projectiles,
                                  std::vector<TowerVisWire>* towers, std::vector<CloudWire>* clouds,
                                  std::vector<EventWire>* events);

struct FrameCounts {
    size_t Enemies = 0, Projectiles = 0, Towers = 0, Clouds = 0, Events = 0;
};
// Proves the buffer's table and vectors lie inside it and answers the list
// lengths.
Result<FrameCounts> validateGameFrameLayout(std::span<const uint8_t> data);
Result<void> validateFrameHeader(const FrameHeader& h);

}  // namespace hw::multiplayer
