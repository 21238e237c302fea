#include "internal/scenes/gameplay/net/net.hpp"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string_view>

#include "internal/core/format.hpp"
#include "internal/core/log.hpp"
#include "internal/data/enemies.hpp"
#include "internal/data/towers.hpp"
#include "internal/multiplayer/conn.hpp"
#include "internal/multiplayer/match/authority.hpp"
#include "internal/multiplayer/match/aria.hpp"
#include "internal/multiplayer/match/canonical.hpp"
#include "internal/replay/action.hpp"
#include "internal/scenes/gameplay/commands/apply.hpp"
#include "internal/scenes/gameplay/commands/wire.hpp"
#include "internal/scenes/gameplay/net/session.hpp"
#include "internal/scenes/gameplay/net/wire_clamp.hpp"
#include "internal/scenes/gameplay/room_parts.hpp"
#include "internal/scenes/gameplay/towers/tower.hpp"
#include "internal/scenes/gameplay/towers/tower_commands.hpp"
#include "internal/scenes/gameplay/world/sounds.hpp"

namespace hw::gameplay {

namespace mp = hw::multiplayer;
namespace mm = hw::multiplayer::match;

namespace {

constexpr size_t maxMessagesPerUpdate = 64;
constexpr uint32_t lastNetworkTowerNumber = 0x7ffffffe;

netSession& session(netRoom& s) {
    auto& p = s.modes().mp.session;
    if (!p) p = std::make_shared<netSession>();
    return *p;
}

mm::CanonicalFrame frameOf(const multiplayerState& m) {
    mm::CanonicalFrame f;
    f.worldOriginX = m.worldOriginX, f.worldOriginY = m.worldOriginY;
    f.worldScaleX = m.worldScaleX, f.worldScaleY = m.worldScaleY;
    return f;
}

bool versus(const World& w) { return w.gameMode == ModeVersus; }
mp::LobbyMatchKind kindOf(const multiplayerState& m) { return {uint8_t(m.matchKind == 1 ? 1 : 0)}; }

Tower* towerNumbered(const World& w, uint32_t id) {
    for (Tower* t : w.towers)
        if (t != nullptr && t->ID == id) return t;
    return nullptr;
}

// The enemy definitions by identifier, the order both peers number them in.
const std::vector<const data::EnemyDef*>& enemyDefsInOrder() {
    static const std::vector<const data::EnemyDef*> defs = [] {
        std::vector<const data::EnemyDef*> out;
        data::ForEachEnemy([&](const data::EnemyDef& d) { out.push_back(&d); });
        std::sort(out.begin(), out.end(), [](auto* a, auto* b) { return a->ID < b->ID; });
        return out;
    }();
    return defs;
}
uint16_t enemyDefIndex(const data::EnemyDef* d) {
    if (d == nullptr) return 0;
    const auto& defs = enemyDefsInOrder();
    auto it = std::lower_bound(defs.begin(), defs.end(), d->ID, [](auto* a, const auto& id) { return a->ID < id; });
    return it != defs.end() && (*it)->ID == d->ID ? wireInt<uint16_t>(int64_t(it - defs.begin()) + 1) : 0;
}

void send(netRoom& s, mp::MsgType type, uint8_t pid, std::string_view payload) {
    mp::Conn* c = s.modes().mp.conn;
    if (c == nullptr) return;
    mp::Message m{type, pid, std::vector<uint8_t>(payload.begin(), payload.end())};
    c->Send(m);
}

void sendPayload(netRoom& s, const mp::ActionPayload& p, uint8_t pid, const char* failure) {
    auto bytes = mp::EncodePayload(p);
    if (!bytes) {
        log::Printf(failure, bytes.error());
        return;
    }
    send(s, mp::MsgType::Action, pid, *bytes);
}

void playUISound(netRoom& s, int64_t sound) {
    if (s.host().audio != nullptr) s.host().audio->PlaySound(sound);
}

mp::ActionPayload payloadOf(netRoom& s, const replay::Action& a) {
    const multiplayerState& m = s.modes().mp;
    const mm::CanonicalFrame f = frameOf(m);
    mp::ActionPayload p;
    p.Type = a.Type;
    p.PlayerID = uint8_t(s.modes().localPlayerID);
    p.ProposalID = a.ProposalID;
    p.RouteGate = a.RouteGate, p.RouteChoice = a.RouteChoice;
    p.RouteRevision = a.RouteRevision, p.RouteEncounter = a.RouteEncounter;
    p.TowerDefID = a.TowerDefID;
    const mm::Point pos = f.ToCanonical({a.PosX, a.PosY}), target = f.ToCanonical({a.TargetPosX, a.TargetPosY});
    p.PosX = pos.x, p.PosY = pos.y;
    p.TowerID = a.TowerID;
    p.TowerIDs = a.TowerIDs;
    p.SpeedIndex = a.SpeedIndex;
    p.ARIASlot = a.ARIASlot;
    p.TargetPosX = target.x, p.TargetPosY = target.y;
    p.TargetingMode = wireInt<int8_t>(int64_t(a.TargetingMode));
    p.TargetingFilter = a.TargetingFilter;
    return p;
}

// The commands a payload stands for, in world coordinates, for the seat.
std::vector<encounterCommand> commandsOfPayload(netRoom& s, const mp::ActionPayload& p, uint8_t seat) {
    const mm::CanonicalFrame f = frameOf(s.modes().mp);
    replay::Action a;
    a.Type = p.Type;
    a.TowerDefID = p.TowerDefID;
    const mm::Point pos = f.FromCanonical({p.PosX, p.PosY}), target = f.FromCanonical({p.TargetPosX, p.TargetPosY});
    a.PosX = pos.x, a.PosY = pos.y;
    a.TowerID = p.TowerID;
    a.TowerIDs = p.TowerIDs;
    a.SpeedIndex = p.SpeedIndex;
    a.ARIASlot = p.ARIASlot;
    a.TargetPosX = target.x, a.TargetPosY = target.y;
    a.TargetingMode = data::TargetMode(p.TargetingMode);
    a.TargetingFilter = p.TargetingFilter;
    std::vector<encounterCommand> out;
    commandsOf(replay::ActionToRecord(0, a), [&](encounterCommand c) {
        c.seat = seat;
        out.push_back(std::move(c));
    });
    return out;
}

bool ownedBy(const Tower* t, uint8_t seat) { return t != nullptr && t->Def != nullptr && t->OwnerID == seat; }

// Runs f with the seat's values in the working fields, then reloads the acting seat.
template <class F>
auto asSeat(netRoom& s, uint8_t seat, F&& f) {
    sceneModeStates& m = s.modes();
    if (!seatsActive(m) || seat > 1 || m.mp.activePlayerID == seat) return f();
    const int64_t acting = m.mp.activePlayerID;
    if (acting <= 1) syncToPlayer(s, acting);
    m.mp.activePlayerID = seat;
    syncFromPlayer(s, seat);
    auto out = f();
    syncToPlayer(s, seat);
    m.mp.activePlayerID = acting;
    if (acting <= 1) syncFromPlayer(s, acting);
    return out;
}

int64_t seatCurrency(netRoom& s, uint8_t seat) {
    const sceneModeStates& m = s.modes();
    if (!seatsActive(m) || seat > 1) return s.world().currency;
    return m.mp.activePlayerID == seat ? s.world().currency : m.mp.players[seat].Currency;
}

bool validatePlacement(netRoom& s, uint8_t seat, const mp::ActionPayload& a) {
    World& w = s.world();
    const data::TowerDef* def = data::GetTower(a.TowerDefID);
    if (def == nullptr || !mm::finiteNetworkPoint(a.PosX, a.PosY)) return false;
    if (w.nextTowerID >= lastNetworkTowerNumber) return false;
    const mm::Point p = frameOf(s.modes().mp).FromCanonical({a.PosX, a.PosY});
    if (!mm::finiteNetworkPoint(p.x, p.y)) return false;
    if (def->IsHero) return false;  // a guest hero comes with the co-op seats
    if (versus(w) && !mm::versusRosterAllows(def->ID)) return false;
    const int64_t cost = s.modifiedTowerCost(def);
    if (cost < 0 || seatCurrency(s, seat) < cost) return false;
    return canPlaceTowerForPlayer(w, seat, p.x, p.y);
}

void echoAccepted(netRoom& s, mp::ActionPayload p, const encounterCommand& c) {
    World& w = s.world();
    if (p.Type == replay::ActionPlace) p.TowerID = w.nextTowerID;
    if (p.Type == replay::ActionUpgrade) {
        const Tower* t = towerNumbered(w, c.tower);
        if (t == nullptr || t->Level < 1 || t->Level > 3) return;  // nothing to echo
        p.CommittedLevel = uint8_t(t->Level);
    }
    p.PlayerID = 1;
    sendPayload(s, p, 1, "[MP] marshal validated action error: %v");
    ++session(s).echoesSent;
}

void refuse(netRoom& s, mp::ActionPayload p) {
    log::Printf("[MP] rejected action type=%d actor=%d", int64_t(p.Type), 1);
    p.PlayerID = 1;
    p.CommittedLevel = 0;
    p.Rejected = true;
    sendPayload(s, p, 1, "[MP] marshal rejected action error: %v");
    ++session(s).refusalsSent;
}

// The host's word on the guest: a placement takes the host's number, an
// upgrade rises to the committed level; no currency moves (frames carry it).
bool applyAuthoritative(netRoom& s, const peerCommand& pc) {
    World& w = s.world();
    const mp::ActionPayload& p = pc.payload;
    const encounterCommand& c = pc.cmd;
    if (c.kind == commandKind::place) {
        if (p.TowerID != 0 && (p.TowerID >= 0x80000000u || towerNumbered(w, p.TowerID) != nullptr)) return false;
        const uint32_t before = w.nextTowerID;
        const int64_t currency = w.currency;
        if (!applyRecordedCommand(s, c)) return false;
        w.currency = currency;
        Tower* t = towerNumbered(w, w.nextTowerID);
        if (t == nullptr) return false;
        if (p.TowerID != 0) {
            t->ID = p.TowerID;
            w.nextTowerID = std::max(before, p.TowerID);
        }
        t->OwnerID = c.seat;
        return true;
    }
    if (c.kind == commandKind::upgrade) {
        Tower* t = towerNumbered(w, c.tower);
        if (!ownedBy(t, c.seat) || p.CommittedLevel < 1 || p.CommittedLevel > 3) return false;
        bool rose = false;
        while (t->Level < p.CommittedLevel && CanUpgrade(*t)) {
            Upgrade(*t, w.worldScale);
            t->UpgradeScaleTimer = 0.3;
            rose = true;
        }
        if (rose) playUISound(s, soundUpgrade);
        return true;
    }
    if (c.kind == commandKind::sell) {
        const int64_t currency = w.currency;
        const bool ok = bool(applyRecordedCommand(s, c));
        w.currency = currency;
        return ok;
    }
    return asSeat(s, c.seat, [&] { return bool(applyRecordedCommand(s, c)); });
}

// The host applies a checked guest command as the guest's seat.
bool applyValidated(netRoom& s, const peerCommand& pc) {
    World& w = s.world();
    const encounterCommand& c = pc.cmd;
    const uint32_t before = w.nextTowerID;
    const bool ok = asSeat(s, c.seat, [&] { return bool(applyRecordedCommand(s, c)); });
    if (!ok) return false;
    if (c.kind == commandKind::place) {
        Tower* t = w.nextTowerID != before ? towerNumbered(w, w.nextTowerID) : nullptr;
        if (t == nullptr) return false;
        t->OwnerID = c.seat;
        seatUndoRecord& u = s.modes().mp.undoByPlayer[c.seat];
        u = {t->ID, s.world().time, s.modifiedTowerCost(t->Def), 3.0};
    }
    return true;
}

void applyRejectedActionFeedback(netRoom& s, uint8_t seat, const mp::ActionPayload& p) {
    if (!p.Rejected || p.CommittedLevel != 0 || seat > 1 || seat != s.modes().localPlayerID) {
        log::Printf("[MP] rejected invalid action result type=%d actor=%d", int64_t(p.Type), int64_t(seat));
        return;
    }
    ++session(s).refusalsHeard;
    playUISound(s, soundUICancel);
}

void takeAction(netRoom& s, const mp::Message& m) {
    const multiplayerState& st = s.modes().mp;
    auto p = mp::DecodePayload<mp::ActionPayload>(mp::payloadText(m));
    if (!p) {
        log::Printf("[MP] unmarshal action error: %v", p.error());
        return;
    }
    netSession& ns = session(s);
    if (st.isHost) {
        // The guest acts for seat 1, whatever its envelope and payload say.
        std::vector<encounterCommand> cmds = commandsOfPayload(s, *p, 1);
        if (cmds.empty()) return refuse(s, *p);  // nothing this encounter applies
        for (encounterCommand& c : cmds) ns.pending.push_back({std::move(c), *p, false});
        return;
    }
    if (p->Rejected) return applyRejectedActionFeedback(s, m.PlayerID, *p);
    if (m.PlayerID > 1) {
        log::Printf("[MP] rejected authoritative action type=%d actor=%d", int64_t(p->Type), int64_t(m.PlayerID));
        return;
    }
    for (encounterCommand& c : commandsOfPayload(s, *p, m.PlayerID)) ns.pending.push_back({std::move(c), *p, true});
}

Result<void> applyFrame(netRoom& s, const mp::Message& m) {
    netSession& ns = session(s);
    if (ns.frameBytes.size() < mp::MaxFrameBytes) ns.frameBytes.resize(mp::MaxFrameBytes);
    auto n = mp::DecompressFrame(ns.frameBytes, m.Payload);
    if (!n) return Fail(n.error());
    mp::FrameHeader h;
    if (auto r = mp::DeserializeFrameInto(&h, std::span(ns.frameBytes.data(), *n), &ns.enemies, &ns.projectiles,
                                          &ns.towers, &ns.clouds, &ns.events);
        !r)
        return r;
    if (auto r = mp::validateFrameHeader(h); !r) return r;
    if (h.GameState > StateBriefing) return Fail(Error(Sprintf("game state %d", int64_t(h.GameState))));
    World& w = s.world();
    sceneModeStates& md = s.modes();
    w.lives = h.Lives;
    w.score = h.Score;
    s.shell().state = GameState(h.GameState);
    s.waves().waveMgr.WaveNumber = h.WaveNumber;
    if (seatsActive(md)) {
        md.mp.players[0].Currency = h.P0Currency;
        md.mp.players[1].Currency = h.P1Currency;
        if (md.mp.activePlayerID <= 1) w.currency = md.mp.players[size_t(md.mp.activePlayerID)].Currency;
    }
    for (const mp::TowerVisWire& tw : ns.towers)
        if (Tower* t = towerNumbered(w, tw.TowerID)) t->Rotation = tw.Rotation;
    ns.applied = h;
    ns.haveApplied = true;
    ++ns.framesApplied;
    return Ok();
}

}  // namespace

bool seatsActive(const sceneModeStates& m) { return m.mp.seatsReady; }

void initMultiplayer(netRoom s) {
    sceneModeStates& m = s.modes();
    World& w = s.world();
    m.mp.seatsReady = false;
    m.mp.undoByPlayer = {};
    m.mp.tickCounter = 0;
    if (w.gameMode != ModeCoop && w.gameMode != ModeVersus) return;
    static constexpr std::array<std::array<uint8_t, 4>, 2> colors{{{0, 255, 255, 255}, {255, 50, 200, 255}}};
    for (uint8_t i = 0; i < 2; ++i) {
        playerSeat& p = m.mp.players[i];
        p = {};
        p.ID = i;
        p.Name = i == 0 ? "P1" : "P2";
        p.Color = colors[i];
        p.Currency = w.currency;
    }
    if (m.mp.conn == nullptr) m.localPlayerID = 0;
    m.mp.activePlayerID = m.localPlayerID;
    m.mp.seatsReady = true;
    if (m.mp.session) m.mp.session->pending.clear();
}

void syncFromPlayer(netRoom s, int64_t seat) {
    sceneModeStates& m = s.modes();
    if (!seatsActive(m) || seat < 0 || seat > 1) return;
    s.world().currency = m.mp.players[size_t(seat)].Currency;
}

void syncToPlayer(netRoom s, int64_t seat) {
    sceneModeStates& m = s.modes();
    if (!seatsActive(m) || seat < 0 || seat > 1) return;
    m.mp.players[size_t(seat)].Currency = s.world().currency;
}

void creditPlayerCurrency(netRoom s, int64_t seat, int64_t amount, bool income) {
    if (amount == 0) return;
    sceneModeStates& m = s.modes();
    World& w = s.world();
    if (seatsActive(m)) {
        if (seat < 0 || seat > 1) return;
        playerSeat& p = m.mp.players[size_t(seat)];
        if (m.mp.activePlayerID == seat) p.Currency = w.currency;
        p.Currency += amount;
        if (m.mp.activePlayerID == seat) w.currency = p.Currency;
    } else {
        w.currency += amount;
    }
    if (income) w.waveIncome.add(amount);
}

bool netDropsAction(netRoom s, const replay::Action& a) {
    const multiplayerState& m = s.modes().mp;
    if (m.conn == nullptr) return false;
    return versus(s.world()) && a.Type == replay::ActionSendWave;
}

bool netSendAction(netRoom s, const replay::Action& a) {
    multiplayerState& m = s.modes().mp;
    if (m.conn == nullptr || netDropsAction(s, a)) return false;
    // Versus sends no ARIA actions: its peer admits no ARIA state.
    if (!mm::actionSentToPeer(kindOf(m), a.Type)) return false;
    mp::ActionPayload p = payloadOf(s, a);
    // The host sends its own placement once it stands: the guest takes its number.
    if (m.isHost && a.Type == replay::ActionPlace) p.TowerID = s.world().nextTowerID;
    if (m.isHost && a.Type == replay::ActionUpgrade) {
        if (const Tower* t = towerNumbered(s.world(), a.TowerID); t != nullptr && t->Level >= 1 && t->Level <= 3)
            p.CommittedLevel = uint8_t(t->Level);
    }
    auto bytes = mp::EncodePayload(p);
    if (!bytes) {
        log::Printf("[MP] marshal action error: %v", bytes.error());
        return false;
    }
    send(s, mp::MsgType::Action, uint8_t(s.modes().localPlayerID), *bytes);
    return true;
}

bool validateRemoteAction(netRoom s, uint8_t seat, const mp::ActionPayload& a) {
    const World& w = s.world();
    const sceneModeStates& m = s.modes();
    const bool seatPresent = seatsActive(m) && seat <= 1;
    if (!mm::remoteActionAdmissible(a, seat, seatPresent, false)) return false;
    if (mm::hostOnlyAction(a.Type)) return false;
    if (netSession* ns = m.mp.session.get(); ns != nullptr && ns->rules != nullptr) {
        const int said = ns->rules->validate(s, seat, a);
        if (said >= 0) return said == 1;
    }
    const GameState st = s.State();
    Tower* t = towerNumbered(w, a.TowerID);
    switch (a.Type) {
        case replay::ActionPlace: return validatePlacement(s, seat, a);
        case replay::ActionSell: return ownedBy(t, seat) && !t->Locked;
        case replay::ActionUpgrade: {
            if (!ownedBy(t, seat) || t->Level > 2 || !CanUpgrade(*t)) return false;
            const int64_t limit = m.custom.maxUpgrade;
            if (limit >= 0 && t->Level >= limit) return false;
            return seatCurrency(s, seat) >= UpgradeCost(*t);
        }
        case replay::ActionSendWave: return !versus(w) && s.canSpawnNextWave();
        case replay::ActionSpeed: return !versus(w) && a.SpeedIndex >= 0 && a.SpeedIndex <= 4;
        case replay::ActionPause: return !versus(w) && st < StateVictory;
        case replay::ActionResume: return !versus(w) && st == StatePaused;
        case replay::ActionUndo: {
            const seatUndoRecord& u = m.mp.undoByPlayer[seat];
            return ownedBy(t, seat) && t->Level == 0 && !t->UltActive && u.tower == t->ID && u.cost >= 0 &&
                   mm::undoWindowOpen(s.world().time, u.placedTime);
        }
        case replay::ActionTargeting:
            return ownedBy(t, seat) && (w.gameMode == ModeRoguelike || versus(w) || t->ManualTargetUnlock) &&
                   int64_t(a.TargetingMode) >= -1 && int64_t(a.TargetingMode) <= 8 && a.TargetingFilter >= 0 &&
                   a.TargetingFilter <= 2;
        case replay::ActionSentinelAim: {
            if (!ownedBy(t, seat) || t->Def->ID != "sentinel" || !mm::finiteNetworkPoint(a.TargetPosX, a.TargetPosY))
                return false;
            const mm::Point p = frameOf(m.mp).FromCanonical({a.TargetPosX, a.TargetPosY});
            const double dx = p.x - t->Pos.X, dy = p.y - t->Pos.Y;
            return mm::insideLayout(p, mm::CanonicalScreenW, mm::CanonicalScreenH) && dx * dx + dy * dy > 1e-6;
        }
        default: return false;
    }
}

void processNetworkMessages(netRoom s) {
    multiplayerState& m = s.modes().mp;
    if (m.conn == nullptr) return;
    netSession& ns = session(s);
    for (size_t taken = 0; taken < maxMessagesPerUpdate; ++taken) {
        std::optional<mp::Message> msg = m.conn->Recv().TryPop();
        if (!msg) break;
        switch (msg->Type) {
            case mp::MsgType::Action: takeAction(s, *msg); break;
            case mp::MsgType::Ping: send(s, mp::MsgType::Pong, 0, {}); break;
            case mp::MsgType::State:
                if (!m.isHost) ns.latestState = std::move(*msg);
                break;
            default: break;  // the transport's, or a room's not built here
        }
        if (m.conn == nullptr) return;
    }
    if (mp::BoundedQueue<mp::Message>* states = m.conn->RecvState())
        while (std::optional<mp::Message> f = states->TryPop())
            if (!m.isHost) ns.latestState = std::move(*f);
}

void applyPeerCommands(netRoom s) {
    multiplayerState& m = s.modes().mp;
    if (m.conn == nullptr || !m.session || m.session->pending.empty()) return;
    netSession& ns = *m.session;
    // Applying may queue nothing, but a command's effect must not see the list move.
    std::vector<peerCommand> due;
    due.swap(ns.pending);
    for (const peerCommand& pc : due) {
        if (pc.authoritative) {
            if (!applyAuthoritative(s, pc))
                log::Printf("[MP] rejected authoritative action type=%d actor=%d", int64_t(pc.payload.Type),
                            int64_t(pc.cmd.seat));
            continue;
        }
        if (!validateRemoteAction(s, 1, pc.payload) || !applyValidated(s, pc)) {
            refuse(s, pc.payload);
            continue;
        }
        echoAccepted(s, pc.payload, pc.cmd);
    }
    due.clear();
    if (ns.pending.empty()) ns.pending.swap(due);  // keep the storage
}

bool sendStateFrame(netRoom s) {
    multiplayerState& m = s.modes().mp;
    if (m.conn == nullptr || !m.isHost || !m.conn->Connected()) return false;
    netSession& ns = session(s);
    const World& w = s.world();
    const mm::CanonicalFrame f = frameOf(m);
    mp::FrameHeader h;
    h.FrameNumber = wireInt<uint32_t>(int64_t(w.replayTick));
    h.GameState = wireInt<uint8_t>(int64_t(s.State()));
    h.GameSpeedIndex = wireInt<int8_t>(s.GameSpeedIndex());
    h.WaveNumber = wireInt<uint16_t>(s.waves().waveMgr.WaveNumber);
    h.Lives = wireInt<int16_t>(w.lives);
    const sceneModeStates& md = s.modes();
    const bool seats = seatsActive(md);
    auto currencyOf = [&](size_t seat) {
        return seats && md.mp.activePlayerID != int64_t(seat) ? md.mp.players[seat].Currency : w.currency;
    };
    h.P0Currency = wireInt<int32_t>(currencyOf(0));
    h.P1Currency = wireInt<int32_t>(currencyOf(1));
    h.Score = wireInt<int32_t>(w.score);
    ns.enemyScratch.clear();
    for (const Enemy* e : w.enemies) {
        if (e == nullptr || e->Dead || ns.enemyScratch.size() >= mp::MaxFrameEnemies) continue;
        mp::EnemyWire ew;
        const mm::Point p = f.ToCanonical({e->Pos.X, e->Pos.Y});
        ew.PosX = mp::QuantizePos(p.x);
        ew.PosY = mp::QuantizePos(p.y);
        ew.MaxHealth = wireInt<uint16_t>(e->MaxHP);
        ew.DefIndex = enemyDefIndex(e->Def);
        ew.HealthPct = mp::QuantizePct(e->HP, e->MaxHP);
        ns.enemyScratch.push_back(ew);
    }
    ns.towerScratch.clear();
    for (const Tower* t : w.towers) {
        if (t == nullptr || ns.towerScratch.size() >= mp::MaxFrameTowers) continue;
        mp::TowerVisWire tw;
        tw.TowerID = t->ID;
        tw.Rotation = wireFloat(t->Rotation);
        tw.Level = wireInt<uint8_t>(std::clamp<int64_t>(t->Level, 0, 3));
        tw.XPLevel = wireInt<uint8_t>(std::clamp<int64_t>(t->XPLevel, 1, 5));
        tw.TargetEnemyIdx = 0xFFFF;  // none: the replica does not draw the aim yet
        ns.towerScratch.push_back(tw);
    }
    ns.builder.Reset();
    std::span<const uint8_t> raw = mp::SerializeFrame(ns.builder, h, ns.enemyScratch, {}, ns.towerScratch, {}, {});
    if (ns.sendBytes.size() < mp::MaxCompressedFrameBytes) ns.sendBytes.resize(mp::MaxCompressedFrameBytes);
    auto n = mp::CompressFrame(ns.sendBytes, raw);
    if (!n) {
        log::Printf("[MP Host] encode state: %v", n.error());
        return false;
    }
    mp::Message msg{mp::MsgType::State, 0, std::vector<uint8_t>(ns.sendBytes.begin(), ns.sendBytes.begin() + long(*n))};
    m.conn->Send(msg);
    ++ns.framesSent;
    return true;
}

void sendStateSync(netRoom s) {
    multiplayerState& m = s.modes().mp;
    if (m.conn == nullptr || !m.isHost) return;
    if (++m.tickCounter > 2) {
        m.tickCounter = 0;
        (void)sendStateFrame(s);
    }
}

void updateGuest(netRoom s) {
    multiplayerState& m = s.modes().mp;
    if (m.conn == nullptr || m.isHost) return;
    applyPeerCommands(s);
    netSession& ns = session(s);
    if (std::optional<mp::Message> f = std::exchange(ns.latestState, std::nullopt)) {
        if (auto r = applyFrame(s, *f); !r) {
            ++ns.rejectedFrames;
            log::Printf("[MP Client] rejected malformed state frame: %v", r.error());
        }
    }
}

}  // namespace hw::gameplay
