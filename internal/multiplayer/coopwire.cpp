/*
 * Encodes, decodes and validates the DUET co-op payloads: presence, director snapshot, terminal
 * result and terminal acknowledgement. Sending runs validation, then encoding, then a size check;
 * receiving runs the size check, then decoding, then the same validation, so both directions hold
 * a payload to one set of rules. The director and result validators look up the mission definition
 * first and judge phases and objectives against it. Nothing is kept between calls, so a validator
 * checks that one payload agrees with itself, not that it follows from an earlier one.
 */
#include "internal/multiplayer/coopwire.hpp"

#include <algorithm>
#include <cmath>
#include <set>

#include "internal/core/format.hpp"
#include "internal/data/coop.hpp"
#include "internal/data/towers.hpp"
#include "internal/multiplayer/wirerecord.hpp"

namespace hw::multiplayer {

namespace {

// The largest signed 32-bit value.
constexpr uint64_t maxTowerID = 2'147'483'647;
// The one operation whose snapshots may carry route state.
constexpr int64_t switchyard = 4;

// Both ends are inclusive; NaN and infinities are refused.
bool inside(double v, double lo, double hi) { return std::isfinite(v) && v >= lo && v <= hi; }

// A mission that exists but is not fully authored fails just like an unknown one, so callers only
// receive definitions they can validate against.
Result<data::CoopMissionDef> coopWireMission(int64_t op) {
    auto m = data::GetCoopMission(op);
    if (!m || !m->FullyAuthored) return Fail(Errorf("unknown or unauthored DUET operation %d", op));
    return std::move(*m);
}

// The validation result is computed by the caller before this runs, so an invalid record is never
// encoded. The bound applies to the encoded bytes and is the same constant the matching decoder
// uses, so an oversized payload fails at the sender.
template <class R>
Result<std::string> marshalValidatedCoopPayload(const R& r, Result<void> valid, size_t bound) {
    if (!valid) return Fail(std::move(valid.error()));
    auto bytes = encodeRecord(r);
    if (!bytes) return bytes;
    if (bytes->size() > bound) return Fail(Errorf("DUET payload exceeds %d bytes", bound));
    return bytes;
}

// The size is checked before parsing, so oversized input costs no decoding work. An empty payload
// fails with the same size message, whose text must hold one placeholder for the bound.
template <class R, class Validate>
Result<R> decodeCoop(std::string_view payload, size_t bound, const char* sizeMessage, Validate validate) {
    if (payload.empty() || payload.size() > bound) return Fail(Errorf(sizeMessage, bound));
    auto r = decodeRecord<R>(payload);
    if (!r) return r;
    if (auto v = validate(*r); !v) return Fail(std::move(v.error()));
    return r;
}

// A default-constructed snapshot stands for "no Handoff yet".
bool zeroHandoff(const CoopHandoffSnapshot& h) { return h == CoopHandoffSnapshot{}; }

}  // namespace

// The limit counts bytes. Only ASCII letters, digits and _ - . : / pass, so spaces, quotes and
// multi-byte characters are refused. An empty ID is decided by allowEmpty alone.
bool validCoopWireID(std::string_view id, size_t max, bool allowEmpty) {
    if (id.empty()) return allowEmpty;
    if (id.size() > max) return false;
    for (char c : id) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
                        c == '-' || c == '.' || c == ':' || c == '/';
        if (!ok) return false;
    }
    return true;
}

