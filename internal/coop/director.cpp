/*
 * Turns the co-op runtime into a director snapshot on the host and writes a received one into the
 * guest's runtime. Building narrows the runtime's wide counters to the wire's ranges and adds the
 * current objective; the cadence check then compares the result with the last one sent.
 * Installation checks operation, encounter and age before it touches anything, so a refused
 * snapshot leaves runtime, receipt and wave flag as they were.
 */
#include "internal/coop/director.hpp"

#include <algorithm>
#include <cmath>

#include "internal/coop/rules.hpp"

namespace hw::coop {

namespace {

// Out-of-range counts stick at the nearest end instead of wrapping: -3 becomes 0 and 5000000000
// becomes 4294967295.
uint32_t clampCount(int64_t v) { return v <= 0 ? 0 : v >= int64_t(UINT32_MAX) ? UINT32_MAX : uint32_t(v); }

// A NaN differs even from another NaN, so a snapshot that holds one counts as changed.
bool sameNumber(double a, double b) { return !std::isnan(a) && !std::isnan(b) && a == b; }

}  // namespace

objectiveWire objectiveWireState(const coopRuntime& rt, const data::CoopMissionDef* m) {
    if (m == nullptr) return {};
    for (const auto& o : m->Objectives) {
        // A finished objective is passed over, so the next one in the mission's order is reported;
        // a kind without a counter below stays at progress 0.
        if (o.Kind == "defend" || objectiveDone(rt, *m, o.ID)) continue;
        objectiveWire w{o.ID, 0, clampCount(o.RequiredCount)};
        int64_t progress = 0;
        if (o.Kind == "links") progress = rt.ActiveLinkCount;
        if (o.Kind == "handoffs") progress = rt.HandoffSetups[0] + rt.HandoffSetups[1];
        if (o.Kind == "boss_window") progress = rt.HelixWindowSuccess ? int64_t(w.Target) : 0;
        if (o.Kind == "dual_consent") progress = rt.UnisonCount;
        w.Progress = clampCount(progress);
        // Setups of 3 and 2 against a target of 4 travel as 4, not 5; a target of 0 leaves the
        // progress uncapped.
        if (w.Target != 0) w.Progress = std::min(w.Progress, w.Target);
        return w;
    }
    return {};
}

std::optional<directorSnapshot> buildDirectorSnapshot(const coopRuntime& rt, const data::CoopMissionDef* m,
                                                      uint64_t encounterSerial, bool pauseResumeWave) {
    if (m == nullptr || m->Phases.empty() || rt.Phase < 0 || rt.Phase >= int64_t(m->Phases.size())) return std::nullopt;
    directorSnapshot s;
    s.OperationID = m->ID;
    s.EncounterSerial = encounterSerial;
    s.Tick = rt.Tick;
    s.ControlTick = rt.ControlTick;
    s.PhaseIndex = uint8_t(rt.Phase);
    s.PhaseID = m->Phases[size_t(rt.Phase)].ID;
    objectiveWire o = objectiveWireState(rt, m);
    s.ObjectiveID = std::move(o.ID);
    s.ObjectiveProgress = o.Progress;
    s.ObjectiveTarget = o.Target;
    s.WaveReadyMask = rt.WaveReadyMask;
    s.BriefingReadyMask = rt.BriefingReadyMask;
    s.PauseReadyMask = rt.PauseReadyMask;
    s.PauseResumeWave = pauseResumeWave;
    s.Resonance = rt.Resonance;
    s.ResonanceMax = rt.ResonanceMax;
    for (size_t i = 0; i < 2; ++i) {
        s.Handoffs[i] = clampCount(rt.Handoffs[i]);
        s.HandoffSetups[i] = clampCount(rt.HandoffSetups[i]);
        s.HandoffFinishes[i] = clampCount(rt.HandoffFinishes[i]);
    }
    // Without a handoff the snapshot keeps its default, which the guest reads as none and clears
    // its own.
    if (const auto& h = rt.LastHandoff; h.Kind != CoopSetupKind::None)
        s.LastHandoff = {h.SetupSeat, h.FinishSeat, uint8_t(h.Kind), h.TowerID, h.Tick};
    s.ProposalSerial = rt.ProposalSerial;
    if (const auto& p = rt.Proposal; p.Kind != coopProposalKind::None) {
        const uint8_t k = uint8_t(p.Kind);
        // Kinds 2 to 4 travel unchanged and any other goes out as 1, so a kind of 7 arrives as 1.
        s.Proposal = {p.ID, uint8_t(k >= 2 && k <= 4 ? k : 1), p.Creator, p.CreatedTick, p.ExpiresTick, p.AcceptedMask,
                      int32_t(std::clamp<int64_t>(p.Parameter, INT32_MIN, INT32_MAX))};
    }
    s.UnisonUntilTick = rt.UnisonUntilTick;
    s.UnisonCount = clampCount(rt.UnisonCount);
    s.ObjectiveMask = rt.ObjectiveMask;
    s.Route = rt.Switchyard.Wire;
    return s;
}

bool directorChanged(const directorSnapshot& a, const directorSnapshot& b) {
    // Tick, ControlTick and PhaseID are left out: the clocks move on their own and would make
    // nearly each snapshot a change. A field added to the payload has to be compared here too, or
    // its change waits for the next heartbeat.
    return a.OperationID != b.OperationID || a.EncounterSerial != b.EncounterSerial || a.PhaseIndex != b.PhaseIndex ||
           a.ObjectiveID != b.ObjectiveID || a.ObjectiveProgress != b.ObjectiveProgress ||
           a.ObjectiveTarget != b.ObjectiveTarget || a.WaveReadyMask != b.WaveReadyMask ||
           a.BriefingReadyMask != b.BriefingReadyMask || a.PauseReadyMask != b.PauseReadyMask ||
           a.PauseResumeWave != b.PauseResumeWave || !sameNumber(a.Resonance, b.Resonance) ||
           !sameNumber(a.ResonanceMax, b.ResonanceMax) || a.Handoffs != b.Handoffs || a.HandoffSetups != b.HandoffSetups ||
           a.HandoffFinishes != b.HandoffFinishes || a.LastHandoff != b.LastHandoff ||
           a.ProposalSerial != b.ProposalSerial || a.Proposal != b.Proposal || a.UnisonUntilTick != b.UnisonUntilTick ||
           a.UnisonCount != b.UnisonCount || a.ObjectiveMask != b.ObjectiveMask || a.Route != b.Route;
}

bool directorSendDue(bool sentBefore, uint64_t lastSentTick, const directorSnapshot& last, const directorSnapshot& next) {
    if (!sentBefore) return true;
    // Last sent at tick 100, an unchanged snapshot is due at 106. The subtraction is unsigned, so
    // a tick below the last sent wraps to a huge value and is due at once.
    return directorChanged(next, last) || next.Tick - lastSentTick >= DirectorHeartbeatTicks;
}

directorRefusal installDirectorSnapshot(coopRuntime& rt, const data::CoopMissionDef* m, uint64_t encounterSerial,
                                        directorReceipt& receipt, bool fromFullSync, const directorSnapshot& s,
                                        bool& pauseResumeWave) {
    if (m == nullptr) return directorRefusal::NoOperation;
    if (s.OperationID != m->ID) return directorRefusal::OtherOperation;
    if (s.EncounterSerial != encounterSerial) return directorRefusal::OtherEncounter;
    // The control tick breaks a tie: after 50/900, 50/899 is stale and 50/900 is taken again. A
    // full sync skips the test, so it may move the receipt back.
    if (!fromFullSync && receipt.Received &&
        (s.Tick < receipt.LastTick || (s.Tick == receipt.LastTick && s.ControlTick < receipt.LastControlTick)))
        return directorRefusal::Stale;
    receipt = {true, s.Tick, s.ControlTick};
    rt.Tick = s.Tick;
    rt.ControlTick = s.ControlTick;
    rt.Phase = s.PhaseIndex;
    rt.WaveReadyMask = s.WaveReadyMask;
    rt.BriefingReadyMask = s.BriefingReadyMask;
    rt.PauseReadyMask = s.PauseReadyMask;
    pauseResumeWave = s.PauseResumeWave;
    rt.Resonance = s.Resonance;
    rt.ResonanceMax = s.ResonanceMax;
    for (size_t i = 0; i < 2; ++i) {
        rt.Handoffs[i] = s.Handoffs[i];
        rt.HandoffSetups[i] = s.HandoffSetups[i];
        rt.HandoffFinishes[i] = s.HandoffFinishes[i];
    }
    rt.LastHandoff = {};
    if (const auto& h = s.LastHandoff; h.Kind != 0)
        rt.LastHandoff = {h.SetupSeat, h.FinishSeat, CoopSetupKind(h.Kind), h.TowerID, h.Tick};
    rt.ProposalSerial = s.ProposalSerial;
    rt.Proposal = {};
    if (const auto& p = s.Proposal; p.Kind != 0)
        rt.Proposal = {p.ID, coopProposalKind(p.Kind), p.Creator, p.CreatedTick, p.ExpiresTick, p.AcceptedMask, p.Parameter};
    rt.UnisonUntilTick = s.UnisonUntilTick;
    rt.UnisonCount = s.UnisonCount;
    // Replaces the whole mask, so the bit for an objective at its target has to be added after it;
    // set earlier it would be lost.
    rt.ObjectiveMask = s.ObjectiveMask;
    rt.Switchyard.Wire = s.Route;
    // The host's objective at its target counts on the guest before the host's mask carries it.
    if (!s.ObjectiveID.empty() && s.ObjectiveTarget != 0 && s.ObjectiveProgress >= s.ObjectiveTarget)
        if (const int64_t i = objectiveIndex(*m, s.ObjectiveID); i >= 0 && i < 32) rt.ObjectiveMask |= 1u << i;
    return directorRefusal::None;
}

}  // namespace hw::coop
