/*
 * Converts a seat's actions between a list and its byte form, and turns one committed input into
 * arena commands whose actor sequences rise strictly per seat. A list is encoded as a proposal's
 * input, decoded again from the committed tick and passed to versusCommandsForInput, which packs
 * proposal sequence and action index into one number. The engine keeps that number, so the
 * proposal baseline is read back from it by a shift. The remaining functions encode outbound
 * messages and fill in the freeze state.
 */
#include "internal/versus/lockstep/binding.hpp"

#include <algorithm>

#include "internal/core/format.hpp"

namespace hw::versus {

namespace {

Error listError() { return Error(ErrInvalidVersusActionList); }
Error commitError() { return Error(ErrInvalidVersusLockstepCommit); }
Error snapshotError() { return Error(ErrInvalidVersusLockstepSnapshot); }

void putU16(std::vector<uint8_t>& b, uint16_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}

uint16_t getU16(std::span<const uint8_t> b, size_t at) { return uint16_t(b[at] | b[at + 1] << 8); }

}  // namespace

// Writes version 1, the count, then for each action a 16-bit length and its bytes; these numbers
// go low byte first. An empty list is therefore the four bytes 1, 0, 0, 0.
Result<std::vector<uint8_t>> EncodeVersusActionList(std::span<const VersusAction> actions, const VersusRules& rules) {
    if (!rules.Validate() || actions.size() > maxVersusActionListActions) return Fail(listError());
    std::vector<uint8_t> out;
    out.reserve(4 + actions.size() * 24);
    putU16(out, 1);
    putU16(out, static_cast<uint16_t>(actions.size()));
    for (size_t i = 0; i < actions.size(); ++i) {
        if (auto v = actions[i].Validate(rules); !v) return Fail(Errorf("%w: action %d: %v", listError(), i, v.error()));
        auto b = actions[i].MarshalBinary();
        // The decoder refuses a record of length 0, and 65535 is the most a 16-bit length can
        // hold.
        if (!b || b->empty() || b->size() > 65535) return Fail(Errorf("%w: action %d", listError(), i));
        // Counts the length prefix too and runs before the append, so a list of exactly 4096 bytes
        // passes and out never grows beyond that.
        if (out.size() + 2 + b->size() > maxVersusActionListBytes)
            return Fail(Errorf("%w: payload exceeds %d bytes", listError(), maxVersusActionListBytes));
        putU16(out, static_cast<uint16_t>(b->size()));
        out.insert(out.end(), b->begin(), b->end());
    }
    return out;
}

Result<std::vector<VersusAction>> DecodeVersusActionList(std::span<const uint8_t> b, const VersusRules& rules) {
    if (!rules.Validate() || b.size() < 4 || b.size() > maxVersusActionListBytes || getU16(b, 0) != 1)
        return Fail(listError());
    const size_t count = getU16(b, 2);
    if (count > maxVersusActionListActions) return Fail(listError());
    std::vector<VersusAction> actions;
    actions.reserve(count);
    size_t at = 4;
    for (size_t i = 0; i < count; ++i) {
        // at never passes b.size(), so these unsigned subtractions cannot wrap.
        if (b.size() - at < 2) return Fail(listError());
        const size_t n = getU16(b, at);
        at += 2;
        if (n == 0 || b.size() - at < n) return Fail(listError());
        auto a = DecodeVersusAction(b.subspan(at, n), rules);
        if (!a) return Fail(Errorf("%w: action %d: %v", listError(), i, a.error()));
        actions.push_back(std::move(*a));
        at += n;
    }
    if (at != b.size()) return Fail(listError());
    // Encoding the result again and comparing admits one byte form per list; a record that decodes
    // but would be written differently is refused.
    auto again = EncodeVersusActionList(actions, rules);
    if (!again || !std::ranges::equal(*again, b)) return Fail(listError());
    return actions;
}

Result<void> versusCommandsForInput(uint64_t tick, uint8_t seat, uint8_t arenaID, uint32_t sequence,
                                    std::span<const uint8_t> input, uint32_t& commitOrder,
                                    VersusActorSequences* table, std::span<const VersusAction> actions,
                                    std::vector<arena::ArenaCommand>& out) {
    (void)input;  // already decoded into actions by the caller
    if (seat >= 2 || arenaID >= 2 || seat != arenaID) return Fail(commitError());
    if (sequence == 0 && !actions.empty())
        return Fail(Errorf("%w: synthesized input contains actions", commitError()));
    if (table == nullptr) return Fail(commitError());
    // Sequence 0 marks a synthesized input: it yields no command and leaves counter and table as
    // they were.
    if (sequence == 0) return Ok();

    // An empty proposal still needs one command, or its sequence would not reach the table and the
    // baseline would lag behind.
    static const VersusAction marker = [] {
        VersusAction a;
        a.Type = replay::ActionSell;
        a.TowerID = versusMarkerTowerID;
        return a;
    }();
    const bool empty = actions.empty();
    const std::span<const VersusAction> chosen = empty ? std::span<const VersusAction>(&marker, 1) : actions;
    for (size_t i = 0; i < chosen.size(); ++i) {
        if (commitOrder == UINT32_MAX) return Fail(Errorf("%w: commit order overflow", commitError()));
        const uint64_t index = empty ? 0 : (i + 1) % 65536;
        // The sequence fills the upper bits and the index the lower 16: the third action of
        // sequence 7 gets 7 * 65536 + 3 = 458755, and the marker of an empty list gets 458752.
        const uint64_t actor = uint64_t(sequence) << 16 | index;
        if (actor == 0 || (*table)[seat] >= actor)
            return Fail(Errorf("%w: stale deterministic actor sequence", commitError()));
        ++commitOrder;
        (*table)[seat] = actor;
        arena::ArenaCommand c;
        c.Tick = tick;
        c.CommitOrder = commitOrder;
        c.Actor = seat;
        c.ActorSequence = actor;
        c.ArenaID = arenaID;
        c.Action = chosen[i].LegacyAction();
        out.push_back(std::move(c));
    }
    return Ok();
}

// Refuses at the maximum, since wrapping would give 0, the value of a synthesized input.
Result<uint32_t> proposalNext(uint32_t sequence) {
    if (sequence == UINT32_MAX)
        return Fail(Errorf("%w: proposal sequence exhausted", Error(ErrInvalidVersusLockstepProposal)));
    return sequence + 1;
}

Result<VersusActorSequences> versusActorSequences(const VersusEngine* e) {
    if (e == nullptr || e->Match() == nullptr) return Fail(snapshotError());
    VersusActorSequences t{};
    for (uint8_t s = 0; s < 2; ++s) {
        const arena::Arena* a = e->Match()->Arena(s);
        if (a == nullptr) return Fail(snapshotError());
        t[s] = a->FoundationState().ActorSequences[s];
    }
    return t;
}

Result<uint32_t> versusProposalSequenceBaseline(const VersusEngine* e, uint8_t seat) {
    if (seat >= 2) return Fail(snapshotError());
    auto t = versusActorSequences(e);
    if (!t) return Fail(t.error());
    // Drops the action index: 3 * 65536 + 2 = 196610 shifts down to 3.
    const uint64_t base = (*t)[seat] >> 16;
    if (base > UINT32_MAX) return Fail(Errorf("%w: proposal baseline overflow", snapshotError()));
    return static_cast<uint32_t>(base);
}

Result<VersusV3Outbound> newVersusV3Outbound(VersusLockstepRoute route, uint8_t seat, VersusV3Payload payload) {
    if (route < versusRouteAuthority || route > versusRouteSeat) return Fail(Error(ErrInvalidVersusLockstepConfig));
    // The frame is encoded from payload by reference, so this must come before payload is moved
    // into the result.
    auto frame = std::visit([](const auto& p) { return multiplayer::EncodeV3TypedFrame(&p); }, payload);
    if (!frame) return Fail(frame.error());
    return VersusV3Outbound{route, seat, std::move(payload), std::move(*frame)};
}

void VersusFreezeState::freezeSession(VersusFreezeReason reason, uint8_t seat, const VersusEngine* e,
                                      bool needsSnapshot) {
    Frozen = true;
    Reason = reason;
    SeatID = seat;
    SinceTick = e != nullptr && e->Match() != nullptr ? e->Match()->Tick() : 0;
    NeedsSnapshot = needsSnapshot;
}

}  // namespace hw::versus
