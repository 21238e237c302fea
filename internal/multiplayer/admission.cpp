/*
 * Decides, message by message, whether a link may send or accept it, and answers with an error or
 * with what the caller goes on with. The guest feeds a host's messages through
 * validateServerInbound, which takes the current phase, kind and binding and returns the next
 * ones; the host feeds a guest's through sanitizeClientInbound. Both look at phase, binding and
 * kind before they decode a payload. Nothing is remembered here between calls, so the caller must
 * store the returned state and pass it in with the next message.
 */
#include "internal/multiplayer/admission.hpp"

#include "internal/core/format.hpp"
#include "internal/multiplayer/coopwire.hpp"
#include "internal/multiplayer/payloads.hpp"
#include "internal/multiplayer/profile.hpp"
#include "internal/multiplayer/random.hpp"
#include "internal/multiplayer/v3frame.hpp"
#include "internal/multiplayer/v3rules.hpp"
#include "internal/multiplayer/versuswire.hpp"
#include "internal/multiplayer/wirejson.hpp"

namespace hw::multiplayer {

namespace {

// The four allow functions below answer true for these three before they look at kind or binding,
// so even an unbound link may send them.
bool always(MsgType t) { return t == MsgType::Leave || t == MsgType::Ping || t == MsgType::Pong; }

// The lists hold the wire numbers of MsgType, so renumbering the enum would silently change what
// the kind tables below admit.
bool in(MsgType t, std::initializer_list<int> list) {
    for (int v : list) {
        if (static_cast<int>(t) == v) return true;
    }
    return false;
}

// The payload decodes strictly as its record.
template <class R>
Result<void> strictRecord(const Message& m, size_t bound) {
    // The size rule runs first, so a payload it refuses is never parsed.
    if (auto r = boundedPayload(m, bound); !r) return r;
    // Only the verdict is kept: the decoded record is dropped, and the caller goes on with the
    // original message.
    if (auto r = DecodePayload<R>(payloadText(m)); !r) return Fail(std::move(r.error()));
    return Ok();
}

// A DUET payload passes its decoder, bound and rules included.
template <class Decode>
Result<void> duetRecord(const Message& m, Decode decode) {
    if (auto r = decode(payloadText(m)); !r) return Fail(std::move(r.error()));
    return Ok();
}

}  // namespace

// The session's phase is not known here, so a frame passes if its type fits at least one of the
// phases 1 to 3 in the given direction.
Result<void> validateV3OuterFrame(std::span<const uint8_t> payload, uint8_t direction) {
    // An empty payload fails here too, with the same text as an oversized one; exactly
    // V3OuterFrameMaxBytes still passes.
    if (payload.empty() || payload.size() > V3OuterFrameMaxBytes)
        return Fail(Errorf("v3 outer frame exceeds %d bytes", V3OuterFrameMaxBytes));
    auto frame = DecodeV3Frame(payload);
    if (!frame) return Fail(std::move(frame.error()));
    for (V3Phase phase : {V3Phase{1}, V3Phase{2}, V3Phase{3}}) {
        if (ValidateV3MessagePhase(direction, phase, frame->first)) return Ok();
    }
    return Fail(Error("v3 frame has invalid transport direction"));
}

// The whole record must decode under the rules even though only its MatchKind is returned, so a
// kind never comes from a malformed start.
Result<LobbyMatchKind> decodeGameStartKind(const Message& m, const GameStartRules& rules) {
    if (auto r = boundedPayload(m, GameStartMaxBytes); !r) return Fail(std::move(r.error()));
    auto g = decodeGameStartPayload(payloadText(m), rules);
    if (!g) return Fail(std::move(g.error()));
    return LobbyMatchKind{g->MatchKind};
}

// Returns the state unchanged for every accepted message but a game start, which turns {0, no
// kind, unbound} into {2, kind, true}. Phase 1 is never advanced here: the client's reader moves
// to 2 itself once the full sync is committed.
Result<serverInbound> validateServerInbound(const Message& m, serverInbound in, const GameStartRules& rules) {
    const auto t = m.Type;
    if (always(t)) {
        if (auto r = emptyPayload(m); !r) return Fail(std::move(r.error()));
        return in;
    }
    if (t == MsgType::GameStart) {
        // A reconnected link begins in phase 1, so a start is refused there as well as in play,
        // and cannot rebind the link to another kind.
        if (in.phase != 0) return Fail(Error("unexpected game start"));
        auto kind = decodeGameStartKind(m, rules);
        if (!kind) return Fail(std::move(kind.error()));
        return serverInbound{2, *kind, true};
    }
    if (!in.bound || !in.kind.Valid()) return Fail(Error("server gameplay arrived before protocol-family binding"));
    // This gate comes before the switch, so having a case below is not enough: message 16, for
    // one, is on the Duet list but not on the Versus one.
    if (!hostToGuestKindAllows(in.kind, t)) {
        return Fail(Errorf("message %d is invalid for %s gameplay", static_cast<uint8_t>(t), in.kind.String()));
    }
    // Turns a phase test into a Result, so that each case can decode its payload only if the phase
    // fits. An action in phase 1 fails with the phase error, whatever its payload holds.
    auto phase = [&](bool ok, const char* msg) -> Result<void> {
        if (!ok) return Fail(Error(msg));
        return Ok();
    };
    Result<void> r = Ok();
    switch (t) {
        case MsgType::Action:
            r = phase(in.phase == 2, "action before authoritative start/snapshot");
            if (r) r = strictRecord<ActionPayload>(m, ActionMaxBytes);
            break;
        case MsgType::FullSync:
            r = phase(in.phase == 1, "unexpected full sync");
            // Only the size is checked; unlike the other payloads, this one is not decoded here.
            if (r) r = boundedPayload(m, FullSyncMaxBytes);
            break;
        case MsgType::ARIAState:
            r = phase(in.phase == 2, "ARIA state before authoritative start/snapshot");
            if (r) r = strictRecord<ARIAStatePayload>(m, ARIAStateMaxBytes);
            break;
        case MsgType::FullSyncReady:
            // The returned phase is still 1. The client stops reading after this message and
            // resumes in phase 2 when CommitFullSync matches.
            r = phase(in.phase == 1, "unexpected full sync ready");
            if (r) r = strictRecord<FullSyncAckPayload>(m, FullSyncAckMaxBytes);
            break;
        case MsgType::V3Frame:
            r = phase(in.phase == 1 || in.phase == 2, "v3 frame before authoritative start/snapshot");
            if (r) r = validateV3OuterFrame(m.Payload, 2);
            break;
        case MsgType::DuetDirector:
            r = phase(in.phase == 2, "DUET director state before authoritative start/snapshot");
            if (r) r = duetRecord(m, DecodeCoopDirectorSnapshot);
            break;
        case MsgType::DuetTerminal:
            // Admitted while recovering too, so a terminal result can reach a guest that has not
            // finished its full sync.
            r = phase(in.phase == 1 || in.phase == 2, "DUET terminal result before session start");
            if (r) r = duetRecord(m, DecodeCoopTerminalResult);
            break;
        case MsgType::DuetPresence:
            r = phase(in.phase == 2, "DUET presence before authoritative start/snapshot");
            if (r) r = duetRecord(m, DecodeCoopPresence);
            break;
        case MsgType::VersusDirector:
            r = phase(in.phase == 2, "VS director state before authoritative start/snapshot");
            if (r) {
                VersusDirectorSnapshotPayload snap;
                r = DecodeVersusDirectorSnapshot(payloadText(m), snap);
            }
            break;
        default: return Fail(Error("invalid host-to-client message direction"));
    }
    if (!r) return Fail(std::move(r.error()));
    return in;
}

// A kind that is neither Duet nor Versus admits just the three types of always().
bool guestToHostKindAllows(LobbyMatchKind kind, MsgType t) {
    if (always(t)) return true;
    if (kind.value == LobbyMatchKind::Duet) return in(t, {4, 11, 17, 18});
    // No kind carries the lockstep frames (14): no endpoint of a session sends them.
    if (kind.value == LobbyMatchKind::Versus) return in(t, {4, 11, 19});
    return false;
}

bool hostToGuestKindAllows(LobbyMatchKind kind, MsgType t) {
    if (always(t)) return true;
    if (kind.value == LobbyMatchKind::Duet) return in(t, {4, 8, 9, 12, 13, 15, 16, 18});
    if (kind.value == LobbyMatchKind::Versus) return in(t, {4, 8, 9, 13, 20});
    return false;
}

// The recovery list cut down by the kind's own: of 11 and 17, Duet may send both and Versus only
// 11. Message 4, though on both kinds' lists, has to wait for the commit.
bool clientRecoveryOutboundAllowed(LobbyMatchKind kind, bool bound, MsgType t) {
    if (always(t)) return true;
    if (!bound || !kind.Valid()) return false;
    return in(t, {11, 17}) && guestToHostKindAllows(kind, t);
}

// Works like its client counterpart: of 9, 13 and 16, Duet admits all three and Versus 9 and 13.
bool serverRecoveryOutboundAllowed(LobbyMatchKind kind, bool bound, MsgType t) {
    if (always(t)) return true;
    if (!bound || !kind.Valid()) return false;
    return in(t, {9, 13, 16}) && hostToGuestKindAllows(kind, t);
}

// Runs one of three stages: the hello of a fresh join, the wait before the game start, or play.
// Only the hello is rebuilt; the other stages return a copy of the message as it came.
Result<Message> sanitizeClientInbound(const Message& m, bool firstOfFreshJoin, bool gameStarted,
                                      LobbyMatchKind kind, bool bound, const GameStartRules& rules) {
    if (firstOfFreshJoin) {
        if (m.Type != MsgType::ClientHello) return Fail(Error("client hello must be the first message"));
        if (auto r = boundedPayload(m, ClientHelloMaxBytes); !r) return Fail(std::move(r.error()));
        auto hello = DecodePayload<ClientHelloPayload>(payloadText(m));
        if (!hello) return Fail(std::move(hello.error()));
        // A version and a content mismatch share one error, so the text does not tell which of
        // them differed.
        if (hello->ProtocolVersion != ProtocolVersion || !constantTimeEqual(hello->ContentHash, rules.contentHash)) {
            return Fail(Error("client hello protocol/content mismatch"));
        }
        auto profile = SanitizeProfileSnapshot(hello->Profile);
        if (!profile) return Fail(std::move(profile.error()));
        hello->Profile = std::move(*profile);
        // Encoded again so that what is passed on carries the sanitized profile instead of the
        // bytes received.
        auto text = EncodePayload(*hello);
        if (!text) return Fail(std::move(text.error()));
        return Message{MsgType::ClientHello, m.PlayerID, std::vector<uint8_t>(text->begin(), text->end())};
    }
    // A second hello ends here as well, since it is not one of the three types allowed before the
    // start.
    if (!gameStarted) {
        if (!always(m.Type) || !m.Payload.empty()) return Fail(Error("client message is invalid before game start"));
        return m;
    }
    // This stands before the kind table, so once the game has started even a Leave is refused on
    // an unbound link.
    if (!bound || !kind.Valid()) return Fail(Error("gameplay protocol family is not bound"));
    if (!guestToHostKindAllows(kind, m.Type)) {
        return Fail(Errorf("message %d is invalid for %s gameplay", static_cast<uint8_t>(m.Type), kind.String()));
    }
    Result<void> rule = Ok();
    switch (m.Type) {
        case MsgType::Leave:
        case MsgType::Ping:
        case MsgType::Pong: rule = emptyPayload(m); break;
        case MsgType::Action: rule = strictRecord<ActionPayload>(m, ActionMaxBytes); break;
        case MsgType::FullSyncAck: rule = strictRecord<FullSyncAckPayload>(m, FullSyncAckMaxBytes); break;
        case MsgType::V3Frame: rule = validateV3OuterFrame(m.Payload, 1); break;
        case MsgType::DuetTerminalAck: rule = duetRecord(m, DecodeCoopTerminalAck); break;
        case MsgType::DuetPresence: rule = duetRecord(m, DecodeCoopPresence); break;
        case MsgType::VersusCommand: rule = DecodeVersusCommandRequest(payloadText(m)).second; break;
        // A type added to a guest-to-host list needs a case above too, or it is refused here.
        default: return Fail(Error("invalid client-to-host message direction or phase"));
    }
    if (!rule) return Fail(std::move(rule.error()));
    return m;
}

}  // namespace hw::multiplayer
