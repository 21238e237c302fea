#include <gtest/gtest.h>

#include <string>

#include "internal/core/testing/alloc_counter.hpp"
#include "internal/data/levels.hpp"
#include "internal/data/towers.hpp"
#include "internal/scenes/gameplay/coop/hud_view.hpp"
#include "internal/scenes/gameplay/coop/room.hpp"
#include "internal/scenes/gameplay/coop/switchyard_ui.hpp"
#include "internal/scenes/gameplay/hud/scales_test.hpp"
#include "internal/scenes/gameplay/headless.hpp"
#include "internal/scenes/gameplay/input/dispatch.hpp"
#include "internal/scenes/gameplay/input/phone_controls.hpp"
#include "internal/scenes/gameplay/input/phone_fingers_test.hpp"
#include "internal/scenes/gameplay/input/phone_layout.hpp"
#include "internal/scenes/gameplay/scene.hpp"
#include "internal/scenes/gameplay/towers/tower_commands.hpp"
#include "internal/ui/text.hpp"
#include "internal/ui/text_growth.hpp"

namespace hw::gameplay {
namespace {

// Proposal 7 of a kind, pending for the proposal window.
void propose(coop::coopRuntime& r, coop::coopProposalKind k, int64_t param, uint8_t accepted, uint8_t creator) {
    r.Proposal = {7, k, creator, r.ControlTick, r.ControlTick + 720, accepted, param};
}

struct coopHUD : ::testing::Test {
    headlessEncounter enc;

