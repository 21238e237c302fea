#pragma once

// One player command of an encounter, as the scene's send step hands it on:
// to the replay recorder, to a peer, or inside a versus arena command.

#include <cstdint>
#include <string>
#include <vector>

#include "internal/data/ids.hpp"
#include "internal/data/towers.hpp"

namespace hw::replay {

// The seat of a player: 0 the host, 1 the guest.
using PlayerID = uint8_t;

using ActionType = uint8_t;

inline constexpr ActionType ActionPlace = 0;
inline constexpr ActionType ActionSell = 1;
inline constexpr ActionType ActionUpgrade = 2;
inline constexpr ActionType ActionCycleMode = 3;
inline constexpr ActionType ActionUltimate = 4;
inline constexpr ActionType ActionSendWave = 5;
inline constexpr ActionType ActionSpeed = 6;
inline constexpr ActionType ActionARIAHotkey = 7;
inline constexpr ActionType ActionARIATarget = 8;
inline constexpr ActionType ActionReprise = 9;
inline constexpr ActionType ActionPause = 10;
inline constexpr ActionType ActionResume = 11;
inline constexpr ActionType ActionLivesSync = 12;
inline constexpr ActionType ActionMusicTrack = 13;
inline constexpr ActionType ActionUndo = 14;
inline constexpr ActionType ActionTargeting = 15;
inline constexpr ActionType ActionSimSpeed = 16;
inline constexpr ActionType ActionSentinelAim = 17;
inline constexpr ActionType ActionUnison = 18;
inline constexpr ActionType ActionPing = 19;
inline constexpr ActionType ActionCurrencyTransfer = 20;
inline constexpr ActionType ActionPostgameVote = 21;
inline constexpr ActionType ActionFinishBriefing = 22;
inline constexpr ActionType ActionRoutePropose = 23;
inline constexpr ActionType ActionRouteConfirm = 24;
inline constexpr ActionType ActionRouteCancel = 25;
// The encounter's answers, kept in a replay only: the escalation card taken,
// the active card purged and the crescendo's answer, each by its index.
inline constexpr ActionType ActionEscalationPick = 26;
inline constexpr ActionType ActionEscalationPurge = 27;
inline constexpr ActionType ActionCrescendoAnswer = 28;
// The AUTO switch set by the player, kept in a replay only: 1 on, 0 off. It
// decides when the encounter sends its waves, so playback must see it.
inline constexpr ActionType ActionAutoSend = 29;

struct Action {
    ActionType Type = 0;
    replay::PlayerID PlayerID = 0;
    // Stamped by the send and record steps themselves; they never read it.
    uint32_t Tick = 0;
    uint64_t ProposalID = 0;
    int64_t RouteGate = 0;
    int64_t RouteChoice = 0;
    uint64_t RouteRevision = 0;
    uint64_t RouteEncounter = 0;
    data::TowerID TowerDefID{};
    double PosX = 0, PosY = 0;
    uint32_t TowerID = 0;  // 0 means none; tower ids start at 1
    std::vector<uint32_t> TowerIDs{};
    // Also the small integer argument of types 12, 13, 19, 20, 21 and 26 to 28.
    int64_t SpeedIndex = 0;
    double SpeedValue = 0;
    int64_t ARIASlot = 0;
    double TargetPosX = 0, TargetPosY = 0;
    data::TargetMode TargetingMode = data::TargetMode::First;
    int8_t TargetingFilter = 0;

    bool operator==(const Action&) const = default;
};

// One binary record of a replay's action section, in memory.
struct ActionRecord {
    uint8_t Type = 0;
    uint32_t Tick = 0;
    std::string TowerDefID{};
    double PosX = 0, PosY = 0;
    uint32_t TowerID = 0;
    std::vector<uint32_t> TowerIDs{};
    int64_t SpeedIndex = 0;
    int64_t ARIASlot = 0;
    int64_t TargetMode = 0;
    int8_t TargetFilter = 0;
    double SpeedValue = 0;

    bool operator==(const ActionRecord&) const = default;
};

// The record of an action, keeping per type only the fields a replay stores.
// Types without a layout keep the type and tick alone.
ActionRecord ActionToRecord(uint32_t tick, const Action& a);

// What the gameplay scene's send step and tick call to record an encounter.
// The recorder implements it; a refused record answers false.
class ActionRecording {
public:
    virtual ~ActionRecording() = default;
    // A sent action at the tick the caller chose; lives and music-track
    // syncs are not recorded (answers false for them).
    virtual bool RecordSentAction(uint32_t tick, const Action& a) = 0;
    // A change of the effective simulation speed.
    virtual bool RecordSimSpeed(uint32_t tick, double speed) = 0;
};

}  // namespace hw::replay
