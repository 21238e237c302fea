/*
 * Checks the director HUD's texts, button states and input handling with snapshots built by hand.
 * The helpers give seat 0 plenty of signal and make rush packets, and each case then spoils one
 * condition, so the expected text names the check that should fail. Time stands at tick 1000
 * unless a case changes it. The input tests replace the request callback with a recorder and
 * compare the commands it was asked for.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "internal/versus/present/hud.hpp"

namespace hw::versus::present {
namespace {

using multiplayer::VersusDirectorSnapshotPayload;
using multiplayer::VersusZiziduPacketPayload;

// Seat 0 can pay for either command with 250, so signal does not get in the way of the check a
// case is after.
VersusDirectorSnapshotPayload fullSignal() {
    VersusDirectorSnapshotPayload s;
    s.Seats[0].Signal = 250;
    return s;
}

VersusZiziduPacketPayload packet(uint8_t from, uint8_t to, uint64_t fire) {
    VersusZiziduPacketPayload p;
    p.CommandID = "rush";
    p.SourceSeat = from;
    p.TargetArena = to;
    p.FireTick = fire;
    return p;
}

TEST(VersusDirectorHUD, CommandStates) {
    const auto rules = DefaultProductionVersusDirectorRules();
    // In order: seat 0, tick 1000, opponent at wave 3, five local enemies, not recovering and not
    // complete. Both commands are ready with these facts.
    const versusDirectorHUDFacts ready{0, 1000, 3, 5, false, false};
    auto cooling = fullSignal();
    // 61 and 1 ticks after tick 1000, to show that part of a second is rounded up to a whole one.
    cooling.Seats[0].RushReadyTick = 1061;
    cooling.Seats[0].FermataReadyTick = 1001;
    auto poor = fullSignal();
    // Not enough for a rush, while the cooldown default lets the check get as far as the signal.
    poor.Seats[0].Signal = 74;
    auto full = fullSignal();
    // Eight packets fill the queue, and they come from the other seat so that seat 0's own limit
    // cannot be the cause.
    for (int i = 0; i < 8; ++i) full.Queue.push_back(packet(1, 0, 2000));
    auto mine = fullSignal();
    // Two packets reach seat 0's own limit while the queue of eight has room left.
    mine.Queue = {packet(0, 1, 2000), packet(0, 1, 2100)};
    struct Case {
        const char* name;
        versusDirectorHUDFacts f;
        const char* command;
        VersusDirectorSnapshotPayload snap;
        bool enabled;
        std::string text;
    };
    // Works on a copy, so a change made for one case does not leak into the next.
    auto f = [&](auto change) {
        versusDirectorHUDFacts x = ready;
        change(x);
        return x;
    };
    const Case cases[] = {
        {"rush ready", ready, "rush", fullSignal(), true, "READY"},
        {"fermata ready", ready, "fermata", fullSignal(), true, "READY"},
        {"bad seat", f([](auto& x) { x.seat = 2; }), "rush", fullSignal(), false, "OFFLINE"},
        {"reconnecting after the result", f([](auto& x) { x.recovering = x.complete = true; }), "fermata",
         fullSignal(), false, "RECONNECTING"},
        {"complete", f([](auto& x) { x.complete = true; }), "rush", fullSignal(), false, "MATCH COMPLETE"},
        {"other command", ready, "nova", fullSignal(), false, "UNAVAILABLE"},
        {"opponent before its first wave", f([](auto& x) { x.opponentWave = 0; }), "rush", fullSignal(), false,
         "AWAIT OPPONENT WAVE"},
        {"61 ticks left", ready, "rush", cooling, false, "COOLDOWN 2s"},
        {"one tick left", ready, "fermata", cooling, false, "COOLDOWN 1s"},
        {"60 ticks left", f([](auto& x) { x.now = 1001; }), "rush", cooling, false, "COOLDOWN 1s"},
        {"rush needs signal", ready, "rush", poor, false, "NEED SIGNAL"},
        {"queue full", ready, "rush", full, false, "QUEUE FULL"},
        {"own queue full", ready, "rush", mine, false, "YOUR QUEUE FULL"},
        {"empty local arena", f([](auto& x) { x.localEnemies = 0; }), "fermata", fullSignal(), false,
         "NO LOCAL HOSTILES"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto s = versusDirectorCommandHUDStateFor(c.f, c.command, c.snap, rules);
        EXPECT_EQ(s.Enabled, c.enabled);
        EXPECT_EQ(s.Text, c.text);
    }
}

TEST(VersusDirectorHUD, StatusAndTierTexts) {
    const auto rules = DefaultProductionVersusDirectorRules();
    auto two = fullSignal();
    // The later packet comes first in the queue, so the status has to search for the earliest:
    // 1150 - 1000 = 150 ticks, or 2.5s.
    two.Queue = {packet(0, 1, 1200), packet(0, 1, 1150)};
    auto both = fullSignal();
    // The incoming packet was due at tick 900, already past, so it waits for its lane while the
    // outgoing one counts down 300 ticks.
    both.Queue = {packet(1, 0, 900), packet(0, 1, 1300)};
    auto refused = fullSignal();
    // The request id of 7 matters: with 0 the status would read CHANNEL CLEAR whatever the code
    // says.
    refused.Seats[0].LastResult = {7, "rush", false, "no_signal"};
    auto odd = fullSignal();
    // A code the label function does not know falls back to REJECTED.
    odd.Seats[0].LastResult = {7, "fermata", false, "weird"};
    struct Case {
        const char* name;
        VersusDirectorSnapshotPayload snap;
        std::string want;
    };
    const Case cases[] = {
        {"clear", fullSignal(), "DIRECTOR // QUEUE 0/8 // CHANNEL CLEAR"},
        {"two of mine", two, "DIRECTOR // QUEUE 2/8 // OUT RUSH 2.5s"},
        {"in and out", both, "DIRECTOR // QUEUE 2/8 // IN RUSH WAITING FOR LANE // OUT RUSH 5.0s"},
        {"refused rush", refused, "DIRECTOR // QUEUE 0/8 // LAST RUSH // NO SIGNAL"},
        {"unknown code", odd, "DIRECTOR // QUEUE 0/8 // LAST FERMATA // REJECTED"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(versusDirectorQueueStatus(0, 1000, c.snap, rules), c.want);
    }
    multiplayer::VersusSeatDirectorPayload s;
    s.Tier = 1, s.LifetimeSignal = 40;
    EXPECT_EQ(versusDirectorTierText(s, rules), "TIER 1 // 40/140 EARNED");
    s.Tier = 2, s.LifetimeSignal = 200;
    EXPECT_EQ(versusDirectorTierText(s, rules), "TIER 2 // 200/360 EARNED");
    // The lifetime signal of 200 is still set, but the top tier has no next goal and leaves it
    // out.
    s.Tier = 3;
    EXPECT_EQ(versusDirectorTierText(s, rules), "TIER 3 // MAX");
    EXPECT_EQ(versusDirectorCostLine(75, "G", true), "75 SIG // TAP");
    EXPECT_EQ(versusDirectorCostLine(50, "", false), "50 SIG // TAP");
    EXPECT_EQ(versusDirectorCostLine(50, "F", false), "50 SIG // F");
    VersusDirectorSnapshotPayload late;
    // The snapshot's tick of 90 is ahead of the 40 match ticks, and the later one wins.
    late.ControlTick = 90;
    EXPECT_EQ(versusDirectorNow(40, late), 90u);
}

TEST(VersusDirectorHUD, PressesOnThePanel) {
    // The points in the cases are fixed for the layout of the default metrics; other metrics would
    // move the buttons away from under them.
    const auto hud = newVersusDirectorHUDLayout(versusPresentationMetricsFor({})).Value;
    const versusDirectorCommandHUDState on{true, "READY"}, off{false, "NEED SIGNAL"};
    struct Case {
        const char* name;
        double x, y;
        versusDirectorCommandHUDState rush, fermata;
        bool consumed;
        std::vector<std::string> asked;
    };
    // A press inside the panel counts as taken even when it asks for nothing: between the buttons,
    // on a disabled one or on the signal box. The point at x 700 lies outside and falls through.
    const Case cases[] = {
        {"rush", 1000, 960, on, on, true, {"rush"}},
        {"fermata", 1300, 960, on, on, true, {"fermata"}},
        {"between the buttons", 1179.5, 960, on, on, true, {}},
        {"disabled rush", 1000, 960, off, on, true, {}},
        {"signal box", 800, 960, on, on, true, {}},
        {"outside", 700, 960, on, on, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> asked;
        const bool took = activateVersusDirectorHUDAt(c.rush, c.fermata, c.x, c.y, hud, [&](std::string_view s) {
            asked.emplace_back(s);
            return true;
        });
        EXPECT_EQ(took, c.consumed);
        EXPECT_EQ(asked, c.asked);
    }
    // Both keys in one tick: fermata only when the rush request did not go through.
    for (bool rushGoesThrough : {true, false}) {
        std::vector<std::string> asked;
        // The recorder notes the rush even when it answers false, so a refused rush leaves both
        // commands in the list, in the order they were asked.
        versusDirectorKeyRequests(true, true, on, on, [&](std::string_view s) {
            asked.emplace_back(s);
            return s != "rush" || rushGoesThrough;
        });
        const std::vector<std::string> want =
            rushGoesThrough ? std::vector<std::string>{"rush"} : std::vector<std::string>{"rush", "fermata"};
        EXPECT_EQ(asked, want);
    }
}

}  // namespace
}  // namespace hw::versus::present
