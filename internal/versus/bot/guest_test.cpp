/*
 * Plays the guest against a scripted host in one thread, with no sockets and no real clock, so a
 * run depends on its seed and tick count. The host's step answers what the guest sent and queues
 * the next frame, then pump lets the guest react; play repeats the two. Tests bend the host
 * through its flags, drop the link or damage a full sync, and then compare the host's towers with
 * the bot's replica or look at the error and the log lines.
 */
#include "internal/versus/bot/guest.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "internal/core/format.hpp"
#include "internal/core/log.hpp"
#include "internal/data/data.hpp"
#include "internal/multiplayer/contenthash.hpp"
#include "internal/multiplayer/lobby.hpp"
#include "internal/multiplayer/match/fullsync.hpp"
#include "internal/multiplayer/wirejson.hpp"
#include "internal/versus/bot/bot_testing.hpp"
#include "internal/versus/bot/headless.hpp"
#include "internal/versusrules/content.hpp"
#include "internal/versus/dualstate.hpp"

namespace hw::versus {
namespace {

using namespace bot_testing;
using multiplayer::Message;
using multiplayer::MsgType;

// The guest's end of the in-process link, on epoch 7.
struct guestEnd : versusBotInProcessLink {
    guestEnd() { epoch = 7; }
};

// A host that keeps the bot's arena by simple rules: money comes in, waves
// advance, placements and upgrades are paid for and echoed, and every third
// tick both arenas go out as one dual frame.
struct scriptedHost {
    guestEnd conn;
    std::map<uint32_t, versusBotTowerReplica> towers;
    uint32_t nextID = 0, frame = 0;
    uint64_t tick = 0;
    int32_t currency = 450;
    uint16_t wave = 0;
    // With echoes off the host still charges and raises the level but does not say so; with level
    // reports off its frames show level 0 too. The two settings give the stall cases below.
    bool echoUpgrades = true;
    bool reportLevels = true;
    uint64_t actions = 0, rejected = 0;
    uint64_t lastActionTick = 0;
    std::map<int, int> byType;
    std::map<uint32_t, uint8_t> modes;
    bool recovering = false;

    std::string_view text(const Message& m) { return {reinterpret_cast<const char*>(m.Payload.data()), m.Payload.size()}; }

    void echo(multiplayer::ActionPayload a) {
        conn.control.TryPush(Message{MsgType::Action, 1, [&] {
                                         auto s = *multiplayer::EncodePayload(a);
                                         return std::vector<uint8_t>(s.begin(), s.end());
                                     }()});
    }

    // Judges one guest message. Placement is type 0, sale 1, upgrade 2 and mode change 3; messages
    // other than actions and acknowledgements, such as director commands, are ignored.
    void take(const Message& m) {
        if (m.Type == MsgType::FullSyncAck) {
            // The ready repeats the acknowledgement; live frames follow.
            conn.control.TryPush(Message{MsgType::FullSyncReady, 0, m.Payload});
            recovering = false;
            return;
        }
        if (m.Type != MsgType::Action) return;
        auto a = *multiplayer::DecodePayload<multiplayer::ActionPayload>(text(m));
        ++actions;
        ++byType[a.Type];
        lastActionTick = tick;
        const auto* def = data::GetTower(a.TowerDefID);
        if (a.Type == 0) {
            if (def == nullptr || def->Cost > currency) {
                a.Rejected = true;
                ++rejected;
                return echo(a);
            }
            currency -= int32_t(def->Cost);
            a.TowerID = ++nextID;
            towers[a.TowerID] = {a.TowerID, 1, a.TowerDefID, a.PosX, a.PosY, 0, -1, 0, 0, false};
            return echo(a);
        }
        auto it = towers.find(a.TowerID);
        if (it == towers.end()) {
            a.Rejected = true;
            return echo(a);
        }
        if (a.Type == 2) {
            const auto* d = data::GetTower(it->second.defID);
            const int64_t cost = d->UpgradeCost[it->second.level];
            if (it->second.level >= 3 || cost > currency) {
                a.Rejected = true;
                return echo(a);
            }
            currency -= int32_t(cost);
            // The new level is committed even when the echo is withheld, which is what lets host
            // and replica drift apart on purpose.
            a.CommittedLevel = ++it->second.level;
            if (echoUpgrades) echo(a);
            return;
        }
        if (a.Type == 3) {
            ProductionVersusTowerKit kit;
            // Slot 0 counts as a position of its own: with ModeCount 2 the slot runs 0, 1, 2 and
            // back to 0.
            if (ProductionVersusTowerKitFor(it->second.defID, kit))
                modes[a.TowerID] = uint8_t((modes[a.TowerID] + 1) % (kit.ModeCount + 1));
        }
        if (a.Type == 1) {
            // Half the base cost comes back, whatever was spent on upgrades. The definition is
            // read before the erase, which invalidates the iterator.
            currency += int32_t(data::GetTower(it->second.defID)->Cost / 2);
            towers.erase(it);
        }
        echo(a);
    }

