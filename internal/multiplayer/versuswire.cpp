/*
 * Turns versus commands and director snapshots into JSON and back. The payload structs are wrapped
 * in private record types whose visit names each field once, for writing and reading alike.
 * Decoding tests the size, parses, then checks the values; encoding checks the values first and
 * the size last, when the length is known. Every failure carries one of the two error codes, and a
 * parse failure adds its cause.
 */
#include "internal/multiplayer/versuswire.hpp"

#include <algorithm>
#include <set>

#include "internal/core/format.hpp"
#include "internal/multiplayer/wirerecord.hpp"
#include "internal/versusrules/rules.hpp"

namespace hw::multiplayer {

const ErrorCode ErrInvalidVersusCommand{"multiplayer: invalid versus command"};
const ErrorCode ErrInvalidVersusDirectorSnapshot{"multiplayer: invalid versus director snapshot"};

namespace {

struct requestRecord {
    static constexpr bool wireRecord = true;
    VersusCommandRequestPayload r;
    template <class V>
    void visit(V& v) {
        v("request_id", r.RequestID);
        v("command_id", r.CommandID);
    }
};

struct resultRecord {
    static constexpr bool wireRecord = true;
    VersusCommandResultPayload r;
    template <class V>
    void visit(V& v) {
        v("request_id", r.RequestID, OmitEmpty);
        v("command_id", r.CommandID, OmitEmpty);
        v("accepted", r.Accepted, OmitEmpty);
        v("code", r.Code, OmitEmpty);
    }
};

// The result is visited through last and not through s.LastResult, so the two have to be copied
// across on conversion: of() fills last, payload() copies it back.
struct seatRecord {
    static constexpr bool wireRecord = true;
    VersusSeatDirectorPayload s;
    resultRecord last;
    template <class V>
    void visit(V& v) {
        v("signal", s.Signal);
        v("lifetime_signal", s.LifetimeSignal);
        v("tier", s.Tier);
        v("last_wave_awarded", s.LastWaveAwarded);
        v("rush_ready_tick", s.RushReadyTick);
        v("fermata_ready_tick", s.FermataReadyTick);
        v("last_request_id", s.LastRequestID);
        v("rushes_sent", s.RushesSent);
        v("fermatas_cast", s.FermatasCast);
        v("last_result", last);
    }
};

struct packetRecord {
    static constexpr bool wireRecord = true;
    VersusZiziduPacketPayload p;
    template <class V>
    void visit(V& v) {
        v("packet_id", p.PacketID);
        v("command_id", p.CommandID);
        v("source_seat", p.SourceSeat);
        v("target_arena", p.TargetArena);
        v("enqueued_tick", p.EnqueuedTick);
        v("fire_tick", p.FireTick);
    }
};

struct snapshotRecord {
    static constexpr bool wireRecord = true;
    uint16_t Version = 0;
    uint64_t Revision = 0, ControlTick = 0, NextPacketID = 0;
    std::array<seatRecord, 2> Seats{};
    std::vector<packetRecord> Queue;
    template <class V>
    void visit(V& v) {
        v("version", Version);
        v("revision", Revision);
        v("control_tick", ControlTick);
        v("next_packet_id", NextPacketID);
        v("seats", Seats, PadArray);
        v("queue", Queue, OmitEmpty);
    }

