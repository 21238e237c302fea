#include <stop_token>
#include <string>

#include "internal/core/log.hpp"
#include "internal/multiplayer/client.hpp"
#include "internal/multiplayer/conn.hpp"
#include "internal/scenes/gameplay/net/net.hpp"
#include "internal/scenes/gameplay/net/room_detail.hpp"
#include "internal/scenes/gameplay/net/session.hpp"
#include "internal/scenes/gameplay/parts/mode_states.hpp"
#include "internal/scenes/gameplay/parts/shell_state.hpp"
#include "internal/scenes/gameplay/parts/versus_state.hpp"
#include "internal/scenes/gameplay/world/world.hpp"
#include "internal/versus/bot/conn.hpp"

namespace hw::gameplay {

namespace mp = hw::multiplayer;
namespace mm = hw::multiplayer::match;
using namespace netdetail;

namespace {

bool decided(netRoom& s) {
    netSession* ns = s.modes().mp.session.get();
    return ns != nullptr && ns->rules != nullptr && ns->rules->matchDecided(s);
}

void updateHostConnection(netRoom& s, netSession& ns) {
    multiplayerState& m = s.modes().mp;
    const auto now = ns.now();
    // A link that came back before this look still lost the guest for a while.
    auto* observer = dynamic_cast<mp::RecoveryObserver*>(m.conn);
    const bool lost = (observer != nullptr && observer->ConsumeRecoveryObservation()) || !m.conn->Connected();
    // The state the match resumes in, paused for the guest or not: a decided
    // match's rejoining guest takes its end screen back, not play.
    if (lost && !ns.hostRecovery.ClientDisconnected()) ns.preDisconnectState = s.shell().state;
    const auto step = ns.hostRecovery.Update(lost, decided(s), now);
    if (step.pause) {
        s.shell().state = StatePaused;
        ++ns.pauses;
    }
    if (step.timedOut) log::Printf("[MP Host] full sync install timed out; retrying");
    if (step.sendFullSync && !sendFullSync(s)) ns.hostRecovery.SendRefused(now);
}

void updateGuestConnection(netRoom& s, netSession& ns) {
    multiplayerState& m = s.modes().mp;
    const bool connected = m.conn->Connected();
    mm::GuestRecovery::Dial dial;
    if (!connected && !ns.guestRecovery.Reconnecting()) {
        // Only a LAN client redials: the versus bot's and an arena's links are not dialled.
        if (ns.redial) {
            dial = [r = ns.redial](std::stop_token) { return r(); };
        } else if (auto* c = dynamic_cast<mp::Client*>(m.conn)) {
            dial = [c, addr = ns.serverAddr](std::stop_token st) { return c->Reconnect(addr, std::move(st)); };
        }
    }
    ns.guestRecovery.Update(connected, dial, ns.serverAddr);
}

}  // namespace

bool linkKeptForNextMatch(netRoom s) {
    const mp::Conn* c = s.modes().mp.conn;
    const sceneVersus& v = s.versus();
    return c != nullptr && !v.paired() && v.botLink() != nullptr && c == static_cast<const mp::Conn*>(v.botLink());
}

void updateMultiplayerConnection(netRoom s) {
    multiplayerState& m = s.modes().mp;
    if (m.conn == nullptr || linkKeptForNextMatch(s)) return;
    netSession& ns = session(s);
    // A redial that finished is taken in before the messages it let through are read.
    if (!m.isHost && !s.world().versusArenaChild && !decided(s)) ns.guestRecovery.CollectReport();
    processNetworkMessages(s);
    if (m.conn == nullptr) return;  // a message ended the match
    // A versus pair's second arena shares the root's link: the root recovers it for both.
    if (s.world().versusArenaChild) return;
    if (m.isHost)
        updateHostConnection(s, ns);
    else if (!decided(s))  // a decided match's lost link is not redialled
        updateGuestConnection(s, ns);
}

bool multiplayerRecoveryPending(netRoom s) {
    const multiplayerState& m = s.modes().mp;
    mm::RecoveryView v;
    v.hasConn = m.conn != nullptr;
    if (!v.hasConn) return false;
    const netSession* ns = m.session.get();
    v.versusDecided = decided(s);
    const auto* observer = dynamic_cast<const mp::RecoveryObserver*>(m.conn);
    v.observationPending = observer != nullptr && observer->RecoveryObservationPending();
    v.connected = m.conn->Connected();
    v.isHost = m.isHost;
    v.hostRecovering = ns != nullptr && ns->hostRecovery.Recovering();
    v.guestRecovering = ns != nullptr && ns->guestRecovery.Recovering();
    return mm::multiplayerRecoveryPending(v);
}

netLinkStatus linkStatusOf(const multiplayerState& m) {
    netLinkStatus st;
    if (m.conn == nullptr) return st;
    const netSession* ns = m.session.get();
    const bool down = !m.conn->Connected();
    if (m.isHost) {
        st.clientDisconnected = down || (ns != nullptr && ns->hostRecovery.Recovering());
    } else {
        st.disconnected = down || (ns != nullptr && ns->guestRecovery.Recovering());
        st.reconnecting = ns != nullptr && ns->guestRecovery.Reconnecting();
    }
    return st;
}

netLinkStatus shownLinkStatusOf(netRoom s) {
    netLinkStatus st;
    st.settled = decided(s);
    return st.settled ? st : linkStatusOf(s.modes().mp);
}

void stopReconnectLoop(netRoom s) {
    if (netSession* ns = s.modes().mp.session.get()) ns->guestRecovery.Stop();
}

void shutdownMultiplayerConnection(netRoom s) {
    stopReconnectLoop(s);
    multiplayerState& m = s.modes().mp;
    // A co-op partner hears that this seat left the ended operation, and
    // stays on its result instead of waiting for a reconnect.
    const GameState st = s.shell().state;
    if (m.conn != nullptr && m.conn->Connected() && s.world().gameMode == ModeCoop &&
        (st == StateVictory || st == StateDefeat))
        if (auto* now = dynamic_cast<mp::ImmediateSender*>(m.conn))
            if (auto r = now->SendImmediate({mp::MsgType::Leave, uint8_t(s.modes().localPlayerID), {}}); !r)
                log::Printf("[MP] leave notice failed: %v", r.error());
    if (m.conn != nullptr) m.conn->Close();
    m.conn = nullptr;
    m.connOwner.reset();
    World& w = s.world();
    w.networked = w.networkHost = false;
    w.towerSide.mirrorVisuals = false;
    w.towerSide.mirrored.clear();
}

void resetMultiplayerRecovery(netRoom s) {
    multiplayerState& m = s.modes().mp;
    if (m.conn == nullptr && !m.session) return;
    netSession& ns = session(s);
    ns.guestRecovery.Stop();
    ns.hostRecovery = {};
    ns.guestRecovery = mm::GuestRecovery(ns.redialInterval);
    ns.preDisconnectState = StatePlaying;
    ns.ariaRevision = 0;
    ns.directorReceipt = {};
    ns.projectileSync.clear();
    ns.syncAge = 0;
    ns.serverAddr.clear();
    if (const auto* c = dynamic_cast<const mp::Client*>(m.conn); c != nullptr && !m.isHost) {
        ns.serverAddr = c->ServerAddr();
        // A guest joined into the host's running match plays from its full sync.
        if (c->AwaitingFullSync()) ns.guestRecovery.AwaitFullSync();
    }
}

}  // namespace hw::gameplay
