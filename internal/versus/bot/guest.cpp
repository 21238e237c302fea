/*
 * Plays the bot's seat of a versus match from the messages on its link. Action echoes and director
 * snapshots change the bot's replica, and a live frame lets the bot act only once that replica
 * agrees with the towers the frame shows. The outstanding proposal, the unconverged mark and the
 * unconfirmed acknowledgement are shared by the handlers and dropped together on a reconnection.
 * Recovery then runs in a fixed order: full sync, acknowledgement, ready, commit. A broken rule
 * goes through fail, which closes the guest for good.
 */
#include "internal/versus/bot/guest.hpp"

#include "internal/core/format.hpp"
#include "internal/core/log.hpp"
#include "internal/multiplayer/contenthash.hpp"
#include "internal/multiplayer/lobby.hpp"
#include "internal/multiplayer/match/fullsync.hpp"
#include "internal/multiplayer/profile.hpp"
#include "internal/multiplayer/wirerecord.hpp"
#include "internal/versus/dualstate.hpp"
#include "internal/versus/live/arena_wire.hpp"

namespace hw::versus {

namespace {

constexpr uint64_t livenessMS = 100;

std::string_view guestText(const multiplayer::Message& m) {
    return {reinterpret_cast<const char*>(m.Payload.data()), m.Payload.size()};
}

}  // namespace

versusBotGuest::versusBotGuest(multiplayer::Conn& l, versusBot b, std::function<bool(bool)> r,
                               multiplayer::GameStartPayload g, std::function<bool()> h)
    : link(l), bot(std::move(b)), reconnect(std::move(r)), hostConnected(std::move(h)), gameStart(std::move(g)) {}

bool versusBotGuest::fail(Error e) {
    if (!lastError) lastError = std::move(e);
    closed = true;
    return false;
}

bool versusBotGuest::send(multiplayer::MsgType type, std::string_view payload) {
    multiplayer::Message m{type, 1, std::vector<uint8_t>(payload.begin(), payload.end())};
    link.Send(m);
    return true;
}

bool versusBotGuest::pump(uint64_t nowMS) {
    if (closed) return false;
    // One state frame per round: control messages that came in while a frame was being handled,
    // such as an echo, are applied before the next frame is judged.
    for (;;) {
        // Control messages first, every one that waits.
        while (auto m = link.Recv().TryPop())
            if (!consumeGuestControl(*m)) return false;
        auto* states = link.RecvState();
        auto s = states ? states->TryPop() : std::nullopt;
        if (!s) break;
        if (!consumeGuestState(*s)) return false;
    }
    // The flag makes the first call check the link whatever the clock reads. After a check at 0, a
    // call at 60 skips it and one at 100 checks again.
    if (!livenessStarted || nowMS - lastLivenessMS >= livenessMS) {
        livenessStarted = true;
        lastLivenessMS = nowMS;
        if (!linkUp() && !reconnectGuest(false)) return false;
    }
    return !closed;
}

bool versusBotGuest::reconnectGuest(bool force) {
    if (closed) return false;
    if (!force && linkUp()) return true;
    log::Print("[VS Bot] loopback guest disconnected; reconnecting through multiplayer client");
    // What waited on the old link is dropped: neither an echo nor a ready for it is expected on
    // the new one, and the convergence wait starts afresh.
    pendingActionProposalID = 0;
    unconvergedSinceTick.reset();
    pendingFullSyncAck.reset();
    // A guest built without a reconnect function fails here as well; an empty std::function must
    // not be called.
    if (!reconnect || !reconnect(force)) return fail(Error("versus bot: loopback guest could not reconnect"));
    ++reconnectCount;
    log::Print("[VS Bot] loopback guest socket resumed; awaiting authoritative full sync");
    return true;
}

bool versusBotGuest::consumeGuestControl(const multiplayer::Message& m) {
    using multiplayer::MsgType;
    switch (m.Type) {
        case MsgType::Leave: return fail(Error("versus bot: loopback host ended the session"));
        case MsgType::Action: {
            // Echoes go to the replica whoever sent them; only the bot's own, matched by proposal
            // ID, frees it to propose again. A late echo of a proposal already given up still
            // reaches the replica but leaves the current wait alone.
            if (auto r = bot.replica.applyActionEcho(uint8_t(m.Type), m.PlayerID, guestText(m)); !r) return fail(r.error());
            if (m.PlayerID == 1 && pendingActionProposalID != 0) {
                auto a = multiplayer::DecodePayload<multiplayer::ActionPayload>(guestText(m));
                if (a && a->ProposalID == pendingActionProposalID) pendingActionProposalID = 0;
            }
            return true;
        }
        case MsgType::Ping: return send(MsgType::Pong, {});
        case MsgType::Pong: return true;
        case MsgType::FullSync: return consumeGuestFullSync(m);
        case MsgType::FullSyncReady: return consumeGuestFullSyncReady(m);
        case MsgType::VersusDirector: {
            multiplayer::VersusDirectorSnapshotPayload s;
            if (auto r = multiplayer::DecodeVersusDirectorSnapshot(guestText(m), s); !r)
                return fail(Errorf("versus bot: director projection: %w", r.error()));
            if (auto r = bot.replica.applyDirectorSnapshot(s); !r)
                return fail(Errorf("versus bot: director projection: %w", r.error()));
            return true;
        }
        default: return fail(Errorf("versus bot: unexpected guest control message %d", uint8_t(m.Type)));
    }
}

bool versusBotGuest::consumeGuestState(const multiplayer::Message& m) {
    auto dual = decodeVersusDualState(m.Payload);
    if (!dual) return fail(Errorf("versus bot: live state is not a valid dual arena frame: %w", dual.error()));
    if (opponentReplica.decomp.empty()) opponentReplica = newVersusBotReplica();
    multiplayer::FrameHeader a, b;
    if (auto r = opponentReplica.decodeStateFrame(dual->arena0, a); !r)
        return fail(Errorf("versus bot: invalid arena 0 live state: %w", r.error()));
    const auto& vis = opponentReplica.towerVisuals;
    for (size_t i = 0; i < vis.size(); ++i)
        for (size_t j = 0; j < i; ++j)
            if (vis[i].TowerID == vis[j].TowerID)
                return fail(Errorf("versus bot: arena 0 live state repeats tower %d", vis[i].TowerID));

    auto& rep = bot.replica;
    // Read before the new frame is decoded. This function moves the header only for a fresh,
    // converged frame, so an unconverged one never becomes the mark that later frames are measured
    // against.
    const bool had = rep.hasState;
    const uint32_t previous = rep.header.FrameNumber;
    if (auto r = rep.decodeStateFrame(dual->arena1, b); !r) return fail(r.error());
    if (a.FrameNumber != b.FrameNumber)
        return fail(Errorf("dual arena frame mismatch: %d != %d", a.FrameNumber, b.FrameNumber));
    const bool fresh = !had || stateFrameAfter(b.FrameNumber, previous);
    auto converged = rep.liveTowerProjectionConverged();
    if (!converged) return fail(converged.error());
    if (!fresh) return true;
    // A frame stands for three ticks; widening first keeps the product from overflowing 32 bits.
    // The 120 stall ticks are thus 40 frames: a proposal sent on frame 100, tick 300, is given up
    // at frame 140, tick 420.
    const uint64_t tick = uint64_t(b.FrameNumber) * 3;

    // An echo the host never sends must not stop the bot for good.
    if (pendingActionProposalID != 0 && tick >= pendingSinceTick + stallTicks) {
        log::Printf("[VS Bot] gave up waiting for the echo of proposal %d", pendingActionProposalID);
        pendingActionProposalID = 0;
    }
    // The first unconverged frame sets the mark and later ones measure from it; a short gap just
    // makes the bot sit out those frames.
    if (!*converged) {
        if (!unconvergedSinceTick) unconvergedSinceTick = tick;
        if (tick >= *unconvergedSinceTick + stallTicks) {
            log::Print("[VS Bot] live towers stayed apart from the replica; reconnecting for a full sync");
            // Forced, because the link itself may look up, and an unforced call would then return
            // without dialling.
            return reconnectGuest(true);
        }
        return true;
    }
    unconvergedSinceTick.reset();
    rep.header = b;
    rep.hasState = true;

    uint64_t requestID = 0;
    std::string_view command;
    if (bot.commandForLatestFrame(requestID, command)) {
        auto payload = multiplayer::EncodeVersusCommandRequest(requestID, command);
        if (!payload) return fail(Errorf("versus bot: encode director command: %w", payload.error()));
        return send(multiplayer::MsgType::VersusCommand, *payload);
    }
    if (pendingActionProposalID != 0) return true;
    multiplayer::ActionPayload action;
    if (!bot.proposalForLatestFrame(action)) return true;
    // Zero means nothing is pending, so the counter wraps from its maximum to 1 and never hands
    // out 0.
    nextActionProposalID = nextActionProposalID == UINT64_MAX ? 1 : nextActionProposalID + 1;
    action.ProposalID = nextActionProposalID;
    pendingActionProposalID = nextActionProposalID;
    pendingSinceTick = tick;
    auto payload = multiplayer::EncodePayload(action);
    if (!payload) return fail(Errorf("versus bot: encode proposal: %w", payload.error()));
    if (payload->size() > versusBotMaxActionBytes)
        return fail(Errorf("versus bot: encode proposal: %w", Errorf("payload exceeds %d bytes", versusBotMaxActionBytes)));
    return send(multiplayer::MsgType::Action, *payload);
}

// Checks the whole transfer first, then installs it and acknowledges. The two arenas are built in
// scratch replicas, so a refusal during the checks leaves the bot's replica as it was.
bool versusBotGuest::consumeGuestFullSync(const multiplayer::Message& m) {
    auto p = multiplayer::match::decodeSealedFullSync(guestText(m));
    if (!p) return fail(Errorf("versus bot: decode reconnect full sync: %w", p.error()));
    const auto& g = p->Start;
    // The link may not implement the interface, in which case the cast gives null; the condition
    // tests that before it asks for the session epoch.
    auto* epocher = dynamic_cast<multiplayer::SessionEpocher*>(&link);
    if (g.ProtocolVersion != uint32_t(multiplayer::ProtocolVersion) || g.ContentHash != multiplayer::ContentTableHash() ||
        g.Seed != gameStart.Seed || g.LevelID != gameStart.LevelID || g.HostID != 0 || g.MatchKind != 1 ||
        g.MapMode != "versus" || g.Difficulty != 0 ||
        !multiplayer::ValidateVersusLobbyContract(g.Versus, multiplayer::LocalVersusLobbyContract()) ||
        p->TransferID == 0 || p->ResumeEpoch == 0 || p->StateFrame == 0 || epocher == nullptr ||
        p->ResumeEpoch != epocher->SessionEpoch() || p->SeatID != 1)
        return fail(Error("versus bot: reconnect full sync changed the authenticated match contract"));
    for (int seat = 0; seat < 2; ++seat) {
        auto now = multiplayer::SanitizeProfileSnapshot(g.Profiles[seat]);
        if (!now) return fail(Errorf("versus bot: reconnect profile %d is malformed: %w", seat, now.error()));
        auto then = multiplayer::SanitizeProfileSnapshot(gameStart.Profiles[seat]);
        if (!then || !(*now == *then)) return fail(Error("profile changed across reconnect"));
    }
    multiplayer::VersusDirectorSnapshotPayload director;
    // Order matters: the size test must come before arenas 0 and 1 are indexed, and the presence
    // test before the director is read below.
    bool structured = !p->CoopDirector && p->VersusDirector && p->VersusArenas.size() == 2 &&
                      versusLegacyFullSyncProjectionEmpty(*p) && p->VersusArenas[0].ArenaID == 0 &&
                      p->VersusArenas[1].ArenaID == 1;
    if (structured) {
        // The transfer carries the director as a raw JSON value. Writing it out as text lets the
        // decoder for live director snapshots check it too.
        multiplayer::JSONWriter w;
        multiplayer::wire::writeRaw(w, p->VersusDirector->value);
        structured = bool(multiplayer::DecodeVersusDirectorSnapshot(w.Text(), director));
    }
    if (!structured) return fail(Error("versus bot: reconnect full sync arena structure is malformed"));
    auto dual = decodeVersusDualState(p->StateData);
    if (!dual) return fail(Errorf("versus bot: reconnect dual state: %w", dual.error()));

    std::array<versusBotReplica, 2> fresh{newVersusBotReplica(), newVersusBotReplica()};
    for (int arena = 0; arena < 2; ++arena) {
        auto applied = fresh[arena].applyStateFrame(arena == 0 ? dual->arena0 : dual->arena1);
        if (!applied) return fail(Errorf("versus bot: reconnect full sync state: %w", applied.error()));
        // A decode that succeeds but applies nothing is refused as well, and each arena must stand
        // at exactly the frame the transfer names.
        if (!*applied || fresh[arena].header.FrameNumber != p->StateFrame)
            return fail(Errorf("versus bot: reconnect full sync state: %w",
                               Errorf("arena %d state frame does not match transfer %d", arena, p->StateFrame)));
        const auto& block = p->VersusArenas[arena];
        const std::span<const multiplayer::TowerSync> towers =
            block.Towers ? std::span<const multiplayer::TowerSync>(*block.Towers) : std::span<const multiplayer::TowerSync>();
        if (auto v = validateProductionVersusArenaWire(fresh[arena].towerVisuals, uint8_t(arena), block.NextTowerID,
                                                       towers, block.Undo);
            !v)
            return fail(Errorf("versus bot: reconnect arena %d structure: %w", arena, v.error()));
    }
    // Transfer IDs must rise. The installed ID starts at 0, so transfer 1 passes once and is stale
    // the second time.
    if (p->TransferID <= installedFullSyncTransfer)
        return fail(Errorf("versus bot: stale reconnect full sync transfer %d", p->TransferID));
    auto& rep = bot.replica;
    if (rep.hasState && !stateFrameAfter(p->StateFrame, rep.header.FrameNumber))
        return fail(Errorf("versus bot: reconnect full sync state frame %d was not fresh", p->StateFrame));
    // Arena 0 was needed only for the checks; the opponent's replica is refreshed by the next live
    // frame.
    versusBotReplica next = std::move(fresh[1]);
    const auto& arena1 = p->VersusArenas[1];
    // Ownership, position and targeting are filled in from these records. The last field is true
    // except for a sentinel that is still aiming.
    if (arena1.Towers)
        for (const auto& t : *arena1.Towers)
            next.towers[t.ID] = {t.ID,          t.OwnerID,         t.DefID,          t.PosX,
                                 t.PosY,        uint8_t(t.Level & 0xFF), t.TargetingMode, t.TargetFilter,
                                 t.SentinelFacing, t.DefID == "sentinel" ? !t.SentinelAiming : true};
    next.nextTowerID = arena1.NextTowerID;
    next.director = director;
    next.hasDirector = true;
    rep = std::move(next);
    pendingActionProposalID = 0;
    // Request IDs must not fall back below the last one the director holds for seat 1: with a
    // local 4 and a last ID of 9 the counter becomes 9.
    bot.nextCommandRequestID = std::max(bot.nextCommandRequestID, director.Seats[1].LastRequestID);
    const auto ack = multiplayer::match::fullSyncAckOf(*p);
    auto json = multiplayer::EncodePayload(ack);
    if (!json || json->size() > 1024)
        return fail(Errorf("versus bot: encode reconnect full sync acknowledgement: %w",
                           json ? Errorf("payload exceeds %d bytes", 1024) : json.error()));
    installedFullSyncTransfer = p->TransferID;
    pendingFullSyncAck = ack;
    return send(multiplayer::MsgType::FullSyncAck, *json);
}

// Last step of the recovery. The commit is asked for only when the ready equals the stored
// acknowledgement, so an unasked, altered or second ready ends the link.
bool versusBotGuest::consumeGuestFullSyncReady(const multiplayer::Message& m) {
    auto ready = multiplayer::DecodePayload<multiplayer::FullSyncAckPayload>(guestText(m));
    if (!ready) return fail(Errorf("versus bot: decode reconnect ready: %w", ready.error()));
    auto* committer = dynamic_cast<multiplayer::FullSyncCommitter*>(&link);
    if (!pendingFullSyncAck || !(*pendingFullSyncAck == *ready) || committer == nullptr ||
        !committer->CommitFullSync(ready->ResumeEpoch))
        return fail(Error("versus bot: reconnect ready did not match the installed snapshot"));
    pendingFullSyncAck.reset();
    log::Printf("[VS Bot] loopback reconnect committed: transfer=%d frame=%d", ready->TransferID, ready->StateFrame);
    return true;
}

}  // namespace hw::versus
