#include "internal/versus/bot/guest.hpp"

#include "internal/core/format.hpp"
#include "internal/core/log.hpp"
#include "internal/versus/dualstate.hpp"

namespace hw::versus {

namespace {

constexpr uint64_t livenessMS = 100;

std::string_view text(const multiplayer::Message& m) {
    return {reinterpret_cast<const char*>(m.Payload.data()), m.Payload.size()};
}

}  // namespace

versusBotGuest::versusBotGuest(multiplayer::Conn& l, versusBot b, std::function<bool(bool)> r)
    : link(l), bot(std::move(b)), reconnect(std::move(r)) {}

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
    for (;;) {
        // Control messages first, every one that waits.
        while (auto m = link.Recv().TryPop())
            if (!consumeGuestControl(*m)) return false;
        auto* states = link.RecvState();
        auto s = states ? states->TryPop() : std::nullopt;
        if (!s) break;
        if (!consumeGuestState(*s)) return false;
    }
    if (!livenessStarted || nowMS - lastLivenessMS >= livenessMS) {
        livenessStarted = true;
        lastLivenessMS = nowMS;
        if (!link.Connected() && !reconnectGuest(false)) return false;
    }
    return !closed;
}

bool versusBotGuest::reconnectGuest(bool force) {
    if (closed) return false;
    if (!force && link.Connected()) return true;
    log::Print("[VS Bot] loopback guest disconnected; reconnecting through multiplayer client");
    pendingActionProposalID = 0;
    unconvergedSinceTick.reset();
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
            if (auto r = bot.replica.applyActionEcho(uint8_t(m.Type), m.PlayerID, text(m)); !r) return fail(r.error());
            if (m.PlayerID == 1 && pendingActionProposalID != 0) {
                auto a = multiplayer::DecodePayload<multiplayer::ActionPayload>(text(m));
                if (a && a->ProposalID == pendingActionProposalID) pendingActionProposalID = 0;
            }
            return true;
        }
        case MsgType::Ping: return send(MsgType::Pong, {});
        case MsgType::Pong: return true;
        case MsgType::VersusDirector: {
            multiplayer::VersusDirectorSnapshotPayload s;
            if (auto r = multiplayer::DecodeVersusDirectorSnapshot(text(m), s); !r)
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
    const bool had = rep.hasState;
    const uint32_t previous = rep.header.FrameNumber;
    if (auto r = rep.decodeStateFrame(dual->arena1, b); !r) return fail(r.error());
    if (a.FrameNumber != b.FrameNumber)
        return fail(Errorf("dual arena frame mismatch: %d != %d", a.FrameNumber, b.FrameNumber));
    const bool fresh = !had || stateFrameAfter(b.FrameNumber, previous);
    auto converged = rep.liveTowerProjectionConverged();
    if (!converged) return fail(converged.error());
    if (!fresh) return true;
    const uint64_t tick = uint64_t(b.FrameNumber) * 3;

    // An echo the host never sends must not stop the bot for good.
    if (pendingActionProposalID != 0 && tick >= pendingSinceTick + stallTicks) {
        log::Printf("[VS Bot] gave up waiting for the echo of proposal %d", pendingActionProposalID);
        pendingActionProposalID = 0;
    }
    if (!*converged) {
        if (!unconvergedSinceTick) unconvergedSinceTick = tick;
        if (tick >= *unconvergedSinceTick + stallTicks) {
            log::Print("[VS Bot] live towers stayed apart from the replica; reconnecting for a full sync");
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

}  // namespace hw::versus
