/*
 * Defines plain structs that describe their own JSON form through a visit method, which hands a
 * visitor each key with a reference to its field. Because the references are mutable, one list can
 * serve both to read a record and to fill it. Records nest by being passed as fields of other
 * records. Received bytes go from a message through payloadText into DecodePayload, which returns
 * a whole record or an error; EncodePayload goes the other way. A new field joins the defaulted
 * equality by itself, but travels only once it is added to visit.
 */
#pragma once

// The JSON records the session's messages carry: the client hello (10), the
// game start (3), actions (4), the full sync (9) with its acknowledgement
// and ready (11, 13), and the ARIA state (12); and the profile and versus
// contract records they hold. Keys are written in the order listed; fields
// marked OmitEmpty are left out when empty. Decoding is strict.

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/core/error.hpp"
#include "internal/multiplayer/message.hpp"
#include "internal/multiplayer/wirejson.hpp"

namespace hw::multiplayer {

// All four keys are written even at their defaults, and equality needs all four to match, so a
// change in either version or either hash makes two contracts differ.
struct VersusLobbyContract {
    // Being static, the flag takes no space in the record and no part in the defaulted equality.
    static constexpr bool wireRecord = true;
    uint16_t WireVersion = 0;
    uint16_t RulesVersion = 0;
    std::string RulesHash;
    std::string ContentHash;

    template <class V>
    void visit(V& v) {
        v("wire_version", WireVersion);
        v("rules_version", RulesVersion);
        v("rules_hash", RulesHash);
        v("content_hash", ContentHash);
    }
    bool operator==(const VersusLobbyContract&) const = default;
};

// Only the tower key is unconditional. An entry with TowerID "x" and everything else at its
// default encodes as {"tower":"x"}.
struct TowerLoadoutSnapshot {
    static constexpr bool wireRecord = true;
    std::string TowerID;
    std::vector<std::string> Skills;
    std::string ActiveMode;
    std::vector<std::string> AvailableModes{};
    bool ManualTargeting = false;
    int8_t TargetingMode = 0;
    int8_t TargetingFilter = 0;
    int64_t HeroLevel = 0;

    template <class V>
    void visit(V& v) {
        v("tower", TowerID);
        v("skills", Skills, OmitEmpty);
        v("active_mode", ActiveMode, OmitEmpty);
        v("modes", AvailableModes, OmitEmpty);
        v("manual", ManualTargeting, OmitEmpty);
        v("target_mode", TargetingMode, OmitEmpty);
        v("target_filter", TargetingFilter, OmitEmpty);
        v("hero_level", HeroLevel, OmitEmpty);
    }
    bool operator==(const TowerLoadoutSnapshot&) const = default;
};

// Operation and difficulty together pick out a claim. The list holding these records does not
// enforce uniqueness, so the lookup in CoopCommandProfile settles duplicates by position.
struct CoopOperationMedalClaim {
    static constexpr bool wireRecord = true;
    int64_t OperationID = 0;
    uint8_t Difficulty = 0;
    uint8_t Medals = 0;

    template <class V>
    void visit(V& v) {
        v("operation", OperationID);
        v("difficulty", Difficulty);
        v("medals", Medals);
    }
    bool operator==(const CoopOperationMedalClaim&) const = default;
};

struct CoopCommandProfile {
    static constexpr bool wireRecord = true;
    std::string SuiteID;
    int64_t ClaimedXP = 0;
    int64_t Rank = 0;
    int64_t RecommissionCount = 0;
    // An absent list and an empty one are different values: they compare unequal, and only the
    // absent one stands for null.
    std::optional<std::vector<std::string>> PackageIDs;  // absent: null
    std::optional<std::vector<std::string>> TowerLoadout;
    std::array<int64_t, 2> ARIALoadout{};
    std::string VariationID;
    int64_t RelayPoints = 0;
    // The map keeps its keys sorted, so two allocations with the same entries walk in the same
    // order however they were filled.
    std::map<std::string, int64_t> RelayAllocation;
    int64_t StoryFrontier = 0;
    std::vector<int64_t> ClearedOperations;
    std::vector<CoopOperationMedalClaim> OperationMedals;

