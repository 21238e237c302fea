/*
 * Exercises the match helpers through their public functions: coordinate mapping, action admission
 * and costs, ARIA state checks, and both sides of reconnection. Host recovery is driven with
 * made-up time points, so its eight-second waits cost no real time. The redial cases start a real
 * worker thread with a 1 ms interval and poll for its result, while the handshake cases encode
 * their own payloads and need no network.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <limits>

#include "internal/multiplayer/match/aria.hpp"
#include "internal/multiplayer/match/authority.hpp"
#include "internal/multiplayer/match/canonical.hpp"
#include "internal/multiplayer/match/recovery.hpp"

namespace hw::multiplayer::match {
namespace {

using namespace std::chrono_literals;
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

TEST(Canonical, DesktopIsTheIdentityAndAFittedAreaScales) {
    const CanonicalFrame desktop;
    EXPECT_EQ(desktop.ToCanonical({812, 433}), (Point{812, 433}));
    EXPECT_EQ(desktop.FromCanonical({812, 433}), (Point{812, 433}));
    // The point tested is the centre of the fitted area: 150 + 400 and 35 + 247.5. At scale 0.5
    // those distances become 800 and 495, which puts the area's corner at canonical (300, 70).
    const auto half = CanonicalFrame::Fitted(150, 35, 800, 495);
    EXPECT_EQ(half.Scales(), (Point{0.5, 0.5}));
    EXPECT_EQ(half.ToCanonical({550, 282.5}), (Point{1100, 565}));
    EXPECT_EQ(half.FromCanonical({1100, 565}), (Point{550, 282.5}));
}

TEST(Canonical, UnusableScalesFallBack) {
    for (double bad : {0.0, -1.0, inf, nan}) {
        CanonicalFrame f;
        // Only the X scale is spoilt, so Y must stay 2 throughout. X falls back first to
        // phoneWorldScale, 1.5, and to 1 once that is unusable as well.
        f.worldScaleX = bad, f.worldScaleY = 2, f.phoneWorldScale = 1.5;
        EXPECT_EQ(f.Scales(), (Point{1.5, 2})) << bad;
        f.phoneWorldScale = bad;
        EXPECT_EQ(f.Scales(), (Point{1, 2})) << bad;
    }
}

TEST(Canonical, NetworkPointsAreBoundedByTheCanonicalScreen) {
    EXPECT_TRUE(boundedCanonicalNetworkPoint(-256, -256));
    EXPECT_FALSE(boundedCanonicalNetworkPoint(-256.5, 0));
    // Right of a phone's 1,536 and below its 976: still on the canonical screen.
    EXPECT_TRUE(boundedCanonicalNetworkPoint(1800, 1000));
    // The margin of 256 is inclusive on the far side too: (2176, 1336) passes and an x of 2177
    // does not. insideLayout below takes its far corner as inside but allows no margin.
    EXPECT_TRUE(boundedCanonicalNetworkPoint(1920 + 256, 1080 + 256));
    EXPECT_FALSE(boundedCanonicalNetworkPoint(1920 + 257, 0));
    EXPECT_FALSE(boundedCanonicalNetworkPoint(nan, 0));
    EXPECT_FALSE(boundedCanonicalNetworkPoint(0, inf));
    EXPECT_TRUE(insideLayout({1920, 1080}, 1920, 1080));
    EXPECT_FALSE(insideLayout({-0.001, 5}, 1920, 1080));
}

TEST(Authority, EchoFieldsAndSeatsAreRefused) {
    ActionPayload a;
    // A default action is admitted with these arguments, so each refusal below comes from the one
    // argument or field that differs.
    EXPECT_TRUE(remoteActionAdmissible(a, 1, true, false));
    EXPECT_FALSE(remoteActionAdmissible(a, 2, true, false));
    EXPECT_FALSE(remoteActionAdmissible(a, 1, false, false));
    EXPECT_FALSE(remoteActionAdmissible(a, 1, true, true));
    a.Rejected = true;
    EXPECT_FALSE(remoteActionAdmissible(a, 1, true, false));
    // Rejected is cleared first, so that the refusal can only come from the committed level.
    a.Rejected = false, a.CommittedLevel = 1;
    EXPECT_FALSE(remoteActionAdmissible(a, 1, true, false));
    EXPECT_TRUE(hostOnlyAction(16));
    EXPECT_FALSE(hostOnlyAction(15));
}

TEST(Authority, Costs) {
    // 100 x 1.15 x 0.9 is 103.5, and the half is dropped rather than rounded up. The next two
    // lines show the ceiling is inclusive: 1000000000 is a price, 1010000000 is none.
    EXPECT_EQ(placementCost(100, 1.15, 0.9), 103);
    EXPECT_EQ(placementCost(1e9, 1, 1), 1000000000);
    EXPECT_EQ(placementCost(1e9, 1.01, 1), std::nullopt);
    EXPECT_EQ(placementCost(100, nan, 1), std::nullopt);
    EXPECT_EQ(placementCost(100, 1, 0), std::nullopt);
    EXPECT_EQ(placementCost(-1, 1, 1), std::nullopt);
    EXPECT_EQ(upgradeCost(75, 1.1, 1.5), 123);  // 82.5 -> 82, x1.5 = 123
    EXPECT_EQ(upgradeCost(75, 1, inf), std::nullopt);
    EXPECT_TRUE(versusRosterAllows("tempo"));
    EXPECT_FALSE(versusRosterAllows("vex"));
    // The window includes its end: 13 - 10 = 3 is open and 3.01 is closed. A current time before
    // the start, 9 against 10, is closed as well. The full sync's undo check uses the same limit
    // of 3.
    EXPECT_TRUE(undoWindowOpen(13, 10));
    EXPECT_FALSE(undoWindowOpen(13.01, 10));
    EXPECT_FALSE(undoWindowOpen(9, 10));
}

TEST(ARIA, VersusGetsNoStatesAndKeepsOnlyTheNextWaveCall) {
    const LobbyMatchKind duet{0}, versus{1};
    EXPECT_TRUE(ariaStateSentTo(duet));
    EXPECT_FALSE(ariaStateSentTo(versus));
    EXPECT_TRUE(actionSentToPeer(duet, 7));
    EXPECT_FALSE(actionSentToPeer(versus, 5));
    // The cast matters for the failure message, since a uint8_t would be streamed as a character.
    for (uint8_t t : {0, 7, 8}) EXPECT_TRUE(actionSentToPeer(versus, t)) << int(t);
    // The counter wraps to 1 and skips 0, because a state with revision 0 is refused on install,
    // as the table in InstallChecks shows.
    EXPECT_EQ(nextARIARevision(4294967295u), 1u);
}

// A small content stub: three definitions with types 1 to 3, of which either seat owns only type
// 2, and two routes, so path ids 0 and 1 exist. The refusal cases rely on these gaps.
ARIACheckContext ariaContext() {
    ARIACheckContext c;
    c.abilityTypeOf = [](std::string_view d) -> std::optional<int64_t> {
        if (d == "star_dc_1") return 1;
        if (d == "star_dis_1") return 2;
        if (d == "star_ff_1") return 3;
        return std::nullopt;
    };
    c.seatHasDefinition = [](uint8_t, int64_t type) { return type == 2; };
    c.routeCount = 2;
    return c;
}

TEST(ARIA, InstallChecks) {
    // Builds one state that passes every check, with values in each part that the cases below go
    // on to spoil. The wall reaches x 1900 and y 1050, still on the canonical screen.
    ARIAStatePayload s;
    s.Revision = 8;
    s.TargetingSlots = {-1, 0};
    s.Abilities[1][0] = {2, 1.5, 3};
    s.Firewalls.push_back({});
    s.Firewalls[0].StartX = 1700, s.Firewalls[0].EndX = 1900, s.Firewalls[0].EndY = 1050, s.Firewalls[0].DefID = "star_dis_1";
    s.DaCapoGates.push_back({});
    s.DaCapoGates[0].PathID = 1, s.DaCapoGates[0].DefID = "star_dc_1";
    const auto ctx = ariaContext();
    // Revision 8 is accepted after 7, but not after 8 (a repeat) or 9 (older). The flag set for a
    // full sync lifts that ordering, so 8 may then follow 9.
    EXPECT_TRUE(acceptARIAState(s, false, 7, ctx));
    EXPECT_FALSE(acceptARIAState(s, false, 8, ctx));
    EXPECT_FALSE(acceptARIAState(s, false, 9, ctx));
    EXPECT_TRUE(acceptARIAState(s, true, 9, ctx));  // a full sync's state
    const struct {
        const char* what;
        std::function<void(ARIAStatePayload&)> change;
    } refused[] = {
        {"revision 0", [](auto& p) { p.Revision = 0; }},
        {"targeting 4", [](auto& p) { p.TargetingSlots[0] = 4; }},
        {"type 7", [](auto& p) { p.Abilities[0][1].Type = 7; }},
        {"cooldown", [](auto& p) { p.Abilities[1][0].Cooldown = 3600.5; }},
        {"charges", [](auto& p) { p.Abilities[1][0].Charges = 65; }},
        {"no definition", [](auto& p) { p.Abilities[0][0].Type = 3; }},
        {"flash", [](auto& p) { p.EMPFlashTimer = -0.1; }},
        {"wall far left", [](auto& p) { p.Firewalls[0].StartX = -300; }},
        {"wall def", [](auto& p) { p.Firewalls[0].DefID = "star_ff_1"; }},
        {"gate path", [](auto& p) { p.DaCapoGates[0].PathID = 2; }},
        {"65 walls", [](auto& p) { p.Firewalls.resize(65, p.Firewalls[0]); }},
    };
    // Each case works on a fresh copy, so changes do not add up. Passing true and 0 keeps revision
    // ordering out of it, leaving the changed field as the only cause of refusal.
    for (const auto& r : refused) {
        auto t = s;
        r.change(t);
        EXPECT_FALSE(acceptARIAState(t, true, 0, ctx)) << r.what;
    }
    auto absent = ctx;
    // The state still holds an ability for seat 1, which is refused once that seat is absent.
    absent.seatPresent[1] = false;
    EXPECT_FALSE(acceptARIAState(s, true, 0, absent));
}

// An arbitrary fixed start; the host tests add offsets to it instead of reading the clock.
const auto t0 = RecoveryClock::time_point{} + 1000s;

TEST(HostRecovery, PausesOnceAndResendsEveryEightSeconds) {
    HostRecovery h;
    EXPECT_FALSE(h.Update(false, false, t0).sendFullSync);
    EXPECT_TRUE(h.Update(true, false, t0).pause);
    EXPECT_FALSE(h.Update(true, false, t0 + 1s).pause);  // once, however long the loss lasts
    EXPECT_TRUE(h.Recovering());
    auto back = h.Update(false, false, t0 + 2s);
    ASSERT_TRUE(back.sendFullSync);
    // A refused send at 2 s sets the deadline to 10 s. Nothing is pending, so the retry is due at
    // exactly 10 s.
    h.SendRefused(t0 + 2s);
    EXPECT_FALSE(h.Update(false, false, t0 + 9s).sendFullSync);
    ASSERT_TRUE(h.Update(false, false, t0 + 10s).sendFullSync);
    h.Sent({1, 4, 90, 500, std::string(64, 'a')}, t0 + 10s);
    // Sent at 10 s, the transfer may be acknowledged up to and including 18 s. It times out only
    // after that, and the same update then asks for a new one.
    EXPECT_FALSE(h.Update(false, false, t0 + 18s).sendFullSync);
    auto late = h.Update(false, false, t0 + 18s + 1ms);
    EXPECT_TRUE(late.timedOut);
    EXPECT_TRUE(late.sendFullSync);
    // A new loss drops the pending transfer.
    h.Sent({2, 4, 91, 500, std::string(64, 'b')}, t0 + 19s);
    h.Update(true, false, t0 + 20s);
    // The transfer sent at 19 s had until 27 s, so it is the loss and not the deadline that
    // cleared it.
    EXPECT_FALSE(h.FullSyncPending());
}

TEST(HostRecovery, VersusWithAResultDoesNotPause) {
    HostRecovery h;
    EXPECT_FALSE(h.Update(true, true, t0).pause);
}

TEST(HostRecovery, OnlyTheAwaitedAcknowledgementCommits) {
    HostRecovery h;
    h.Update(true, false, t0);
    h.Update(false, false, t0);
    const FullSyncIdentity sent{5, 3, 90, 700, std::string(64, 'c')};
    h.Sent(sent, t0);
    auto ackText = [&](uint64_t transfer) {
        FullSyncAckPayload a{transfer, 3, 1, 90, 700, std::string(64, 'c')};
        return *EncodePayload(a);
    };
    std::vector<uint64_t> commits;
    auto commit = [&](uint64_t e) {
        commits.push_back(e);
        return e == 3;
    };
    // Text that does not decode, including a valid acknowledgement with a trailing character, is
    // ignored without a log line. One that decodes but names another transfer or epoch is reported
    // as mismatched.
    EXPECT_EQ(h.HandleAck("{", 3, commit).kind, HostRecovery::AckOutcome::Ignored);
    EXPECT_EQ(h.HandleAck(ackText(5) + "x", 3, commit).kind, HostRecovery::AckOutcome::Ignored);
    auto stale = h.HandleAck(ackText(4), 3, commit);
    EXPECT_EQ(stale.kind, HostRecovery::AckOutcome::Mismatched);
    EXPECT_EQ(stale.log, "[MP Host] ignored mismatched full sync ACK transfer=4 epoch=3 seat=1");
    EXPECT_EQ(h.HandleAck(ackText(5), 4, commit).kind, HostRecovery::AckOutcome::Mismatched);
    auto refused = h.HandleAck(ackText(5), 3, [](uint64_t) { return false; });
    EXPECT_EQ(refused.log, "[MP Host] full sync ACK could not commit transport epoch 3");
    // A refused commit leaves the transfer awaited, which is why the same acknowledgement can
    // succeed on the next try.
    EXPECT_TRUE(h.FullSyncPending());
    auto ok = h.HandleAck(ackText(5), 3, commit);
    ASSERT_EQ(ok.kind, HostRecovery::AckOutcome::Committed);
    EXPECT_EQ(ok.log, "[MP Host] reconnect committed: transfer=5 frame=90");
    EXPECT_EQ(std::string(ok.ready.begin(), ok.ready.end()), ackText(5));
    EXPECT_FALSE(h.Recovering());
    // One entry shows that the ignored and mismatched acknowledgements never reached commit. The
    // refused attempt used its own callback, so it is not counted here.
    EXPECT_EQ(commits, (std::vector<uint64_t>{3}));
}

// Bounded polls: the worker runs on its own thread.
template <class F>
bool eventually(F f) {
    // The condition is tried before the time is checked, and it may do work of its own: the
    // callers drive the recovery object from inside it.
    const auto until = std::chrono::steady_clock::now() + 10s;
    while (!f()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

TEST(GuestRecovery, RedialsUntilADialSucceeds) {
    // Declared before the recovery object because the worker's dial refers to it; g is destroyed
    // first and joins its thread while the counter still exists.
    std::atomic<int> dials{0};
    GuestRecovery g(1ms);
    auto dial = [&](std::stop_token) -> Result<void> {
        if (++dials < 3) return Fail(Error("connection refused"));
        return Ok();
    };
    g.Update(true, dial, "127.0.0.1:1");
    EXPECT_FALSE(g.Recovering());
    g.Update(false, dial, "127.0.0.1:1");
    EXPECT_TRUE(g.Disconnected());
    EXPECT_TRUE(g.Reconnecting());
    ASSERT_TRUE(eventually([&] {
        // Polling with the link up only collects the report. With it down, a collected report
        // would be followed at once by a new worker and Reconnecting would stay true.
        g.Update(true, dial, "127.0.0.1:1");
        return !g.Reconnecting();
    }));
    // Two refusals and one success. The worker was joined when its report was collected, so the
    // count can no longer move.
    EXPECT_EQ(dials, 3);
    // Redialled, but not resumed until the host's ready commits.
    EXPECT_TRUE(g.Disconnected());
    EXPECT_TRUE(g.Recovering());
}

// The report is taken on its own, ahead of the link's state: a finished redial
// ends the reconnecting phase before anything else of the update looks.
TEST(GuestRecovery, AFinishedRedialIsCollectedWithoutAnUpdate) {
    GuestRecovery g(1ms);
    auto dial = [](std::stop_token) -> Result<void> { return Ok(); };
    g.Update(false, dial, "127.0.0.1:1");
    ASSERT_TRUE(g.Reconnecting());
    ASSERT_TRUE(eventually([&] {
        g.CollectReport();
        return !g.Reconnecting();
    }));
    EXPECT_TRUE(g.Disconnected()) << "still waiting for the host's full sync";
}

// Leaving while a redial hangs on the network cancels it: the stop never
// waits for the dial's own time-out, and no second dial starts.
TEST(GuestRecovery, LeavingDuringARedialCancelsIt) {
    std::atomic<bool> inDial{false}, cancelled{false};
    std::atomic<int> dials{0};
    GuestRecovery g(1ms);
    auto dial = [&](std::stop_token st) -> Result<void> {
        ++dials;
        inDial = true;
        const auto until = std::chrono::steady_clock::now() + 10s;  // a hung host, bounded
        while (!st.stop_requested() && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(1ms);
        cancelled = st.stop_requested();
        return Fail(Error("operation was canceled"));
    };
    g.Update(false, dial, "127.0.0.1:1");
    // Stopping before the dial has begun would end the worker in its interval wait, and the
    // cancelled flag would never be set.
    ASSERT_TRUE(eventually([&] { return inDial.load(); }));
    g.Stop();
    // Stop joins the worker thread, so the flag has its final value here.
    EXPECT_TRUE(cancelled) << "the dial in progress was asked to stop";
    EXPECT_FALSE(g.Reconnecting());
    EXPECT_EQ(dials, 1);
}

TEST(GuestRecovery, ReadyCommitsOnlyTheInstalledTransfer) {
    GuestRecovery g;
    // Puts the guest in the disconnected state; without it HandleReady would ignore everything
    // below.
    g.FullSyncReceived();
    const FullSyncIdentity installed{6, 2, 80, 600, std::string(64, 'd')};
    g.Installed(installed);
    auto text = [&](uint64_t transfer) { return *EncodePayload(FullSyncAckPayload{transfer, 2, 1, 80, 600, installed.hash}); };
    auto yes = [](uint64_t) { return true; };
    auto mismatch = g.HandleReady(text(5), 2, 1, yes);
    EXPECT_EQ(mismatch.log, "[MP Client] ignored mismatched full sync ready transfer=5 epoch=2");
    // An unset commit abandons the attempt but keeps the installed identity and the disconnected
    // state, so the same ready still resumes further down.
    auto abandon = g.HandleReady(text(6), 2, 1, nullptr);
    EXPECT_EQ(abandon.kind, GuestRecovery::ReadyOutcome::Abandon);
    EXPECT_EQ(abandon.log, "transport generation changed before reconnect ready");
    EXPECT_TRUE(g.Disconnected());
    auto ok = g.HandleReady(text(6), 2, 1, yes);
    EXPECT_EQ(ok.kind, GuestRecovery::ReadyOutcome::Resumed);
    EXPECT_EQ(ok.log, "[MP Client] reconnect generation active: transfer=6 frame=80");
    EXPECT_FALSE(g.Recovering());
    // Not disconnected: a ready is ignored without a word.
    EXPECT_EQ(g.HandleReady(text(6), 2, 1, yes).kind, GuestRecovery::ReadyOutcome::Ignored);
}

TEST(Recovery, PendingView) {
    EXPECT_FALSE(multiplayerRecoveryPending({}));
    // A decided versus match outranks the lost link, so nothing is pending. The last two cases
    // show that a host looks at its own recovery flag and disregards the guest's.
    EXPECT_FALSE(multiplayerRecoveryPending({.hasConn = true, .versusDecided = true, .connected = false}));
    EXPECT_TRUE(multiplayerRecoveryPending({.hasConn = true, .connected = false}));
    EXPECT_TRUE(multiplayerRecoveryPending({.hasConn = true, .observationPending = true, .connected = true}));
    EXPECT_TRUE(multiplayerRecoveryPending({.hasConn = true, .connected = true, .isHost = true, .hostRecovering = true}));
    EXPECT_FALSE(multiplayerRecoveryPending({.hasConn = true, .connected = true, .isHost = true, .guestRecovering = true}));
}

}  // namespace
}  // namespace hw::multiplayer::match
