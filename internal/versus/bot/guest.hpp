#pragma once

// The bot's guest loop as one pump step: it drains the host's control
// messages (echoes, pings, director snapshots), then the state frames, feeds
// them to the replicas, and after each fresh, converged frame sends at most
// one director command or action. The production connection runs it on a
// task of its own over the loopback LAN guest; a test runs it in its own
// thread against a scripted host.

#include <functional>
#include <optional>

#include "internal/multiplayer/conn.hpp"
#include "internal/multiplayer/payloads.hpp"
#include "internal/versus/bot/bot.hpp"

namespace hw::versus {

class versusBotGuest {
public:
    // reconnect(force) re-dials the guest; true once the socket is back. A
    // reconnect full sync must repeat the game start of the handshake.
    // hostConnected, where given, is the host end's own view of the link: a
    // link that either end reports down is reconnected.
    versusBotGuest(multiplayer::Conn& link, versusBot bot, std::function<bool(bool force)> reconnect = {},
                   multiplayer::GameStartPayload gameStart = {}, std::function<bool()> hostConnected = {});

    // One step at the given tick of the liveness clock (milliseconds).
    // False once the link has failed for good; the first error is kept.
    bool pump(uint64_t nowMS);

    const std::optional<Error>& LastError() const { return lastError; }
    versusBot& Bot() { return bot; }
    const versusBotReplica& OpponentReplica() const { return opponentReplica; }
    uint64_t PendingActionProposalID() const { return pendingActionProposalID; }
    uint64_t ReconnectCount() const { return reconnectCount; }

    // Without its echo for this many ticks of fresh frames a proposal is
    // given up; as long without convergence the link is rebuilt.
    static constexpr uint64_t stallTicks = 120;

private:
    bool consumeGuestControl(const multiplayer::Message& m);
    bool consumeGuestState(const multiplayer::Message& m);
    bool fail(Error e);
    bool send(multiplayer::MsgType type, std::string_view payload);
    bool reconnectGuest(bool force);
    bool linkUp() const { return link.Connected() && (!hostConnected || hostConnected()); }
    bool consumeGuestFullSync(const multiplayer::Message& m);
    bool consumeGuestFullSyncReady(const multiplayer::Message& m);

    multiplayer::Conn& link;
    versusBot bot;
    std::function<bool(bool)> reconnect;
    std::function<bool()> hostConnected;
    versusBotReplica opponentReplica = newVersusBotReplica();
    uint64_t nextActionProposalID = 0;
    uint64_t pendingActionProposalID = 0;
    uint64_t pendingSinceTick = 0;
    std::optional<uint64_t> unconvergedSinceTick;
    uint64_t lastLivenessMS = 0;
    bool livenessStarted = false;
    uint64_t reconnectCount = 0;
    multiplayer::GameStartPayload gameStart;
    uint64_t installedFullSyncTransfer = 0;
    std::optional<multiplayer::FullSyncAckPayload> pendingFullSyncAck;
    bool closed = false;
    std::optional<Error> lastError;
};

}  // namespace hw::versus