// An active cursor must lie on the battlefield and may name a tower to place; an inactive one must
// carry neither. A selected tower ID of 0 passes.
Result<void> ValidateCoopPresence(const CoopPresencePayload& p) {
    if (p.Sequence == 0) return Fail(Error("DUET presence sequence must be non-zero"));
    if (p.SelectedTowerID > maxTowerID) return Fail(Error("DUET presence selected tower exceeds limit"));
    if (p.CursorActive) {
        // The edges belong to the field: x = 300 passes, x = 299.9 does not.
        if (!inside(p.CursorX, 300, 1900) || !inside(p.CursorY, 70, 1060)) {
            return Fail(Error("DUET presence cursor is outside the canonical battlefield"));
        }
        // An empty tower ID is fine here: the cursor is shown without placement intent.
        if (!p.TowerDefID.empty() && data::GetTower(p.TowerDefID) == nullptr) {
            return Fail(Errorf("unknown DUET presence tower %q", p.TowerDefID));
        }
        return Ok();
    }
    // NaN compares unequal to 0, so it is refused here too, although the range check above is
    // skipped for inactive cursors.
    if (p.CursorX != 0 || p.CursorY != 0 || !p.TowerDefID.empty()) {
        return Fail(Error("inactive DUET cursor carries position or placement intent"));
    }
    return Ok();
}

// Kind 0 means no proposal, and then every other field must hold its default as well. The serial
// and control tick come from the enclosing snapshot.
Result<void> validateCoopProposal(const CoopProposalSnapshot& p, uint64_t serial, uint64_t controlTick) {
    if (p.Kind == 0) {
        if (!(p == CoopProposalSnapshot{})) return Fail(Error("empty DUET proposal carries state"));
        return Ok();
    }
    // The ID must equal the current serial, so a snapshot cannot carry a proposal older than the
    // latest one issued.
    if (p.Kind > 4 || p.ID == 0 || p.ID != serial) return Fail(Error("invalid DUET proposal kind or ID"));
    // The creator counts as having accepted: creator 1 needs mask 2 or 3, and mask 1 fails. The
    // creator's range is tested first, which keeps the shift at 0 or 1.
    if (p.Creator > 1 || p.AcceptedMask > 3 || (p.AcceptedMask & (1u << p.Creator)) == 0) {
        return Fail(Error("invalid DUET proposal creator or accepted-seat mask"));
    }
    // The two ordering tests come before the subtraction, so it cannot wrap below zero. A proposal
    // is still valid on its expiry tick, and a lifetime of exactly 36000 ticks passes.
    if (!(p.CreatedTick <= controlTick && controlTick <= p.ExpiresTick && p.ExpiresTick - p.CreatedTick <= 36000)) {
        return Fail(Error("invalid DUET proposal lifetime"));
    }
    switch (static_cast<CoopProposalKind>(p.Kind)) {
        case CoopProposalKind::Unison:
            if (p.Parameter != 0) return Fail(Error("Unison proposal must not carry a parameter"));
            break;
        case CoopProposalKind::CurrencyTransfer:
            if (p.Parameter != 100) return Fail(Error("invalid DUET currency-transfer amount"));
            break;
        case CoopProposalKind::PostgameChoice:
            if (p.Parameter < 1 || p.Parameter > 4) return Fail(Error("invalid DUET postgame choice"));
            break;
        case CoopProposalKind::GameSpeed:
            if (p.Parameter < 1 || p.Parameter > 4) return Fail(Error("invalid DUET game-speed target"));
            break;
        case CoopProposalKind::None: break;
    }
    return Ok();
}

