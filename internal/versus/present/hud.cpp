/*
 * Decides what the director HUD says and which commands a press or key may ask for. Facts about
 * the match and the latest snapshot go into a state per command, an enabled flag with its text,
 * and the input functions then use that flag to decide whether to call the request callback. Times
 * are ticks at 60 per second. The functions hold no state, so the caller must pass the same
 * current tick to the button states and the status line for them to agree.
 */
#include "internal/versus/present/hud.hpp"


#include <algorithm>

#include "internal/core/format.hpp"
#include <cctype>

#include "internal/arena/arena.hpp"

namespace hw::versus::present {

namespace {

using multiplayer::VersusDirectorSnapshotPayload;
using multiplayer::VersusZiziduPacketPayload;

// The text is the reason for refusal, shown in place of READY.
versusDirectorCommandHUDState off(std::string text) { return {false, std::move(text)}; }

std::string upper(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = char(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

std::string versusDirectorCooldownText(uint64_t readyTick, uint64_t now) {
    // The comparison guards the unsigned subtraction, which would wrap once the ready tick has
    // passed. Rounding up makes 61 ticks read as 2s and a single tick as 1s.
    const uint64_t left = readyTick > now ? readyTick - now : 0;
    return Sprintf("COOLDOWN %ds", (left + 59) / 60);
}

versusDirectorCommandHUDState versusDirectorCommandHUDStateFor(const versusDirectorHUDFacts& f,
                                                                std::string_view command,
                                                                const VersusDirectorSnapshotPayload& snap,
                                                                const ProductionVersusDirectorRules& rules) {
    // The seat must be checked before it indexes the snapshot's seats below. The order also ranks
    // the reasons: a seat that is reconnecting after the result reads RECONNECTING.
    if (!arena::ValidArenaID(f.seat)) return off("OFFLINE");
    if (f.recovering) return off("RECONNECTING");
    if (f.complete) return off("MATCH COMPLETE");
    const auto& seat = snap.Seats[f.seat];
    if (command == "rush") {
        // The first failing check supplies the text, so a command that is both cooling down and
        // too expensive shows its cooldown.
        if (f.opponentWave <= 0) return off("AWAIT OPPONENT WAVE");
        if (f.now < seat.RushReadyTick) return off(versusDirectorCooldownText(seat.RushReadyTick, f.now));
        if (seat.Signal < rules.RushCost) return off("NEED SIGNAL");
        if (snap.Queue.size() >= rules.MaxQueuedPackets) return off("QUEUE FULL");
        const auto own = std::count_if(snap.Queue.begin(), snap.Queue.end(),
                                       [&](const VersusZiziduPacketPayload& p) { return p.SourceSeat == f.seat; });
        // The shared limit was tested first, so this text appears while the queue still has room
        // but this seat has used up its share.
        if (own >= rules.MaxQueuedPacketsPerSeat) return off("YOUR QUEUE FULL");
        return {true, "READY"};
    }
    if (command == "fermata") {
        if (f.localEnemies <= 0) return off("NO LOCAL HOSTILES");
        if (f.now < seat.FermataReadyTick) return off(versusDirectorCooldownText(seat.FermataReadyTick, f.now));
        if (seat.Signal < rules.FermataCost) return off("NEED SIGNAL");
        return {true, "READY"};
    }
    return off("UNAVAILABLE");
}

std::string versusDirectorTierText(const multiplayer::VersusSeatDirectorPayload& s,
                                   const ProductionVersusDirectorRules& rules) {
    if (s.Tier == 1) return Sprintf("TIER 1 // %d/%d EARNED", s.LifetimeSignal, rules.TierTwoLifetimeSignal);
    if (s.Tier == 2) return Sprintf("TIER 2 // %d/%d EARNED", s.LifetimeSignal, rules.TierThreeLifetimeSignal);
    return Sprintf("TIER %d // MAX", s.Tier);
}

std::string_view versusDirectorResultLabel(std::string_view code) {
    if (code == "accepted") return "ACCEPTED";
    if (code == "cooldown") return "COOLDOWN";
    if (code == "no_signal") return "NO SIGNAL";
    if (code == "queue_full") return "QUEUE FULL";
    if (code == "unavailable") return "UNAVAILABLE";
    return "REJECTED";
}

std::string versusDirectorPacketCountdown(const VersusZiziduPacketPayload& p, uint64_t now) {
    // Packets stay queued past their fire tick while they wait. Returning here also keeps the
    // unsigned subtraction below from wrapping; 150 ticks left would read as 2.5s.
    if (now >= p.FireTick) return "RUSH WAITING FOR LANE";
    return Sprintf("RUSH %.1fs", double(p.FireTick - now) / 60);
}

std::string versusDirectorQueueStatus(ArenaID seat, uint64_t now, const VersusDirectorSnapshotPayload& snap,
                                      const ProductionVersusDirectorRules& rules) {
    std::string out = Sprintf("DIRECTOR // QUEUE %d/%d", snap.Queue.size(), rules.MaxQueuedPackets);
    const VersusZiziduPacketPayload *in = nullptr, *outgoing = nullptr;
    for (const auto& p : snap.Queue) {
        // Keeps the packet that fires first in each direction, since the queue need not be sorted
        // by fire tick. On equal ticks the one found first stays.
        if (p.TargetArena == seat && (in == nullptr || p.FireTick < in->FireTick)) in = &p;
        if (p.SourceSeat == seat && (outgoing == nullptr || p.FireTick < outgoing->FireTick)) outgoing = &p;
    }
    if (in != nullptr) out += " // IN " + versusDirectorPacketCountdown(*in, now);
    if (outgoing != nullptr) out += " // OUT " + versusDirectorPacketCountdown(*outgoing, now);
    if (in == nullptr && outgoing == nullptr) {
        // The loop merely compares the seat, but here it is an index, so an invalid one gets no
        // last result and reads CHANNEL CLEAR.
        const auto* last = arena::ValidArenaID(seat) ? &snap.Seats[seat].LastResult : nullptr;
        // A request id of 0 means that no result has been recorded yet.
        if (last != nullptr && last->RequestID != 0)
            out += " // LAST " + upper(last->CommandID) + " // " + std::string(versusDirectorResultLabel(last->Code));
        else out += " // CHANNEL CLEAR";
    }
    return out;
}

uint64_t versusDirectorNow(uint64_t matchTicks, const VersusDirectorSnapshotPayload& snap) {
    // The snapshot can be ahead of the local match ticks: with 40 ticks and a control tick of 90
    // the HUD counts from 90.
    return std::max(matchTicks, snap.ControlTick);
}

bool activateVersusDirectorHUDAt(const versusDirectorCommandHUDState& rush, const versusDirectorCommandHUDState& fermata,
                                 double x, double y, const versusDirectorHUDLayout& l,
                                 const versusCommandRequest& request) {
    if (!Contains(l.Panel, x, y)) return false;
    if (Contains(l.RushButton, x, y)) {
        // A disabled button still takes the press, so it does not reach what lies under the panel.
        // The request's answer is ignored here, unlike in the key path.
        if (rush.Enabled) request("rush");
    } else if (Contains(l.FermataButton, x, y) && fermata.Enabled) {
        request("fermata");
    }
    return true;
}

void versusDirectorKeyRequests(bool rushPressed, bool fermataPressed, const versusDirectorCommandHUDState& rush,
                               const versusDirectorCommandHUDState& fermata, const versusCommandRequest& request) {
    // Stays false when rush is disabled or its request is refused, and both leave fermata its
    // turn.
    bool rushed = false;
    if (rushPressed && rush.Enabled) rushed = request("rush");
    if (!rushed && fermataPressed && fermata.Enabled) request("fermata");
}

std::string versusDirectorCostLine(uint16_t cost, std::string_view binding, bool phone) {
    return Sprintf("%d SIG // %s", cost, phone || binding.empty() ? std::string_view("TAP") : binding);
}

}  // namespace hw::versus::present
