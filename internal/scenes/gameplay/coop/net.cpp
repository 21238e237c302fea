/*
 * Ties the co-op room to the LAN match, as a rules object the session calls and as a pump that
 * exchanges state. On the rules side validate judges a payload, commandsOf turns it into an
 * encounterCommand, and completeEcho adds the identifier of the proposal the host created from it.
 * On the pump side both seats trade presence samples, while the host sends director snapshots that
 * the guest installs over its own runtime. Live snapshots and full syncs both end in
 * installDirector. The session reaches the rules through the raw pointer that installCoopNetRules
 * places, so that call has to come first.
 */
#include <cmath>
#include <string>
#include <vector>

#include "internal/coop/proposals.hpp"
#include "internal/coop/rules.hpp"
#include "internal/coop/switchyard.hpp"
#include "internal/core/log.hpp"
#include "internal/multiplayer/conn.hpp"
#include "internal/multiplayer/message.hpp"

#include "internal/multiplayer/match/canonical.hpp"
#include "internal/multiplayer/payloads.hpp"
#include "internal/multiplayer/wirejson.hpp"
#include "internal/multiplayer/wirerecord.hpp"
#include "internal/replay/action.hpp"
#include "internal/scenes/gameplay/coop/room.hpp"
#include "internal/scenes/gameplay/parts/presentation_controls.hpp"
#include "internal/scenes/gameplay/coop/terminal.hpp"
#include "internal/scenes/gameplay/net/net.hpp"
#include "internal/scenes/gameplay/net/session.hpp"
#include "internal/data/towers.hpp"
#include "internal/scenes/gameplay/aria/aria.hpp"
#include "internal/scenes/gameplay/aria/banner.hpp"
#include "internal/scenes/gameplay/aria/room.hpp"
#include "internal/scenes/gameplay/parts/host_services.hpp"
#include "internal/scenes/gameplay/parts/input_state.hpp"
#include "internal/scenes/gameplay/parts/mode_states.hpp"
#include "internal/scenes/gameplay/parts/shell_state.hpp"
#include "internal/scenes/gameplay/world/world.hpp"

namespace hw::gameplay {

namespace mp = hw::multiplayer;
namespace mm = hw::multiplayer::match;

namespace {

// Declared ahead because installFullSync in the class below calls it, while its body follows the
// class.
bool installDirector(coopRoom room, bool fromFullSync, const coop::directorSnapshot& snap);

// Relies on the replay action numbers from ActionUnison to ActionRouteCancel being one unbroken
// run of co-op types. ActionSpeed is not counted here, so commandsOf names it separately.
bool coopAction(uint8_t type) { return type >= replay::ActionUnison && type <= replay::ActionRouteCancel; }

// The co-op room's part of the LAN match: the shared controls' payloads
// both ways, the host's checks of a guest's, and the identifiers its echo
// fills in so both runtimes hold the same proposals.
class coopNetRules final : public netRules {
public:
    explicit coopNetRules(coopRoom r) : room(r) {}

