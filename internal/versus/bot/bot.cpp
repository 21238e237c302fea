/*
 * Builds a bot from a difficulty and a seed, then decides from the replica's held frame whether to
 * propose an action or a director command. Both deciders turn the frame number into ticks and move
 * a deadline of their own before the mistake roll, so a skipped chance costs a full period. They
 * share one seeded generator, so the order of their calls changes later rolls. The ultimate, mode
 * and sentinel helpers fill a payload for the first tower that qualifies; the mode helper also
 * needs observedTick, which proposalForLatestFrame sets before it chooses.
 */
#include "internal/versus/bot/bot.hpp"

#include <algorithm>

#include "internal/versusrules/content.hpp"
#include "internal/versusrules/rules.hpp"

namespace hw::versus {

namespace {

// The table below fills these fields by position, so a field added, moved or removed here must
// change in all five rows and in versusBotProfileFor.
struct profileRow {
    uint64_t decisionTicks, commandTicks;
    uint32_t mistakeBPS;
    int64_t reserve;
    uint16_t commandReserve, fermataEnemyThreshold;
    int64_t openingTowers;
    uint8_t maxUpgrade;
    bool retarget, useModes, useUltimates;
    int64_t futureWaves;
    double placementQuality;
    int64_t airForesight, airReactionWaves, airEmergencyMissiles, flyersPerMissile;
    uint8_t airBaseUpgrade;
    double airPressureExponent;
    int64_t airMissileCap;
    uint8_t synergyTier;
    int buildOrder;
    double groundSafety, bankWaves, upgradeBias;
    int64_t maxTowers;
};

// Easy, Medium, Hard, Expert, Impossible.
constexpr profileRow profileRows[5] = {
    {180, 720, 2000, 90, 100, 70, 3, 1, false, false, true, 0, 0.6, 1, 0, 2, 5, 0, 0, 8, 0, 1, 0.6, 0, 0.6, 10},
    {150, 480, 1800, 80, 50, 48, 4, 2, false, true, true, 1, 0.5, 2, 0, 1, 5, 0, 0, 8, 0, 2, 0.8, 0, 0.85, 20},
    {90, 300, 1000, 20, 25, 34, 5, 3, true, true, true, 1, 0.4, 3, 1, 2, 5, 1, 0.12, 20, 1, 3, 1.0, 0.5, 1.0, 20},
    {36, 180, 300, 0, 0, 24, 5, 3, true, true, true, 3, 0.12, 4, 2, 2, 4, 1, 0.035, 32, 2, 3, 1.15, 0.8, 1.0, 34},
    {4, 60, 0, 0, 0, 16, 5, 3, true, true, true, -1, 0, -1, 2, 2, 4, 1, 0.025, 33, 3, 3, 1.3, 1.0, 1.0, 0},
};

// Order 3, used by the three hardest rows, falls to the default and gets the full production list.
std::vector<data::TowerID> buildOrderOf(int order) {
    switch (order) {
        case 1: return {"pulse", "rapid", "splash", "missile", "slowing"};
        case 2: return {"pulse", "splash", "slowing", "missile", "rapid", "beam", "sniper", "poison"};
        default: return versusBotProductionBuildOrder();
    }
}

// Draws one number per call and compares its remainder: with bps 2000, remainders 0 to 1999 of
// 10000 hit, about one in five.
bool roll(versusBotRNG& rng, uint32_t bps) { return rng.uint32() % 10000 < bps; }

}  // namespace

int64_t versusBotMaxTowersPerSeat() { return DefaultProductionVersusRules().MaxTowersPerSeat; }

// PlayerID is left at its default here; proposalForLatestFrame stamps it on the chosen action.
multiplayer::ActionPayload versusBotPlacement(std::string_view kind, double x, double y) {
    multiplayer::ActionPayload a;
    a.Type = 0;
    a.TowerDefID = kind;
    a.PosX = x;
    a.PosY = y;
    return a;
}

std::vector<data::TowerID> versusBotProductionBuildOrder() {
    return {"pulse", "splash", "slowing", "missile", "beam", "rapid", "sniper", "poison",
            "tesla", "disruptor", "gravity", "drone", "prism", "sentinel", "nexus", "tempo"};
}

versusBotProfile versusBotProfileFor(uint8_t difficulty) {
    // Zero would index before the table and 6 past its end, so both take row 2.
    if (difficulty < 1 || difficulty > 5) difficulty = 2;
    const profileRow& r = profileRows[difficulty - 1];
    versusBotProfile p;
    p.decisionTicks = r.decisionTicks;
    p.commandTicks = r.commandTicks;
    p.mistakeBPS = r.mistakeBPS;
    p.reserve = r.reserve;
    p.commandReserve = r.commandReserve;
    p.fermataEnemyThreshold = r.fermataEnemyThreshold;
    p.openingTowers = r.openingTowers;
    p.maxUpgrade = r.maxUpgrade;
    p.retarget = r.retarget;
    p.useModes = r.useModes;
    p.useUltimates = r.useUltimates;
    p.futureWaves = r.futureWaves;
    p.placementQuality = r.placementQuality;
    p.airForesight = r.airForesight;
    p.airReactionWaves = r.airReactionWaves;
    p.airEmergencyMissiles = r.airEmergencyMissiles;
    p.flyersPerMissile = r.flyersPerMissile;
    p.airBaseUpgrade = r.airBaseUpgrade;
    p.airPressureExponent = r.airPressureExponent;
    p.airMissileCap = r.airMissileCap;
    p.synergyTier = r.synergyTier;
    p.buildOrder = buildOrderOf(r.buildOrder);
    p.groundSafety = r.groundSafety;
    p.bankWaves = r.bankWaves;
    p.upgradeBias = r.upgradeBias;
    p.maxTowers = r.maxTowers;
    return p;
}

uint32_t versusBotRNG::uint32() {
    // The state moves by this addition alone; the mixing below works on a copy, so the sequence
    // depends on nothing but the seed and the number of draws.
    state += 0x9E3779B97F4A7C15ull;
    uint64_t z = state;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    return uint32_t(z >> 32);
}

versusBotRNG newVersusBotRNG(uint64_t seed, uint8_t difficulty) {
    // Mixing in the difficulty gives bots with one seed but different levels different streams,
    // while the same pair repeats its rolls exactly.
    return {seed ^ (uint64_t(difficulty) * 0x9E3779B97F4A7C15ull) ^ 0x626F742D76732D31ull};
}

std::vector<versusBotCandidate> versusBotPlacementCandidates() {
    std::vector<versusBotCandidate> out;
    // The grid has 65 columns (330 to 1866) and 39 rows (100 to 1012), 2535 points, so this
    // reserve avoids regrowth. A finer step needs a larger one here and in scratchScored.
    out.reserve(2700);
    for (double y = 100; y <= 1030; y += 24)
        for (double x = 330; x <= 1870; x += 24) out.push_back({x, y});
    return out;
}

versusBot newVersusBot(uint8_t difficulty, uint64_t seed) {
    // Repeated here although the profile lookup does the same, because the stored difficulty and
    // the generator's seed must use the corrected value too.
    if (difficulty < 1 || difficulty > 5) difficulty = 2;
    versusBot b;
    b.difficulty = difficulty;
    b.level = GetVersusLevel(200);
    b.waves = GetVersusWaves();
    b.profile = versusBotProfileFor(difficulty);
    b.candidates = versusBotPlacementCandidates();
    b.replica = newVersusBotReplica();
    b.rng = newVersusBotRNG(seed, difficulty);
    b.scratchTowers.reserve(64);
    b.scratchScored.reserve(2700);
    return b;
}

void versusBotRestrictToArena(versusBot& b, std::span<const data::TowerID> roster) {
    // Call this after newVersusBot, which sets the profile being trimmed. A roster that shares no
    // kind with the build order leaves that order empty.
    std::erase_if(b.profile.buildOrder,
                  [&](const data::TowerID& t) { return std::find(roster.begin(), roster.end(), t) == roster.end(); });
    b.profile.useModes = false;
    b.profile.useUltimates = false;
    b.profile.synergyTier = 0;
    b.noSynergies = true;
}

bool versusBot::proposalForLatestFrame(multiplayer::ActionPayload& out) {
    if (!replica.hasState || !level) return false;
    const auto& h = replica.header;
    if (h.VersusResult != 0 || (h.GameState != 0 && h.GameState != 1)) return false;
    // Widened before multiplying, so a large frame number does not overflow 32 bits. Frame 100 is
    // tick 300.
    const uint64_t tick = uint64_t(h.FrameNumber) * 3;
    if (tick < nextDecisionTick) return false;
    nextDecisionTick = tick + profile.decisionTicks;
    observedTick = tick;
    // The air check runs after a roll has hit, so it can cancel a mistake but does not change how
    // many numbers are drawn.
    if (profile.mistakeBPS > 0 && roll(rng, profile.mistakeBPS) && !imminentAirReadinessNeeded(h)) return false;
    if (!chooseAction(h, out)) return false;
    out.PlayerID = 1;
    return true;
}

bool versusBot::commandForLatestFrame(uint64_t& requestID, std::string_view& command) {
    // A commandTicks of zero switches director commands off altogether.
    if (!replica.hasState || !replica.hasDirector || profile.commandTicks == 0) return false;
    const auto& h = replica.header;
    if (h.VersusResult != 0 || h.WaveNumber == 0 || (h.GameState != 0 && h.GameState != 1)) return false;
    const uint64_t tick = uint64_t(h.FrameNumber) * 3;
    if (tick < nextCommandDecisionTick) return false;
    nextCommandDecisionTick = tick + profile.commandTicks;
    if (profile.mistakeBPS > 0 && roll(rng, profile.mistakeBPS)) return false;
    const auto rules = DefaultProductionVersusDirectorRules();
    const auto& seat = replica.director.Seats[1];
    // The snapshot and the frame arrive separately, so the later of their two clocks decides
    // whether a cooldown is over.
    const uint64_t now = std::max(tick, replica.director.ControlTick);
    size_t queued = 0;
    // Counts the packets this bot's own seat has waiting, for the per-seat limit checked below.
    for (const auto& p : replica.director.Queue) queued += p.SourceSeat == 1;
    // Fermata is tried first and ignores commandReserve; rush must leave that reserve unspent. At
    // difficulty 3, 34 enemies are enough to prefer fermata if its cost and cooldown allow.
    if (h.EnemyCount >= profile.fermataEnemyThreshold && seat.Signal >= rules.FermataCost &&
        seat.FermataReadyTick <= now) {
        command = "fermata";
    } else if (uint32_t(seat.Signal) >= uint32_t(rules.RushCost) + profile.commandReserve &&
               seat.RushReadyTick <= now && queued < rules.MaxQueuedPacketsPerSeat) {
        command = "rush";
    } else {
        return false;
    }
    // Continues above both the bot's own counter and the last id the seat reports: 0 and 40 give
    // 41. At the largest value it restarts at 1, so zero is not issued.
    nextCommandRequestID = std::max(nextCommandRequestID, seat.LastRequestID);
    nextCommandRequestID = nextCommandRequestID == UINT64_MAX ? 1 : nextCommandRequestID + 1;
    requestID = nextCommandRequestID;
    return true;
}

const multiplayer::TowerVisWire* versusBot::towerVisual(uint32_t id) const {
    // The returned pointer goes into the replica's vector, so it must not be kept once a new frame
    // replaces the visuals.
    for (const auto& v : replica.towerVisuals)
        if (v.TowerID == id) return &v;
    return nullptr;
}

namespace {
// Bits of the visual's Flags. A tower with 0x18 is ready but reconfiguring, and the helpers below
// pass it over.
constexpr uint8_t ultActive = 0x01, disabled = 0x04, reconfiguring = 0x08, ultReady = 0x10;
}

bool versusBot::ultimateAction(const versusBotTowers& towers, const multiplayer::FrameHeader& h,
                               multiplayer::ActionPayload& out) const {
    // An ultimate waits for a running wave: enemies present and no cooldown left.
    if (h.GameState != 0 || h.EnemyCount == 0 || h.WaveCooldown > 0) return false;
    for (const auto& t : towers) {
        const auto* v = towerVisual(t.id);
        if (v == nullptr || (v->Flags & ultReady) == 0 || (v->Flags & (ultActive | disabled | reconfiguring)) != 0)
            continue;
        out = {};
        out.Type = 4;
        out.TowerID = t.id;
        return true;
    }
    return false;
}

bool versusBot::modeAction(const versusBotTowers& towers, const versusBotThreat& threat,
                           multiplayer::ActionPayload& out) {
    ProductionVersusTowerKit kit;
    for (const auto& t : towers) {
        if (!ProductionVersusTowerKitFor(t.defID, kit) || kit.ModeCount == 0) continue;
        const auto* v = towerVisual(t.id);
        if (v == nullptr || (v->Flags & (ultActive | disabled | reconfiguring)) != 0) continue;
        uint8_t want = 1;
        // A synergy's required slot outranks the threat reading. Otherwise light enemies ask for
        // the last slot, special ones for slot 2, and ties or heavy enemies stay with slot 1.
        if (auto slot = requiredSynergyModeSlot(t, towers)) {
            want = *slot;
        } else if (threat.armored + threat.boss < threat.swarm + threat.fast) {
            want = kit.ModeCount;
        } else if (threat.air + threat.shielded + threat.spawner > threat.armored + threat.boss && kit.ModeCount >= 2) {
            want = 2;
        }
        if (v->ActiveModeSlot == want) continue;
        // Limits proposals to one per tower in 600 ticks, giving the mode change time to show in a
        // frame. Proposed at 1000, a tower is passed over at 1599 and eligible at 1600; other
        // towers can still be served meanwhile.
        if (auto it = modeProposed.find(t.id); it != modeProposed.end() && observedTick < it->second + 600) continue;
        modeProposed[t.id] = observedTick;
        out = {};
        // The payload names no slot, so the wanted one is not sent; the comparison above repeats
        // on later frames until the tower reports it.
        out.Type = 3;
        out.TowerID = t.id;
        return true;
    }
    return false;
}

bool versusBot::sentinelFacingAction(const versusBotTowers& towers, multiplayer::ActionPayload& out) const {
    for (const auto& t : towers) {
        if (t.defID != "sentinel" || t.sentinelReady) continue;
        double qx = 0, qy = 0;
        if (!closestPathPoint(t.x, t.y, qx, qy)) continue;
        const double dx = qx - t.x, dy = qy - t.y;
        // Within 0.001 of the path there is no usable direction to face, so the tower is skipped.
        if (dx * dx + dy * dy <= 0.000001) continue;
        out = {};
        out.Type = 17;
        out.TowerID = t.id;
        out.TargetPosX = qx;
        out.TargetPosY = qy;
        return true;
    }
    return false;
}

bool versusBot::closestPathPoint(double x, double y, double& qx, double& qy) const {
    if (!level) return false;
    bool found = false;
    double best = 0;
    for (const auto& route : level->Paths) {
        for (size_t i = 1; i < route.Points.size(); ++i) {
            const auto& a = route.Points[i - 1];
            const auto& b = route.Points[i];
            const double ex = b.X - a.X, ey = b.Y - a.Y, len2 = ex * ex + ey * ey;
            // Projects the point onto the segment's line. Two equal neighbouring points have no
            // length, so t stays 0 and the division is avoided.
            double t = len2 > 0 ? ((x - a.X) * ex + (y - a.Y) * ey) / len2 : 0;
            // Clamping keeps the result on the segment: a t of 1.4 becomes 1, its end point.
            t = std::clamp(t, 0.0, 1.0);
            const double px = a.X + t * ex, py = a.Y + t * ey;
            const double d = (px - x) * (px - x) + (py - y) * (py - y);
            // Squared distances are enough for comparing. The strict test keeps the earlier
            // segment on a tie, and without any segment qx and qy stay untouched.
            if (!found || d < best) found = true, best = d, qx = px, qy = py;
        }
    }
    return found;
}

}  // namespace hw::versus
