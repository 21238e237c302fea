/*
 * Defines the wire records and declares three steps for them: checking against the rules, encoding
 * to JSON text, and decoding back. Each record lists its keys once, in a visit template that hands
 * key, field and an optional flag to whatever visitor the JSON layer passes in, so a single list
 * describes both directions. Encoders refuse a record that breaks a rule, and decoders return a
 * record or the error that stopped them. The director and terminal payloads nest smaller records
 * that have visit methods of their own.
 */
#pragma once

// The DUET match's own messages: the host's director snapshot (15) and
// terminal result (16), the guest's acknowledgement (17) and each seat's
// presence (18). Every record passes the same rules before it is encoded
// and after it is decoded, and every payload has a byte bound.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/core/error.hpp"
#include "internal/multiplayer/message.hpp"
#include "internal/multiplayer/wirejson.hpp"

namespace hw::multiplayer {

// These bounds count raw payload bytes, padding included, and are inclusive: a presence payload of
// 512 bytes decodes and one of 513 is refused before it is parsed. An empty payload gets the same
// size error.
inline constexpr size_t CoopPresenceMaxBytes = 512;
inline constexpr size_t CoopDirectorMaxBytes = 8192;
inline constexpr size_t CoopTerminalMaxBytes = 16384;
inline constexpr size_t CoopTerminalAckMaxBytes = 1024;

// A seat's cursor and placement intent. Sequence starts at 1, since zero is refused. With
// CursorActive false, both coordinates must be zero and TowerDefID empty, so an idle seat cannot
// leave a stale position behind.
struct CoopPresencePayload {
    static constexpr bool wireRecord = true;
    uint64_t EncounterSerial = 0;
    uint64_t Sequence = 0;
    bool CursorActive = false;
    // For an active cursor the position must be finite and inside the battlefield, edges included:
    // (300, 70) and (1900, 1060) pass, while x = 299.999 does not.
    double CursorX = 0;
    double CursorY = 0;
    std::string TowerDefID;
    uint32_t SelectedTowerID = 0;

    // The order of the calls is the order of the keys on the wire. OmitEmpty drops a zero, false
    // or empty value, so an idle seat is sent as {"encounter_serial":9,"sequence":3}. Decoders
    // reject unknown keys, so a key renamed or added here is refused by a peer built without the
    // change.
    template <class V>
    void visit(V& v) {
        v("encounter_serial", EncounterSerial);
        v("sequence", Sequence);
        v("cursor_active", CursorActive, OmitEmpty);
        v("cursor_x", CursorX, OmitEmpty);
        v("cursor_y", CursorY, OmitEmpty);
        v("tower_def", TowerDefID, OmitEmpty);
        v("selected_tower", SelectedTowerID, OmitEmpty);
    }
    bool operator==(const CoopPresencePayload&) const = default;
};

// The latest handoff, with the seat that set it up and the seat that finished it. A record naming
// the same seat for both is refused, even when the counters in the snapshot credit that seat with
// a setup and a finish.
struct CoopHandoffSnapshot {
    static constexpr bool wireRecord = true;
    PlayerID SetupSeat = 0;
    PlayerID FinishSeat = 0;
    uint8_t Kind = 0;
    uint32_t TowerID = 0;
    uint64_t Tick = 0;

    template <class V>
    void visit(V& v) {
        v("setup_seat", SetupSeat);
        v("finish_seat", FinishSeat);
        v("kind", Kind);
        v("tower_id", TowerID, OmitEmpty);
        v("tick", Tick);
    }
    bool operator==(const CoopHandoffSnapshot&) const = default;
};

// The kind decides what Parameter may hold. Unison needs 0; a currency transfer accepts 100 but
// not 99 or 101; a postgame choice refuses 0; a game speed accepts 4 and refuses 0 and 5. None
// belongs to the empty proposal, whose other fields must then be unset too.
enum class CoopProposalKind : uint8_t { None = 0, Unison = 1, CurrencyTransfer = 2, PostgameChoice = 3, GameSpeed = 4 };

// An open proposal carries the same ID as the snapshot's ProposalSerial. It may live up to 36000
// ticks: created at 100, it may expire at 36100 but not at 36101. The control tick must lie
// between the two, both ends included.
struct CoopProposalSnapshot {
    static constexpr bool wireRecord = true;
    uint64_t ID = 0;
    uint8_t Kind = 0;  // a CoopProposalKind
    PlayerID Creator = 0;
    uint64_t CreatedTick = 0;
    uint64_t ExpiresTick = 0;
    // One bit per seat, and the creator's own bit must be set: with creator 0, mask 2 is refused
    // and mask 3 passes.
    uint8_t AcceptedMask = 0;
    int32_t Parameter = 0;