    // Linear scan; an empty list gives false.
    bool OperationCleared(int64_t operation) const {
        return std::find(ClearedOperations.begin(), ClearedOperations.end(), operation) != ClearedOperations.end();
    }
    // The first claim's medals for the operation and difficulty; 0 when none.
    uint8_t OperationMedalsFor(int64_t operation, uint8_t difficulty) const {
        // With claims (operation 7, difficulty 1, medals 2) and then (7, 1, 3), a lookup of 7 and
        // 1 returns 2; the later claim is never reached.
        for (const auto& c : OperationMedals)
            if (c.OperationID == operation && c.Difficulty == difficulty) return c.Medals;
        // A claim of 0 medals gives the same result, so callers cannot tell it from a missing
        // claim.
        return 0;
    }

    template <class V>
    void visit(V& v) {
        v("suite", SuiteID);
        v("xp", ClaimedXP);
        v("rank", Rank);
        v("recommissions", RecommissionCount, OmitEmpty);
        // No OmitEmpty on these two: the key stays in the record even when the list is absent,
        // which is how null reaches the other side.
        v("packages", PackageIDs);
        v("tower_loadout", TowerLoadout);
        v("aria", ARIALoadout);
        v("variation", VariationID, OmitEmpty);
        v("relay_points", RelayPoints, OmitEmpty);
        v("relay", RelayAllocation, OmitEmpty);
        v("story_frontier", StoryFrontier);
        v("cleared_operations", ClearedOperations, OmitEmpty);
        v("operation_medals", OperationMedals, OmitEmpty);
    }
    bool operator==(const CoopCommandProfile&) const = default;
};

// Towers and Coop are both optional but travel differently: a missing tower list keeps its key,
// while a missing co-op block drops its key altogether.
struct ProfileSnapshot {
    static constexpr bool wireRecord = true;
    std::optional<std::vector<TowerLoadoutSnapshot>> Towers;  // absent: null
    std::string SelectedHero;
    std::vector<std::string> StarUpgrades;
    std::vector<std::string> MasteryPerks;
    std::array<int64_t, 4> ARIASlots{};
    bool SeenFlying = false;
    std::optional<CoopCommandProfile> Coop;

    // The first entry for the tower, if any.
    std::optional<TowerLoadoutSnapshot> TowerLoadout(std::string_view towerID) const {
        // The list must be tested first, since dereferencing an empty optional is undefined. A
        // match is returned as a copy, so changing it leaves the snapshot as it was.
        if (Towers)
            for (const auto& t : *Towers)
                if (t.TowerID == towerID) return t;
        // Reached both when there is no list and when no entry matches; the caller sees no
        // difference.
        return std::nullopt;
    }
    // A copy of the co-op block, if any.
    std::optional<CoopCommandProfile> CoopCommand() const { return Coop; }

    template <class V>
    void visit(V& v) {
        v("towers", Towers);
        v("hero", SelectedHero, OmitEmpty);
        v("stars", StarUpgrades, OmitEmpty);
        v("mastery", MasteryPerks, OmitEmpty);
        v("aria", ARIASlots);
        v("seen_flying", SeenFlying, OmitEmpty);
        v("coop", Coop, OmitEmpty);
    }
    bool operator==(const ProfileSnapshot&) const = default;
};

// The profile sits as a nested object under its own key. The versus contract's key appears only
// when a contract is set.
struct ClientHelloPayload {
    static constexpr bool wireRecord = true;
    uint32_t ProtocolVersion = 0;
    std::string ContentHash;
    ProfileSnapshot Profile;
    std::optional<VersusLobbyContract> Versus;

