/*
 * Fills in a finished encounter's result and checks one against an encounter, with the same nonce,
 * XP and crystal functions on both paths so that the two agree. buildTerminalResult resolves both
 * seats' suites, copies identity and outcome, and works out each seat's rewards with the other as
 * partner. validateTerminalForEncounter goes through identity, nonce, completion rewards and then
 * the seats, and stops at the first mismatch. The profiles must still show the state from before
 * the rewards are applied, since cleared operations and earlier medals change the amounts.
 */
#include "internal/coop/terminal.hpp"

#include <algorithm>
#include <cmath>

#include "internal/core/format.hpp"
#include "internal/data/coop_rules.hpp"

namespace hw::coop {

namespace {

constexpr double statCap = 1e12;

// Gives nullptr for a missing profile and for one without Coop alike. The pointer leads into the
// snapshot, which must outlive it.
const multiplayer::CoopCommandProfile* suiteOf(const multiplayer::ProfileSnapshot* p) {
    return p != nullptr && p->Coop ? &*p->Coop : nullptr;
}

}  // namespace

uint64_t clampCoopStat(double v) {
    // The negated test also catches NaN, for which v <= 0 would be false.
    if (!(v > 0)) return 0;
    // Capping before the cast keeps infinity and other huge values out of a conversion that is
    // undefined beyond the range of uint64_t.
    if (v >= statCap) return uint64_t(statCap);
    return uint64_t(std::round(v));
}

std::string terminalNonce(int64_t operation, uint64_t encounterSerial, int64_t seed, uint64_t terminalTick) {
    // The seed is printed unsigned so that a negative one fills the 16 hex digits without a minus
    // sign.
    return Sprintf("result-%02d-%d-%016x-%d", operation, encounterSerial, uint64_t(seed), terminalTick);
}

Result<int64_t> coopSeatXP(const data::CoopMissionDef& m, data::CoopDifficulty d, bool victory, uint8_t medals,
                           const multiplayer::CoopCommandProfile& seat, const multiplayer::CoopCommandProfile& partner) {
    int64_t base = 0;
    if (victory) {
        // Earlier medals are looked up per difficulty, the clear per operation. Medals 3 over a
        // prior 1 count bit 2 as new, over a prior 3 neither bit.
        const uint8_t prior = seat.OperationMedalsFor(m.ID, uint8_t(d));
        auto xp = data::CoopCompletionXP(m.ID, d, !seat.OperationCleared(m.ID), (medals & 2) && !(prior & 2),
                                         (medals & 4) && !(prior & 4));
        if (!xp) return Fail(xp.error());
        base = *xp;
    }
    // With these limits, ranks 11 and 20 count as 11 and 15, a gap of 4 and no bonus; 0 and 6
    // count as 1 and 6, which earns it.
    const int64_t partnerRank = std::min<int64_t>(partner.Rank, 15);
    const int64_t ownRank = std::max<int64_t>(seat.Rank, 1);
    // 15 percent in integers, rounded to nearest: for 2813, (4219500 + 5000) / 10000 is 422, which
    // makes 3235.
    if (partnerRank - ownRank >= 5 && base > 0) base += (base * 1500 + 5000) / 10000;
    return base;
}

int64_t coopSeatCrystals(const data::CoopMissionDef& m, bool victory, const multiplayer::CoopCommandProfile& seat) {
    return victory && !seat.OperationCleared(m.ID) ? m.Rewards.Currency : 0;
}

Result<terminalResult> buildTerminalResult(const terminalEncounter& e, const terminalOutcome& o) {
    const data::CoopMissionDef* m = e.Mission;
    if (m == nullptr || e.Profiles[0] == nullptr || e.Profiles[1] == nullptr)
        return Fail(Error("DUET terminal prerequisites are incomplete"));
    std::array<const multiplayer::CoopCommandProfile*, 2> suites{};
    for (int seat = 0; seat < 2; ++seat) {
        suites[size_t(seat)] = suiteOf(e.Profiles[size_t(seat)]);
        if (suites[size_t(seat)] == nullptr) return Fail(Errorf("seat %d has no Command Suite", seat));
    }
    const int64_t phases = int64_t(m->Phases.size());
    terminalResult r;
    r.SessionID = e.SessionID;
    r.ResultNonce = terminalNonce(m->ID, e.EncounterSerial, e.Seed, o.Tick);
    r.OperationID = m->ID;
    r.EncounterSerial = e.EncounterSerial;
    r.EncounterSeed = e.Seed;
    r.Difficulty = uint8_t(e.Difficulty);
    r.Victory = o.Victory;
    // A victory reports the full count whatever o.Phase says, because the check demands exactly
    // that.
    r.CompletedPhases = uint8_t(o.Victory ? phases : std::clamp<int64_t>(o.Phase, 0, phases));
    r.TerminalTick = o.Tick;
    r.DurationMillis = o.ElapsedNanos > 0 ? uint64_t(o.ElapsedNanos / 1000000) : 0;
    r.Medals = o.Medals;
    if (o.Victory && !m->Rewards.FirstClearToken.empty()) r.StoryFlags = {m->Rewards.FirstClearToken};
    for (size_t i = 0; i < 2; ++i) {
        auto xp = coopSeatXP(*m, e.Difficulty, o.Victory, o.Medals, *suites[i], *suites[1 - i]);
        if (!xp) return Fail(xp.error());
        r.Seats[i] = {suites[i]->SuiteID, int32_t(std::clamp<int64_t>(*xp, INT32_MIN, INT32_MAX)),
                      int32_t(std::clamp<int64_t>(coopSeatCrystals(*m, o.Victory, *suites[i]), INT32_MIN, INT32_MAX)),
                      o.Stats[i]};
    }
    r.Match = o.Match;
    if (auto v = multiplayer::ValidateCoopTerminalResult(r); !v) return Fail(v.error());
    return r;
}

Result<void> validateTerminalForEncounter(const terminalEncounter& e, const terminalResult& r) {
    const data::CoopMissionDef* m = e.Mission;
    if (m == nullptr || r.SessionID != e.SessionID || r.OperationID != m->ID || r.EncounterSerial != e.EncounterSerial ||
        r.EncounterSeed != e.Seed || r.Difficulty != uint8_t(e.Difficulty))
        return Fail(Error("terminal result does not match the active DUET encounter"));
    // The identity fields already match here, so this ties the remaining nonce input,
    // TerminalTick, to the nonce.
    if (r.ResultNonce != terminalNonce(r.OperationID, r.EncounterSerial, r.EncounterSeed, r.TerminalTick))
        return Fail(Error("terminal result nonce is not derived from this encounter"));
    if (r.Victory) {
        if (r.StoryFlags.size() != 1 || r.StoryFlags[0] != m->Rewards.FirstClearToken || !r.CosmeticUnlocks.empty() ||
            r.CompletedPhases != m->Phases.size())
            return Fail(Error("terminal completion rewards do not match the authored operation"));
    } else if (!r.StoryFlags.empty() || !r.CosmeticUnlocks.empty()) {
        return Fail(Error("failed terminal result carries completion rewards"));
    }
    for (int seat = 0; seat < 2; ++seat) {
        const size_t i = size_t(seat);
        const auto* own = suiteOf(e.Profiles[i]);
        if (own == nullptr || own->SuiteID != r.Seats[i].CommandSuiteID)
            return Fail(Errorf("terminal result Command Suite mismatch for seat %d", seat));
        // Without the partner's suite the rank gap is unknown, so this seat fails with the XP
        // mismatch message.
        const auto* partner = suiteOf(e.Profiles[1 - i]);
        Result<int64_t> xp = partner != nullptr ? coopSeatXP(*m, e.Difficulty, r.Victory, r.Medals, *own, *partner)
                                                : Result<int64_t>(Fail(Error("no partner suite")));
        if (!xp || *xp != r.Seats[i].XPDelta) return Fail(Errorf("terminal result XP schedule mismatch for seat %d", seat));
        if (coopSeatCrystals(*m, r.Victory, *own) != r.Seats[i].CrystalDelta)
            return Fail(Errorf("terminal result currency schedule mismatch for seat %d", seat));
    }
    return Ok();
}

}  // namespace hw::coop