    multiplayer::FrameHeader header() const {
        multiplayer::FrameHeader h;
        h.FrameNumber = frame;
        h.WaveNumber = wave;
        h.Lives = 20;
        h.P1Currency = currency;
        h.EnemyCount = wave ? 8 : 0;
        return h;
    }
    std::vector<multiplayer::TowerVisWire> visuals() {
        std::vector<multiplayer::TowerVisWire> vis;
        for (const auto& [id, t] : towers) {
            multiplayer::TowerVisWire v;
            v.TowerID = id;
            v.XPLevel = 1;
            v.TargetEnemyIdx = 0xFFFF;
            v.Level = reportLevels ? t.level : 0;
            v.ActiveModeSlot = modes[id];
            vis.push_back(v);
        }
        return vis;
    }

    // The host's recovery after a reconnection: both arenas, the towers and
    // the director, sealed.
    void sendFullSync(const multiplayer::GameStartPayload& start, uint64_t transfer,
                      const std::function<void(std::vector<multiplayer::TowerSync>&)>& spoil = {}) {
        // A new frame number makes the sync later than any live frame sent, as the guest demands.
        ++frame;
        std::vector<multiplayer::TowerSync> records;
        for (const auto& [id, t] : towers) records.push_back(arenaTower(id, t.defID, t.x, t.y, t.level, modes[id]));
        if (spoil) spoil(records);
        auto sealed = sealedFullSync(start, transfer, conn.epoch, frame, frameBytes(header()),
                                     frameBytes(header(), visuals()), director(3, 80), nextID, std::move(records));
        conn.control.TryPush(Message{MsgType::FullSync, 0, {sealed.begin(), sealed.end()}});
    }