namespace {

// Takes the mission from the caller, so a full snapshot check needs only one lookup. Outside
// Switchyard the route must be entirely default.
Result<void> validateRoute(const CoopDirectorSnapshotPayload& s, const data::CoopMissionDef& m) {
    const auto& r = s.Route;
    if (s.OperationID != switchyard) {
        if (!(r == CoopRouteSnapshot{})) return Fail(Error("route state outside Switchyard"));
        return Ok();
    }
    // The active gate alternates with the phase: phase 0 uses gate 0, phase 1 gate 1, phase 2 gate
    // 0 again.
    const unsigned gate = s.PhaseIndex % 2;
    // Gunner bits must be a subset of the convoy bits: convoy mask 1 with gunner mask 2 leaves bit
    // 2 over and fails.
    if (r.ActiveGate > 1 || r.ActiveGate != gate || r.ConvoyMask > 3 || r.GunnerMask > 3 ||
        (r.GunnerMask & ~r.ConvoyMask) != 0) {
        return Fail(Error("invalid Switchyard route phase or convoy state"));
    }
    // Convoy bit 1 may appear from phase 2 on, bit 2 from phase 3 on.
    if ((r.ConvoyMask != 0 && s.PhaseIndex < 2) || ((r.ConvoyMask & 2) != 0 && s.PhaseIndex < 3)) {
        return Fail(Error("Switchyard convoy resolved before its phase"));
    }
    // Only the convoy of the current phase can be protected, bit 1 in phase 2 and bit 2 in phase
    // 3, and only while its bit in the convoy mask is still clear.
    const unsigned protectable = s.PhaseIndex == 2 ? 1 : s.PhaseIndex == 3 ? 2 : 0;
    if ((r.ProtectedMask & ~protectable) != 0 || (r.ProtectedMask & r.ConvoyMask) != 0) {
        return Fail(Error("invalid Switchyard convoy protection"));
    }
    // Rebuilds the convoy mask from the completed objectives, so the two records of the same fact
    // can be compared below.
    unsigned convoys = 0;
    for (size_t i = 0; i < m.Objectives.size() && i < 32; ++i) {
        const auto& o = m.Objectives[i];
        const bool set = (s.ObjectiveMask >> i) & 1u;
        // Once the current cover_partner objective reaches its target, its completion bit must
        // already be set: progress 1 of 1 with a clear bit fails. A target of 0 skips this test.
        if (o.Kind == "cover_partner" && o.ID == s.ObjectiveID && s.ObjectiveTarget != 0 &&
            s.ObjectiveProgress >= s.ObjectiveTarget && !set) {
            return Fail(Error("Switchyard objective counters do not match completed convoys"));
        }
        if (set && o.ID == "convoy_outbound") convoys |= 1;
        if (set && o.ID == "convoy_return") convoys |= 2;
    }
    // Equality works both ways: a convoy without its objective fails, and so does an objective
    // without its convoy.
    if (convoys != r.ConvoyMask) return Fail(Error("Switchyard convoy state does not match completed objectives"));
    // Runs once per index for choices, charges and gate revisions. No gate can have been committed
    // at a revision newer than the route's own.
    for (size_t i = 0; i < 2; ++i) {
        if (r.Choices[i] > 2 || r.Charges[i] > 4 || r.GateRevisions[i] > r.Revision) {
            return Fail(Error("invalid Switchyard route choice or charge count"));
        }
    }
    const auto& p = r.Preview;
    // A default preview means none is pending, which is valid.
    if (p == CoopRoutePreview{}) return Ok();
    // The preview must carry the current revision, target the active gate and come from the seat
    // with the same number. It must change that gate's present choice, and its creator must have a
    // charge left. The range tests on gate and creator stand before their use as indexes, so their
    // order matters.
    const bool ok = p.ID != 0 && p.ID == r.Revision && p.Gate < 2 && p.Gate == r.ActiveGate && p.Creator < 2 &&
                    p.Creator == gate && p.Choice < 3 && p.Choice != r.Choices[p.Gate] && r.Charges[p.Creator] != 0 &&
                    p.CreatedTick <= s.ControlTick && s.ControlTick <= p.ExpiresTick &&
                    p.CreatedTick < p.ExpiresTick && p.ExpiresTick - p.CreatedTick <= 720;
    if (!ok) return Fail(Error("invalid Switchyard route preview"));
    // A pending preview must be newer than both commits. With revision 5 and gate revisions 5 and
    // 3, preview 5 has already been committed and fails.
    if (p.ID <= r.GateRevisions[0] || p.ID <= r.GateRevisions[1]) {
        return Fail(Error("Switchyard preview revision was already committed"));
    }
    return Ok();
}

}  // namespace

// Entry point for checking the route alone; it looks up the mission itself.
Result<void> validateCoopRoute(const CoopDirectorSnapshotPayload& s) {
    auto m = coopWireMission(s.OperationID);
    if (!m) return Fail(std::move(m.error()));
    return validateRoute(s, *m);
}

