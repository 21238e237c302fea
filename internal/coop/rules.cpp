/*
 * Works out the co-op rules on a coopRuntime that the caller owns; nothing here keeps state
 * between calls. configureRuntime fills that value from a mission definition. identifyMissionEnemy
 * then records the generations of special enemies as they spawn, so that later kills can be
 * matched to them. A kill goes through registerDefeat, which picks a finisher and books the
 * handoff through addHandoff; updateHandoffObjectives then turns handoff kills into objective
 * bits, and each completed objective reruns the phase machine. terminalMedals reads the counters
 * gathered on the way.
 */
#include "internal/coop/rules.hpp"

#include <algorithm>
#include <cmath>

#include "internal/coop/switchyard.hpp"

namespace hw::coop {

namespace {

constexpr int64_t SwitchyardOperation = 4;

// Waves count from 1 here, so the last wave's number equals the size of Waves: with 10 waves the
// boss must come from wave 10.
bool isLastWaveBoss(const data::CoopMissionDef& m, const missionEnemy& e) {
    return e.DefID == "boss" && e.SourceWave == int64_t(m.Waves.size());
}

}  // namespace

loadedOperation loadOperation(int64_t levelNum) {
    // LevelNum is the level really loaded, so after a fallback it is 1 and not the number asked
    // for.
    if (auto m = data::GetCoopMission(levelNum); m && m->FullyAuthored) return {std::move(m), levelNum};
    return {data::GetCoopMission(1), 1};
}

coopRuntime configureRuntime(const data::CoopMissionDef* m) {
    if (m == nullptr) {
        // A default coopRuntime carries nonzero tuning such as ResonanceMax 100, so each of those
        // fields is cleared by hand. A new field with a nonzero default must be cleared here too.
        coopRuntime zero;
        zero.ResonanceMax = zero.HandoffGain = 0;
        zero.HandoffBonus = zero.DamageMinimumBPS = 0;
        zero.SetupTagDuration = zero.ProposalWindow = zero.UnisonDuration = 0;
        return zero;
    }
    coopRuntime rt;
    // Active is true while resetSwitchyardPhase runs; the mission's Enabled setting replaces it
    // afterwards.
    rt.Active = true;
    rt.Operation = m->ID;
    if (m->ID == SwitchyardOperation) resetSwitchyardPhase(rt);
    const auto& r = m->Resonance;
    rt.Active = r.Enabled;
    rt.UnisonEnabled = r.Enabled && r.UnisonEnabled;
    // A setting of zero or less leaves the default from runtime.hpp standing. The checks also keep
    // a negative tick count from wrapping to a huge value in the uint64_t casts.
    if (r.MeterMax > 0) rt.ResonanceMax = double(r.MeterMax);
    if (r.HandoffValue > 0) rt.HandoffGain = double(r.HandoffValue);
    if (r.EqualDamageMinimumBPS > 0) rt.DamageMinimumBPS = r.EqualDamageMinimumBPS;
    if (r.SetupTagDurationTicks > 0) rt.SetupTagDuration = uint64_t(r.SetupTagDurationTicks);
    if (r.RequestWindowTicks > 0) rt.ProposalWindow = uint64_t(r.RequestWindowTicks);
    if (r.UnisonDurationTicks > 0) rt.UnisonDuration = uint64_t(r.UnisonDurationTicks);
    return rt;
}

data::CoopDifficulty coopDifficultyFor(int64_t tier) {
    switch (tier) {
        case 0: return data::CoopDifficulty::Easy;
        case 2: return data::CoopDifficulty::Hard;
        case 3: return data::CoopDifficulty::Extreme;
        // Tier 1 lands here together with every unknown tier.
        default: return data::CoopDifficulty::Normal;
    }
}

// The result points into m, so it is valid only while m lives and its override list is unchanged.
// The first matching entry wins.
const data::CoopDifficultyOverride* difficultyOverride(const data::CoopMissionDef& m, data::CoopDifficulty d) {
    for (const auto& o : m.DifficultyOverrides)
        if (o.Difficulty == d) return &o;
    return nullptr;
}

int64_t startingCurrency(int64_t amount, double currencyMult, int64_t economyBPS) {
    // Truncating before the economy rate is applied makes the rounding happen in two steps: 200 *
    // 1.1 becomes 220, then 220 * 10500 / 10000 gives 231. The negated range test below also
    // catches NaN, which fails both comparisons.
    const double scaled = std::trunc(double(amount) * currencyMult);
    // Starting amounts are small; anything beyond the 32-bit range is no amount the content gives.
    if (!(scaled > -2147483648.0 && scaled < 2147483648.0)) return 0;
    const int64_t base = int64_t(scaled);
    if (base <= 0 || economyBPS <= 0) return base;
    return base * economyBPS / 10000;
}

uint64_t teamUnisonDuration(const data::CoopMissionDef* m, std::array<int64_t, 2> bps) {
    const int64_t base = m != nullptr && m->Resonance.UnisonDurationTicks > 0 ? m->Resonance.UnisonDurationTicks : 480;
    // Each seat adds its distance from 10000, the neutral rate. A seat at 0 adds nothing but still
    // counts in the division by two: {10600, 0} averages 300, and 480 ticks become 494.
    int64_t sum = 0;
    for (int64_t b : bps)
        if (b > 0) sum += b - 10000;
    const int64_t avg = sum / 2;
    // The average gain is capped at 1000, or ten percent. Rates are above 0, so the average stays
    // above -10000 and the result cannot go negative before the unsigned cast.
    return uint64_t(avg <= 1000 ? base * (10000 + avg) / 10000 : base * 11000 / 10000);
}

bool hasAuthoredNextOperation(int64_t levelNum) {
    // Level 11 is the last that can have a successor, so 12 and above answer false without a
    // lookup.
    if (levelNum < 1 || levelNum > 11) return false;
    auto next = data::GetCoopMission(levelNum + 1);
    return next && next->FullyAuthored;
}

int64_t authoredOperationCount() {
    int64_t n = 0;
    while (auto m = data::GetCoopMission(n + 1)) {
        // Counting stops at the first gap; an authored operation behind an unauthored one is not
        // counted.
        if (!m->FullyAuthored) break;
        ++n;
    }
    return n;
}

int64_t objectiveIndex(const data::CoopMissionDef& m, std::string_view id) {
    // ObjectiveMask has 32 bits, so later objectives get no index. This keeps the shifts in
    // objectiveDone and completeObjective within the width of the mask.
    const size_t n = std::min<size_t>(m.Objectives.size(), 32);
    for (size_t i = 0; i < n; ++i)
        if (m.Objectives[i].ID == id) return int64_t(i);
    return -1;
}

bool objectiveDone(const coopRuntime& rt, const data::CoopMissionDef& m, std::string_view id) {
    const int64_t i = objectiveIndex(m, id);
    return i >= 0 && (rt.ObjectiveMask >> i & 1u);
}

bool phaseTriggerMet(const coopRuntime& rt, const data::CoopMissionDef& m, const data::CoopPhaseTrigger& t, int64_t waveNumber) {
    if (t.Kind == "operation_start") return true;
    // Operation 4 compares its own CompletedWave and ignores the wave number passed in. The test
    // is >=, so a trigger whose wave has gone by still counts as met.
    if (t.Kind == "wave_complete")
        return (m.ID == SwitchyardOperation ? rt.Switchyard.CompletedWave : waveNumber) >= t.Wave;
    if (t.Kind == "objective_complete") return objectiveDone(rt, m, t.ObjectiveID);
    return false;
}

bool advancePhase(coopRuntime& rt, const data::CoopMissionDef& m, int64_t waveNumber) {
    const int64_t before = rt.Phase;
    // The search does not stop at an unmet trigger, so the last met phase wins and unmet ones
    // before it are jumped. Starting after the current phase keeps the machine from going
    // backwards.
    for (int64_t i = std::max<int64_t>(rt.Phase + 1, 0); i < int64_t(m.Phases.size()); ++i)
        if (phaseTriggerMet(rt, m, m.Phases[size_t(i)].Start, waveNumber)) rt.Phase = i;
    if (rt.Phase == before) return false;
    // One reset follows the whole jump, however many phases it crossed.
    if (m.ID == SwitchyardOperation) resetSwitchyardPhase(rt);
    return true;
}

bool completeObjective(coopRuntime& rt, const data::CoopMissionDef& m, std::string_view id, int64_t waveNumber) {
    // An unknown id sets no bit, but the phase machine still runs. The result therefore tells of a
    // phase change, not of whether the objective was found.
    if (const int64_t i = objectiveIndex(m, id); i >= 0) rt.ObjectiveMask |= 1u << i;
    return advancePhase(rt, m, waveNumber);
}

bool openObjectiveLoses(const coopRuntime& rt, const data::CoopMissionDef& m) {
    for (const auto& o : m.Objectives)
        if (o.Kind != "defend" && !objectiveDone(rt, m, o.ID)) return true;
    return false;
}

// All checks come before the first change, so a refused handoff leaves the runtime untouched. A
// handoff takes two different seats.
bool addHandoff(coopRuntime& rt, int64_t setupSeat, int64_t finishSeat, CoopSetupKind kind, uint32_t towerID) {
    if (!rt.Active || !validSeat(setupSeat) || !validSeat(finishSeat) || setupSeat == finishSeat || kind == CoopSetupKind::None)
        return false;
    // Handoffs counts the shared event for both seats, while the setup and finish counters below
    // credit one seat each.
    ++rt.Handoffs[0];
    ++rt.Handoffs[1];
    ++rt.HandoffSetups[size_t(setupSeat)];
    ++rt.HandoffFinishes[size_t(finishSeat)];
    rt.Resonance = std::min(rt.ResonanceMax, rt.Resonance + rt.HandoffGain);
    rt.LastHandoff = {seatID(setupSeat), seatID(finishSeat), kind, towerID, rt.Tick};
    return true;
}

bool applySetupTag(const coopRuntime& rt, setupTags e, CoopSetupTag tag) {
    // Writing the potency test as a negation refuses NaN as well. A tag that expires on the
    // current tick is already too late.
    if (!rt.Active || tag.Kind == 0 || !validSeat(tag.SourceSeat) || !(tag.Potency > 0) || tag.ExpiresTick <= rt.Tick)
        return false;
    // The caller's AppliedTick is overwritten, so the age used for ties is the tick of arrival.
    tag.AppliedTick = rt.Tick;
    if (e.Count < e.Tags.size()) {
        e.Tags[e.Count++] = tag;
        return true;
    }
    size_t slot = e.Tags.size();
    for (size_t i = 0; i < e.Tags.size() && slot == e.Tags.size(); ++i)
        if (rt.Tick >= e.Tags[i].ExpiresTick) slot = i;
    // With four live tags the weakest is the candidate, and the older one on equal potency.
    // Potencies 0.5, 0.2, 0.2, 0.9 applied at 10, 40, 30, 20 give slot 2.
    if (slot == e.Tags.size()) {
        slot = 0;
        for (size_t i = 1; i < e.Tags.size(); ++i) {
            const auto &c = e.Tags[i], &b = e.Tags[slot];
            if (c.Potency < b.Potency || (c.Potency == b.Potency && c.AppliedTick < b.AppliedTick)) slot = i;
        }
    }
    if (tag.Potency < e.Tags[slot].Potency) return false;
    e.Tags[slot] = tag;
    return true;
}

bool applySetupForDuration(const coopRuntime& rt, setupTags e, CoopSetupKind kind, int64_t seat, uint32_t tower,
                           double potency, double seconds) {
    if (!(seconds > 0) || !validSeat(seat)) return false;
    // Sixty ticks make a second and a part of a tick rounds up: 30 seconds are 1800 ticks, 0.01
    // seconds is 1. Infinity fails the limit below, so the integer cast gets a value in range.
    const double t = std::ceil(60 * seconds);
    // A setup outlasting a year of play is no duration any source gives.
    if (!(t < 60.0 * 60 * 24 * 365 * 60)) return false;
    const uint64_t ticks = std::max<uint64_t>(1, uint64_t(t));
    // The 0 stands in the AppliedTick place, which applySetupTag fills.
    return applySetupTag(rt, e, {uint8_t(kind), seatID(seat), tower, 0, rt.Tick + ticks, float(potency)});
}

std::optional<CoopSetupTag> bestSetup(const coopRuntime& rt, std::span<const CoopSetupTag> tags, int64_t finishSeat) {
    std::optional<CoopSetupTag> best;
    for (const auto& t : tags.first(std::min<size_t>(tags.size(), 4))) {
        // The finisher's own tags are passed over, since a seat cannot set up its own kill.
        if (t.Kind == 0 || t.SourceSeat == finishSeat || !validSeat(t.SourceSeat) || rt.Tick >= t.ExpiresTick) continue;
        // Higher potency wins, then the newer tag, then the lower tower ID, so the choice among
        // differing tags does not hang on slot order.
        if (!best || t.Potency > best->Potency ||
            (t.Potency == best->Potency &&
             (t.AppliedTick > best->AppliedTick || (t.AppliedTick == best->AppliedTick && t.SourceTowerID < best->SourceTowerID))))
            best = t;
    }
    return best;
}

std::optional<coopHandoffEvent> registerDefeat(coopRuntime& rt, const enemyDefeat& d) {
    if (!rt.Active) return std::nullopt;
    std::array<double, 2> total{};
    const damageShare* top = nullptr;
    for (const auto& s : d.Sources) {
        if (!(s.Damage > 0) || !validSeat(s.OwnerSeat)) continue;
        total[size_t(s.OwnerSeat)] += s.Damage;
        // Equal damage goes to the lower InstanceID, which makes the pick independent of the order
        // of Sources.
        if (top == nullptr || s.Damage > top->Damage || (s.Damage == top->Damage && s.InstanceID < top->InstanceID)) top = &s;
    }
    int64_t finisher = 0;
    uint32_t finishTower = 0;
    // A known lethal hit outranks damage totals; the top source decides only without one.
    if (d.LethalValid) {
        finisher = d.LethalSeat;
        finishTower = d.LethalTowerID;
    } else if (top != nullptr) {
        finisher = top->OwnerSeat;
        finishTower = top->TowerID;
    } else {
        return std::nullopt;
    }
    // LethalSeat comes in unchecked, and the seat is used below to find the partner and index
    // total.
    if (!validSeat(finisher)) return std::nullopt;
    // A live tag from the partner outranks shared damage and credits the tower that set the tag; a
    // damage share credits the finishing tower.
    if (auto tag = bestSetup(rt, d.Tags, finisher)) {
        if (!addHandoff(rt, tag->SourceSeat, finisher, CoopSetupKind(tag->Kind), tag->SourceTowerID)) return std::nullopt;
        return rt.LastHandoff;
    }
    const int64_t partner = 1 - finisher;
    // The partner must have dealt the set share of max health, but at least 10. At 1000 BPS, 1000
    // health asks for 100 damage, while 50 health would ask for 5 and is raised to 10.
    const double minimum = std::max(10.0, double(rt.DamageMinimumBPS) * d.MaxHealth / 10000);
    if (total[size_t(partner)] >= minimum && addHandoff(rt, partner, finisher, CoopSetupKind::DamageShare, finishTower))
        return rt.LastHandoff;
    return std::nullopt;
}

void updateHandoffObjectives(coopRuntime& rt, const data::CoopMissionDef& m, const missionEnemy& e, int64_t waveNumber) {
    if (m.ID == 1) {
        // Generation 0 means no elite was recorded at spawn, and the boss test then stands in. A
        // recorded generation must match exactly.
        const bool elite = rt.OpenChannelEliteGen != 0 ? rt.OpenChannelEliteGen == e.Generation : isLastWaveBoss(m, e);
        if (elite) completeObjective(rt, m, "cross_cover", waveNumber);
    } else if (m.ID == 2) {
        const auto& s = rt.HandoffSetups;
        // This takes at least four handoffs, with each seat having both set up and finished one.
        if (s[0] + s[1] > 3 && s[0] > 0 && s[1] > 0 && rt.HandoffFinishes[0] > 0 && rt.HandoffFinishes[1] > 0)
            completeObjective(rt, m, "two_way_handoffs", waveNumber);
        if (!rt.ConvoyResolved && !e.DefID.empty() &&
            (rt.ConvoyEnemyGeneration != 0 ? rt.ConvoyEnemyGeneration == e.Generation : isLastWaveBoss(m, e))) {
            rt.ConvoyResolved = true;
            completeObjective(rt, m, "convoy", waveNumber);
        }
    }
}

void identifyMissionEnemy(coopRuntime& rt, const data::CoopMissionDef& m, const missionEnemy& e) {
    // This runs before the boss check, so identifyPayload sees every enemy of operation 4 and not
    // just last-wave bosses.
    if (m.ID == SwitchyardOperation) identifyPayload(rt, e.DefID, e.SourceWave, e.Generation);
    if (!isLastWaveBoss(m, e)) return;
    if (m.ID == 1) rt.OpenChannelEliteGen = e.Generation;
    if (m.ID == 2) rt.ConvoyEnemyGeneration = e.Generation;
}

bool linkEndpointsMatch(std::string_view a, int64_t ownerA, std::string_view b, int64_t ownerB, const data::CoopLinkDef& def) {
    // Owners must differ even when both ends name the same tower type, so one seat cannot form a
    // link alone.
    if (a.empty() || b.empty() || ownerA == ownerB || !validSeat(ownerA) || !validSeat(ownerB)) return false;
    return (a == def.EndpointA && b == def.EndpointB) || (a == def.EndpointB && b == def.EndpointA);
}

int64_t linkMultiplierBPS(const data::CoopLinkDef& def, bool unisonActive) {
    if (unisonActive && def.UnisonMultiplierBPS >= 1) return def.UnisonMultiplierBPS;
    // Without a multiplier of its own, a link doubles during Unison; 10000 is the neutral factor
    // of one.
    return unisonActive ? 20000 : 10000;
}

double linkFactor(int64_t multiplierBPS, int64_t potencyBPS) {
    return double(multiplierBPS) * double(potencyBPS) / 100000000.0;
}

// Only the bonus part is scaled: 800 BPS at factor 2.2 gives 1 + 0.08 * 2.2 = 1.176.
// LinkMultiplierCap is not applied here.
linkMultipliers linkBonus(const data::CoopLinkDef& def, double x) {
    return {1 + double(def.DamageBonusBPS) / 10000 * x, 1 + double(def.RangeBonusBPS) / 10000 * x,
            1 + double(def.FireRateBonusBPS) / 10000 * x};
}

std::string_view pingLabel(int64_t context) {
    switch (context) {
        case 2: return "FOCUS TARGET";
        case 3: return "LINK HERE";
        case 4: return "BUILD HERE";
        case 5: return "HOLD WAVE";
        default: return "COVER HERE";
    }
}

bool insideSeatZone(const data::CoopMissionDef& m, int64_t seat, double x, double y) {
    // Seat -1 marks a zone open to both seats, and all four edges count as inside.
    for (const auto& z : m.BuildZones)
        if ((z.Seat == seat || z.Seat == -1) && x >= z.X && x <= z.X + z.Width && y >= z.Y && y <= z.Y + z.Height) return true;
    return false;
}

bool applyPing(coopRuntime& rt, int64_t seat, int64_t context, double x, double y, double refWidth, double refHeight) {
    // NaN would pass the range tests on the next line, because each comparison with it is false;
    // the finite check has to come first.
    if (!rt.Active || !validSeat(seat) || context < 1 || context > 5 || !std::isfinite(x) || !std::isfinite(y)) return false;
    if (x < 0 || x > refWidth || y < 0 || y > refHeight) return false;
    // Serial 0 marks an empty slot, so a wrapped counter skips to 1.
    if (++rt.PingSerial == 0) rt.PingSerial = 1;
    rt.Pings[size_t(seat)] = {seatID(seat), {x, y}, coopPingContext(context), rt.PingSerial, rt.Tick, rt.Tick + PingLifetime};
    ++rt.PingCount[size_t(seat)];
    return true;
}

uint8_t terminalMedals(const coopRuntime& rt, const data::CoopMissionDef* m, bool victory, int64_t lives) {
    if (!victory || m == nullptr) return 0;
    uint8_t mask = 1;
    if (lives >= m->Medals[1].Target) mask |= 2;
    const int64_t target = m->Medals[2].Target;
    const auto& setups = rt.HandoffSetups;
    const auto& finishes = rt.HandoffFinishes;
    // The duet stays false for operations without a case, which limits their mask to 3.
    bool duet = false;
    switch (m->ID) {
        case 1: duet = rt.PingCount[0] + rt.PingCount[1] > 0 && setups[0] + setups[1] >= target; break;
        case 2:
            duet = setups[0] + setups[1] >= target && setups[0] > 0 && setups[1] > 0 && finishes[0] > 0 && finishes[1] > 0;
            break;
        case 3: duet = rt.UnisonCount >= target && rt.HelixWindowSuccess; break;
        case 4: {
            const auto& w = rt.Switchyard.Wire;
            duet = w.Routed[0] > 0 && w.Routed[1] > 0 && w.GunnerMask == 3;
            break;
        }
        default: break;
    }
    if (duet) mask |= 4;
    return mask;
}

uint64_t helixWindowTicks(const data::CoopMissionDef& m, data::CoopDifficulty d) {
    int64_t w = 10000;
    // Unlike difficultyOverride, this passes over a matching entry without a positive window, so a
    // later entry for the same difficulty can still supply it. 7500 gives 7500 * 600 / 10000 = 450
    // ticks.
    for (const auto& o : m.DifficultyOverrides)
        if (o.Difficulty == d && o.ResponseWindowBPS > 0) {
            w = o.ResponseWindowBPS;
            break;
        }
    return uint64_t(w * 600 / 10000);
}

double helixReviveHealth(double maxHealth) { return std::max(1.0, 0.35 * maxHealth); }

}  // namespace hw::coop
