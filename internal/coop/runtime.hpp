#pragma once

// The co-op runtime of one DUET encounter: one fixed-size value that the
// gameplay scene keeps and resets wholesale at every entry, and the records
// inside it. Plain data only; the rules that change it live beside it.

#include <array>
#include <cstdint>

#include "internal/coop/setup_tag.hpp"
#include "internal/geom/vec2.hpp"
#include "internal/multiplayer/coopwire.hpp"

namespace hw::coop {

using seatID = uint8_t;

enum class coopProposalKind : uint8_t { None = 0, Unison = 1, Transfer = 2, Postgame = 3, Speed = 4 };
enum class CoopSetupKind : uint8_t { None = 0, DamageShare = 1, Reserved = 2, Mark = 3, Route = 4 };
enum class coopPingContext : uint8_t { CoverHere = 1, FocusTarget = 2, LinkHere = 3, BuildHere = 4, HoldWave = 5 };

struct coopHandoffEvent {
    seatID SetupSeat = 0;
    seatID FinishSeat = 0;
    CoopSetupKind Kind = CoopSetupKind::None;
    uint32_t TowerID = 0;
    uint64_t Tick = 0;
    bool operator==(const coopHandoffEvent&) const = default;
};

// A slot whose Serial is 0 is empty.
struct coopPing {
    seatID Seat = 0;
    geom::Vec2 Position;
    coopPingContext Context = coopPingContext::CoverHere;
    uint64_t Serial = 0;
    uint64_t CreatedTick = 0;
    uint64_t ExpiresTick = 0;
};

struct coopTransferEvent {
    seatID FromSeat = 0;
    seatID ToSeat = 0;
    int64_t Sent = 0;
    int64_t Received = 0;
    uint64_t Tick = 0;
    bool operator==(const coopTransferEvent&) const = default;
};

// Ticks here are control ticks.
struct coopProposal {
    uint64_t ID = 0;
    coopProposalKind Kind = coopProposalKind::None;
    seatID Creator = 0;
    uint64_t CreatedTick = 0;
    uint64_t ExpiresTick = 0;
    uint8_t AcceptedMask = 0;
    int64_t Parameter = 0;
    bool operator==(const coopProposal&) const = default;
};

// The Switchyard's route state (operation 4). Wire travels to the guest.
struct coopSwitchyardRuntime {
    multiplayer::CoopRouteSnapshot Wire;
    int64_t CompletedWave = 0;
    std::array<uint64_t, 2> PayloadGeneration{};
    bool PanelOpen = false;
};

struct coopRuntime {
    coopSwitchyardRuntime Switchyard;
    bool Active = false;
    bool UnisonEnabled = false;
    int64_t Operation = 0;
    int64_t Phase = 0;
    uint64_t Tick = 0;         // simulation steps
    uint64_t ControlTick = 0;  // scene updates, also while paused
    uint8_t WaveReadyMask = 0;
    uint8_t BriefingReadyMask = 0;
    uint8_t PauseReadyMask = 0;
    uint64_t PauseCooldownUntil = 0;
    double Resonance = 0;
    double ResonanceMax = 100;
    double HandoffGain = 18;
    int64_t HandoffBonus = 20;
    int64_t DamageMinimumBPS = 1000;
    uint64_t SetupTagDuration = 480;
    uint64_t ProposalWindow = 720;
    uint64_t UnisonDuration = 480;
    uint32_t ObjectiveMask = 0;
    int64_t ActiveLinkCount = 0;
    uint64_t HelixRecoveryUntilTick = 0;
    bool HelixWindowSuccess = false;
    uint64_t OpenChannelEliteGen = 0;
    uint64_t ConvoyEnemyGeneration = 0;
    bool ConvoyResolved = false;
    std::array<int64_t, 2> Handoffs{};
    std::array<int64_t, 2> HandoffSetups{};
    std::array<int64_t, 2> HandoffFinishes{};
    coopHandoffEvent LastHandoff;
    std::array<coopPing, 2> Pings{};
    std::array<int64_t, 2> PingCount{};
    uint64_t PingSerial = 0;
    coopTransferEvent LastTransfer;
    uint64_t ProposalSerial = 0;
    coopProposal Proposal;
    uint64_t UnisonUntilTick = 0;
    int64_t UnisonCount = 0;

    bool unisonActive() const { return Active && Tick < UnisonUntilTick; }
    bool meterFull() const { return Active && ResonanceMax > 0 && Resonance >= ResonanceMax; }
};

inline constexpr bool validSeat(int64_t s) { return s == 0 || s == 1; }
inline constexpr uint8_t seatBit(seatID s) { return uint8_t(1u << s); }

}  // namespace hw::coop