// Checks run from the mission outwards: phase and objective first, then masks, meter and last
// Handoff, and finally route and proposal. The first failure is returned, so later errors stay
// unreported.
Result<void> ValidateCoopDirectorSnapshot(const CoopDirectorSnapshotPayload& s) {
    auto mission = coopWireMission(s.OperationID);
    if (!mission) return Fail(std::move(mission.error()));
    const auto& m = *mission;
    // This must come before the lookup by phase index below, which would otherwise read past the
    // end.
    if (m.Phases.empty() || s.PhaseIndex >= m.Phases.size()) return Fail(Error("invalid DUET phase index"));
    if (!s.PhaseID.empty() && s.PhaseID != m.Phases[s.PhaseIndex].ID) {
        return Fail(Error("DUET phase ID does not match phase index"));
    }
    // A named objective must belong to this mission, and its progress may not pass a non-zero
    // target; with target 0 progress is unbounded. Without a name both counters must be 0.
    if (!s.ObjectiveID.empty()) {
        const bool known = validCoopWireID(s.ObjectiveID, 96, false) &&
                           std::any_of(m.Objectives.begin(), m.Objectives.end(),
                                       [&](const data::CoopObjectiveDef& o) { return o.ID == s.ObjectiveID; });
        if (!known || (s.ObjectiveTarget != 0 && s.ObjectiveProgress > s.ObjectiveTarget)) {
            return Fail(Error("invalid DUET objective state"));
        }
    } else if (s.ObjectiveProgress != 0 || s.ObjectiveTarget != 0) {
        return Fail(Error("DUET objective counters have no objective"));
    }
    if (!s.PhaseID.empty() && !validCoopWireID(s.PhaseID, 96, false)) return Fail(Error("invalid DUET phase ID"));
    if (s.WaveReadyMask > 3) return Fail(Error("invalid DUET wave-ready mask"));
    if (s.BriefingReadyMask > 3) return Fail(Error("invalid DUET briefing-ready mask"));
    // A full meter is valid, but its maximum must be above 0 and at most 1,000,000.
    if (!std::isfinite(s.Resonance) || !std::isfinite(s.ResonanceMax) || s.Resonance < 0 || s.ResonanceMax <= 0 ||
        s.ResonanceMax > 1'000'000 || s.Resonance > s.ResonanceMax) {
        return Fail(Error("invalid DUET Resonance meter"));
    }
    const auto& h = s.LastHandoff;
    if (!zeroHandoff(h)) {
        // A Handoff joins two different seats, and the per-seat counters must agree with it: the
        // setup seat needs at least one setup and the finishing seat at least one finish. Seat
        // ranges are tested before they index those counters. Its tick is held against Tick, not
        // ControlTick.
        const bool ok = h.SetupSeat < 2 && h.FinishSeat < 2 && h.SetupSeat != h.FinishSeat && h.Kind >= 1 &&
                        h.Kind <= 5 && h.TowerID <= maxTowerID && h.Tick <= s.Tick &&
                        s.HandoffSetups[h.SetupSeat] != 0 && s.HandoffFinishes[h.FinishSeat] != 0;
        if (!ok) return Fail(Error("invalid DUET last-Handoff state"));
    }
    if (s.PauseReadyMask > 3) return Fail(Error("invalid DUET pause-ready mask"));
    // Refuses bits for objectives the mission does not have: with 5 objectives, mask 31 passes and
    // 32 fails. With 32 or more, no bit can be out of range.
    if (m.Objectives.size() < 32 && (uint64_t(s.ObjectiveMask) >> m.Objectives.size()) != 0) {
        return Fail(Error("invalid DUET objective mask"));
    }
    if (auto r = validateRoute(s, m); !r) return r;
    return validateCoopProposal(s.Proposal, s.ProposalSerial, s.ControlTick);
}