    // Answers 0 to refuse, 1 to accept and -1 for a type not judged here. Unison, transfers and
    // speeding up share one pattern: with no proposal open the payload must carry identifier 0 and
    // starts one; with one open it must match its kind and identifier and come from a seat that
    // has not accepted. If seat 0 opened proposal 7, seat 1 joins by sending 7, and a 0 from
    // either seat is refused.
    int validate(netRoom s, uint8_t seat, const mp::ActionPayload& a) override {
        // Checked first because the seat is later turned into a mask bit and used as an index into
        // the players.
        if (seat > 1) return 0;
        const coop::coopRuntime& rt = room.runtime();
        const GameState st = room.shell().state;
        const uint8_t bit = coop::seatBit(seat);
        // Depends on the order of GameState: a state numbered below StateVictory counts as in
        // play, and paused is added by name.
        const bool playingOrPaused = st < StateVictory || st == StatePaused;
        const coop::coopProposal& open = rt.Proposal;
        // An expired proposal still has its kind, so until it is cleared it can be neither joined
        // nor replaced by a new one.
        const bool none = open.Kind == coop::coopProposalKind::None;
        // The open proposal of a kind the seat may still accept, by its identifier.
        auto joins = [&](coop::coopProposalKind kind) {
            return open.Kind == kind && !coop::proposalExpired(rt) && open.ID == a.ProposalID &&
                   (open.AcceptedMask & bit) == 0;
        };
        switch (a.Type) {
            case replay::ActionSendWave: return s.canSpawnNextWave() && (rt.WaveReadyMask & bit) == 0;
            case replay::ActionSpeed: {
                if (a.SpeedIndex < 0 || a.SpeedIndex > 4) return 0;
                if (!rt.Active) return 1;
                if (!playingOrPaused) return 0;
                const int64_t current = s.GameSpeedIndex();
                // Slowing down needs no agreement and passes even while a proposal is open; only a
                // higher speed needs both seats. At index 2, a request for 1 passes with
                // identifier 0, a request for 2 is refused, and a request for 3 opens a proposal
                // or must join one whose parameter is 3.
                if (a.SpeedIndex < current) return a.ProposalID == 0;
                if (a.SpeedIndex == current) return 0;
                if (none) return a.ProposalID == 0;
                return joins(coop::coopProposalKind::Speed) && open.Parameter == a.SpeedIndex;
            }
            case replay::ActionResume: return st == StatePaused && (!rt.Active || (rt.PauseReadyMask & bit) == 0);
            case replay::ActionUnison:
                // The tick test is strict: with UnisonUntilTick at 500, tick 499 is refused and
                // tick 500 passes.
                if (!rt.UnisonEnabled || !rt.meterFull() || rt.Tick < rt.UnisonUntilTick) return 0;
                return none ? a.ProposalID == 0 : joins(coop::coopProposalKind::Unison);
            case replay::ActionPing: {
                // For a ping the speed field's low 8 bits carry the context, 1 to 5.
                const int64_t kind = a.SpeedIndex & 0xff;
                if (!playingOrPaused || !mm::finiteNetworkPoint(a.TargetPosX, a.TargetPosY) || kind < 1 || kind > 5)
                    return 0;
                // The point travels in canonical coordinates. It is brought into this scene's
                // frame before the bounds test, the same conversion commandsOf makes when it
                // builds the command.
                const mm::Point at = canonicalFrameOf(s.modes().mp, s.world()).FromCanonical({a.TargetPosX, a.TargetPosY});
                return mm::insideLayout(at, mm::CanonicalScreenW, mm::CanonicalScreenH);
            }
            case replay::ActionCurrencyTransfer:
                if (a.SpeedIndex != coop::TransferAmount) return 0;
                // The creator is the one who pays. Opening a transfer checks the sender's own
                // currency, while accepting checks the creator's again, since it may have been
                // spent in between.
                if (none) return a.ProposalID == 0 && seatCurrency(seat) >= coop::TransferAmount;
                return joins(coop::coopProposalKind::Transfer) && open.Parameter == a.SpeedIndex &&
                       open.Creator <= 1 && seatCurrency(open.Creator) >= a.SpeedIndex;
            case replay::ActionPostgameVote: {
                if (st != StateVictory && st != StateDefeat) return 0;
                // While a connection exists, voting waits until the operation's result is settled,
                // so a vote cannot move the room on before that.
                if (room.modes().mp.conn != nullptr && !coopTerminalSettled(room)) return 0;
                // Choice 2 needs a victory and an authored next operation; choice 1 is open after
                // a defeat as well.
                const bool next = a.SpeedIndex == 2 && st == StateVictory &&
                                  coop::hasAuthoredNextOperation(room.world().levelNum);
                if (a.SpeedIndex != 1 && !next) return 0;
                if (none) return a.ProposalID == 0;
                // Unlike the other proposals, a seat that has accepted may vote again if it
                // changes its choice. With parameter 1 open and accepted by seat 0, that seat may
                // still send 2 under the same identifier, but not 1 a second time.
                return open.Kind == coop::coopProposalKind::Postgame && !coop::proposalExpired(rt) &&
                       open.ID == a.ProposalID && (a.SpeedIndex != open.Parameter || (open.AcceptedMask & bit) == 0);
            }
            case replay::ActionFinishBriefing: return st == StateBriefing && (rt.BriefingReadyMask & bit) == 0;
            case replay::ActionRoutePropose:
            case replay::ActionRouteConfirm:
            case replay::ActionRouteCancel: return validateSwitchyardRouteAction(s, seat, a);
            default: return -1;
        }
    }