    template <class V>
    void visit(V& v) {
        v("protocol", ProtocolVersion);
        v("content", ContentHash);
        v("profile", Profile);
        v("versus", Versus, OmitEmpty);
    }
    bool operator==(const ClientHelloPayload&) const = default;
};

struct GameStartPayload {
    static constexpr bool wireRecord = true;
    uint32_t ProtocolVersion = 0;
    std::string ContentHash;
    int64_t Seed = 0;
    int64_t LevelID = 0;
    PlayerID HostID = 0;
    uint8_t MatchKind = 0;
    std::string MapMode;
    uint8_t Difficulty = 0;
    // The array is fixed at two, so both profiles are part of the record even if one holds only
    // defaults.
    std::array<ProfileSnapshot, 2> Profiles;
    std::optional<VersusLobbyContract> Versus;

    // FullSyncPayload::visit runs this as well, so a key added, renamed or moved here changes both
    // messages. A new key must also differ from the full sync's own keys.
    template <class V>
    void visit(V& v) {
        v("protocol", ProtocolVersion);
        v("content", ContentHash);
        v("seed", Seed);
        v("level", LevelID);
        v("host_id", HostID);
        v("match_kind", MatchKind, OmitEmpty);
        v("map_mode", MapMode, OmitEmpty);
        v("difficulty", Difficulty, OmitEmpty);
        v("profiles", Profiles);
        v("versus", Versus, OmitEmpty);
    }
    bool operator==(const GameStartPayload&) const = default;
};

// One flat record shared by all action types. Only type and pid are unconditional, so an action
// that uses no other field stays small: Type 4 from seat 1 encodes as {"type":4,"pid":1}.
struct ActionPayload {
    static constexpr bool wireRecord = true;
    uint8_t Type = 0;
    // Inside this struct the member's name hides the PlayerID type that other records use for
    // their fields.
    uint8_t PlayerID = 0;  // the acting seat
    uint64_t ProposalID = 0;
    int64_t RouteGate = 0;
    int64_t RouteChoice = 0;
    uint64_t RouteRevision = 0;
    uint64_t RouteEncounter = 0;
    std::string TowerDefID;
    double PosX = 0;
    double PosY = 0;
    // A number for one placed tower, unlike TowerDefID, which is text; TowerIDs carries several
    // such numbers under a separate key.
    uint32_t TowerID = 0;
    uint8_t CommittedLevel = 0;
    bool Rejected = false;
    std::vector<uint32_t> TowerIDs;
    int64_t SpeedIndex = 0;
    int64_t ARIASlot = 0;
    double TargetPosX = 0;
    double TargetPosY = 0;
    int8_t TargetingMode = 0;
    int8_t TargetingFilter = 0;

    template <class V>
    void visit(V& v) {
        v("type", Type);
        v("pid", PlayerID);
        // From here on a zero is not sent, so a reader cannot tell a route gate of 0 from an
        // action that has no gate.
        v("proposal_id", ProposalID, OmitEmpty);
        v("route_gate", RouteGate, OmitEmpty);
        v("route_choice", RouteChoice, OmitEmpty);
        v("route_revision", RouteRevision, OmitEmpty);
        v("route_encounter", RouteEncounter, OmitEmpty);
        v("tower_def", TowerDefID, OmitEmpty);
        // Each coordinate is dropped on its own: PosX 0 with PosY 5 sends only py, and the missing
        // px reads back as the default 0.
        v("px", PosX, OmitEmpty);
        v("py", PosY, OmitEmpty);
        v("tid", TowerID, OmitEmpty);
        v("committed_level", CommittedLevel, OmitEmpty);
        v("rejected", Rejected, OmitEmpty);
        v("tids", TowerIDs, OmitEmpty);
        v("speed", SpeedIndex, OmitEmpty);
        v("aria_slot", ARIASlot, OmitEmpty);
        v("tpx", TargetPosX, OmitEmpty);
        v("tpy", TargetPosY, OmitEmpty);
        v("tmode", TargetingMode, OmitEmpty);
        v("tfilt", TargetingFilter, OmitEmpty);
    }
    bool operator==(const ActionPayload&) const = default;
};

// Holds no slot number: an entry is known by its place in the Abilities array, which is why its
// three keys are written even at zero.
struct ARIAAbilitySync {
    static constexpr bool wireRecord = true;
    int64_t Type = 0;
    double Cooldown = 0;
    int64_t Charges = 0;