    Scene& enter(int64_t op, int64_t mode = ModeCoop) {
        Scene& s = enc.scene;
        enc.saves.reachedLevel = data::TotalLevels();
        s.SetMode(mode);
        s.SetLevel(op);
        s.SetDifficulty(1);
        s.SetForcedSeed(5);
        SceneDoor::ariaRun(s).aria.mcpSkipBriefing = true;  // the briefing is tested on its own
        s.OnEnter();
        return s;
    }
    coop::coopRuntime& rt() { return coopRoom(enc.scene).runtime(); }
};

TEST(coopHUDLayout, SitsCentredAtTheTopOfTheGameAreaWithThreeButtons) {
    const coopHUDRect r = coopHUDLayout(300, 70, 1600, "OPEN CHANNEL");
    EXPECT_EQ(r.x, 740);
    EXPECT_EQ(r.y, 78);
    EXPECT_EQ(r.w, 720);
    EXPECT_EQ(r.h, 148);
    const auto b = coopHUDActionRects(r);
    EXPECT_EQ(b[0].x, 752);
    EXPECT_EQ(b[1].x, 752 + 228 + 6);
    EXPECT_EQ(b[2].y, 194);
    EXPECT_EQ(b[2].w, 228);
    EXPECT_EQ(coopHUDLayout(0, 0, 500, "").w, 480);  // a narrow game area keeps 10 on each side
}

// Above 100 % a long objective line takes a second line and the strip deepens
// by it; a line that fits the widened column leaves no empty line behind.
TEST(coopHUDLayout, AboveFullScaleOnlyALongObjectiveDeepensTheStrip) {
    const std::string shortLine = "Separate Channels // Build in your patterned home sector.";
    const std::string longLine = shortLine + " Hold the seam until both seats call the wave ready.";
    EXPECT_EQ(coopHUDLayout(300, 70, 1600, longLine).h, 148) << "at 100 % the line is fitted, never wrapped";
    const hud::testing::scopedUIScale scaled{150};
    const coopHUDRect one = coopHUDLayout(300, 70, 1600, shortLine), two = coopHUDLayout(300, 70, 1600, longLine);
    EXPECT_EQ(one.w, 1080);
    EXPECT_FALSE(coopObjectiveWraps(shortLine, one.w));
    EXPECT_TRUE(coopObjectiveWraps(longLine, two.w));
    EXPECT_NEAR(two.h - one.h, ui::TextHeight(ui::ReadableBaseSize(11)), 1e-9);
    for (const coopHUDRect& r : {one, two}) {
        const auto b = coopHUDActionRects(r);
        EXPECT_DOUBLE_EQ(b[0].y + b[0].h, r.y + r.h - 8) << "the buttons keep to the strip's foot";
    }
    // The Switchyard's button keeps below whichever strip is drawn.
    const layoutMetrics m;
    EXPECT_GE(switchyardHUDButton(m, two).y, two.y + two.h);
}

TEST_F(coopHUD, EachPromptStateReadsItsLine) {
    struct promptCase {
        const char* name;
        void (*set)(coop::coopRuntime&, Scene&);
        std::string want;
    };
    using K = coop::coopProposalKind;
    constexpr auto p = propose;
    const promptCase cases[] = {
        {"resting", [](coop::coopRuntime&, Scene&) {}, "PING // SEND $100 // BOTH SEATS READY EACH WAVE"},
        {"paused, nobody ready",
         [](coop::coopRuntime&, Scene& s) { SceneDoor::shell(s).state = StatePaused; },
         "PAUSED // BOTH SEATS CONFIRM RESUME"},
        {"paused, this seat ready",
         [](coop::coopRuntime& r, Scene& s) { SceneDoor::shell(s).state = StatePaused, r.PauseReadyMask = 1; },
         "RESUME READY // WAITING FOR PARTNER"},
        {"paused, the partner ready",
         [](coop::coopRuntime& r, Scene& s) { SceneDoor::shell(s).state = StatePaused, r.PauseReadyMask = 2; },
         "PARTNER READY // CONFIRM RESUME"},
        {"Unison asked of us", [](coop::coopRuntime& r, Scene&) { p(r, K::Unison, 0, 2, 1); },
         "UNISON #7 // ACCEPT WITH UNISON CONTROL"},
        {"Unison asked by us", [](coop::coopRuntime& r, Scene&) { p(r, K::Unison, 0, 1, 0); },
         "UNISON REQUESTED // WAITING FOR PARTNER"},
        {"transfer to us", [](coop::coopRuntime& r, Scene&) { p(r, K::Transfer, 100, 2, 1); },
         "P2 SENDS $100 // YOU RECEIVE $100 // ACCEPT TRANSFER"},
        {"transfer from us", [](coop::coopRuntime& r, Scene&) { p(r, K::Transfer, 100, 1, 0); },
         "SEND $100 (+$100) PROPOSED // WAITING FOR PARTNER"},
        {"retry vote", [](coop::coopRuntime& r, Scene&) { p(r, K::Postgame, 1, 2, 1); }, "RETRY #7 // ACCEPT IN RESULTS"},
        {"next operation proposed", [](coop::coopRuntime& r, Scene&) { p(r, K::Postgame, 2, 1, 0); },
         "NEXT OPERATION PROPOSED // WAITING FOR PARTNER"},
        {"speed asked of us", [](coop::coopRuntime& r, Scene&) { p(r, K::Speed, 3, 2, 1); },
         "2.0X SPEED #7 // ACCEPT EXACT SPEED"},
        {"speed proposed", [](coop::coopRuntime& r, Scene&) { p(r, K::Speed, 0, 1, 0); },
         "0.5X SPEED PROPOSED // WAITING FOR PARTNER"},
        {"speed off the table", [](coop::coopRuntime& r, Scene&) { p(r, K::Speed, 10, 2, 1); },
         "SPEED CHANGE // INVALID TARGET"},
        {"an expired proposal is not shown",
         [](coop::coopRuntime& r, Scene&) {
             r.ControlTick = 800;
             p(r, K::Unison, 0, 2, 1);
             r.Proposal.ExpiresTick = 799;
         },
         "PING // SEND $100 // BOTH SEATS READY EACH WAVE"},
        {"Unison's last second", [](coop::coopRuntime& r, Scene&) { r.UnisonUntilTick = r.Tick + 60; },
         "UNISON ACTIVE // 1s"},
        {"Unison rounds up", [](coop::coopRuntime& r, Scene&) { r.UnisonUntilTick = r.Tick + 61; },
         "UNISON ACTIVE // 2s"},
        {"a handoff 180 ticks old",
         [](coop::coopRuntime& r, Scene&) {
             r.Tick = 1000;
             r.LastHandoff = {1, 0, coop::CoopSetupKind::Mark, 3, 820};
         },
         "HANDOFF // P2 SETUP -> P1 FINISH // EXPOSE"},
        {"a handoff 181 ticks old",
         [](coop::coopRuntime& r, Scene&) {
             r.Tick = 1000;
             r.LastHandoff = {1, 0, coop::CoopSetupKind::Mark, 3, 819};
         },
         "PING // SEND $100 // BOTH SEATS READY EACH WAVE"},
        {"the meter full",
         [](coop::coopRuntime& r, Scene&) { r.UnisonEnabled = true, r.ResonanceMax = 100, r.Resonance = 100; },
         "RESONANCE FULL // REQUEST UNISON"},
        {"a transfer just made",
         [](coop::coopRuntime& r, Scene&) {
             r.Tick = 500;
             r.LastTransfer = {1, 0, 100, 105, 400};
         },
         "TRANSFER COMPLETE // P2 -$100 // P1 +$105"},
    };
    for (const promptCase& c : cases) {
        Scene& s = enter(1);
        c.set(rt(), s);
        EXPECT_EQ(coopPromptText(s), c.want) << c.name;
    }
}

TEST_F(coopHUD, TheTransferPromptRaisesWhatArrivesOnlyAboveFullEfficiency) {
    for (auto [bps, received] : {std::pair<int64_t, int64_t>{10500, 105}, {10000, 100}, {9000, 100}}) {
        Scene& s = enter(1);
        coop::coopCommandRuntimeState suite;
        suite.Valid = true, suite.TransferEfficiencyBPS = bps;
        setCoopSeatSuites(s, {coop::coopCommandRuntimeState{}, suite});
        rt().Proposal = {3, coop::coopProposalKind::Transfer, 1, rt().ControlTick, rt().ControlTick + 720, 2, 100};
        EXPECT_EQ(coopPromptText(s), "P2 SENDS $100 // YOU RECEIVE $" + std::to_string(received) + " // ACCEPT TRANSFER")
            << bps;
    }
}

TEST_F(coopHUD, TheViewShowsBothSeatsAndOnlyInPlayOfAnOperation) {
    Scene& s = enter(4);
    auto v = coopHUDView(s);
    ASSERT_TRUE(v.has_value());
    EXPECT_EQ(v->header.substr(0, 8), "OP 04  /");
    EXPECT_EQ(v->seats[0].currency, 500);
    EXPECT_EQ(v->seats[1].currency, 500);
    EXPECT_EQ(v->status, "TWO CHANNELS LINKED");
    EXPECT_TRUE(v->transferEnabled);
    EXPECT_FALSE(v->unisonEnabled);  // the meter is empty

    rt().WaveReadyMask = 3;
    rt().Phase = 99;
    v = coopHUDView(s);
    EXPECT_TRUE(v->seats[0].ready && v->seats[1].ready);
    EXPECT_EQ(v->phase, "OPEN CHANNEL");
    EXPECT_EQ(v->seats[0].role, "FLEX");
    EXPECT_EQ(v->seats[1].role, "FLEX");
    EXPECT_TRUE(v->objective.empty());

    SceneDoor::shell(s).state = StateVictory;
    EXPECT_FALSE(coopHUDView(s).has_value());
    enter(1, ModeCampaign);
    EXPECT_FALSE(coopHUDView(enc.scene).has_value());
}

// The frame's readers (the draw, the hit tests, the Switchyard's button) take
// the strip as laid out for what sizes it, measuring and building nothing
// again; a change of phase, scale or game area lays it out anew.
TEST_F(coopHUD, TheStripIsLaidOutOnceForWhatSizesIt) {
    Scene& s = enter(1);
    const layoutMetrics desk;
    const data::CoopPhaseDef& phase = coopRoom(s).mission()->Phases[0];
    ASSERT_FALSE(phase.ObjectiveText.empty());
    auto fresh = [&](const layoutMetrics& m, std::string_view name, std::string_view objective) {
        return coopHUDLayout(m.gameAreaX, m.gameAreaY, m.gameAreaW, coopObjectiveLine(name, objective));
    };
    auto same = [](const coopHUDRect& a, const coopHUDRect& b) {
        return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
    };
    const coopHUDRect first = coopHUDLayoutOf(s, desk);
    {
        hw::testing::AllocationCounter allocations;
        for (int frame = 0; frame < 3; ++frame) {
            EXPECT_TRUE(same(coopHUDLayoutOf(s, desk), first));
            EXPECT_TRUE(coopHUDCovers(s, desk, first.x + 1, first.y + 1));
            EXPECT_FALSE(handleCoopHUDInput(s, desk, first.x + 1, first.y + 1));
        }
        EXPECT_EQ(allocations.Count(), 0u);
    }
    const hud::testing::scopedUIScale scaled{150};
    // Grown, it is also kept off the routes.
    auto kept = [&](const layoutMetrics& m, std::string_view name, std::string_view objective) {
        return coopHUDKeptOffRoutes(fresh(m, name, objective), m.gameAreaX, m.gameAreaW, s.world().paths);
    };
    EXPECT_TRUE(same(coopHUDLayoutOf(s, desk), kept(desk, phase.Name, phase.ObjectiveText)));
    EXPECT_GT(coopHUDLayoutOf(s, desk).w, first.w);
    const layoutMetrics phone = phoneClassMetrics();
    EXPECT_TRUE(same(coopHUDLayoutOf(s, phone), kept(phone, phase.Name, phase.ObjectiveText)));
    rt().Phase = 99;  // no phase: the view's own line
    EXPECT_TRUE(same(coopHUDLayoutOf(s, desk), kept(desk, coopNoPhaseName, "")));
}

// Grown above 100 %, the strip the frame draws keeps off the players' routes
// where the game area's top leaves room for it; at 100 % it sits as laid out.
TEST_F(coopHUD, TheGrownStripKeepsOffTheRoutes) {
    Scene& s = enter(1);
    const layoutMetrics desk;
    const auto& paths = s.world().paths;
    ASSERT_FALSE(paths.empty());
    // The route's points within 24 of the strip, one every 4 units.
    auto under = [&](const coopHUDRect& r) {
        int n = 0;
        for (const auto& route : paths)
            for (size_t i = 0; i + 1 < route.size(); ++i)
                for (double t = 0; t <= 1; t += 1.0 / 64) {
                    const double x = route[i].X + (route[i + 1].X - route[i].X) * t,
                                 y = route[i].Y + (route[i + 1].Y - route[i].Y) * t;
                    n += x >= r.x - 24 && x <= r.x + r.w + 24 && y >= r.y - 24 && y <= r.y + r.h + 24;
                }
        return n;
    };
    const coopHUDRect at100 = coopHUDLayoutOf(s, desk);
    EXPECT_EQ(at100.x, 740);
    EXPECT_EQ(at100.w, 720);
    for (const int scale : {125, 150}) {
        const hud::testing::scopedUIScale scaled{scale};
        const data::CoopPhaseDef& phase = coopRoom(s).mission()->Phases[0];
        const coopHUDRect laid = coopHUDLayout(desk.gameAreaX, desk.gameAreaY, desk.gameAreaW,
                                               coopObjectiveLine(phase.Name, phase.ObjectiveText));
        ASSERT_GT(under(laid), 0) << scale << ": centred, the grown strip would cover the route after the spawn";
        const coopHUDRect drawn = coopHUDLayoutOf(s, desk);
        EXPECT_EQ(under(drawn), 0) << scale;
        EXPECT_EQ(drawn.y, laid.y);
        EXPECT_EQ(drawn.w, laid.w);
        EXPECT_EQ(drawn.h, laid.h);
        EXPECT_GE(drawn.x, desk.gameAreaX + 10);
        EXPECT_LE(drawn.x + drawn.w, desk.gameAreaX + desk.gameAreaW - 10);
        EXPECT_TRUE(coopHUDCovers(s, desk, drawn.x + 1, drawn.y + 1)) << "its hit area goes with it";
    }
}

TEST_F(coopHUD, AClickOnAButtonActsOnceAndAClickBesideThemGoesOn) {
    Scene& s = enter(4);
    const layoutMetrics l;  // the desktop's
    const auto b = coopHUDActionRects(coopHUDLayoutOf(s, l));
    // The ping button's right edge: a ping at the game area's centre for seat 0.
    EXPECT_TRUE(handleCoopHUDInput(s, l, b[0].x + b[0].w, b[0].y + b[0].h));
    EXPECT_EQ(rt().PingCount[0], 1);
    EXPECT_EQ(rt().Pings[0].Position.X, l.gameAreaX + l.gameAreaW / 2);
    // The transfer proposes 100 to the partner; the Unison button takes the
    // click although the empty meter refuses the command.
    EXPECT_TRUE(handleCoopHUDInput(s, l, b[1].x, b[1].y));
    EXPECT_EQ(rt().Proposal.Kind, coop::coopProposalKind::Transfer);
    EXPECT_EQ(rt().Proposal.Parameter, 100);
    EXPECT_TRUE(handleCoopHUDInput(s, l, b[2].x + 1, b[2].y + 1));
    EXPECT_EQ(rt().Proposal.Kind, coop::coopProposalKind::Transfer);
    EXPECT_FALSE(handleCoopHUDInput(s, l, b[0].x - 1, b[0].y));
    EXPECT_FALSE(handleCoopHUDInput(s, l, b[0].x, b[0].y + b[0].h + 1));
    EXPECT_EQ(rt().PingCount[0], 1);

    enter(1, ModeCampaign);
    EXPECT_FALSE(handleCoopHUDInput(enc.scene, l, b[0].x + 1, b[0].y + 1));
}

TEST_F(coopHUD, TheUnisonCommandWaitsForAFullMeterAndNoOtherProposal) {
    Scene& s = enter(1);
    EXPECT_FALSE(activateCoopCommand(s, 2, 900, 500)) << "empty meter, nothing pending";
    rt().UnisonEnabled = true, rt().ResonanceMax = 100, rt().Resonance = 100;
    ASSERT_TRUE(activateCoopCommand(s, 2, 900, 500));
    EXPECT_EQ(rt().Proposal.Kind, coop::coopProposalKind::Unison);
    EXPECT_FALSE(activateCoopCommand(s, 1, 900, 500)) << "a transfer while Unison is pending";

    Scene& t = enter(1);
    ASSERT_TRUE(activateCoopCommand(t, 1, 900, 500));
    EXPECT_FALSE(activateCoopCommand(t, 2, 900, 500)) << "the meter is not full";
    rt().UnisonEnabled = true, rt().ResonanceMax = 100, rt().Resonance = 100;
    EXPECT_FALSE(activateCoopCommand(t, 2, 900, 500)) << "the Unison rule refuses it beside a transfer";
    EXPECT_EQ(rt().Proposal.Kind, coop::coopProposalKind::Transfer);
    EXPECT_FALSE(activateCoopCommand(t, 5, 900, 500));
}

TEST_F(coopHUD, APingsContextFollowsWhatLiesUnderIt) {
    Scene& s = enter(4);
    // Before the first wave a next wave can start: open ground holds the wave.
    EXPECT_EQ(coopPingContextAt(s, 1800, 1000), 5);
    const data::TowerDef* pulse = data::GetTower("pulse");
    ASSERT_NE(pulse, nullptr);
    ASSERT_NE(placeTowerCore(s, pulse, s.modifiedTowerCost(pulse), 900, 830), nullptr);
    EXPECT_EQ(coopPingContextAt(s, 900 + pulse->Size + 32, 830), 3);
    EXPECT_EQ(coopPingContextAt(s, 900 + pulse->Size + 33, 830), 5);
    ASSERT_TRUE(activateCoopCommand(s, 0, 900, 830));
    EXPECT_EQ(rt().Pings[0].Context, coop::coopPingContext::LinkHere);
    const auto marks = coopPingMarks(s);
    EXPECT_TRUE(marks[0].live);
    EXPECT_EQ(marks[0].label, "LINK HERE");
    EXPECT_FALSE(marks[1].live);
}

}  // namespace
}  // namespace hw::gameplay