    // Converts without checking; EncodeVersusDirectorSnapshot validates beforehand.
    static snapshotRecord of(const VersusDirectorSnapshotPayload& s) {
        snapshotRecord r{s.Version, s.Revision, s.ControlTick, s.NextPacketID, {}, {}};
        for (size_t i = 0; i < 2; ++i) r.Seats[i] = seatRecord{s.Seats[i], resultRecord{s.Seats[i].LastResult}};
        for (const auto& p : s.Queue) r.Queue.push_back(packetRecord{p});
        return r;
    }
    VersusDirectorSnapshotPayload payload() const {
        VersusDirectorSnapshotPayload s{Version, Revision, ControlTick, NextPacketID, {}, {}};
        for (size_t i = 0; i < 2; ++i) {
            s.Seats[i] = Seats[i].s;
            // Without this copy a decoded seat would keep an empty result, and validResult would
            // refuse any seat that has a last request.
            s.Seats[i].LastResult = Seats[i].last.r;
        }
        for (const auto& p : Queue) s.Queue.push_back(p.p);
        return s;
    }
};

// Sizes first, so an oversized payload costs nothing to refuse. The target
// keeps what was decoded before a failure.
template <WireRecord R>
Result<void> decodeStrictVersusJSON(std::string_view bytes, size_t limit, R& target) {
    // The limit is inclusive.
    if (bytes.empty() || bytes.size() > limit) return Fail(Error("payload is empty or oversized"));
    return decodeRecordInto(bytes, target, "trailing payload data");
}

// Before any request, marked by ID 0, the result must be wholly empty. Afterwards it must belong
// to that same request, and the flag must agree with the code: accepted set together with
// "cooldown" is refused, and so is "accepted" with the flag unset.
bool validResult(const VersusSeatDirectorPayload& s) {
    const auto& r = s.LastResult;
    if (s.LastRequestID == 0) return r == VersusCommandResultPayload{};
    return r.RequestID == s.LastRequestID && ValidVersusCommandID(r.CommandID) &&
           ValidVersusCommandResultCode(r.Code) && r.Accepted == (r.Code == "accepted");
}

}  // namespace

bool ValidVersusCommandID(std::string_view id) { return id == "rush" || id == "fermata"; }

bool ValidVersusCommandResultCode(std::string_view code) {
    for (std::string_view c : {"invalid", "accepted", "cooldown", "no_signal", "queue_full", "unavailable"})
        if (code == c) return true;
    return false;
}

Result<std::string> EncodeVersusCommandRequest(uint64_t requestID, std::string_view command) {
    // Zero is refused because a seat's LastRequestID uses it for no request yet.
    if (requestID == 0 || !ValidVersusCommandID(command)) return Fail(Error(ErrInvalidVersusCommand));
    auto text = encodeRecord(requestRecord{{requestID, std::string(command)}});
    if (!text || text->size() > VersusCommandRequestMaxBytes) return Fail(Error(ErrInvalidVersusCommand));
    return text;
}

// The payload is returned on failure too and may be partly filled, so look at the result before
// using it.
std::pair<VersusCommandRequestPayload, Result<void>> DecodeVersusCommandRequest(std::string_view bytes) {
    requestRecord got;
    if (auto r = decodeStrictVersusJSON(bytes, VersusCommandRequestMaxBytes, got); !r)
        return {got.r, Fail(Errorf("%w: %v", Error(ErrInvalidVersusCommand), r.error()))};
    if (got.r.RequestID == 0 || !ValidVersusCommandID(got.r.CommandID)) return {got.r, Fail(Error(ErrInvalidVersusCommand))};
    return {got.r, Ok()};
}

Result<void> ValidateVersusDirectorSnapshot(const VersusDirectorSnapshotPayload& s) {
    const auto bad = [] { return Fail(Error(ErrInvalidVersusDirectorSnapshot)); };
    // The rules are fetched on the first call and kept for the life of the process.
    static const auto d = versus::DefaultProductionVersusDirectorRules();
    static const uint64_t cap = versus::DefaultProductionVersusRules().MatchCapTicks;
    // If the rules themselves do not validate, every snapshot is refused.
    if (!d.Validate()) return bad();
    if (s.Version != 1 || s.Revision == 0 || s.ControlTick > cap || s.Queue.size() > d.MaxQueuedPackets) return bad();
    // A cooldown begun at the very end of a match runs past the cap. With a cap of 1000 and
    // cooldowns of 50 and 80, ready ticks up to 1080 pass.
    const uint64_t readyCap = cap + std::max(d.RushCooldownTicks, d.FermataCooldownTicks);
    for (const auto& seat : s.Seats) {
        if (seat.Signal > d.SignalCap || seat.LifetimeSignal > 1000000000u) return bad();
        // The tier is worked out again from the lifetime signal, so a snapshot cannot claim one it
        // has not earned.
        if (seat.Tier != versus::ProductionVersusTier(d, seat.LifetimeSignal)) return bad();
        if (seat.LastWaveAwarded > 1000000u || seat.RushReadyTick > readyCap || seat.FermataReadyTick > readyCap)
            return bad();
        if (!validResult(seat)) return bad();
    }
    std::set<uint64_t> seen;
    std::array<int, 2> perSeat{};
    for (const auto& p : s.Queue) {
        // Only a rush may be queued; a fermata in the queue makes the snapshot invalid.
        if (p.PacketID == 0 || p.PacketID > s.NextPacketID || p.CommandID != "rush") return bad();
        // A packet goes to the opposite side: source 0 to arena 1, and source 1 to arena 0. The
        // range test also keeps the perSeat index below within its two entries.
        if (p.SourceSeat > 1 || p.TargetArena > 1 || p.TargetArena != 1 - p.SourceSeat) return bad();
        // Firing before enqueuing is ruled out first, so the subtraction cannot go below zero. The
        // gap must be exact: with a telegraph of 30 ticks, a packet enqueued at 100 fires at 130.
        if (p.EnqueuedTick > s.ControlTick || p.FireTick < p.EnqueuedTick || p.FireTick > cap + d.RushTelegraphTicks ||
            p.FireTick - p.EnqueuedTick != d.RushTelegraphTicks)
            return bad();
        if (!seen.insert(p.PacketID).second) return bad();
        // Counts first and compares afterwards, so exactly the maximum passes and one more fails.
        if (++perSeat[p.SourceSeat] > d.MaxQueuedPacketsPerSeat) return bad();
    }
    return Ok();
}

Result<std::string> EncodeVersusDirectorSnapshot(const VersusDirectorSnapshotPayload& s) {
    // Uses the same check as decoding, so values the decoder would refuse are not written.
    if (auto v = ValidateVersusDirectorSnapshot(s); !v) return Fail(std::move(v.error()));
    auto text = encodeRecord(snapshotRecord::of(s));
    if (!text || text->size() > VersusDirectorSnapshotMaxBytes) return Fail(Error(ErrInvalidVersusDirectorSnapshot));
    return text;
}

Result<void> DecodeVersusDirectorSnapshot(std::string_view bytes, VersusDirectorSnapshotPayload& out) {
    snapshotRecord got;
    auto r = decodeStrictVersusJSON(bytes, VersusDirectorSnapshotMaxBytes, got);
    // Done before the error is looked at, so out is overwritten even on failure and its earlier
    // contents are lost.
    out = got.payload();
    if (!r) return Fail(Errorf("%w: %v", Error(ErrInvalidVersusDirectorSnapshot), r.error()));
    return ValidateVersusDirectorSnapshot(out);
}

}  // namespace hw::multiplayer
