/*
 * Arbitrates the two seats' commands on the host and mirrors the outcome on the guest. On the
 * host, updateHost takes the match tick, then pays wave awards, fires due packets and publishes,
 * while commands arrive between steps through applyAuthoritativeCommand. Commands, awards and
 * departed packets raise Revision, and sendSnapshot compares it with PublishedRevision to decide
 * whether there is news. A guest sends numbered requests and learns the verdict, seats and queue
 * by installing snapshots, announcing what is new in them.
 */
#include "internal/versus/live/director.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "internal/core/panic.hpp"
#include "internal/versusrules/content.hpp"

namespace hw::versus::live {

namespace {

// Built on the first call and shared by every later one, so the returned reference stays valid for
// the whole run.
const ProductionVersusDirectorRules& directorRules() {
    static const auto r = DefaultProductionVersusDirectorRules();
    return r;
}

// The match is exact, so "RUSH" is refused. applyAuthoritativeCommand relies on this check when it
// treats whatever is not "rush" as a fermata.
bool validCommand(std::string_view c) { return c == "rush" || c == "fermata"; }

// On a guest the code comes out of a snapshot, so an unknown one still needs a readable text.
std::string_view rejectedText(std::string_view code) {
    if (code == "cooldown") return "COOLDOWN";
    if (code == "no_signal") return "NO SIGNAL";
    if (code == "queue_full") return "QUEUE FULL";
    if (code == "unavailable") return "UNAVAILABLE";
    if (code == "accepted") return "ACCEPTED";
    return "REJECTED";
}

}  // namespace

// Zero must stay out of the range: applyAuthoritativeCommand refuses request 0, and
// announceCommandResult reads it as no result yet.
uint64_t versusNextCounter(uint64_t v) { return v == std::numeric_limits<uint64_t>::max() ? 1 : v + 1; }

// PublishedRevision, LocalRequestID and ResultPublished stay out, as they are each end's own
// bookkeeping.
VersusDirectorSnapshotPayload VersusDirectorState::snapshot() const {
    VersusDirectorSnapshotPayload s;
    s.Version = 1;
    s.Revision = Revision;
    s.ControlTick = ControlTick;
    s.NextPacketID = NextPacketID;
    s.Seats = Seats;
    s.Queue = Queue;
    return s;
}

// A guest at revision 0 accepts the host's first snapshot, whose revision is at least 1 and so
// counts as newer.
VersusDirectorState newVersusDirectorState(bool host) {
    const auto& r = directorRules();
    if (auto v = r.Validate(); !v) Panic("gameplay: invalid production VS director rules: " + v.error().Message());
    VersusDirectorState st;
    st.Revision = host ? 1 : 0;
    for (auto& seat : st.Seats) {
        seat.Signal = r.StartingSignal;
        seat.Tier = static_cast<uint8_t>(ProductionVersusTier(r, 0));
    }
    // commitRush never lets the queue grow past this size, so its pushes fit the reserved room.
    st.Queue.reserve(r.MaxQueuedPackets);
    return st;
}

std::string_view versusFermataDefinitionName(int64_t ability) {
    switch (ability) {
        case 1: return "star_dc_1";
        case 2: return "star_dis_1";
        case 3: return "star_ff_1";
        case 4: return "star_rp_1";
        case 5: return "star_fm_1";
        case 6: return "star_sf_1";
        default: return {};
    }
}

// Depends on the arguments and the fixed rules alone, so a packet that is retried on later ticks
// keeps its routes as long as the route count stays the same.
VersusRushSpawn versusRushSpawnPlan(uint64_t packetID, uint8_t target, int64_t wave, double levelDifficulty,
                                    size_t routeCount) {
    const auto& r = directorRules();
    static const auto pr = DefaultProductionVersusRules();
    VersusRushSpawn s;
    s.PacketID = packetID;
    s.TargetArena = target;
    s.EnemyID = r.RushEnemyID;
    if (routeCount > 0) {
        s.Routes.reserve(r.RushEnemyCount);
        // The packet ID picks the first route, so consecutive packets start one route apart. With
        // six units on three routes, packet 1 takes 1, 2, 0, 1, 2, 0 and packet 2 takes 2, 0, 1,
        // 2, 0, 1. Both terms are reduced before the addition, so a huge ID cannot overflow the
        // sum.
        for (uint64_t j = 0; j < r.RushEnemyCount; ++j)
            s.Routes.push_back(static_cast<size_t>((packetID % routeCount + j % routeCount) % routeCount));
    }
    // A wave below 1 counts as wave 1, which keeps the health factor from dropping under the level
    // difficulty.
    const double n = static_cast<double>(std::max<int64_t>(wave, 1));
    const double extra = std::max(n - static_cast<double>(pr.AuthoredWaveCount), 0.0);
    // Wave 16 at difficulty 1.5, one wave past fifteen authored ones with a step of 1200, gives
    // (15 * 0.18 + 1) * 1.5 * 1.12 = 6.216. Up to the last authored wave extra is 0 and the final
    // factor is 1.
    s.HealthMultiplier = ((n - 1) * 0.18 + 1) * levelDifficulty * (pr.SuddenDeathHealthStepBPS * extra / 10000 + 1);
    s.SpeedMultiplier = pr.SuddenDeathSpeedStepBPS * extra / 10000 + 1;
    return s;
}

// The snapshot comes back even when it does not validate, so the caller has to look at the flag
// before using it.
std::pair<VersusDirectorSnapshotPayload, bool> VersusDirector::buildSnapshot() const {
    auto s = st.snapshot();
    const bool ok = multiplayer::ValidateVersusDirectorSnapshot(s).has_value();
    return {std::move(s), ok};
}

// On the host the result is the verdict itself. On a guest true means only that the request was
// handed to Send; the verdict comes later as LastResult in a snapshot.
bool VersusDirector::requestCommand(std::string_view command) {
    if (!scene.LiveVersusRoot()) return false;
    if (scene.RecoveryPending() || scene.ResultSet() || !validCommand(command)) return false;
    // Taken after the checks, so a refused call uses no ID. A failed send does use one, which is
    // harmless because the host asks only that IDs grow, not that they be consecutive.
    st.LocalRequestID = versusNextCounter(st.LocalRequestID);
    const uint64_t id = st.LocalRequestID;
    if (scene.IsHost()) {
        // The range is tested before the cast to a byte, which would otherwise turn 256 into seat
        // 0.
        const int seat = scene.LocalPlayerID();
        const bool accepted =
            seat >= 0 && seat <= 1 && applyAuthoritativeCommand(static_cast<uint8_t>(seat), id, command);
        sendSnapshot(true);
        return accepted;
    }
    if (!scene.Connected()) return false;
    auto bytes = multiplayer::EncodeVersusCommandRequest(id, command);
    if (!bytes) return false;
    const int seat = scene.LocalPlayerID();
    return scene.Send(VersusCommandRequestMessage, static_cast<uint8_t>(std::clamp(seat, 0, 255)), std::move(*bytes));
}

// Refuses in two ways. The early returns leave state and revision untouched, while a rejection
// from commitRush or commitFermata is recorded in LastResult and raises the revision, so the guest
// can be told why.
bool VersusDirector::applyAuthoritativeCommand(uint8_t seat, uint64_t requestID, std::string_view command) {
    if (!scene.LiveVersusRoot() || !scene.IsHost()) return false;
    if (seat > 1 || requestID == 0 || !validCommand(command) || scene.ResultSet()) return false;
    auto& s = st.Seats[seat];
    // IDs must grow strictly per seat, so a repeated or late request cannot spend twice: after
    // request 5, both 5 and 4 are dropped.
    if (requestID <= s.LastRequestID) return false;
    const auto out = command == "rush" ? commitRush(seat) : commitFermata(seat);
    // Recorded for rejected commands too, so the same ID cannot be tried again once the cooldown
    // or the Signal allows it.
    s.LastRequestID = requestID;
    s.LastResult = {requestID, std::string(command), out.Accepted, out.Code};
    raiseRevision();
    return out.Accepted;
}

bool VersusDirector::receiveCommandRequest(std::string_view payload) {
    const auto req = takeCommandRequest(payload);
    return req && applyGuestCommand(req->RequestID, req->CommandID);
}

std::optional<multiplayer::VersusCommandRequestPayload> VersusDirector::takeCommandRequest(std::string_view payload) {
    // These are the same conditions sendSnapshot needs, so a request that passes can be answered
    // right away.
    if (!scene.LiveVersusRoot() || !scene.IsHost() || !scene.Connected() || scene.GuestDisconnected() ||
        scene.FullSyncPending()) {
        scene.Log("[VS Director] dropped command outside active host authority");
        return std::nullopt;
    }
    auto [req, ok] = multiplayer::DecodeVersusCommandRequest(payload);
    if (!ok) {
        scene.Log("[VS Director] rejected malformed command: " + ok.error().Message());
        return std::nullopt;
    }
    // A structured binding is not moved implicitly on return, so without the move the payload
    // would be copied.
    return std::move(req);
}

bool VersusDirector::applyGuestCommand(uint64_t requestID, std::string_view command) {
    const bool accepted = applyAuthoritativeCommand(1, requestID, command);
    // Forced because a stale request raises no revision and an ordinary send would stay silent;
    // this way the guest gets the current state again.
    sendSnapshot(true);
    return accepted;
}

// Every check comes before the first write, so a rejection costs nothing, and the first failing
// check picks the code: a seat that is both cooling down and short of Signal gets "cooldown".
VersusCommandOutcome VersusDirector::commitRush(uint8_t seat) {
    if (seat > 1) Panic("gameplay: VS director seat out of range");
    const auto& r = directorRules();
    auto& s = st.Seats[seat];
    const uint8_t target = 1 - seat;
    const auto* arena = scene.ArenaScene(target);
    if (!arena || arena->WaveNumber() <= 0) return {"unavailable", false};
    if (st.ControlTick < s.RushReadyTick) return {"cooldown", false};
    if (s.Signal < r.RushCost) return {"no_signal", false};
    // Packets that are due but could not spawn still count, so a blocked target arena uses up the
    // sender's share.
    const auto own = std::count_if(st.Queue.begin(), st.Queue.end(),
                                   [&](const VersusZiziduPacketState& p) { return p.SourceSeat == seat; });
    if (st.Queue.size() >= r.MaxQueuedPackets || own >= r.MaxQueuedPacketsPerSeat) return {"queue_full", false};
    st.NextPacketID = versusNextCounter(st.NextPacketID);
    // The fire tick is fixed here: sent at tick 500 with a telegraph of 180 ticks, the packet is
    // due at 680.
    st.Queue.push_back({st.NextPacketID, "rush", seat, target, st.ControlTick, st.ControlTick + r.RushTelegraphTicks});
    s.Signal = static_cast<uint16_t>(s.Signal - r.RushCost);
    s.RushReadyTick = st.ControlTick + r.RushCooldownTicks;
    s.RushesSent++;
    announcePacketTelegraph(st.Queue.back());
    return {"accepted", true};
}

// Works on the seat's own arena, where commitRush looks at the opponent's. All checks again
// precede the first write.
VersusCommandOutcome VersusDirector::commitFermata(uint8_t seat) {
    if (seat > 1) Panic("gameplay: VS director seat out of range");
    const auto& r = directorRules();
    auto& s = st.Seats[seat];
    auto* arena = scene.ArenaScene(seat);
    if (!arena || !arena->HasHostiles()) return {"unavailable", false};
    if (st.ControlTick < s.FermataReadyTick) return {"cooldown", false};
    if (s.Signal < r.FermataCost) return {"no_signal", false};
    // Looked up before the Signal is deducted, so a missing definition cannot charge the seat for
    // a cast that does not happen.
    const auto def = versusFermataDefinitionName(r.FermataAbility);
    if (def.empty() || !scene.StarUpgradeExists(def)) return {"unavailable", false};
    s.Signal = static_cast<uint16_t>(s.Signal - r.FermataCost);
    s.FermataReadyTick = st.ControlTick + r.FermataCooldownTicks;
    s.FermatasCast++;
    arena->CastFermata(def);
    arena->SetAriaHint("FERMATA", "LOCAL HOSTILES SUSPENDED", 2.5);
    return {"accepted", true};
}

// ControlTick has to be refreshed first, since the fire ticks in the queue are compared with it.
// After the result, awards and spawns stop.
void VersusDirector::updateHost() {
    if (!scene.LiveVersusRoot() || !scene.IsHost()) return;
    st.ControlTick = scene.MatchTick();
    if (scene.ResultSet()) {
        // The decided tick goes out once: the guest's match clock ends on the host's.
        if (!st.ResultPublished) st.ResultPublished = true, raiseRevision();
        sendSnapshot(false);
        return;
    }
    awardWaveSignal(0);
    awardWaveSignal(1);
    updateZiziduQueue();
    // A single send after both updates, so all changes of one step travel in one snapshot.
    sendSnapshot(false);
}

// Pays each wave after LastWaveAwarded, but only during a pause, so waves that ran back to back
// are paid together. Further calls in the same pause find nothing left to pay.
void VersusDirector::awardWaveSignal(uint8_t seat) {
    if (seat > 1) return;
    const auto* arena = scene.ArenaScene(seat);
    if (!arena) return;
    auto& s = st.Seats[seat];
    const int64_t wave = arena->WaveNumber();
    if (wave < 1 || !arena->BetweenWaves()) return;
    // Wave numbers are compared as the seat's unsigned 32-bit counter holds them.
    const uint32_t w = static_cast<uint32_t>(std::min<int64_t>(wave, std::numeric_limits<uint32_t>::max()));
    if (s.LastWaveAwarded >= w) return;
    const auto& r = directorRules();
    // The index has 64 bits because w can be the largest 32-bit value, which a 32-bit index could
    // never exceed.
    for (uint64_t i = uint64_t(s.LastWaveAwarded) + 1; i <= w; ++i) {
        const uint32_t award = ProductionVersusWaveSignal(r, static_cast<int64_t>(i));
        s.LifetimeSignal = static_cast<uint32_t>(
            std::min<uint64_t>(uint64_t(s.LifetimeSignal) + award, std::numeric_limits<uint32_t>::max()));
        // Only the spendable Signal is capped here: 205 plus awards of 115 stops at 250, while the
        // lifetime sum takes the full 115.
        s.Signal = static_cast<uint16_t>(std::min<uint32_t>(uint32_t(s.Signal) + award, r.SignalCap));
        // Nothing more can change: skip the rest of a very long gap.
        if (s.LifetimeSignal == std::numeric_limits<uint32_t>::max() && s.Signal == r.SignalCap) break;
    }
    s.LastWaveAwarded = w;
    // The tier follows the lifetime sum, so spending Signal never lowers it.
    s.Tier = static_cast<uint8_t>(ProductionVersusTier(r, s.LifetimeSignal));
    raiseRevision();
}

void VersusDirector::updateZiziduQueue() {
    if (st.Queue.empty()) return;
    const size_t before = st.Queue.size();
    // The predicate does the spawning. The tick test must stand first so that no packet spawns
    // early, and a packet whose spawn returns false stays queued for the next step.
    std::erase_if(st.Queue, [&](const VersusZiziduPacketState& p) {
        return p.FireTick <= st.ControlTick && spawnRushPacket(p);
    });
    if (st.Queue.size() != before) raiseRevision();
}

// True means the packet is finished with, not that it spawned: one with another command or no
// valid target is discarded, as it would otherwise stay in the queue for good.
bool VersusDirector::spawnRushPacket(const VersusZiziduPacketState& packet) {
    if (packet.CommandID != "rush" || packet.TargetArena > 1) return true;
    const auto& r = directorRules();
    auto* arena = scene.ArenaScene(packet.TargetArena);
    if (!arena || !scene.EnemyDefinitionExists(r.RushEnemyID)) return false;
    const size_t routes = arena->RouteCount();
    if (routes == 0) return false;
    // Planned when the packet fires, so its strength follows the target's wave at arrival and not
    // at sending.
    auto plan = versusRushSpawnPlan(packet.PacketID, packet.TargetArena, arena->WaveNumber(), arena->LevelDifficulty(),
                                    routes);
    // All routes are checked before anything is spawned, so a packet never arrives in part.
    for (const size_t route : plan.Routes)
        if (!arena->RouteHasPoints(route)) return false;
    if (!arena->SpawnRush(plan)) return false;
    arena->SetAriaHint("RUSH ZIZIDU", "INJECTED HOSTILES ENTERED THE LANE", 2.5);
    return true;
}

// False covers both nothing new and not sent. PublishedRevision moves only after Send succeeds, so
// a later unforced call tries a failed revision again.
bool VersusDirector::sendSnapshot(bool force) {
    if (!scene.LiveVersusRoot() || !scene.IsHost()) return false;
    if (!scene.Connected() || scene.GuestDisconnected() || scene.FullSyncPending()) return false;
    if (!force && st.PublishedRevision == st.Revision) return false;
    auto [snap, ok] = buildSnapshot();
    if (!ok) return false;
    auto bytes = multiplayer::EncodeVersusDirectorSnapshot(snap);
    if (!bytes) {
        scene.Log("[VS Director] encode snapshot: " + bytes.error().Message());
        return false;
    }
    if (!scene.Send(VersusDirectorSnapshotMessage, 0, std::move(*bytes))) return false;
    st.PublishedRevision = st.Revision;
    return true;
}

bool VersusDirector::handleSnapshot(std::string_view payload) {
    if (!scene.LiveVersusRoot() || scene.IsHost() || !scene.Connected()) return false;
    VersusDirectorSnapshotPayload snap;
    if (auto d = multiplayer::DecodeVersusDirectorSnapshot(payload, snap); !d) {
        scene.Log("[VS Director] rejected snapshot: " + d.error().Message());
        return false;
    }
    if (st.Revision >= snap.Revision) return false;
    return installSnapshot(false, snap);
}

// Force skips only the revision test, letting a snapshot replace a state with a higher revision;
// validation applies either way.
bool VersusDirector::installSnapshot(bool force, const VersusDirectorSnapshotPayload& s) {
    if (!scene.LiveVersusRoot()) return false;
    if (!multiplayer::ValidateVersusDirectorSnapshot(s)) return false;
    if (!force && s.Revision <= st.Revision) return false;
    const int local = scene.LocalPlayerID();
    const bool localSeat = local == 0 || local == 1;
    VersusCommandResultPayload previous;
    // Saved before the seats are overwritten, because announceCommandResult needs the old result
    // to tell whether the new one is news.
    if (localSeat) previous = st.Seats[local].LastResult;
    // Has to run while the old queue is still in place; after the assignment below every packet
    // would look known.
    for (const auto& p : s.Queue) {
        const bool known = std::any_of(st.Queue.begin(), st.Queue.end(),
                                       [&](const VersusZiziduPacketState& q) { return q.PacketID == p.PacketID; });
        if (!known) announcePacketTelegraph(p);
    }
    st.Revision = s.Revision;
    st.ControlTick = s.ControlTick;
    st.NextPacketID = s.NextPacketID;
    st.PublishedRevision = s.Revision;
    st.Seats = s.Seats;
    st.Queue.assign(s.Queue.begin(), s.Queue.end());  // keeps the reserved room
    // The next request must exceed what the host has already seen: with 41 in the snapshot it will
    // be 42. Taking the larger value also protects IDs of requests still on their way.
    if (localSeat) st.LocalRequestID = std::max(st.LocalRequestID, st.Seats[local].LastRequestID);
    // A decided match's clock is the host's: its time reads the same on both ends.
    if (force || scene.ResultSet())
        scene.SetMatchTick(s.ControlTick);
    else if (localSeat)
        announceCommandResult(previous, st.Seats[local].LastResult);
    return true;
}

void VersusDirector::announceCommandResult(const VersusCommandResultPayload& previous,
                                           const VersusCommandResultPayload& current) {
    if (!scene.LiveVersusRoot()) return;
    if (current.RequestID == 0 || current.RequestID <= previous.RequestID) return;
    if (current.Accepted) {
        if (current.CommandID == "fermata") {
            scene.RaiseFermataFlash(0.3);
            scene.PlaySound("aria_fermata");
            scene.SetAriaHint("FERMATA", "LOCAL HOSTILES SUSPENDED", 2.5);
        }
        // An accepted rush shows nothing here, since its packet is announced from the queue.
        return;
    }
    scene.SetAriaHint("COMMAND REJECTED", rejectedText(current.Code), 1.5);
}

// The host calls this on commit and the guest on install, so each end picks its own text by
// comparing the packet's seats with its local arena.
void VersusDirector::announcePacketTelegraph(const VersusZiziduPacketState& packet) {
    if (!scene.LiveVersusRoot()) return;
    const int local = scene.LocalArena();
    if (packet.SourceSeat == local)
        scene.SetAriaHint("RUSH SENT", "ZIZIDU PACKET ARRIVES IN 3.0s", 3.0);
    else if (packet.TargetArena == local)
        scene.SetAriaHint("ZIZIDU WARNING", "RUSH PACKET INBOUND // 3.0s", 3.0);
}

}  // namespace hw::versus::live