    template <class V>
    void visit(V& v) {
        v("type", Type);
        v("cooldown", Cooldown);
        v("charges", Charges);
    }
    bool operator==(const ARIAAbilitySync&) const = default;
};

// The two end points, timer and definition are unconditional. The flicker fields are left out
// independently, so Flickering true with a FlickerTimer of 0 sends only the flag.
struct ARIAFirewallSync {
    static constexpr bool wireRecord = true;
    double StartX = 0, StartY = 0, EndX = 0, EndY = 0;
    double Timer = 0;
    std::string DefID;
    bool Permanent = false;
    double FlickerTimer = 0;
    bool Flickering = false;

    template <class V>
    void visit(V& v) {
        v("sx", StartX);
        v("sy", StartY);
        v("ex", EndX);
        v("ey", EndY);
        v("timer", Timer);
        v("def", DefID);
        v("permanent", Permanent, OmitEmpty);
        v("flicker_timer", FlickerTimer, OmitEmpty);
        v("flickering", Flickering, OmitEmpty);
    }
    bool operator==(const ARIAFirewallSync&) const = default;
};

// An override of 0 is left out, so on the wire it cannot be told from having no override.
struct ARIABoostZoneSync {
    static constexpr bool wireRecord = true;
    double PosX = 0, PosY = 0;
    double Timer = 0;
    std::string DefID;
    double BuffDamageOverride = 0;
    bool ChainLightning = false;

    template <class V>
    void visit(V& v) {
        v("x", PosX);
        v("y", PosY);
        v("timer", Timer);
        v("def", DefID);
        v("buff_override", BuffDamageOverride, OmitEmpty);
        v("chain", ChainLightning, OmitEmpty);
    }
    bool operator==(const ARIABoostZoneSync&) const = default;
};

// PathID is written even at 0, so path 0 is stated outright. CheckTick is a double and can hold
// fractions.
struct ARIADaCapoGateSync {
    static constexpr bool wireRecord = true;
    double PosX = 0, PosY = 0;
    int64_t PathID = 0;
    double Timer = 0;
    std::string DefID;
    double CheckTick = 0;

    template <class V>
    void visit(V& v) {
        v("x", PosX);
        v("y", PosY);
        v("path", PathID);
        v("timer", Timer);
        v("def", DefID);
        v("check", CheckTick, OmitEmpty);
    }
    bool operator==(const ARIADaCapoGateSync&) const = default;
};

// Travels as a message of its own and also inside the full sync under the aria key, so a change to
// its keys affects both.
struct ARIAStatePayload {
    static constexpr bool wireRecord = true;
    uint32_t Revision = 0;
    // Two rows of four, with Abilities[1][3] the last. All eight entries are written, since their
    // positions carry meaning; the braces start them at zero.
    std::array<std::array<ARIAAbilitySync, 4>, 2> Abilities{};
    std::array<int64_t, 2> TargetingSlots{};
    std::vector<ARIAFirewallSync> Firewalls;
    std::vector<ARIABoostZoneSync> BoostZones;
    std::vector<ARIADaCapoGateSync> DaCapoGates;
    double EMPFlashTimer = 0;
    double EMPStunDur = 0;