    template <class V>
    void visit(V& v) {
        v("id", ID);
        v("kind", Kind);
        v("creator", Creator);
        v("created_tick", CreatedTick);
        v("expires_tick", ExpiresTick);
        v("accepted_mask", AcceptedMask);
        v("parameter", Parameter, OmitEmpty);
    }
    bool operator==(const CoopProposalSnapshot&) const = default;
};

// A route change shown before it is committed. Its ID must not equal a revision already stored for
// its gate: with GateRevisions {5, 4}, a preview with ID 5 at gate 0 counts as committed and is
// refused.
struct CoopRoutePreview {
    static constexpr bool wireRecord = true;
    uint64_t ID = 0;
    uint8_t Gate = 0;
    uint8_t Choice = 0;
    PlayerID Creator = 0;
    uint64_t CreatedTick = 0;
    uint64_t ExpiresTick = 0;

    template <class V>
    void visit(V& v) {
        v("id", ID);
        v("gate", Gate);
        v("choice", Choice);
        v("creator", Creator);
        v("created_tick", CreatedTick);
        v("expires_tick", ExpiresTick);
    }
    bool operator==(const CoopRoutePreview&) const = default;
};

// Switchyard state, which must stay unset in the other operations. GunnerMask may name convoys
// that ConvoyMask also has, and ProtectedMask may not name one that is already resolved. The
// convoy bits must also agree with ObjectiveMask in the enclosing snapshot, so change them
// together.
struct CoopRouteSnapshot {
    static constexpr bool wireRecord = true;
    uint8_t ActiveGate = 0;
    std::array<uint8_t, 2> Choices{};
    std::array<uint8_t, 2> Charges{};
    std::array<uint64_t, 2> GateRevisions{};
    uint64_t Revision = 0;
    CoopRoutePreview Preview;
    std::array<uint32_t, 2> Routed{};
    uint8_t ConvoyMask = 0;
    uint8_t GunnerMask = 0;
    uint8_t ProtectedMask = 0;

    template <class V>
    void visit(V& v) {
        v("active_gate", ActiveGate);
        // PadArray makes the decoder lenient about length: a short array is filled with zeros and
        // surplus elements are dropped, so [7] reads as {7, 0} and [1,2,3] as {1, 2}.
        v("choices", Choices, PadArray);
        v("charges", Charges, PadArray);
        v("gate_revisions", GateRevisions, PadArray);
        v("revision", Revision);
        v("preview", Preview);
        v("routed", Routed, PadArray);
        v("convoy_mask", ConvoyMask);
        v("gunner_mask", GunnerMask);
        v("protected_mask", ProtectedMask);
    }
    bool operator==(const CoopRouteSnapshot&) const = default;
};

// The director's complete state at one moment. Many rules span several fields, so a changed field
// can make another one invalid.
struct CoopDirectorSnapshotPayload {
    static constexpr bool wireRecord = true;
    int64_t OperationID = 0;
    uint64_t EncounterSerial = 0;
    uint64_t Tick = 0;
    // Proposal and preview lifetimes are measured against this tick and not against Tick, so a
    // preview expiring at 110 is still open at control tick 100 even when Tick is 500.
    uint64_t ControlTick = 0;
    uint8_t PhaseIndex = 0;
    std::string PhaseID;
    std::string ObjectiveID;
    // Progress may not exceed the target, and both must be zero when ObjectiveID is empty.
    uint32_t ObjectiveProgress = 0;
    uint32_t ObjectiveTarget = 0;
    // The three ready masks use bits 0 and 1 for the two seats, so a value of 4 is refused.
    uint8_t WaveReadyMask = 0;
    uint8_t BriefingReadyMask = 0;
    uint8_t PauseReadyMask = 0;
    bool PauseResumeWave = false;
    // The meter's maximum must be above zero and at most 1000000, and Resonance must be a real
    // number no greater than it. NaN is refused.
    double Resonance = 0;
    double ResonanceMax = 0;
    std::array<uint32_t, 2> Handoffs{};
    std::array<uint32_t, 2> HandoffSetups{};
    std::array<uint32_t, 2> HandoffFinishes{};
    CoopHandoffSnapshot LastHandoff;
    // Keeps its value after a proposal closes: a serial of 99 beside an empty proposal is valid.
    uint64_t ProposalSerial = 0;
    CoopProposalSnapshot Proposal;
    uint64_t UnisonUntilTick = 0;
    uint32_t UnisonCount = 0;
    uint32_t ObjectiveMask = 0;
    CoopRouteSnapshot Route;