namespace hw::gameplay {
namespace {

// The HUD's buttons as the player reaches them: a desktop click through the
// player-input handler, the DUET keys, and a phone tap through the touch frame.
struct coopHUDChains : coopHUD {
    phoneFingers in;
    void dispatch() { dispatchPlayerInput(enc.scene, readInputSnapshot(enc.scene, &in)); }
};

TEST_F(coopHUDChains, AClickOnTheButtonActsOnceAndGoesNoFurther) {
    Scene& s = enter(4);
    const auto b = coopHUDActionRects(coopHUDLayoutOf(s, in.layout));
    in.mouseClick = true, in.mouseX = b[0].x + 5, in.mouseY = b[0].y + 5;
    dispatch();
    EXPECT_EQ(rt().PingCount[0], 1);
    EXPECT_TRUE(SceneDoor::inputRun(s).sel.towers.empty()) << "the click selected nothing under the HUD";
    in.tick({});  // the button still under the pointer, no new press
    dispatch();
    EXPECT_EQ(rt().PingCount[0], 1);

    // The ping key pings at the pointer; the transfer key proposes once.
    in.tick({});
    in.mouseX = 1200, in.mouseY = 700;
    in.actions = {"coop_ping", "coop_transfer"};
    dispatch();
    EXPECT_EQ(rt().PingCount[0], 2);
    EXPECT_EQ(rt().Pings[0].Position.X, 1200);
    EXPECT_EQ(rt().Proposal.Kind, coop::coopProposalKind::Transfer);
}

// A right click that disarms an aimed ARIA ability ends the tick: the DUET
// keys pressed with it do nothing.
TEST_F(coopHUDChains, DisarmingARIAEndsTheTickBeforeTheDuetKeys) {
    Scene& s = enter(4);
    SceneDoor::ariaRun(s).aria.targetingSlot = 0;
    in.mouseX = 1200, in.mouseY = 700;
    in.rightClick = true;
    in.actions = {"coop_ping"};
    dispatch();
    EXPECT_EQ(SceneDoor::ariaRun(s).aria.targetingSlot, -1);
    EXPECT_EQ(rt().PingCount[0], 0);
}

// The strip is drawn over the field: a press on it beside its buttons goes
// no further, so the field under it starts no drag (no selection box, no placement).
TEST_F(coopHUDChains, APressOnTheStripBesideItsButtonsReachesNothingUnderIt) {
    Scene& s = enter(4);
    const coopHUDRect hud = coopHUDLayoutOf(s, in.layout);
    // Between the seat lines and the meter, left of the divider.
    const double px = hud.x + 40, py = hud.y + 64;
    selectionState& sel = SceneDoor::inputRun(s).sel;
    sel.tower = "pulse";
    const size_t towers = SceneDoor::world(s).towers.size();
    in.mouseClick = true, in.mouseX = px, in.mouseY = py;
    dispatch();
    EXPECT_FALSE(sel.isDragging) << "the press went on to the field";
    EXPECT_EQ(SceneDoor::world(s).towers.size(), towers);
    EXPECT_EQ(rt().PingCount[0], 0);
    // Out of play the strip is not drawn and the field takes the press again.
    SceneDoor::shell(s).state = StateVictory;
    in.tick({});
    in.mouseClick = true;
    dispatch();
    EXPECT_TRUE(sel.isDragging);
}

TEST_F(coopHUDChains, APhoneTapOnTheButtonActsOnceAndTakesTheTouch) {
    Scene& s = enter(4);
    const layoutMetrics m = phoneClassMetrics();
    const auto b = coopHUDActionRects(coopHUDLayoutOf(s, m));
    in.layout = m;
    in.tick({{3, b[1].x + 4, b[1].y + 4, true}});
    updatePhoneTouchFrame(s, &in, m, 1.0 / 60);
    EXPECT_TRUE(SceneDoor::inputRun(s).phone.touchesConsumed);
    EXPECT_EQ(rt().Proposal.Kind, coop::coopProposalKind::Transfer);
    const uint64_t id = rt().Proposal.ID;
    in.tick({{3, b[1].x + 4, b[1].y + 4, false}});  // held: no new press
    updatePhoneTouchFrame(s, &in, m, 1.0 / 60);
    EXPECT_EQ(rt().Proposal.ID, id);
    EXPECT_EQ(rt().Proposal.AcceptedMask, 1);
}

}  // namespace
}  // namespace hw::gameplay