    template <class V>
    void visit(V& v) {
        v("revision", Revision);
        v("abilities", Abilities);
        v("targeting", TargetingSlots);
        // The three lists vary in length and vanish when empty, whereas the fixed arrays above are
        // written whatever they hold.
        v("firewalls", Firewalls, OmitEmpty);
        v("boosts", BoostZones, OmitEmpty);
        v("gates", DaCapoGates, OmitEmpty);
        v("emp_flash", EMPFlashTimer, OmitEmpty);
        v("emp_stun", EMPStunDur, OmitEmpty);
    }
    bool operator==(const ARIAStatePayload&) const = default;
};

// Describes one placed tower. The full sync uses it both in its top-level list and in each versus
// arena's list, so its keys have to suit both.
struct TowerSync {
    static constexpr bool wireRecord = true;
    uint32_t ID = 0;
    std::string DefID;
    double PosX = 0, PosY = 0;
    uint8_t OwnerID = 0;
    bool MissionReserve = false;
    int64_t Level = 0;
    int64_t XPLevel = 0;
    int64_t XP = 0;
    std::string ActiveMode;
    std::vector<std::string> AvailableModes;
    int8_t TargetingMode = 0;
    int8_t TargetFilter = 0;
    bool Locked = false;
    int64_t CorruptionEffect = 0;
    int64_t CorruptionDepth = 0;
    int64_t HeroLevel = 0;
    int64_t HeroXPEarned = 0;
    int64_t HeroKills = 0;
    double SentinelFacing = 0;
    bool SentinelAiming = false;

    template <class V>
    void visit(V& v) {
        v("id", ID);
        v("def", DefID);
        v("px", PosX);
        v("py", PosY);
        v("owner", OwnerID);
        v("mission_reserve", MissionReserve, OmitEmpty);
        // Level and experience are written even at zero, while the hero values further down are
        // sent only when they are not zero.
        v("level", Level);
        v("xp_level", XPLevel);
        v("xp", XP);
        // The key here is "mode", but TowerLoadoutSnapshot calls its active mode "active_mode";
        // the two records cannot be read as one another.
        v("mode", ActiveMode, OmitEmpty);
        v("modes", AvailableModes, OmitEmpty);
        v("target_mode", TargetingMode, OmitEmpty);
        v("target_filter", TargetFilter, OmitEmpty);
        v("locked", Locked, OmitEmpty);
        v("corrupt", CorruptionEffect, OmitEmpty);
        v("corrupt_depth", CorruptionDepth, OmitEmpty);
        v("hero_level", HeroLevel, OmitEmpty);
        v("hero_xp", HeroXPEarned, OmitEmpty);
        v("hero_kills", HeroKills, OmitEmpty);
        v("sentinel_facing", SentinelFacing, OmitEmpty);
        v("sentinel_aiming", SentinelAiming, OmitEmpty);
    }
    bool operator==(const TowerSync&) const = default;
};

// Every field may be left out, so a default entry encodes as {}, and an array of two untouched
// entries as [{},{}].
struct UndoSync {
    static constexpr bool wireRecord = true;
    uint32_t TowerID = 0;
    int64_t Cost = 0;
    double Remaining = 0;

    template <class V>
    void visit(V& v) {
        v("tower_id", TowerID, OmitEmpty);
        v("cost", Cost, OmitEmpty);
        v("remaining", Remaining, OmitEmpty);
    }
    bool operator==(const UndoSync&) const = default;
};

// One arena's towers, next tower number and undo entries, the same trio the full sync also keeps
// at its top level. ArenaID is written even when 0.
struct VersusArenaFullSync {
    static constexpr bool wireRecord = true;
    uint8_t ArenaID = 0;
    uint32_t NextTowerID = 0;
    std::optional<std::vector<TowerSync>> Towers;  // absent: null
    std::array<UndoSync, 2> Undo{};