    template <class V>
    void visit(V& v) {
        v("operation", OperationID);
        v("encounter_serial", EncounterSerial);
        v("tick", Tick);
        v("control_tick", ControlTick);
        v("phase_index", PhaseIndex);
        v("phase_id", PhaseID, OmitEmpty);
        v("objective_id", ObjectiveID, OmitEmpty);
        v("objective_progress", ObjectiveProgress, OmitEmpty);
        v("objective_target", ObjectiveTarget, OmitEmpty);
        v("wave_ready_mask", WaveReadyMask);
        v("briefing_ready_mask", BriefingReadyMask);
        v("pause_ready_mask", PauseReadyMask);
        v("pause_resume_wave_complete", PauseResumeWave, OmitEmpty);
        v("resonance", Resonance);
        v("resonance_max", ResonanceMax);
        v("handoffs", Handoffs, PadArray);
        v("handoff_setups", HandoffSetups, PadArray);
        v("handoff_finishes", HandoffFinishes, PadArray);
        v("last_handoff", LastHandoff);
        v("proposal_serial", ProposalSerial);
        v("proposal", Proposal);
        v("unison_until_tick", UnisonUntilTick);
        v("unison_count", UnisonCount);
        v("objective_mask", ObjectiveMask);
        v("route", Route);
    }
    bool operator==(const CoopDirectorSnapshotPayload&) const = default;
};

// Each seat's totals. A value of 1000000000001 is over the limit, and the error then starts with
// the seat, as in "seat 1: ".
struct CoopTerminalStats {
    static constexpr bool wireRecord = true;
    uint64_t Score = 0;
    uint64_t DamageDealt = 0;
    uint64_t EnemiesDefeated = 0;
    uint64_t TowersBuilt = 0;
    uint64_t CurrencySpent = 0;
    uint64_t AbilityUses = 0;
    uint64_t ReprisesUsed = 0;
    uint64_t Handoffs = 0;
    uint64_t HandoffSetups = 0;
    uint64_t HandoffFinishes = 0;
    uint64_t UnisonContributions = 0;

    template <class V>
    void visit(V& v) {
        v("score", Score);
        v("damage_dealt", DamageDealt);
        v("enemies_defeated", EnemiesDefeated);
        v("towers_built", TowersBuilt);
        v("currency_spent", CurrencySpent);
        v("ability_uses", AbilityUses);
        v("reprises_used", ReprisesUsed);
        v("handoffs", Handoffs);
        v("handoff_setups", HandoffSetups);
        v("handoff_finishes", HandoffFinishes);
        v("unison_contributions", UnisonContributions);
    }
    bool operator==(const CoopTerminalStats&) const = default;
};

struct CoopTerminalSeatResult {
    static constexpr bool wireRecord = true;
    std::string CommandSuiteID;
    // Signed on the wire but not allowed below zero: -1 is refused, as is anything over 100000.
    int32_t XPDelta = 0;
    int32_t CrystalDelta = 0;
    CoopTerminalStats Stats;

    template <class V>
    void visit(V& v) {
        v("command_suite", CommandSuiteID);
        v("xp_delta", XPDelta);
        v("crystal_delta", CrystalDelta);
        v("stats", Stats);
    }
    bool operator==(const CoopTerminalSeatResult&) const = default;
};

// One enemy that reached the core: its type and the wave it came in.
struct CoopTerminalLeak {
    static constexpr bool wireRecord = true;
    std::string EnemyID;
    uint64_t Wave = 0;

    template <class V>
    void visit(V& v) {
        v("enemy", EnemyID);
        v("wave", Wave);
    }
    bool operator==(const CoopTerminalLeak&) const = default;
};

// The whole encounter's figures as the host's end screen shows them: the
// guest's replica settles none of its own.
inline constexpr size_t CoopTerminalMaxLeaks = 128;
struct CoopTerminalMatch {
    static constexpr bool wireRecord = true;
    uint64_t Score = 0;
    uint64_t DamageDealt = 0;
    uint64_t EnemiesKilled = 0;
    std::vector<CoopTerminalLeak> CoreZizidues;