    // False means the payload is not a co-op action and nothing was added to out. True means it
    // was taken, even when no command came of it.
    bool commandsOf(netRoom s, const mp::ActionPayload& p, uint8_t seat, std::vector<encounterCommand>& out) override {
        if (!coopAction(p.Type) && p.Type != replay::ActionSpeed) return false;
        encounterCommand c;
        c.seat = seat;
        c.proposal = p.ProposalID;
        switch (p.Type) {
            case replay::ActionSpeed: c.kind = commandKind::speed, c.index = p.SpeedIndex; break;
            case replay::ActionUnison: c.kind = commandKind::coopUnison; break;
            case replay::ActionPing: {
                if (!mm::finiteNetworkPoint(p.TargetPosX, p.TargetPosY)) return true;  // nothing to apply
                const mm::Point at = canonicalFrameOf(s.modes().mp, s.world()).FromCanonical({p.TargetPosX, p.TargetPosY});
                c.kind = commandKind::coopPing, c.index = p.SpeedIndex, c.x = at.x, c.y = at.y;
                // Pings, briefing votes and route actions join no proposal, so an identifier sent
                // with them is dropped.
                c.proposal = 0;
                break;
            }
            case replay::ActionCurrencyTransfer: c.kind = commandKind::coopTransfer, c.index = p.SpeedIndex; break;
            // The vote is the speed field's low 8 bits.
            case replay::ActionPostgameVote: c.kind = commandKind::coopVote, c.index = p.SpeedIndex & 0xff; break;
            case replay::ActionFinishBriefing: c.kind = commandKind::coopBriefing, c.proposal = 0; break;
            default:
                // A type inside the coopAction range without a case of its own lands here and goes
                // out as a route command. The type travels in index, which tells propose, confirm
                // and cancel apart.
                c.kind = commandKind::coopRoute, c.index = p.Type, c.proposal = 0;
                c.route = {p.RouteGate, p.RouteChoice, p.RouteRevision, p.RouteEncounter};
                break;
        }
        out.push_back(std::move(c));
        return true;
    }

    // A guest that created a proposal sent 0: the echo names the one the host made.
    void completeEcho(netRoom /*s*/, mp::ActionPayload& p) override {
        // An identifier already present is kept: the sender was joining a known proposal. For a 0,
        // the host's runtime must have applied the command first, because the identifier is read
        // from the proposal it left pending.
        if (p.ProposalID != 0) return;
        const coop::coopProposal& pending = room.runtime().Proposal;
        coop::coopProposalKind want = coop::coopProposalKind::None;
        bool sameParameter = false;
        switch (p.Type) {
            case replay::ActionSpeed: want = coop::coopProposalKind::Speed, sameParameter = true; break;
            case replay::ActionUnison: want = coop::coopProposalKind::Unison; break;
            case replay::ActionCurrencyTransfer: want = coop::coopProposalKind::Transfer; break;
            case replay::ActionPostgameVote: want = coop::coopProposalKind::Postgame, sameParameter = true; break;
            default: return;
        }
        if (pending.Kind != want || pending.ID == 0) return;
        // Speed and vote proposals must match in value too. If a proposal for speed 3 is pending
        // and the echo is a direct drop to 1, the kinds agree but the parameters do not, so the
        // echo keeps 0 and is not tied to the wrong proposal.
        if (sameParameter && pending.Parameter != p.SpeedIndex) return;
        p.ProposalID = pending.ID;
    }