    template <class V>
    void visit(V& v) {
        v("arena_id", ArenaID);
        v("next_tower_id", NextTowerID);
        v("towers", Towers);
        v("undo", Undo);
    }
    bool operator==(const VersusArenaFullSync&) const = default;
};

// Carries everything in the game start plus the state needed to join or resume. The transfer,
// epoch, seat, frame, size and hash fields return unchanged in name and type in
// FullSyncAckPayload.
struct FullSyncPayload {
    static constexpr bool wireRecord = true;
    GameStartPayload Start;  // its keys stand first, at the top level
    uint64_t TransferID = 0;
    uint64_t ResumeEpoch = 0;
    PlayerID SeatID = 0;
    uint32_t StateFrame = 0;
    std::vector<uint8_t> StateData;
    // Size and hash are ordinary fields filled in before encoding; nothing in this record works
    // them out from StateData.
    uint32_t SnapshotBytes = 0;
    std::string SnapshotHash;
    uint32_t NextTowerID = 0;
    std::optional<std::vector<TowerSync>> Towers;  // absent: null
    std::array<UndoSync, 2> Undo{};
    ARIAStatePayload ARIA;
    // Carried as they came: the director snapshots' own records.
    std::optional<RawJSON> CoopDirector;
    // Each director is optional by itself, and its key is dropped when it is not set.
    std::optional<RawJSON> VersusDirector;
    std::vector<VersusArenaFullSync> VersusArenas;

    template <class V>
    void visit(V& v) {
        // Calling visit directly puts the start's keys in this same object, so the record opens
        // with "protocol" and "content". Passing Start with a key, as is done for ARIA, would nest
        // it one level down and change the format.
        Start.visit(v);
        v("transfer_id", TransferID);
        v("resume_epoch", ResumeEpoch);
        v("seat_id", SeatID);
        v("state_frame", StateFrame);
        v("state_data", StateData);
        v("snapshot_bytes", SnapshotBytes);
        v("snapshot_hash", SnapshotHash);
        v("next_tower_id", NextTowerID);
        // Written even when absent, unlike the arenas below, whose key goes away when the list is
        // empty.
        v("towers", Towers);
        v("undo", Undo);
        v("aria", ARIA);
        v("coop_director", CoopDirector, OmitEmpty);
        v("versus_director", VersusDirector, OmitEmpty);
        v("versus_arenas", VersusArenas, OmitEmpty);
    }
    // Compares the whole state data byte by byte, and relies on RawJSON having its own equality;
    // without it this operator would be deleted.
    bool operator==(const FullSyncPayload&) const = default;
};

// Repeats the full sync's identifying fields without the state itself, so a reply can be matched
// to the transfer it answers. All six keys are unconditional, so a zero frame or seat is still
// sent.
struct FullSyncAckPayload {
    static constexpr bool wireRecord = true;
    uint64_t TransferID = 0;
    uint64_t ResumeEpoch = 0;
    PlayerID SeatID = 0;
    uint32_t StateFrame = 0;
    uint32_t SnapshotBytes = 0;
    std::string SnapshotHash;

    template <class V>
    void visit(V& v) {
        v("transfer_id", TransferID);
        v("resume_epoch", ResumeEpoch);
        v("seat_id", SeatID);
        v("state_frame", StateFrame);
        v("snapshot_bytes", SnapshotBytes);
        v("snapshot_hash", SnapshotHash);
    }
    bool operator==(const FullSyncAckPayload&) const = default;
};

// Codecs of the records above; encoding fails only on a non-finite number.
template <class R>
Result<std::string> EncodePayload(const R& r);
// The default message belongs to this declaration alone, as the definition may not repeat it. It
// is handed on to the record decoder unchanged.
template <class R>
Result<R> DecodePayload(std::string_view bytes, std::string_view trailingMessage = "trailing payload data");

// Returns a view, not a copy: it holds only while the message lives and its payload is not resized
// or replaced. The length comes from the payload's size, so zero bytes inside are kept and no
// terminator is needed; an empty payload gives an empty view.
inline std::string_view payloadText(const Message& m) {
    return {reinterpret_cast<const char*>(m.Payload.data()), m.Payload.size()};
}

}  // namespace hw::multiplayer
