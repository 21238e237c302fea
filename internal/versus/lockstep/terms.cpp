/*
 * Holds the messages and engines of one match to its agreed terms. Each message check runs the
 * message's own Validate first and then compares match id and epoch; proposals and batches are
 * also checked for seats. Building an engine and checking an existing one both validate the terms
 * and use MatchConfig, so both ask for the same configuration.
 */
#include "internal/versus/lockstep/terms.hpp"

#include <algorithm>

#include "internal/core/format.hpp"
#include "internal/versus/lockstep/binding.hpp"

namespace hw::versus {

namespace {

Error configError() { return Error(ErrInvalidVersusLockstepConfig); }

bool allZero(const multiplayer::V3MatchID& id) {
    return std::ranges::all_of(id, [](uint8_t b) { return b == 0; });
}

}  // namespace

Result<void> VersusLockstepTerms::Validate() const {
    const VersusRules r = DefaultVersusRules();
    if (allZero(MatchID) || Epoch == 0 || SeatCount != 2 || Seed == 0) return Fail(Error("invalid match terms"));
    // MatchConfig takes its rules from the defaults and not from these fields, so terms with other
    // timing would describe a match that the engine does not run.
    if (InputDelayTicks != r.InputDelayTicks || DigestIntervalTicks != r.DigestIntervalTicks ||
        MaxUnackedTicks != r.MaxUnackedTicks)
        return Fail(Error("match timing differs from the versus rules"));
    return Ok();
}

VersusMatchConfig VersusLockstepTerms::MatchConfig() const {
    return {Seed, "mirror_warde_v1", ContentHash, DefaultVersusRules()};
}

Result<void> VersusLockstepTerms::checkProposal(const multiplayer::InputProposal& p, uint8_t seat) const {
    if (auto v = p.Validate(); !v) return Fail(v.error());
    if (p.MatchID != MatchID || p.Epoch != Epoch) return Fail(Error("proposal belongs to another match"));
    // Seat and arena must both equal the expected seat: seat 1 may propose for arena 1, not for
    // arena 0.
    if (p.SeatID != seat || p.ArenaID != seat) return Fail(Error("proposal names another seat"));
    return Ok();
}

Result<void> VersusLockstepTerms::checkBatch(const multiplayer::TickBatch& b) const {
    if (auto v = b.Validate(); !v) return Fail(v.error());
    if (b.MatchID != MatchID || b.Epoch != Epoch) return Fail(Error("tick batch belongs to another match"));
    for (size_t i = 0; i < b.Ticks.size(); ++i) {
        const auto& in = b.Ticks[i].Inputs;
        if (in.size() != SeatCount) return Fail(Errorf("tick %d commits %d seats", i, in.size()));
        for (size_t s = 0; s < in.size(); ++s) {
            // Position fixes the seat, so inputs for seats 1 and then 0 fail at s = 0. The tick in
            // the error is an index into the batch: if the batch starts at 501, index 2 means tick
            // 503.
            if (in[s].SeatID != s || in[s].ArenaID != s || in[s].Input.size() > multiplayer::V3MaxInputBytes)
                return Fail(Errorf("tick %d seat %d is out of order", i, s));
        }
    }
    return Ok();
}

Result<void> VersusLockstepTerms::checkAck(const multiplayer::TickAck& a) const {
    if (auto v = a.Validate(); !v) return Fail(v.error());
    if (a.MatchID != MatchID || a.Epoch != Epoch) return Fail(Error("acknowledgement belongs to another match"));
    return Ok();
}

Result<void> VersusLockstepTerms::checkDigest(const multiplayer::StateDigest& d) const {
    if (auto v = d.Validate(); !v) return Fail(v.error());
    if (d.MatchID != MatchID || d.Epoch != Epoch) return Fail(Error("digest belongs to another match"));
    return Ok();
}

Result<VersusEngine> NewVersusEngineForManifest(const VersusLockstepTerms& m) {
    // Wrapping the config error lets callers test for it while the text keeps the cause.
    if (auto v = m.Validate(); !v) return Fail(Errorf("%w: %v", configError(), v.error()));
    auto e = NewVersusEngine(m.MatchConfig());
    if (!e) return Fail(Errorf("%w: %v", configError(), e.error()));
    return e;
}

Result<void> validateVersusLockstepEngine(const VersusEngine* e, const VersusLockstepTerms& m) {
    // The null tests must come before the engine and its match are used below.
    if (!m.Validate() || e == nullptr || e->Match() == nullptr) return Fail(configError());
    if (auto v = e->Validate(); !v) return Fail(Errorf("%w: %v", configError(), v.error()));
    // An engine can be valid and still belong to another match, for example one with a different
    // seed.
    if (!(e->Match()->Config() == m.MatchConfig()))
        return Fail(Errorf("%w: engine does not match manifest", configError()));
    return Ok();
}

}  // namespace hw::versus