    // Outside the co-op match it adds nothing and lets the sync go out. Inside it a missing
    // director state refuses the whole sync, as installFullSync on the other side would reject it.
    bool fillFullSync(netRoom s, mp::FullSyncPayload& p) override {
        if (s.modes().mp.matchKind != 0 || room.world().gameMode != ModeCoop) return true;
        auto snap = coop::buildDirectorSnapshot(room.runtime(), room.mission(), s.modes().mp.encounterSerial,
                                                room.shell().prePauseState == StateWaveComplete);
        // Each step hands its failure to the next, so the single test of value covers a snapshot
        // that was not built, marshalled or read back.
        auto bytes = snap ? mp::MarshalCoopDirectorSnapshot(*snap) : Result<std::string>(Fail(Error("no director")));
        auto value = bytes ? mp::readStrictJSON(*bytes, 8, "trailing data") : Result<mp::JSONValue>(Fail(bytes.error()));
        if (!value) {
            log::Print("[MP Host] refused full sync without DUET director state");
            return false;
        }
        p.CoopDirector = mp::RawJSON{std::move(*value)};
        return true;
    }

    // The reason is written before the checks so that each failing return carries it. It is
    // therefore filled on success as well, and only the return value tells the outcome.
    bool installFullSync(netRoom s, const mp::FullSyncPayload& p, std::string& reason) override {
        if (s.modes().mp.matchKind != 0 || room.world().gameMode != ModeCoop) return true;
        reason = "DUET director install failed";
        if (!p.CoopDirector) return false;
        // The embedded JSON is written back to text so that it passes through the same decoder as
        // a live director message.
        mp::JSONWriter w;
        mp::wire::writeRaw(w, p.CoopDirector->value);
        auto snap = mp::DecodeCoopDirectorSnapshot(w.Text());
        if (!snap) return false;
        return installDirector(room, true, *snap);
    }

    // An ended operation whose result is safe with both seats, or whose
    // partner left it: a lost link then takes nobody's result away.
    bool matchDecided(netRoom) override { return coopEncounterDecided(room); }

    // True means the message was consumed, not that it was accepted: the handlers' results are
    // dropped, so a refused director or terminal message is not offered to other code. A Leave is
    // recorded only on the end screens.
    bool takeMessage(netRoom /*s*/, const mp::Message& m) override {
        switch (m.Type) {
            case mp::MsgType::Leave:
                if (room.shell().state == StateVictory || room.shell().state == StateDefeat) {
                    room.network().partnerLeft = true;
                    log::Print(room.modes().mp.isHost ? "[DUET Host] the guest left the ended operation"
                                                      : "[DUET Client] the host left the ended operation");
                }
                return true;
            case mp::MsgType::DuetDirector: (void)handleCoopDirector(room, mp::payloadText(m)); return true;
            case mp::MsgType::DuetTerminal: (void)handleCoopTerminal(room, mp::payloadText(m)); return true;
            case mp::MsgType::DuetTerminalAck:
                (void)handleCoopTerminalAck(room, m.PlayerID, mp::payloadText(m));
                return true;
            default: return false;
        }
    }

private:
    static constexpr int64_t switchyardOperation = 4;