// Checks only the form of the two IDs; whether they belong to a running session is for the caller
// to decide.
Result<void> ValidateCoopTerminalAck(std::string_view sessionID, std::string_view nonce) {
    if (!validCoopWireID(sessionID, 128, false) || !validCoopWireID(nonce, 128, false)) {
        return Fail(Error("invalid DUET terminal acknowledgement identity"));
    }
    return Ok();
}

Result<void> validateRewardIDs(const std::vector<std::string>& ids) {
    if (ids.size() > 32) return Fail(Error("too many DUET reward IDs"));
    // The set holds views into the given strings, which stay in place for the whole call.
    std::set<std::string_view> seen;
    for (const auto& id : ids) {
        if (!validCoopWireID(id, 96, false)) return Fail(Error("invalid DUET reward ID"));
        if (!seen.insert(id).second) return Fail(Error("duplicate DUET reward ID"));
    }
    return Ok();
}

// Outcome and rewards must agree: a victory needs every phase and the first medal, while a defeat
// carries no medals, story flags or cosmetics.
Result<void> ValidateCoopTerminalResult(const CoopTerminalResultPayload& r) {
    if (!validCoopWireID(r.SessionID, 128, false) || !validCoopWireID(r.ResultNonce, 128, false)) {
        return Fail(Error("invalid DUET terminal result identity"));
    }
    auto m = coopWireMission(r.OperationID);
    if (!m) return Fail(std::move(m.error()));
    if (r.Difficulty < 1 || r.Difficulty > 4) return Fail(Error("invalid DUET result difficulty"));
    // The limit is seven days in milliseconds: 7 × 24 × 3600 × 1000.
    if (r.DurationMillis > 604'800'000) return Fail(Error("invalid DUET result duration"));
    const size_t phases = m->Phases.size();
    // A defeat may report any count up to the full number of phases; a victory must report exactly
    // that number.
    if (r.CompletedPhases > phases || (r.Victory && r.CompletedPhases != phases)) {
        return Fail(Error("invalid DUET completed-phase count"));
    }
    // Three medal bits, the lowest of which comes with victory: 5 is a valid winning mask, 6 is
    // not.
    if (r.Medals > 7 || (r.Victory && (r.Medals & 1) == 0) || (!r.Victory && r.Medals != 0)) {
        return Fail(Error("invalid DUET medal result"));
    }
    if (!r.Victory && (!r.StoryFlags.empty() || !r.CosmeticUnlocks.empty())) {
        return Fail(Error("defeated DUET result carries completion rewards"));
    }
    // The lists are checked separately, so duplicates are refused within each list but not across
    // the two.
    if (auto v = validateRewardIDs(r.StoryFlags); !v) return v;
    if (auto v = validateRewardIDs(r.CosmeticUnlocks); !v) return v;
    constexpr uint64_t statLimit = 1'000'000'000'000;
    for (size_t seat = 0; seat < 2; ++seat) {
        const auto& s = r.Seats[seat];
        if (!data::GetCoopCommandDef(s.CommandSuiteID)) return Fail(Errorf("unknown DUET Command Suite for seat %d", seat));
        if (s.XPDelta < 0 || s.XPDelta > 100'000 || s.CrystalDelta < 0 || s.CrystalDelta > 100'000) {
            return Fail(Errorf("invalid DUET reward delta for seat %d", seat));
        }
        const auto& t = s.Stats;
        // The limit is inclusive and applies to each counter alone, not to their sum.
        for (uint64_t v : {t.Score, t.DamageDealt, t.EnemiesDefeated, t.TowersBuilt, t.CurrencySpent, t.AbilityUses,
                           t.ReprisesUsed, t.Handoffs, t.HandoffSetups, t.HandoffFinishes, t.UnisonContributions}) {
            if (v > statLimit) {
                return Fail(Errorf("seat %d: %w", seat, Error("DUET terminal statistic exceeds limit")));
            }
        }
    }
    // The match block is optional, and a result without it is valid. When present, its totals
    // share the seats' limit, and the length of the leak list is checked before its records are
    // walked.
    if (r.Match) {
        const auto& match = *r.Match;
        for (uint64_t v : {match.Score, match.DamageDealt, match.EnemiesKilled})
            if (v > statLimit) return Fail(Error("DUET terminal statistic exceeds limit"));
        if (match.CoreZizidues.size() > CoopTerminalMaxLeaks)
            return Fail(Error("DUET terminal leak log exceeds its limit"));
        for (const auto& z : match.CoreZizidues)
            if (!validCoopWireID(z.EnemyID, 64, false) || z.Wave > 100'000)
                return Fail(Error("invalid DUET terminal leak record"));
    }
    // Reached only after both suites were found, so an unknown suite is reported as such rather
    // than as a duplicate.
    if (r.Seats[0].CommandSuiteID == r.Seats[1].CommandSuiteID) {
        return Fail(Error("DUET terminal result requires distinct Command Suites"));
    }
    return Ok();
}

Result<std::string> MarshalCoopPresence(uint64_t encounterSerial, uint64_t sequence, bool cursorActive,
                                        std::string_view towerDef, uint32_t selectedTower, double cursorX,
                                        double cursorY) {
    // The values are filled in by position, and the record's order differs from the parameters':
    // the cursor coordinates come before the tower definition.
    CoopPresencePayload p{encounterSerial, sequence, cursorActive, cursorX, cursorY, std::string(towerDef),
                          selectedTower};
    return marshalValidatedCoopPayload(p, ValidateCoopPresence(p), CoopPresenceMaxBytes);
}

Result<std::string> MarshalCoopDirectorSnapshot(const CoopDirectorSnapshotPayload& s) {
    return marshalValidatedCoopPayload(s, ValidateCoopDirectorSnapshot(s), CoopDirectorMaxBytes);
}

Result<std::string> MarshalCoopTerminalResult(const CoopTerminalResultPayload& r) {
    return marshalValidatedCoopPayload(r, ValidateCoopTerminalResult(r), CoopTerminalMaxBytes);
}

Result<std::string> MarshalCoopTerminalAck(std::string_view sessionID, std::string_view nonce) {
    // The record owns copies of both strings, while validation reads the caller's views of the
    // same text.
    CoopTerminalAckPayload a{std::string(sessionID), std::string(nonce)};
    return marshalValidatedCoopPayload(a, ValidateCoopTerminalAck(sessionID, nonce), CoopTerminalAckMaxBytes);
}

// A record is returned only after it passed the same validator the sender used.
Result<CoopPresencePayload> DecodeCoopPresence(std::string_view payload) {
    return decodeCoop<CoopPresencePayload>(payload, CoopPresenceMaxBytes, "DUET presence payload exceeds %d bytes",
                                           ValidateCoopPresence);
}

Result<CoopDirectorSnapshotPayload> DecodeCoopDirectorSnapshot(std::string_view payload) {
    return decodeCoop<CoopDirectorSnapshotPayload>(payload, CoopDirectorMaxBytes,
                                                   "DUET director payload exceeds %d bytes",
                                                   ValidateCoopDirectorSnapshot);
}

Result<CoopTerminalResultPayload> DecodeCoopTerminalResult(std::string_view payload) {
    return decodeCoop<CoopTerminalResultPayload>(payload, CoopTerminalMaxBytes,
                                                 "DUET terminal payload exceeds %d bytes", ValidateCoopTerminalResult);
}

Result<CoopTerminalAckPayload> DecodeCoopTerminalAck(std::string_view payload) {
    // The acknowledgement validator takes two IDs instead of a record, so a small adapter unpacks
    // them.
    return decodeCoop<CoopTerminalAckPayload>(
        payload, CoopTerminalAckMaxBytes, "DUET terminal acknowledgement exceeds %d bytes",
        [](const CoopTerminalAckPayload& a) { return ValidateCoopTerminalAck(a.SessionID, a.ResultNonce); });
}

}  // namespace hw::multiplayer