namespace hw::gameplay {
namespace {

// The partner's sample as the receiver stored it at control tick 100.
void storePresence(Scene& s, const coop::presenceSample& sample) {
    coopRoom room(s);
    room.network().remotePresence = {sample, 100};
    room.runtime().ControlTick = 100;
}

TEST_F(coopHUD, ThePartnersPresenceShowsItsOwnSelectionAndItsCursorOnTheField) {
    Scene& s = enter(4);
    const layoutMetrics m;
    ASSERT_NE(placeTowerCore(s, data::GetTower("pulse"), 0, 900, 830), nullptr);
    Tower* t = SceneDoor::world(s).towers.back();
    t->OwnerID = 1;
    coop::presenceSample p;
    p.EncounterSerial = SceneDoor::modes(s).mp.encounterSerial;
    p.Sequence = 4;
    p.CursorActive = true, p.CursorX = 1900, p.CursorY = 500;  // the field's edge
    p.TowerDefID = "pulse";
    p.SelectedTowerID = t->ID;
    storePresence(s, p);
    coopPresenceMark mk = coopPresenceMarkOf(s, m);
    ASSERT_TRUE(mk.shown);
    EXPECT_EQ(mk.seat, 1);
    EXPECT_EQ(mk.opacity, 1);
    EXPECT_TRUE(mk.selection);
    EXPECT_EQ(mk.selX, 900);
    EXPECT_TRUE(mk.cursor);
    EXPECT_EQ(mk.cursorX, 1900);
    ASSERT_NE(mk.intent, nullptr);

    // Samples stop: full for 90 ticks, fading to the 120th, then gone.
    coopRoom(s).runtime().ControlTick = 190;
    EXPECT_EQ(coopPresenceMarkOf(s, m).opacity, 1);
    coopRoom(s).runtime().ControlTick = 205;
    EXPECT_DOUBLE_EQ(coopPresenceMarkOf(s, m).opacity, 0.5);
    coopRoom(s).runtime().ControlTick = 220;
    EXPECT_FALSE(coopPresenceMarkOf(s, m).shown);

    // A tower of the local seat draws no selection ring.
    t->OwnerID = 0;
    storePresence(s, p);
    mk = coopPresenceMarkOf(s, m);
    EXPECT_FALSE(mk.selection);
    EXPECT_TRUE(mk.cursor);
}

}  // namespace
}  // namespace hw::gameplay