    // A route action of the seat on the Switchyard's operation, as the routing rules judge it now.
    bool validateSwitchyardRouteAction(netRoom s, uint8_t seat, const mp::ActionPayload& a) const {
        const coop::coopRuntime& rt = room.runtime();
        const data::CoopMissionDef* m = room.mission();
        if (m == nullptr || m->ID != switchyardOperation || !rt.Active) return false;
        const coop::routeAction r{a.Type, a.RouteGate, a.RouteChoice, a.RouteRevision, a.RouteEncounter};
        const coop::routeContext ctx{room.shell().state, room.modes().mp.encounterSerial, multiplayerRecoveryPending(s)};
        return coop::validateRouteAction(rt, seat, r, ctx);
    }

    // The active seat's currency is in the world and the other seat's in its players slot. While
    // seats are not active, both seats read the world's one amount.
    int64_t seatCurrency(uint8_t seat) const {
        const multiplayerState& m = room.modes().mp;
        if (!seatsActive(room.modes()) || m.activePlayerID == seat) return room.world().currency;
        return m.players[seat].Currency;
    }

    coopRoom room;
};

// On a refusal the reason stays in lastDirectorRefusal, which handleCoopDirector counts, and the
// shell, tick and briefing are left as they were.
bool installDirector(coopRoom room, bool fromFullSync, const coop::directorSnapshot& snap) {
    coopNetworkState& n = room.network();
    bool pauseResumeWave = false;
    n.lastDirectorRefusal = coop::installDirectorSnapshot(room.runtime(), room.mission(), room.modes().mp.encounterSerial,
                                                          n.directorRecv, fromFullSync, snap, pauseResumeWave);
    if (n.lastDirectorRefusal != coop::directorRefusal::None) return false;
    // The guest runs no tick of its own: its encounter's tick is the host's,
    // which the director's counter follows from the operation's start.
    if (!room.modes().mp.isHost) room.world().replayTick = snap.Tick;
    sceneShellState& sh = room.shell();
    // The snapshot carries one flag for the state to resume into. The host sets it from
    // StateWaveComplete, so whatever else it had paused from arrives as StatePlaying.
    sh.prePauseState = pauseResumeWave ? StateWaveComplete : StatePlaying;
    // The mask is 3 once both seats' bits are set; with 1 or 2 one seat is still reading and the
    // briefing stays up.
    if (sh.state == StateBriefing && room.runtime().BriefingReadyMask == 3) finishBriefingLocal(room.companion());
    // A full sync starts the decision afresh.
    if (fromFullSync) {
        room.runtime().Switchyard.PanelOpen = false;
        room.switchyardDecision() = {};
    }
    return true;
}

// Callers use m.conn without a null test of their own once this holds.
bool duet(coopRoom& room) {
    const multiplayerState& m = room.modes().mp;
    return m.conn != nullptr && m.matchKind == 0 && room.world().gameMode == ModeCoop && room.mission() != nullptr;
}

// Payloads that do not decode share directorRefusals with the refusals counted by their enum
// value.
constexpr size_t directorMalformed = 0;  // the install never refuses with None

// The newest sample waiting on the presence channel, each taken in turn.
void drainCoopPresence(coopRoom& room) {
    multiplayerState& m = room.modes().mp;
    // The seat follows from the role, host 0 and guest 1, not from the PlayerID the message
    // claims.
    const uint8_t sender = m.isHost ? 1 : 0;
    while (std::optional<mp::Message> msg = m.conn->RecvPresence().TryPop())
        (void)installCoopPresence(room, sender, mp::payloadText(*msg));
}

}  // namespace

// Host only; true when a snapshot went out. What was sent is recorded after Send, so a snapshot
// that fails to marshal does not count as the last one.
bool sendCoopDirectorIfNeeded(coopRoom room) {
    multiplayerState& m = room.modes().mp;
    if (!duet(room) || !m.isHost || !m.conn->Connected() || multiplayerRecoveryPending(room.net())) return false;
    coopNetworkState& n = room.network();
    auto snap = coop::buildDirectorSnapshot(room.runtime(), room.mission(), m.encounterSerial,
                                            room.shell().prePauseState == StateWaveComplete);
    if (!snap || !coop::directorSendDue(n.directorSent, n.directorLastSentTick, n.directorLast, *snap)) return false;
    auto bytes = mp::MarshalCoopDirectorSnapshot(*snap);
    if (!bytes) {
        log::Printf("[DUET Host] rejected local director snapshot: %v", bytes.error());
        return false;
    }
    m.conn->Send(mp::Message{mp::MsgType::DuetDirector, 0, std::vector<uint8_t>(bytes->begin(), bytes->end())});
    n.directorSent = true;
    // The tick must be read before the next line moves the snapshot away.
    n.directorLastSentTick = snap->Tick;
    n.directorLast = std::move(*snap);
    return true;
}

bool handleCoopDirector(coopRoom room, std::string_view payload) {
    if (!duet(room) || room.modes().mp.isHost) return false;
    coopNetworkState& n = room.network();
    auto snap = mp::DecodeCoopDirectorSnapshot(payload);
    // Each refusal is logged and counted by its reason.
    if (!snap) {
        n.directorRefusals.note(directorMalformed);
        log::Printf("[DUET Client] rejected director snapshot: %v", snap.error());
        return false;
    }
    if (installDirector(room, false, *snap)) return true;
    n.directorRefusals.note(size_t(n.lastDirectorRefusal));
    log::Printf("[DUET Client] ignored stale director operation=%d encounter=%d tick=%d", int64_t(snap->OperationID),
                snap->EncounterSerial, snap->Tick);
    return false;
}

bool installCoopPresence(coopRoom room, uint8_t senderSeat, std::string_view payload) {
    coopNetworkState& n = room.network();
    const sceneModeStates& md = room.modes();
    // Stays at Seat when the match is not running or is recovering, so such a sample is counted
    // under that reason.
    coop::presenceRefusal why = coop::presenceRefusal::Seat;
    if (duet(room) && !multiplayerRecoveryPending(room.net()))
        why = coop::installPresence(n.remotePresence, md.localPlayerID, senderSeat, md.mp.encounterSerial, payload,
                                    room.runtime().ControlTick);
    if (why == coop::presenceRefusal::None) return true;
    n.presenceRefusals.note(size_t(why));
    log::Print("[DUET] ignored invalid or stale partner presence");
    return false;
}

// The seat check comes before 1 - localPlayerID, which gives the partner only for 0 and 1.
std::optional<coopPartnerPresence> activeRemoteCoopPresence(coopRoom room) {
    const sceneModeStates& md = room.modes();
    if (room.world().gameMode != ModeCoop || !coop::validSeat(md.localPlayerID)) return std::nullopt;
    const coopNetworkState& n = room.network();
    auto o = coop::presenceOpacity(n.remotePresence, md.mp.encounterSerial, room.runtime().ControlTick);
    if (!o) return std::nullopt;
    return coopPartnerPresence{n.remotePresence.Sample, uint8_t(1 - md.localPlayerID), *o};
}

namespace {

constexpr double presenceMinX = 300, presenceMaxX = 1900, presenceMinY = 70, presenceMaxY = 1060;

// This seat's sample at the pointer (reference pixels): its selected tower,
// and unless a modal holds the pointer the cursor on the battlefield with the
// tower type it would place there. Empty on the end screen and the briefing.
mp::CoopPresencePayload localCoopPresenceSample(coopRoom& room, std::optional<std::pair<double, double>> pointer) {
    // Each early return sends what is filled so far: the caller still marshals a sample that holds
    // just the encounter serial, or a selection without a cursor.
    mp::CoopPresencePayload p;
    const sceneModeStates& md = room.modes();
    p.EncounterSerial = md.mp.encounterSerial;
    const GameState st = room.shell().state;
    if (st == StateVictory || st == StateDefeat || st == StateBriefing) return p;
    const selectionState& sel = room.inputView().sel;
    if (const Tower* t = sel.placed.get(); t != nullptr && t->ID != 0 && coop::validSeat(md.localPlayerID) &&
                                            t->OwnerID == md.localPlayerID)
        p.SelectedTowerID = t->ID;
    if (!pointer || gameplayModalFocusOpen(ariaRoomView(room.companion()))) return p;
    const mm::Point at = canonicalFrameOf(md.mp, room.world()).ToCanonical({pointer->first, pointer->second});
    // The limits are canonical and inclusive: x = 300 shows a cursor, x = 299 leaves it off. The
    // finite test comes first, since a NaN would pass all four comparisons.
    if (!std::isfinite(at.x) || !std::isfinite(at.y) || at.x < presenceMinX || at.x > presenceMaxX ||
        at.y < presenceMinY || at.y > presenceMaxY)
        return p;
    p.CursorActive = true, p.CursorX = at.x, p.CursorY = at.y;
    // A press over an enemy would select it, not build: no intent there.
    presentationControls* controls = room.host().controls;
    if (controls != nullptr && controls->SelectableEnemyAt(room.view(), pointer->first, pointer->second) != nullptr) return p;
    if (!sel.showingUpgradeUI && !sel.tower.empty())
        if (const data::TowerDef* d = data::GetTower(sel.tower)) p.TowerDefID = d->ID;
    return p;
}

// Ten samples a second on the presence channel, paused or not.
void updateCoopPresence(coopRoom& room) {
    multiplayerState& m = room.modes().mp;
    if (!m.conn->Connected() || multiplayerRecoveryPending(room.net())) return;
    coopNetworkState& n = room.network();
    if (!coop::presenceDue(room.runtime().ControlTick, n.presenceNextSendTick)) return;
    std::optional<std::pair<double, double>> pointer;
    // Without an input view the pointer stays empty, and the sample can still carry the selected
    // tower.
    if (InputView* in = room.host().input) pointer = in->PointerPosition();
    const mp::CoopPresencePayload p = localCoopPresenceSample(room, pointer);
    const uint64_t seq = coop::nextPresenceSequence(n.presenceSequence);
    auto bytes = mp::MarshalCoopPresence(p.EncounterSerial, seq, p.CursorActive, p.TowerDefID, p.SelectedTowerID,
                                         p.CursorX, p.CursorY);
    if (!bytes) {
        log::Printf("[DUET] rejected local presence sample: %v", bytes.error());
        return;
    }
    m.conn->SendPresence(mp::Message{mp::MsgType::DuetPresence, uint8_t(room.modes().localPlayerID),
                                     std::vector<uint8_t>(bytes->begin(), bytes->end())});
}

}  // namespace

// Presence runs before the terminal step, so cursors keep moving while the host's result holds
// back the director.
void pumpCoopNetwork(coopRoom room) {
    if (!duet(room)) return;
    updateCoopPresence(room);
    drainCoopPresence(room);
    // No director snapshot goes out while the host cannot build its result.
    if (!pumpCoopTerminal(room)) return;
    (void)sendCoopDirectorIfNeeded(room);
}

// Can be called repeatedly: the rules object is made once, owned by the room's slot and reused,
// while the session holds a bare pointer to it.
void installCoopNetRules(coopRoom room) {
    multiplayerState& m = room.modes().mp;
    std::shared_ptr<netRules>& mine = room.netRulesSlot();
    const bool wanted = room.world().gameMode == ModeCoop && room.mission() != nullptr && m.conn != nullptr;
    if (!wanted) {
        // Cleared only if the session still points at this object, so rules installed by another
        // mode are left in place.
        if (mine && m.session && m.session->rules == mine.get()) m.session->rules = nullptr;
        return;
    }
    if (!mine) mine = std::make_shared<coopNetRules>(room);
    if (!m.session) m.session = std::make_shared<netSession>();
    m.session->rules = mine.get();
}

}  // namespace hw::gameplay