    template <class V>
    void visit(V& v) {
        v("score", Score);
        v("damage_dealt", DamageDealt);
        v("enemies_killed", EnemiesKilled);
        v("core_zizidues", CoreZizidues, OmitEmpty);
    }
    bool operator==(const CoopTerminalMatch&) const = default;
};

// The outcome of one encounter. A victory needs the full phase count of its operation and the
// lowest medal bit, so medals 6 is refused. A defeat must have no medals and no completion
// rewards.
struct CoopTerminalResultPayload {
    static constexpr bool wireRecord = true;
    std::string SessionID;
    std::string ResultNonce;
    int64_t OperationID = 0;
    uint64_t EncounterSerial = 0;
    int64_t EncounterSeed = 0;
    uint8_t Difficulty = 0;
    bool Victory = false;
    uint8_t CompletedPhases = 0;
    uint64_t TerminalTick = 0;
    uint64_t DurationMillis = 0;
    uint8_t Medals = 0;
    // Indexed by seat. The two Command Suites must be known and different.
    std::array<CoopTerminalSeatResult, 2> Seats;
    std::vector<std::string> StoryFlags;
    std::vector<std::string> CosmeticUnlocks;
    // Absent from a peer that sends none.
    std::optional<CoopTerminalMatch> Match;

    template <class V>
    void visit(V& v) {
        v("session_id", SessionID);
        v("result_nonce", ResultNonce);
        v("operation", OperationID);
        v("encounter_serial", EncounterSerial);
        v("encounter_seed", EncounterSeed);
        v("difficulty", Difficulty);
        v("victory", Victory);
        v("completed_phases", CompletedPhases);
        v("terminal_tick", TerminalTick);
        v("duration_millis", DurationMillis);
        v("medals", Medals);
        v("seats", Seats);
        v("story_flags", StoryFlags, OmitEmpty);
        v("cosmetic_unlocks", CosmeticUnlocks, OmitEmpty);
        v("match", Match, OmitEmpty);
    }
    bool operator==(const CoopTerminalResultPayload&) const = default;
};

// Repeats the SessionID and ResultNonce of a terminal result, which ties the acknowledgement to
// that result.
struct CoopTerminalAckPayload {
    static constexpr bool wireRecord = true;
    std::string SessionID;
    std::string ResultNonce;

    template <class V>
    void visit(V& v) {
        v("session_id", SessionID);
        v("result_nonce", ResultNonce);
    }
    bool operator==(const CoopTerminalAckPayload&) const = default;
};

// Empty allowed only when allowEmpty; else 1 to max bytes of A-Z a-z 0-9 _ - . : /
bool validCoopWireID(std::string_view id, size_t max, bool allowEmpty);

Result<void> ValidateCoopPresence(const CoopPresencePayload& p);
Result<void> ValidateCoopDirectorSnapshot(const CoopDirectorSnapshotPayload& s);
// The serial and control tick come from the enclosing snapshot, because the proposal's ID and
// lifetime are judged against them.
Result<void> validateCoopProposal(const CoopProposalSnapshot& p, uint64_t serial, uint64_t controlTick);
// Takes the whole snapshot because the route is compared with the operation, phase, objective mask
// and control tick.
Result<void> validateCoopRoute(const CoopDirectorSnapshotPayload& s);
Result<void> ValidateCoopTerminalResult(const CoopTerminalResultPayload& r);
Result<void> ValidateCoopTerminalAck(std::string_view sessionID, std::string_view nonce);
Result<void> validateRewardIDs(const std::vector<std::string>& ids);

// The tower arguments come before the coordinates here, unlike the field order in the record.
Result<std::string> MarshalCoopPresence(uint64_t encounterSerial, uint64_t sequence, bool cursorActive,
                                        std::string_view towerDef, uint32_t selectedTower, double cursorX,
                                        double cursorY);
Result<std::string> MarshalCoopDirectorSnapshot(const CoopDirectorSnapshotPayload& s);
Result<std::string> MarshalCoopTerminalResult(const CoopTerminalResultPayload& r);
Result<std::string> MarshalCoopTerminalAck(std::string_view sessionID, std::string_view nonce);

// Decoding checks the byte bound first, then parses strictly, refusing unknown keys and trailing
// data, and then applies the record's rules.
Result<CoopPresencePayload> DecodeCoopPresence(std::string_view payload);
Result<CoopDirectorSnapshotPayload> DecodeCoopDirectorSnapshot(std::string_view payload);
Result<CoopTerminalResultPayload> DecodeCoopTerminalResult(std::string_view payload);
Result<CoopTerminalAckPayload> DecodeCoopTerminalAck(std::string_view payload);

}  // namespace hw::multiplayer
