/*
 * Decides when an action shared by two seats may happen. Wave and resume collect one bit per seat
 * in a mask, while Unison, transfer, postgame and speed go through the single slot rt.Proposal:
 * one seat creates, the other accepts with the same identifier. A pending proposal of one kind
 * therefore blocks creating another kind until it is carried out, dropped or expired.
 * advanceControlTick moves the clock that expiry and the pause cooldown use, whereas Unison's
 * duration runs on rt.Tick.
 */
#include "internal/coop/proposals.hpp"

namespace hw::coop {

namespace {

// The creator's bit is set at once, so only the other seat's acceptance is still needed and a
// repeat by the creator is refused.
void create(coopRuntime& rt, uint64_t id, coopProposalKind kind, seatID seat, uint64_t window, int64_t parameter) {
    rt.Proposal = {id, kind, seat, rt.ControlTick, rt.ControlTick + window, seatBit(seat), parameter};
}

constexpr uint8_t bothSeats = 3;

}  // namespace

uint64_t nextProposalID(coopRuntime& rt) {
    if (++rt.ProposalSerial == 0) rt.ProposalSerial = 1;
    return rt.ProposalSerial;
}

bool takeProposalID(coopRuntime& rt, uint64_t given, uint64_t& id) {
    if (given == 0) {
        id = nextProposalID(rt);
        return true;
    }
    // An identifier equal to the serial passes. Taking a higher one raises the serial, so later
    // numbers continue from there.
    if (given < rt.ProposalSerial) return false;
    rt.ProposalSerial = id = given;
    return true;
}

bool proposalExpired(const coopRuntime& rt) {
    // The expiry tick itself still counts: a proposal made at 1000 with a window of 720 can be
    // accepted at 1720 and is expired at 1721.
    return rt.Proposal.Kind != coopProposalKind::None && rt.Proposal.ExpiresTick < rt.ControlTick;
}

void advanceControlTick(coopRuntime& rt) {
    // The tick must rise before the comparisons, so that anything past its expiry is gone before
    // this update's requests.
    ++rt.ControlTick;
    auto& preview = rt.Switchyard.Wire.Preview;
    if (preview.ID != 0 && preview.ExpiresTick < rt.ControlTick) preview = {};
    if (proposalExpired(rt)) rt.Proposal = {};
}

bool requestWaveReady(coopRuntime& rt, seatID seat, bool canSpawnNextWave) {
    if (!rt.Active || !validSeat(seat) || !canSpawnNextWave) return false;
    // Setting a bit twice changes nothing, so one seat asking again cannot start the wave. A
    // request made while no wave can spawn leaves the mask alone.
    rt.WaveReadyMask |= seatBit(seat);
    if (rt.WaveReadyMask != bothSeats) return false;
    rt.WaveReadyMask = 0;
    return true;
}

bool pauseAllowed(const coopRuntime& rt, int64_t seat) {
    if (!validSeat(seat)) return false;
    return !rt.Active || rt.ControlTick >= rt.PauseCooldownUntil;
}

// Drops confirmations left from before, so each pause needs both seats again.
void notePause(coopRuntime& rt) { rt.PauseReadyMask = 0; }

resumeResult resumeReady(coopRuntime& rt, int64_t seat) {
    if (!validSeat(seat)) return {};
    if (!rt.Active) return {true, true};
    const uint8_t bit = seatBit(seatID(seat));
    if (rt.PauseReadyMask & bit) return {};
    rt.PauseReadyMask |= bit;
    if (rt.PauseReadyMask != bothSeats) return {true, false};
    rt.PauseReadyMask = 0;
    // The cooldown runs from the moment play resumes, not from the pause.
    rt.PauseCooldownUntil = rt.ControlTick + PauseCooldownTicks;
    return {true, true};
}

proposalResult requestUnison(coopRuntime& rt, int64_t seat, uint64_t id) {
    // The last condition refuses a new Unison while one is still running.
    if (!rt.Active || !rt.UnisonEnabled || !rt.meterFull() || !validSeat(seat) || rt.Tick < rt.UnisonUntilTick) return {};
    const seatID s = seatID(seat);
    auto& p = rt.Proposal;
    if (p.Kind == coopProposalKind::None) {
        uint64_t got = 0;
        if (!takeProposalID(rt, id, got)) return {};
        create(rt, got, coopProposalKind::Unison, s, rt.ProposalWindow, 0);
        return {got, false};
    }
    if (p.Kind != coopProposalKind::Unison || proposalExpired(rt) || p.ID != id || (p.AcceptedMask & seatBit(s))) return {};
    p.AcceptedMask |= seatBit(s);
    if (p.AcceptedMask != bothSeats) return {id, false};
    // The slot and the meter are emptied together, so the next Unison needs a newly filled meter.
    p = {};
    rt.Resonance = 0;
    rt.UnisonUntilTick = rt.Tick + rt.UnisonDuration;
    ++rt.UnisonCount;
    return {id, true};
}

proposalResult requestPostgame(coopRuntime& rt, int64_t seat, int64_t choice, uint64_t id) {
    if (!rt.Active || !validSeat(seat) || (choice != 1 && choice != 2)) return {};
    const seatID s = seatID(seat);
    if (proposalExpired(rt)) rt.Proposal = {};
    auto& p = rt.Proposal;
    auto fresh = [&](uint64_t given) -> proposalResult {
        uint64_t got = 0;
        if (!takeProposalID(rt, given, got)) return {};
        create(rt, got, coopProposalKind::Postgame, s, PostgameWindow, choice);
        return {got, false};
    };
    if (p.Kind == coopProposalKind::None) return fresh(id);
    if (p.Kind != coopProposalKind::Postgame) return {};
    // A higher identifier replaces the pending vote, with this seat as its creator.
    if (id > p.ID) return fresh(id);
    if (id != p.ID) return {};
    // A different choice opens a new vote under the next serial. The earlier voter's bit is lost
    // with the old proposal, so that seat must vote again.
    if (p.Parameter != choice) return fresh(0);
    if (p.AcceptedMask & seatBit(s)) return {};
    p.AcceptedMask |= seatBit(s);
    // An agreed vote stays in the slot; a repeat is refused because both bits are set.
    return {id, p.AcceptedMask == bothSeats};
}

proposalResult requestGameSpeed(coopRuntime& rt, int64_t seat, int64_t index, uint64_t id, speedControl& speed) {
    if (!rt.Active || !validSeat(seat) || index < 0 || index > 4 || index == speed.speedIndex()) return {};
    const seatID s = seatID(seat);
    auto& p = rt.Proposal;
    // Lowering needs no partner: it takes effect at once, accepts no identifier but 0, and
    // withdraws a pending raise.
    if (index < speed.speedIndex()) {
        if (id != 0) return {};
        if (p.Kind == coopProposalKind::Speed) p = {};
        return {0, speed.setSpeedIndex(index)};
    }
    if (proposalExpired(rt)) p = {};
    if (p.Kind == coopProposalKind::None) {
        uint64_t got = 0;
        if (!takeProposalID(rt, id, got)) return {};
        create(rt, got, coopProposalKind::Speed, s, rt.ProposalWindow, index);
        return {got, false};
    }
    if (p.Kind != coopProposalKind::Speed || p.Parameter != index || p.ID != id || (p.AcceptedMask & seatBit(s))) return {};
    p.AcceptedMask |= seatBit(s);
    if (p.AcceptedMask != bothSeats) return {id, false};
    if (!speed.setSpeedIndex(index)) return {};  // the accepted proposal waits for its expiry
    p = {};
    return {id, true};
}

proposalResult requestTransfer(coopRuntime& rt, int64_t seat, int64_t amount, uint64_t id, seatPurse& purse) {
    if (!rt.Active || !validSeat(seat) || amount != TransferAmount) return {};
    const seatID s = seatID(seat);
    auto& p = rt.Proposal;
    if (p.Kind == coopProposalKind::None) {
        if (!purse.hasSeat(s) || purse.currency(s) < TransferAmount) return {};
        uint64_t got = 0;
        if (!takeProposalID(rt, id, got)) return {};
        create(rt, got, coopProposalKind::Transfer, s, rt.ProposalWindow, TransferAmount);
        return {got, false};
    }
    if (p.Kind != coopProposalKind::Transfer || p.Parameter != TransferAmount || proposalExpired(rt) || p.ID != id ||
        (p.AcceptedMask & seatBit(s)))
        return {};
    const seatID from = p.Creator, to = seatID(1 - from);
    // The funds are checked again because the creator may have spent them since proposing; the
    // proposal is then dropped and nothing moves.
    if (!purse.hasSeat(from) || purse.currency(from) < TransferAmount) {
        p = {};
        return {};
    }
    p.AcceptedMask |= seatBit(s);
    if (p.AcceptedMask != bothSeats) return {id, false};
    const int64_t eff = purse.transferEfficiencyBPS(from);
    // Only an efficiency above 10,000 changes the amount: 10,800 gives 10,800 * 100 / 10,000 =
    // 108, and anything lower pays the full 100. The creator is charged 100 either way.
    const int64_t received = eff > 10000 ? eff * TransferAmount / 10000 : TransferAmount;
    purse.credit(from, -TransferAmount, false);
    purse.credit(to, received, false);
    rt.LastTransfer = {from, to, TransferAmount, received, rt.Tick};
    p = {};
    return {id, true};
}

uint64_t nextSessionSeed(int64_t nextOperation, uint64_t oldSeed, uint64_t encounterSerial) {
    // Multiplication binds tighter than ^, so both products are formed first and then combined
    // with the old seed. Unsigned overflow simply wraps. The steps below are the SplitMix64
    // finaliser.
    uint64_t x = uint64_t(nextOperation) * 0x9E3779B97F4A7C15ull ^ oldSeed ^ encounterSerial * 0xBF58476D1CE4E5B9ull;
    x ^= x >> 30;
    x *= 0xBF58476D1CE4E5B9ull;
    x ^= x >> 27;
    x *= 0x94D049BB133111EBull;
    x ^= x >> 31;
    // All-zero inputs stay zero through every step, so this replacement is what keeps the seed
    // nonzero.
    return x == 0 ? 1 : x;
}

}  // namespace hw::coop
