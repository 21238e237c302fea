/*
 * Tests the route button, the decision sheet, the overlay and the wave summary. The fixture enters
 * a headless encounter, after which the tests write runtime fields or the local seat directly and
 * read the resulting content, flags and choices. The input tests feed simulated mouse, pad, key
 * and touch frames, and several of their steps build on the panel state left by the step before.
 * The button's geometry and the wave summary are tested without an encounter.
 */
#include <gtest/gtest.h>

#include <string>

#include "internal/coop/switchyard.hpp"
#include "internal/data/levels.hpp"
#include "internal/scenes/gameplay/coop/room.hpp"
#include "internal/scenes/gameplay/coop/switchyard_ui.hpp"
#include "internal/scenes/gameplay/headless.hpp"
#include "internal/scenes/gameplay/input/phone_fingers_test.hpp"
#include "internal/scenes/gameplay/input/phone_layout.hpp"
#include "internal/scenes/gameplay/scene.hpp"

namespace hw::gameplay {
namespace {

// The size test comes first because the subtraction would wrap around for a tail longer than the
// string.
bool endsWith(const std::string& s, std::string_view tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// GoogleTest builds a new fixture for each test, so no panel state or spent charge carries over.
struct switchyardPanel : ::testing::Test {
    headlessEncounter enc;

    // Makes its settings before OnEnter starts the encounter. It works on the fixture's one scene,
    // so a second call turns that same scene to another operation.
    Scene& enter(int64_t op = 4) {
        Scene& s = enc.scene;
        enc.saves.reachedLevel = data::TotalLevels();
        s.SetMode(ModeCoop);
        s.SetLevel(op);
        s.SetDifficulty(1);
        s.SetForcedSeed(5);
        SceneDoor::ariaRun(s).aria.mcpSkipBriefing = true;  // the briefing is tested on its own
        s.OnEnter();
        return s;
    }
    // Gives the live runtime, so a field written through it shows in the next content, label or
    // overlay that is built.
    coop::coopRuntime& rt() { return coopRoom(enc.scene).runtime(); }
    // Takes the same way as a tap on a route row. A non-zero ID proves that the request was not
    // refused; callers pass a route other than the active one. A failed ASSERT here leaves only
    // this helper, not the calling test.
    void preview(int64_t choice) {
        activateSwitchyardUIAction(enc.scene, "route_" + std::to_string(choice));
        ASSERT_NE(rt().Switchyard.Wire.Preview.ID, 0u);
    }
    const phoneDecisionAction& action(const phoneDecisionContent& c, std::string_view id) {
        for (const auto& a : c.actions)
            if (a.id == id) return a;
        // Static, so that the returned reference stays valid when the id is missing; the failure
        // is recorded and the test goes on.
        static const phoneDecisionAction none;
        ADD_FAILURE() << "no action " << id;
        return none;
    }
};

TEST_F(switchyardPanel, TheArchitectMayPickTheOtherRoutesAndTheGunnerNone) {
    Scene& s = enter();
    ASSERT_TRUE(switchyardUIAvailable(s));
    phoneDecisionContent c = switchyardDecisionSpec(s);
    EXPECT_EQ(c.title.substr(0, 13), "SWITCHYARD / ");
    ASSERT_GE(c.rows.size(), 5u);
    EXPECT_EQ(c.rows[0].title, "Roles and routing");
    EXPECT_EQ(c.rows[0].body.substr(0, 39), "P1 Architect: 4 routing charges. P2 Gun");
    const int64_t current = rt().Switchyard.Wire.Choices[rt().Switchyard.Wire.ActiveGate];
    for (int64_t i = 0; i < 3; ++i) {
        // Row 0 holds the roles, so the route with choice i is row 1 + i.
        const phoneDecisionRow& r = c.rows[size_t(1 + i)];
        EXPECT_EQ(r.selected, i == current) << i;
        EXPECT_EQ(r.id, i == current ? "" : "route_" + std::to_string(i)) << i;
        if (i != current) EXPECT_TRUE(endsWith(r.body, "Select to preview. Confirm spends one routing charge.")) << i;
        else EXPECT_TRUE(endsWith(r.title, " / ACTIVE")) << r.title;
        EXPECT_EQ(r.body.substr(0, 6), "About ");
    }
    // The Architect gets a single forecast, which puts the convoy orders at row 5.
    EXPECT_EQ(c.rows[4].title, "Next wave");
    EXPECT_EQ(c.rows[4].body.substr(0, 8), "Wave 1: ");
    EXPECT_EQ(c.rows[5].title, "Convoy orders");

    // Only the local seat changes. The runtime is untouched, so the value in current still holds.
    SceneDoor::modes(s).localPlayerID = 1;  // the Gunner's instance
    c = switchyardDecisionSpec(s);
    for (int64_t i = 0; i < 3; ++i) {
        EXPECT_TRUE(c.rows[size_t(1 + i)].id.empty()) << i;
        if (i != current) { EXPECT_TRUE(endsWith(c.rows[size_t(1 + i)].body, "P1 controls this gate.")) << i; }
    }
    // The Gunner's second forecast takes row 5 and pushes the convoy orders down to row 6.
    EXPECT_EQ(c.rows[4].title, "Gunner advance forecast");
    EXPECT_EQ(c.rows[5].title, "Gunner advance forecast");
    EXPECT_EQ(c.rows[5].body.substr(0, 8), "Wave 2: ");
}

TEST_F(switchyardPanel, AnArchitectWithoutChargesControlsTheGateOnly) {
    Scene& s = enter();
    // Seat 0 is still the Architect, so it is the missing charge alone that takes the ids away.
    rt().Switchyard.Wire.Charges[0] = 0;
    const phoneDecisionContent c = switchyardDecisionSpec(s);
    for (size_t i = 1; i <= 3; ++i) {
        EXPECT_TRUE(c.rows[i].id.empty());
        if (!c.rows[i].selected) { EXPECT_TRUE(endsWith(c.rows[i].body, "P1 controls this gate.")); }
    }
}

TEST_F(switchyardPanel, ConfirmAndCancelNeedALivePreviewOnTheArchitectsInstance) {
    Scene& s = enter();
    phoneDecisionContent c = switchyardDecisionSpec(s);
    // With no preview pending, the label names no route and only the close action is enabled.
    EXPECT_EQ(action(c, "confirm").label, "Confirm route");
    EXPECT_FALSE(action(c, "confirm").enabled);
    EXPECT_FALSE(action(c, "cancel").enabled);
    EXPECT_TRUE(action(c, "close").enabled);
    EXPECT_EQ(action(c, "close").label, "Battlefield");
    EXPECT_EQ(switchyardButtonLabel(s), "ROUTES / FORECAST");

    // One step on, modulo 3, always gives a route other than the current one: 0 becomes 1, and 2
    // becomes 0.
    const int64_t other = (rt().Switchyard.Wire.Choices[rt().Switchyard.Wire.ActiveGate] + 1) % 3;
    preview(other);
    c = switchyardDecisionSpec(s);
    EXPECT_EQ(action(c, "confirm").label, "Confirm " + std::string(switchyardRouteNames[size_t(other)]));
    EXPECT_TRUE(action(c, "confirm").enabled && action(c, "cancel").enabled);
    EXPECT_TRUE(endsWith(c.rows[size_t(1 + other)].title, " / PREVIEW"));
    EXPECT_TRUE(endsWith(c.rows[size_t(1 + other)].body, " P1 is previewing this route; no charge has been spent."));

    // The preview is still pending; what disables confirm is that the local seat is no longer the
    // Architect's.
    SceneDoor::modes(s).localPlayerID = 1;
    EXPECT_FALSE(action(switchyardDecisionSpec(s), "confirm").enabled) << "the Gunner's instance";
    SceneDoor::modes(s).localPlayerID = 0;
    // One tick past the expiry is the first at which the preview is dead. Its ID is still set, so
    // this exercises the tick comparison and not the test for a missing preview.
    rt().ControlTick = rt().Switchyard.Wire.Preview.ExpiresTick + 1;
    EXPECT_FALSE(action(switchyardDecisionSpec(s), "cancel").enabled) << "an expired preview";
}

TEST_F(switchyardPanel, TheButtonNamesThePreviewAndConfirmSpendsACharge) {
    Scene& s = enter();
    rt().Switchyard.PanelOpen = true;
    const auto gate = rt().Switchyard.Wire.ActiveGate;
    // Picks one of the two boxes and never the emergency lane, so the label below has just two
    // possible texts.
    const int64_t other = rt().Switchyard.Wire.Choices[gate] == 1 ? 0 : 1;
    preview(other);
    EXPECT_EQ(switchyardButtonLabel(s), other == 1 ? "PREVIEW: SOUTH BOX" : "PREVIEW: NORTH BOX");
    activateSwitchyardUIAction(s, "confirm");
    // Read straight after the confirm with no scene update between, so the command must take
    // effect at once here. The charges go from 4 to 3.
    EXPECT_EQ(rt().Switchyard.Wire.Choices[gate], other);
    EXPECT_EQ(rt().Switchyard.Wire.Charges[0], 3);
    EXPECT_TRUE(rt().Switchyard.PanelOpen) << "the panel stays open after a route action";
    // Unknown and empty ids must neither close the panel nor fail.
    activateSwitchyardUIAction(s, "nonsense");
    activateSwitchyardUIAction(s, "");
    EXPECT_TRUE(rt().Switchyard.PanelOpen);
    activateSwitchyardUIAction(s, "close");
    EXPECT_FALSE(rt().Switchyard.PanelOpen);
}

TEST(switchyardButton, SitsUnderTheHUDAndStaysInsideTheSafeArea) {
    layoutMetrics m;
    // A lambda, so that each call lays out the strip from the metrics as they are at that moment.
    const auto strip = [&] { return coopHUDLayout(m.gameAreaX, m.gameAreaY, m.gameAreaW, "OPEN CHANNEL"); };
    coopHUDRect b = switchyardHUDButton(m, strip());
    // The middle is at 845 + 230 / 2 = 960, and the top is the strip's 78 plus its height of 148
    // plus the gap of 8.
    EXPECT_EQ(b.x, 845);
    EXPECT_EQ(b.y, 78 + 148 + 8);
    EXPECT_EQ(b.w, 230);
    EXPECT_EQ(b.h, 44);
    m.screenClass = game::ScreenClassTablet;
    // The safe area now runs from 20 to 240, so a button 44 high can start no lower than 196,
    // above the 234 it would otherwise take.
    m.screenH = 250, m.insetTop = 20, m.insetBottom = 10;
    b = switchyardHUDButton(m, strip());
    EXPECT_EQ(b.y, 250 - 10 - 44) << "moves up to stay inside";
    // The bottom limit is now 60 - 10 - 44 = 6, which lies above the safe top of 20, so the top
    // wins.
    m.screenH = 60;
    EXPECT_EQ(switchyardHUDButton(m, strip()).y, 20) << "never above the safe top";
}

TEST_F(switchyardPanel, AClickTapOrKeyOpensThePanelWhichThenTakesAllInput) {
    Scene& s = enter();
    phoneFingers in;
    const coopHUDRect b = switchyardHUDButton(in.layout, coopHUDLayoutOf(s, in.layout));
    // The right edge is outside.
    in.mouseClick = true, in.mouseX = b.x + b.w, in.mouseY = b.y + 1;
    EXPECT_FALSE(updateSwitchyardUIInput(s, &in, in.layout));
    EXPECT_FALSE(rt().Switchyard.PanelOpen);
    // One pixel further left is inside the button.
    in.mouseX = b.x + b.w - 1;
    EXPECT_TRUE(updateSwitchyardUIInput(s, &in, in.layout));
    EXPECT_TRUE(rt().Switchyard.PanelOpen);
    in.tick({});
    // Nothing is pressed in this frame; it counts as taken because the panel is open.
    EXPECT_TRUE(updateSwitchyardUIInput(s, &in, in.layout)) << "the open panel consumes the frame";
    in.tick({});
    // The key that opens a closed panel closes an open one.
    in.actions.insert("coop_routes");
    EXPECT_TRUE(updateSwitchyardUIInput(s, &in, in.layout));
    EXPECT_FALSE(rt().Switchyard.PanelOpen);

    // A touch opens it once it ends as a tap on the button.
    in.tick({{7, b.x + 10, b.y + 10, true}});
    // The frame is claimed while the finger is down, although the panel opens only on release.
    EXPECT_TRUE(updateSwitchyardUIInput(s, &in, in.layout)) << "the touch in progress";
    EXPECT_FALSE(rt().Switchyard.PanelOpen);
    // An empty touch list lifts the finger, which completes the tap.
    in.tick({});
    EXPECT_TRUE(updateSwitchyardUIInput(s, &in, in.layout));
    EXPECT_TRUE(rt().Switchyard.PanelOpen);

    // Paused by the pause menu, nothing shows or takes input; it comes back as it was.
    SceneDoor::presentation(s).pauseMenuOpen = true;
    in.tick({});
    // PanelOpen is still set here, but hidden controls take nothing.
    EXPECT_FALSE(updateSwitchyardUIInput(s, &in, in.layout));
    SceneDoor::presentation(s).pauseMenuOpen = false;
    EXPECT_TRUE(switchyardPanelOpen(s));

    // This is the same scene object as s, now in operation 1, where the controls and the overlay
    // must both decline.
    Scene& other = enter(1);
    EXPECT_FALSE(switchyardUIAvailable(other));
    switchyardOverlay o;
    EXPECT_FALSE(switchyardOverlayOf(other, o));
}

// While the pad's virtual cursor drives the pointer, a mouse click still
// opens the panel at the mouse's own cursor, and the pad's confirm at its.
TEST_F(switchyardPanel, TheMouseAndThePadEachPressAtTheirOwnCursor) {
    // Reports the two cursors separately: PointerPosition follows the pad while its cursor is
    // active, and MousePosition stays with the mouse. A button test that read only the pointer
    // would fail the first two cases.
    struct padAndMouse final : InputView {
        bool pad = true, confirm = false, click = false;
        double padX = 0, padY = 0, mouseX = 0, mouseY = 0;
        bool Focused() override { return true; }
        // The routes key is never pressed, so an opened panel must come from the click or the
        // confirm.
        bool ActionPressed(std::string_view) override { return false; }
        bool GamepadActionPressed(std::string_view a) override { return a == "confirm" && confirm; }
        bool MouseJustPressed() override { return click; }
        bool VirtualCursorActive() override { return pad; }
        std::pair<double, double> PointerPosition() override {
            return pad ? std::pair{padX, padY} : std::pair{mouseX, mouseY};
        }
        std::pair<double, double> MousePosition() override { return {mouseX, mouseY}; }
    };
    Scene& s = enter();
    const layoutMetrics m = phoneFingers{}.layout;
    const coopHUDRect b = switchyardHUDButton(m, coopHUDLayoutOf(s, m));
    // The first point is 4 pixels inside the button's corner, the second 50 pixels outside it.
    const double onX = b.x + 4, onY = b.y + 4, offX = b.x - 50, offY = b.y - 50;
    struct pressCase {
        const char* name;
        bool pad, confirm, click;
        double padX, padY, mouseX, mouseY;
        bool opens;
    } cases[] = {
        {"a click on the button, the pad's cursor off it", true, false, true, offX, offY, onX, onY, true},
        {"a click off the button, the pad's cursor on it", true, false, true, onX, onY, offX, offY, false},
        {"the pad's confirm on the button", true, true, false, onX, onY, offX, offY, true},
        {"the pad's confirm off the button", true, true, false, offX, offY, onX, onY, false},
        {"a confirm without the pad's cursor", false, true, false, onX, onY, onX, onY, false},
    };
    for (const pressCase& c : cases) {
        // A panel left open would take the next case's frame whatever its input.
        rt().Switchyard.PanelOpen = false;
        padAndMouse in;
        in.pad = c.pad, in.confirm = c.confirm, in.click = c.click;
        in.padX = c.padX, in.padY = c.padY, in.mouseX = c.mouseX, in.mouseY = c.mouseY;
        EXPECT_EQ(updateSwitchyardUIInput(s, &in, m), c.opens) << c.name;
        EXPECT_EQ(rt().Switchyard.PanelOpen, c.opens) << c.name;
    }
}

// Escape over the open panel closes the panel and does nothing else; the
// next press opens the pause menu.
TEST_F(switchyardPanel, OneEscapeClosesThePanelOnly) {
    Scene& s = enter();
    ASSERT_EQ(s.State(), StatePlaying);
    phoneFingers in;
    s.SetInput(&in);
    rt().Switchyard.PanelOpen = true;
    in.actions.insert("cancel");
    // Runs the whole scene update, so it also shows that the pause menu does not react to the key
    // that closed the panel.
    ASSERT_TRUE(s.Update());
    EXPECT_FALSE(rt().Switchyard.PanelOpen);
    EXPECT_FALSE(SceneDoor::presentation(s).pauseMenuOpen);
    EXPECT_EQ(s.State(), StatePlaying);
    // A frame without the key separates the two presses.
    in.tick({});
    ASSERT_TRUE(s.Update());
    in.actions.insert("cancel");
    ASSERT_TRUE(s.Update());
    EXPECT_TRUE(SceneDoor::presentation(s).pauseMenuOpen);
    EXPECT_FALSE(rt().Switchyard.PanelOpen);
    // The input is a local that dies before the fixture's scene, so the scene must let go of it
    // first.
    s.SetInput(nullptr);
}

// On the phone the panel is the decision sheet: taps open it, preview a
// route, confirm it and go back to the battlefield.
TEST_F(switchyardPanel, OnThePhoneTapsPreviewAndConfirmARoute) {
    Scene& s = enter();
    phoneFingers in;
    in.layout = phoneClassMetrics();
    const layoutMetrics& m = in.layout;
    int64_t finger = 0;
    // One frame with the finger down and one with it lifted, each followed by an input update,
    // because a tap counts only at its end. The new finger number makes it a new touch.
    auto tapAt = [&](double x, double y) {
        in.tick({{++finger, x, y, true}});
        (void)updateSwitchyardUIInput(s, &in, m);
        in.tick({});
        (void)updateSwitchyardUIInput(s, &in, m);
    };
    const coopHUDRect b = switchyardHUDButton(m, coopHUDLayoutOf(s, m));
    tapAt(b.x + 5, b.y + 5);
    ASSERT_TRUE(rt().Switchyard.PanelOpen);
    // Measures any non-empty text as one line, whatever its width, so the layout here needs no
    // font. The scale follows the interface size: 150 percent gives 1.5.
    struct : wrappedTextMeasure {
        double scale = 1;
        double WrappedTextHeight(std::string_view t, double, double z) const override { return t.empty() ? 0 : 1.2 * z * scale; }
    } oneLine;
    oneLine.scale = double(m.uiScalePercent) / 100;
    // Rebuilds content and layout for each tap, with the current scroll, because a preview or a
    // confirm changes the rows' texts and ids.
    auto tap = [&](const std::string& id) {
        const phoneDecisionContent c = switchyardDecisionSpec(s);
        const phoneDecisionLayout l =
            buildPhoneDecision(oneLine, m, c.title, c.rows, c.actions, switchyardDecisionState(s).scroll);
        const phoneControlRect r = phoneDecisionRectOf(l, id);
        // Stops the tap when the id has no rectangle of any width in the layout.
        ASSERT_GT(r.W, 0) << id;
        // Aims 8 pixels below the top edge, or at half the height of a control lower than 16.
        tapAt(r.X + r.W / 2, r.Y + std::min(8.0, r.H / 2));
    };
    const auto gate = rt().Switchyard.Wire.ActiveGate;
    const int64_t other = (rt().Switchyard.Wire.Choices[gate] + 1) % 3;
    tap("route_" + std::to_string(other));
    EXPECT_EQ(rt().Switchyard.Wire.Preview.Choice, other);
    tap("confirm");
    EXPECT_EQ(rt().Switchyard.Wire.Choices[gate], other);
    EXPECT_EQ(rt().Switchyard.Wire.Charges[0], 3);
    EXPECT_TRUE(rt().Switchyard.PanelOpen);
    tap("close");
    EXPECT_FALSE(rt().Switchyard.PanelOpen);
}

TEST_F(switchyardPanel, TheOverlayShowsTheChosenRouteThePreviewAndSwapsTheBoxesWithThePhase) {
    Scene& s = enter();
    switchyardOverlay o;
    ASSERT_TRUE(switchyardOverlayOf(s, o));
    EXPECT_FALSE(o.chosen.empty());
    // Nothing has been previewed yet, so only the chosen route has points.
    EXPECT_TRUE(o.preview.empty());
    EXPECT_EQ(o.architect, 0);
    // The corners come out with their canonical numbers, so the frame leaves these coordinates
    // unchanged in this encounter.
    EXPECT_EQ(o.boxes[0][0].X, 700);
    EXPECT_EQ(o.boxes[1][1].Y, 890);
    preview((rt().Switchyard.Wire.Choices[rt().Switchyard.Wire.ActiveGate] + 1) % 3);
    ASSERT_TRUE(switchyardOverlayOf(s, o));
    EXPECT_FALSE(o.preview.empty());
    // The overlay works out the Architect from the runtime on each call, so writing the phase is
    // enough to move the role from seat 0 to seat 1.
    rt().Phase = 1;
    ASSERT_TRUE(switchyardOverlayOf(s, o));
    EXPECT_EQ(o.architect, 1);
}

TEST(switchyardWaves, TheSummaryCountsEachGroup) {
    data::WaveDef w;
    w.Number = 3;
    // The second ID has no definition and must appear as it stands. The first group is checked
    // only by its count, so the test does not depend on the enemy's display name.
    w.Spawns = {{"basic", 6, 0, 0}, {"no_such_enemy", 2, 0, 0}};
    w.BonusCurrency = 50;
    const std::string s = switchyardWaveSummary(w);
    EXPECT_EQ(s.substr(0, 10), "Wave 3: 6 ");
    EXPECT_TRUE(endsWith(s, ", 2 no_such_enemy"));
}

}  // namespace
}  // namespace hw::gameplay