    void step() {
        ++tick;
        // Messages from the guest's previous pump are answered at the start of this tick, ahead of
        // this tick's frame. Clearing them keeps an action from being paid for twice.
        for (const auto& m : conn.sent) take(m);
        conn.sent.clear();
        if (tick % 300 == 0) currency += 60;
        if (tick % 1200 == 0) ++wave;
        // One frame per three ticks is the ratio the guest uses to turn frame numbers back into
        // ticks: with no recovery in between, tick 300 sends frame 100.
        if (tick % 3 != 0 || recovering) return;
        ++frame;
        conn.state.TryPush(
            Message{MsgType::State, 0, *encodeVersusDualState(frameBytes(header()), frameBytes(header(), visuals()))});
    }
};

class VersusBotGuestTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { data::Init(); }
};

// Plays ticks of host and bot in one thread; the liveness clock follows the
// host's ticks. Fails when the bot sits on money it could spend for 30 s.
void play(scriptedHost& host, versusBotGuest& guest, uint64_t ticks, bool watchStalls) {
    const int64_t cheapest = data::GetTower("pulse")->Cost;
    for (uint64_t i = 0; i < ticks; ++i) {
        host.step();
        // Sixty ticks make a second, so tick 3 reads 50 ms and the guest's 100 ms link check comes
        // round about every 6 ticks.
        ASSERT_TRUE(guest.pump(host.tick * 1000 / 60)) << guest.LastError()->Message();
        // Money counts as idle only from the cheapest tower plus twice the bot's reserve plus 400,
        // and with fewer than 20 towers standing, so ordinary saving is not taken for a stall.
        if (watchStalls && host.currency >= cheapest + 2 * guest.Bot().profile.reserve + 400 &&
            int64_t(host.towers.size()) < 20) {
            ASSERT_LT(host.tick - host.lastActionTick, 1800u) << "the bot stopped acting at tick " << host.tick;
        }
    }
}

TEST_F(VersusBotGuestTest, PlaysAScriptedMatchAndAgreesWithTheHost) {
    for (uint8_t d : {1, 3, 5}) {
        scriptedHost host;
        versusBotGuest guest(host.conn, newVersusBot(d, 4242));
        play(host, guest, 12000, false);
        int levels = 0;
        for (const auto& [id, t] : host.towers) levels += t.level;
        EXPECT_GE(host.towers.size(), 8u) << int(d);
        EXPECT_GE(levels, 6) << int(d);
        EXPECT_LT(host.byType[3], 100) << int(d) << ": modes cycle only towards a wanted mode";
        std::vector<versusBotTowerReplica> own;
        guest.Bot().replica.sortedTowers(uint8_t(1), own);
        std::vector<versusBotTowerReplica> hosts;
        // The map walks in ID order, so the comparison by index expects the replica's list in that
        // order too.
        for (const auto& [id, t] : host.towers) hosts.push_back(t);
        ASSERT_EQ(own.size(), hosts.size()) << int(d);
        for (size_t i = 0; i < own.size(); ++i) {
            EXPECT_EQ(own[i].id, hosts[i].id);
            EXPECT_EQ(own[i].defID, hosts[i].defID);
            EXPECT_EQ(own[i].level, hosts[i].level);
        }
        // Tick 12000 is a multiple of three, so the last step sent a frame. The replica's header
        // moves only for a converged one, so equality also shows agreement at the end.
        EXPECT_EQ(guest.Bot().replica.header.FrameNumber, host.frame) << "the last frame was taken";
    }
}

TEST_F(VersusBotGuestTest, SameSeedSameMessages) {
    auto run = [](uint64_t seed) {
        scriptedHost host;
        versusBotGuest guest(host.conn, newVersusBot(1, seed));
        std::vector<std::string> out;
        for (int i = 0; i < 6000; ++i) {
            // Copied before step, which empties the list. These are the messages of the previous
            // pump.
            for (const auto& m : host.conn.sent) out.emplace_back(m.Payload.begin(), m.Payload.end());
            host.step();
            (void)guest.pump(host.tick * 1000 / 60);
        }
        return out;
    };
    const auto a = run(1), b = run(1);
    EXPECT_EQ(a, b);
    // Two silent runs would be equal as well.
    EXPECT_FALSE(a.empty());
}

// The host never echoes upgrades here: without giving the proposal up the
// bot would wait for ever.
TEST_F(VersusBotGuestTest, AMissingEchoDoesNotStopTheBot) {
    scriptedHost host;
    host.echoUpgrades = false;
    // Hiding the levels too keeps frames and replica alike, so the missing echo is what stalls the
    // bot and no reconnect function is needed.
    host.reportLevels = false;
    host.currency = 5000;
    logLines logged;
    versusBotGuest guest(host.conn, newVersusBot(3, 9));
    play(host, guest, 9000, true);
    EXPECT_GE(host.actions, 10u);
    EXPECT_GE(logged.count("[VS Bot] gave up waiting for the echo of proposal"), 1u);
}

// Levels the bot cannot learn keep its towers apart from the frames; it
// rebuilds the link rather than wait.
TEST_F(VersusBotGuestTest, UnconvergedTowersReconnect) {
    scriptedHost host;
    // Levels stay visible here, unlike above: a paid upgrade shows in the frames while the replica
    // never hears of it.
    host.echoUpgrades = false;
    host.currency = 5000;
    logLines logged;
    int forced = 0;
    versusBotGuest guest(host.conn, newVersusBot(3, 9), [&](bool force) {
        // Adds 1 for a forced call alone; the loop stops at the first, as nothing here sends the
        // full sync that would bring the towers together again.
        forced += force;
        return true;
    });
    for (int i = 0; i < 9000 && forced == 0; ++i) {
        host.step();
        ASSERT_TRUE(guest.pump(host.tick * 1000 / 60));
    }
    EXPECT_EQ(forced, 1);
    EXPECT_EQ(guest.ReconnectCount(), 1u);
    EXPECT_EQ(logged.count("[VS Bot] live towers stayed apart from the replica; reconnecting for a full sync"), 1u);
}

// The host end's view counts as much as the guest's socket: a host that
// lost its guest gets it back without force, and a whole link is left alone.
TEST_F(VersusBotGuestTest, AHostThatLostItsGuestIsReconnectedWithoutForce) {
    guestEnd conn;
    bool hostUp = true;
    std::vector<bool> calls;
    logLines logged;
    versusBotGuest guest(conn, newVersusBot(2, 1), [&](bool force) {
        calls.push_back(force);
        // Without this the check at 300 would reconnect a second time.
        hostUp = true;
        return true;
    }, {}, [&] { return hostUp; });
    ASSERT_TRUE(guest.pump(0));
    ASSERT_TRUE(guest.pump(100));
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(logged.count("[VS Bot] loopback guest disconnected"), 0u);

    hostUp = false;  // the guest's socket still looks up
    ASSERT_TRUE(guest.pump(200));
    EXPECT_EQ(calls, std::vector<bool>{false});
    EXPECT_EQ(guest.ReconnectCount(), 1u);
    EXPECT_EQ(logged.count("[VS Bot] loopback guest disconnected; reconnecting through multiplayer client"), 1u);
    EXPECT_EQ(logged.count("[VS Bot] loopback guest socket resumed; awaiting authoritative full sync"), 1u);
    ASSERT_TRUE(guest.pump(300));
    EXPECT_EQ(calls.size(), 1u);
}

// Fills the fields a full sync is checked against; those left at their defaults serve too. Giving
// the same start to guest and host makes the contract match, so a refusal in these tests comes
// from something else.
multiplayer::GameStartPayload versusStart() {
    multiplayer::GameStartPayload start;
    start.ProtocolVersion = multiplayer::ProtocolVersion;
    start.ContentHash = multiplayer::ContentTableHash();
    start.Seed = 55;
    start.LevelID = 200;
    start.MatchKind = 1;
    start.MapMode = "versus";
    start.Versus = multiplayer::LocalVersusLobbyContract();
    return start;
}

// A full sync whose arena breaks the competitive rules ends the link before
// anything of it is installed.
TEST_F(VersusBotGuestTest, RefusesAFullSyncOutsideTheProductionRules) {
    const auto start = versusStart();
    scriptedHost host;
    versusBotGuest guest(host.conn, newVersusBot(3, 55), [&](bool) {
        host.conn.up = true;
        host.recovering = true;
        return true;
    }, start);
    play(host, guest, 4000, false);
    ASSERT_GE(host.towers.size(), 1u);
    host.conn.up = false;
    // 20 ticks are about 333 ms, enough for a link check to notice the dropped socket.
    play(host, guest, 20, false);
    const uint32_t first = host.towers.begin()->first;
    // The records follow the map's order, so the damaged first one is the tower with the lowest
    // ID, which the error must name.
    host.sendFullSync(start, 1, [](auto& records) { records[0].AvailableModes = {""}; });
    EXPECT_FALSE(guest.pump(host.tick * 1000 / 60));
    ASSERT_TRUE(guest.LastError().has_value());
    EXPECT_EQ(guest.LastError()->Message(), Sprintf("versus bot: reconnect arena 1 structure: malformed tower %d", first));
    // The guest failed before it could acknowledge, so there was never a ready to commit.
    EXPECT_EQ(host.conn.committed, 0);
}

TEST_F(VersusBotGuestTest, ReconnectsMidMatchThroughAFullSync) {
    const auto start = versusStart();
    scriptedHost host;
    int reconnects = 0;
    versusBotGuest guest(host.conn, newVersusBot(3, 55), [&](bool) {
        ++reconnects;
        host.conn.up = true;
        host.recovering = true;
        return true;
    }, start);
    play(host, guest, 4000, false);
    const size_t before = host.towers.size();
    ASSERT_GE(before, 3u);
    host.conn.up = false;  // the socket drops
    play(host, guest, 20, false);
    ASSERT_EQ(reconnects, 1);
    host.sendFullSync(start, 1);
    // The first pump takes the sync and acknowledges it; the next step answers with the ready and
    // live frames resume, so the bot has almost the whole 8000 ticks to build more.
    play(host, guest, 8000, false);
    EXPECT_EQ(host.conn.committed, 1);
    EXPECT_GT(host.towers.size(), before) << "the bot plays on after the recovery";
    std::vector<versusBotTowerReplica> own;
    guest.Bot().replica.sortedTowers(uint8_t(1), own);
    ASSERT_EQ(own.size(), host.towers.size());
    for (const auto& t : own) EXPECT_EQ(t.level, host.towers[t.id].level) << t.id;

    // A second full sync with the same transfer id is stale.
    host.sendFullSync(start, 1);
    // sendFullSync moves on to a new frame, so the repeated transfer ID alone makes it stale.
    EXPECT_FALSE(guest.pump(host.tick * 1000 / 60));
    EXPECT_NE(guest.LastError()->Message().find("versus bot: stale reconnect full sync transfer 1"), std::string::npos);
}

// Each case does one thing to a new link and names the error it must cause. The match is by
// substring, as some errors go on with details from the decoder.
TEST_F(VersusBotGuestTest, LinkFailures) {
    struct Case {
        const char* name;
        std::function<void(guestEnd&)> send;
        const char* error;
    } cases[] = {
        {"leave", [](guestEnd& c) { c.control.TryPush({MsgType::Leave, 0, {}}); },
         "versus bot: loopback host ended the session"},
        {"unexpected", [](guestEnd& c) { c.control.TryPush({MsgType::DuetPresence, 0, {}}); },
         "versus bot: unexpected guest control message 18"},
        {"not dual", [](guestEnd& c) { c.state.TryPush({MsgType::State, 0, {1, 2, 3}}); },
         "versus bot: live state is not a valid dual arena frame"},
        {"frames apart", [](guestEnd& c) {
             multiplayer::FrameHeader a, b;
             a.FrameNumber = 5;
             b.FrameNumber = 6;
             c.state.TryPush({MsgType::State, 0, *encodeVersusDualState(frameBytes(a), frameBytes(b))});
         }, "dual arena frame mismatch: 5 != 6"},
        {"bad director", [](guestEnd& c) { c.control.TryPush({MsgType::VersusDirector, 0, {'{', '}'}}); },
         "versus bot: director projection"},
        {"no way back", [](guestEnd& c) { c.up = false; }, "versus bot: loopback guest could not reconnect"},
    };
    for (const auto& c : cases) {
        guestEnd conn;
        // No reconnect function is given, which is what makes the dropped link in the last case
        // final. The first pump checks the link at once, so time 0 is enough.
        versusBotGuest guest(conn, newVersusBot(2, 1));
        c.send(conn);
        EXPECT_FALSE(guest.pump(0)) << c.name;
        ASSERT_TRUE(guest.LastError()) << c.name;
        EXPECT_NE(guest.LastError()->Message().find(c.error), std::string::npos) << c.name << ": "
                                                                                  << guest.LastError()->Message();
        EXPECT_FALSE(guest.pump(1000)) << c.name << ": a failure is final";
    }

    // The counterpart: a ping is answered within the same pump and leaves the link open.
    guestEnd conn;
    versusBotGuest guest(conn, newVersusBot(2, 1));
    conn.control.TryPush({MsgType::Ping, 0, {}});
    ASSERT_TRUE(guest.pump(0));
    ASSERT_EQ(conn.sent.size(), 1u);
    EXPECT_EQ(conn.sent[0].Type, MsgType::Pong);
}

}  // namespace
}  // namespace hw::versus
