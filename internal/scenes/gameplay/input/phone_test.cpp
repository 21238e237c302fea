#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "internal/data/data.hpp"
#include "internal/data/towers.hpp"
#include "internal/scenes/gameplay/aria/showcase_test_views.hpp"
#include "internal/scenes/gameplay/aria/transmissions.hpp"
#include "internal/scenes/gameplay/commands/submit.hpp"
#include "internal/scenes/gameplay/coop/room.hpp"
#include "internal/scenes/gameplay/parts/reprise_state.hpp"
#include "internal/scenes/gameplay/net/test_conn.hpp"
#include "internal/scenes/gameplay/headless.hpp"
#include "internal/scenes/gameplay/input/commands.hpp"
#include "internal/scenes/gameplay/input/dispatch.hpp"
#include "internal/scenes/gameplay/input/phone_fingers_test.hpp"
#include "internal/scenes/gameplay/input/phone_controls.hpp"
#include "internal/scenes/gameplay/input/phone_hud.hpp"
#include "internal/scenes/gameplay/input/phone_layout.hpp"
#include "internal/scenes/gameplay/input/phone_upgrade.hpp"
#include "internal/scenes/gameplay/input/selection.hpp"
#include "internal/scenes/gameplay/replay/record.hpp"
#include "internal/scenes/gameplay/scene.hpp"
#include "internal/scenes/gameplay/towers/tower.hpp"
#include "internal/ui/touchcontrols/overlay.hpp"

namespace hw::gameplay {
namespace {

std::vector<std::string> manyTowers(size_t n) {
    std::vector<std::string> ids;
    for (size_t i = 0; i < n; ++i) ids.push_back("card" + std::to_string(i));
    return ids;
}

struct PhoneControls : ::testing::Test {
    headlessEncounter enc;
    Scene& s = enc.scene;
    World& w = SceneDoor::world(enc.scene);
    sceneModeStates& modes = SceneDoor::modes(enc.scene);
    selectionState& sel = SceneDoor::inputRun(enc.scene).sel;
    PhoneTowerPanel& tp = SceneDoor::inputRun(enc.scene).phone.towerPanel;
    layoutMetrics m = phoneClassMetrics();
    phoneFingers in;

    PhoneControls() {
        data::Init();
        enc.enterOpenField(8, 1);
        sel.cachedUnlocked = manyTowers(16);
        refreshPhoneControlLayout(s, m);
    }
    // One frame of the touch controls with these fingers down.
    void frame(std::vector<phoneFingers::finger> fingers) {
        in.tick(std::move(fingers));
        updatePhoneTouchFrame(s, &in, m, 1.0 / 60);
    }
    Tower* place(std::string_view id, double x, double y) {
        w.currency = 100000;
        sel.cachedUnlocked.assign({std::string(id)});
        EXPECT_EQ(placeTowerForPlayer(s, data::GetTower(id), x, y), std::nullopt);
        return w.towers.back();
    }
};

TEST_F(PhoneControls, RotationKeepsTheFirstTowerAndBlocksTouches) {
    // An unchanged screen changes nothing, not even the scroll.
    tp.scrollOffset = 123;
    refreshPhoneControlLayout(s, m);
    EXPECT_EQ(tp.scrollOffset, 123);
    EXPECT_FALSE(tp.layoutBlockTouches);

    // Two columns scrolled to the fifth row (first tower 8) into one column.
    layoutMetrics wide = m;
    wide.gameAreaX = 220;
    wide.revision = m.revision + 1;  // the battlefield moves only with a new layout
    refreshPhoneControlLayout(s, wide);
    ASSERT_EQ(tp.layout.columns, 2);
    tp.scrollOffset = 4 * (tp.layout.cardH + tp.layout.gap) + 5;
    in.tick({{1, 60, 300, true}});
    tp.dragging = tp.touchActive = true;
    SceneDoor::inputRun(enc.scene).longPress.active = true;
    SceneDoor::ariaRun(enc.scene).aria.heroScrollTouch = 1;
    ariaState& aim = SceneDoor::ariaRun(enc.scene).aria;
    aim.touchActive = aim.touchPreview = aim.touchPhoneFan = true;
    aim.touchSlot = 2, aim.touchTimer = 0.5, aim.touchID = 7;
    m.revision = wide.revision + 1;
    refreshPhoneControlLayout(s, m);
    EXPECT_EQ(SceneDoor::ariaRun(enc.scene).aria.heroScrollTouch, -1) << "the hero list's drag ends too";
    EXPECT_FALSE(aim.touchActive || aim.touchPreview || aim.touchPhoneFan) << "ARIA's touch aim ends too";
    EXPECT_EQ((std::array{aim.touchSlot, aim.touchID}), (std::array<int64_t, 2>{-1, 0}));
    EXPECT_EQ(aim.touchTimer, 0);
    EXPECT_EQ(tp.layout.columns, 1);
    EXPECT_EQ(tp.scrollOffset, std::min(8 * 88.0, phoneDrawerMaxScroll(s, m)));
    EXPECT_TRUE(tp.layoutBlockTouches);
    EXPECT_FALSE(tp.dragging || tp.touchActive || SceneDoor::inputRun(enc.scene).longPress.active);
    EXPECT_TRUE(SceneDoor::inputRun(enc.scene).longPress.suppressTap);

    // The finger still down, then lifted, then a mouse button held: blocked
    // until nothing is held or released in a frame.
    struct step {
        const char* name;
        std::vector<phoneFingers::finger> fingers;
        bool mouse, blocked;
    };
    const step steps[] = {
        {"finger held", {{1, 60, 300, false}}, false, true},
        {"finger lifted this frame", {}, false, true},
        {"mouse still held", {}, true, true},
        {"all up", {}, false, false},
    };
    for (const step& st : steps) {
        SCOPED_TRACE(st.name);
        in.mouseHeld = st.mouse;
        frame(st.fingers);
        EXPECT_EQ(tp.layoutBlockTouches, st.blocked);
        EXPECT_TRUE(SceneDoor::inputRun(enc.scene).phone.touchesConsumed);  // the frame that lifts the block still swallows its touches
    }
    frame({});
    EXPECT_FALSE(SceneDoor::inputRun(enc.scene).phone.touchesConsumed);
}

TEST_F(PhoneControls, ActionBarGeometry) {
    const phoneActionBarButtons l = phoneActionBarLayout(m, true);
    EXPECT_EQ(phoneActionBarTop(m), 606);
    EXPECT_EQ(l.rewind.X, 1170);
    EXPECT_EQ(l.rewind.Right(), 1240);
    EXPECT_EQ(l.rewind.Bottom(), 676);
    EXPECT_EQ(l.aria.X, 1100);
    EXPECT_EQ(l.aria.Y, 610);
    EXPECT_EQ(l.aria.Right(), 1162);
    EXPECT_EQ(phoneActionBarLayout(m, false).aria.X, 1178);

    auto chassis = phoneActionBarChassisBounds(m, true, 1280, 720, 120, 34);
    ASSERT_TRUE(chassis);
    EXPECT_EQ(chassis->X, 120);
    EXPECT_EQ(chassis->Y, 604);
    EXPECT_EQ(chassis->Bottom(), 686);
    EXPECT_FALSE(phoneActionBarChassisBounds(m, false, 1280, 720, 120, 34));
    EXPECT_FALSE(phoneActionBarChassisBounds(m, true, 100, 720, 120, 34));

    // Three abilities fit one column straight up from ARIA's top at 610.
    EXPECT_FALSE(ariaFanUse2Col(m, 3, 610));
    for (int64_t j = 0; j < 3; ++j) {
        const geom::Vec2 p = ariaFanBtnPos(m, j, false, 1131, 610);
        EXPECT_EQ(p.X, 1100);
        EXPECT_EQ(p.Y, 540 - 70 * j);
    }
    // A short screen: four go in pairs, pulled inside the panel's right end; two never pair.
    EXPECT_TRUE(ariaFanUse2Col(m, 4, 300));
    EXPECT_FALSE(ariaFanUse2Col(m, 2, 100));
    const geom::Vec2 a = ariaFanBtnPos(m, 0, true, 1250, 300), b = ariaFanBtnPos(m, 3, true, 1250, 300);
    EXPECT_EQ(a.X, 1214 - 4 - 62);
    EXPECT_EQ(a.Y, 230);
    EXPECT_EQ(b.X, 1214 + 4);
    EXPECT_EQ(b.Y, 160);
}

TEST_F(PhoneControls, ActionBarTaps) {
    ariaState& aria = SceneDoor::ariaRun(enc.scene).aria;
    for (size_t i = 0; i < 3; ++i) {
        aria.abilities[i].Type = data::ARIAAbilityType::Fermata;
        aria.abilities[i].Cooldown = 100;  // cooling down: a fan tap still asks, and nothing fires
    }
    ASSERT_NE(SceneDoor::repriseRun(s).repriseState, nullptr);
    PhoneActionBar& bar = SceneDoor::inputRun(enc.scene).phone.actionBar;
    const phoneActionBarButtons l = phoneActionBarLayout(m, true);

    // ARIA opens the fan; it closes by itself 3 s later.
    EXPECT_TRUE(handlePhoneActionBarInput(s, m, l.aria.X + 1, l.aria.Y + 1));
    EXPECT_TRUE(bar.ariaFanOpen);
    EXPECT_EQ(bar.pressedBtn, "ARIA");
    for (int i = 0; i < 179; ++i) updatePhoneActionBar(s, m, 1.0 / 60);
    EXPECT_TRUE(bar.ariaFanOpen);
    updatePhoneActionBar(s, m, 1.0 / 60 + 1e-9);
    EXPECT_FALSE(bar.ariaFanOpen);
    EXPECT_EQ(bar.pressScale, 0);

    // A fan button fires its slot and closes the fan; ARIA again closes it at once.
    EXPECT_TRUE(handlePhoneActionBarInput(s, m, l.aria.X + 1, l.aria.Y + 1));
    const geom::Vec2 second = ariaFanBtnPos(m, 1, false, l.aria.X + l.aria.W / 2, l.aria.Y);
    EXPECT_TRUE(handlePhoneActionBarInput(s, m, second.X + 10, second.Y + 10));
    EXPECT_FALSE(bar.ariaFanOpen);
    EXPECT_TRUE(handlePhoneActionBarInput(s, m, l.aria.X + 1, l.aria.Y + 1));
    EXPECT_TRUE(handlePhoneActionBarInput(s, m, l.aria.Right(), l.aria.Bottom()));  // edges count
    EXPECT_FALSE(bar.ariaFanOpen);

    // REWIND answers even while it cannot rewind.
    EXPECT_TRUE(handlePhoneActionBarInput(s, m, l.rewind.X + 5, l.rewind.Y + 5));
    EXPECT_EQ(bar.pressedBtn, "REWIND");
    EXPECT_EQ(bar.pressScale, 1);

    // CANCEL disarms a waiting ability; elsewhere nothing is taken; the upgrade panel hides the bar.
    aria.targetingSlot = 1;
    EXPECT_TRUE(handlePhoneActionBarInput(s, m, l.cancel.X + 1, l.cancel.Y + 1));
    EXPECT_EQ(aria.targetingSlot, -1);
    EXPECT_FALSE(handlePhoneActionBarInput(s, m, 640, 300));
    sel.showingUpgradeUI = true;
    EXPECT_FALSE(handlePhoneActionBarInput(s, m, l.aria.X + 1, l.aria.Y + 1));
}

// While the Reprise asks its question a tap on the bar answers it, whatever
// button lies under the finger.
TEST_F(PhoneControls, ABarTapAnswersTheReprisePrompt) {
    ariaState& aria = SceneDoor::ariaRun(enc.scene).aria;
    aria.abilities[0].Type = data::ARIAAbilityType::Fermata;
    sceneRepriseState& rs = SceneDoor::repriseRun(s);
    ASSERT_NE(rs.repriseState, nullptr);
    rs.reprisePromptActive = true, rs.repriseIntroState = 2;
    const phoneActionBarButtons l = phoneActionBarLayout(m, true);
    frame({{1, l.aria.X + 1, l.aria.Y + 1, true}});
    frame({});
    EXPECT_FALSE(rs.reprisePromptActive);
    EXPECT_EQ(rs.repriseIntroState, 3);
    EXPECT_FALSE(SceneDoor::inputRun(enc.scene).phone.actionBar.ariaFanOpen) << "the tap opened the fan instead";
}

// Where a touch overlay stands, on any screen class, the first new touch
// answers the Reprise's question, unless an enemy's introduction card is up;
// without an overlay a desktop touch leaves it to the click.
TEST_F(PhoneControls, ATouchOverTheOverlayAnswersTheReprisePrompt) {
    struct row {
        bool overlay, introCard, answered;
    };
    layoutMetrics desk;
    desk.screenClass = 0, desk.screenW = 1920, desk.screenH = 1080;
    touchcontrols::Overlay o;
    sceneRepriseState& rs = SceneDoor::repriseRun(s);
    ASSERT_NE(rs.repriseState, nullptr);
    for (const row c : {row{true, false, true}, row{true, true, false}, row{false, false, false}}) {
        SCOPED_TRACE(std::to_string(c.overlay) + " " + std::to_string(c.introCard));
        s.SetTouchOverlay(c.overlay ? &o : nullptr);
        w.enemySide.intro.active = c.introCard;
        rs.reprisePromptActive = true, rs.repriseIntroState = 2;
        in.tick({{1, 900, 500, true}});
        updatePhoneTouchFrame(s, &in, desk, 1.0 / 60);
        EXPECT_EQ(!rs.reprisePromptActive, c.answered);
        EXPECT_EQ(rs.repriseIntroState, c.answered ? 3 : 2);
        EXPECT_EQ(SceneDoor::inputRun(enc.scene).phone.touchesConsumed, c.answered);
        in.tick({});
        updatePhoneTouchFrame(s, &in, desk, 1.0 / 60);
    }
    w.enemySide.intro.active = false;
    s.SetTouchOverlay(nullptr);
}

// A tap on ARIA's combat bark that no control takes moves the bark on, as a
// click on it does, and goes no further.
TEST_F(PhoneControls, ATapOnTheBarkMovesItOn) {
    ariaTransmissions overlay{s};
    s.SetAriaOverlay(&overlay);
    struct barkAt final : quietTextViews {
        bool BarkContains(const sceneView&, double x, double y) override { return x >= 650 && x <= 750 && y >= 450 && y <= 550; }
    } views;
    installAriaTextViews(s, &views);
    SceneDoor::waves(s).waveMgr.isActive = true;
    queueAriaOverlay(s, "boss_helix7_mid", "Shield harmonics rising. Hit it before the next pulse.", data::AriaEmotion(0));
    ASSERT_TRUE(usesCompactAriaBark(s));
    const ariaState& a = SceneDoor::ariaRun(s).aria;
    frame({{1, 640, 500, true}});  // beside it: not the bark's
    frame({});
    updateAriaOverlay(s, 1.0 / 60);
    EXPECT_EQ(a.overlayWordIdx, 0);
    frame({{2, 700, 500, true}});
    EXPECT_TRUE(SceneDoor::inputRun(s).phone.touchesConsumed);
    updateAriaOverlay(s, 1.0 / 60);
    EXPECT_EQ(a.overlayWordIdx, int64_t(a.overlayWords.size()));
    installAriaTextViews(s, nullptr);
    s.SetAriaOverlay(nullptr);
}

// The scene's update follows a layout change before anything else runs, a
// frozen frame's too.
TEST_F(PhoneControls, TheUpdateFollowsTheLayoutFirst) {
    in.layout = m;
    s.SetInput(&in);
    in.tick({});
    w.mcpFrozen = true;
    in.layout.revision = m.revision + 1;
    ASSERT_TRUE(s.Update());
    EXPECT_EQ(tp.layoutRevision, in.layout.revision) << "the frozen frame kept the old layout";
    w.mcpFrozen = false;
    s.SetInput(nullptr);
}

// A compact bark closes the fan and ends an aim held from it; an aim that
// did not come from the fan stays.
TEST_F(PhoneControls, ACompactBarkEndsTheFansTouchAim) {
    SceneDoor::waves(s).waveMgr.isActive = true;
    SceneDoor::ariaRun(s).aria.overlayActive = true;
    SceneDoor::ariaRun(s).aria.overlayID = "boss_helix7_mid";
    ASSERT_TRUE(usesCompactAriaBark(s));
    ariaState& a = SceneDoor::ariaRun(s).aria;
    PhoneActionBar& bar = SceneDoor::inputRun(s).phone.actionBar;
    for (const bool fan : {false, true}) {
        SCOPED_TRACE(fan);
        a.touchActive = true, a.touchPhoneFan = fan, a.touchSlot = 1, a.touchID = 3;
        bar.ariaFanOpen = true, bar.ariaFanTimer = 2;
        EXPECT_TRUE(closePhoneARIAFanForCompactBark(s, m));
        EXPECT_FALSE(bar.ariaFanOpen);
        EXPECT_EQ(bar.ariaFanTimer, 0);
        EXPECT_EQ(a.touchActive, !fan);
        EXPECT_EQ(a.touchSlot, fan ? -1 : 1);
    }
}

TEST_F(PhoneControls, LongPressOnATower) {
    Tower* t = place("pulse", 600, 300);
    const double size = t->Def->Size;
    auto hold = [&](double dx, int frames) {
        frame({{1, 600 + dx, 300, true}});
        for (int i = 0; i < frames; ++i) frame({{1, 600 + dx, 300, false}});
    };
    struct Case {
        const char* name;
        double dx;
        int frames;
        bool active;
    };
    const Case cases[] = {
        {"just inside the reach", size + 14, 31, true},
        {"at the reach", size + 15, 60, false},
        {"not yet half a second", 0, 29, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frame({});
        SceneDoor::inputRun(enc.scene).longPress.suppressTap = false;
        hold(c.dx, c.frames);
        EXPECT_EQ(SceneDoor::inputRun(enc.scene).longPress.active, c.active);
        EXPECT_EQ(SceneDoor::inputRun(enc.scene).longPress.suppressTap, c.active);
        if (c.active) {
            EXPECT_TRUE(SceneDoor::inputRun(enc.scene).longPress.tower.is(t));
        }
    }

    // A finger that drifts 16 away resets until lifted, even when it drifts back.
    frame({});
    frame({{2, 600, 300, true}});
    for (int i = 0; i < 40; ++i) frame({{2, i % 2 ? 600.0 : 616.0, 300, false}});
    EXPECT_FALSE(SceneDoor::inputRun(enc.scene).longPress.active);
    // A second finger closes the tooltip; the lifting tap is swallowed once.
    hold(0, 31);
    ASSERT_TRUE(SceneDoor::inputRun(enc.scene).longPress.active);
    frame({{1, 600, 300, false}, {3, 700, 300, true}});
    EXPECT_FALSE(SceneDoor::inputRun(enc.scene).longPress.active);
    inputSnapshot tap;
    tap.layout = m;
    tap.primaryPress = true;
    tap.x = 800, tap.y = 400;
    dispatchPlayerInput(s, tap);
    EXPECT_FALSE(SceneDoor::inputRun(enc.scene).longPress.suppressTap);
    EXPECT_FALSE(sel.isDragging);  // nothing started
    // The rail and the HUD band are not battlefield.
    EXPECT_FALSE(isInGameArea(s, m, 60, 300));
    EXPECT_FALSE(isInGameArea(s, m, 600, 89));
    EXPECT_TRUE(isInGameArea(s, m, 600, 300));
}

TEST_F(PhoneControls, DrawerTapsHoldsAndFlings) {
    const phoneControlRect card = phoneTowerCard(tp, 2);
    const double cx = card.X + 20, cy = card.Y + 20;
    struct Case {
        const char* name;
        double moveX, moveY;
        bool picked;
    };
    const Case taps[] = {
        {"still", 0, 0, true},
        {"12 on both axes stays a tap", 12, 12, true},
        {"13 down scrolls", 0, -13, false},
    };
    for (const Case& c : taps) {
        SCOPED_TRACE(c.name);
        sel.tower.clear();
        tp.scrollOffset = 0;
        frame({{1, cx, cy, true}});
        EXPECT_TRUE(SceneDoor::inputRun(enc.scene).phone.touchesConsumed);  // the rail's, not the battlefield's
        frame({{1, cx + c.moveX, cy + c.moveY, false}});
        frame({});
        EXPECT_EQ(sel.tower == "card2", c.picked);
    }

    // Held still: the tooltip opens on the 25th step of 1/60 s; lifting then picks nothing.
    sel.tower.clear();
    frame({{2, cx, cy, true}});
    for (int i = 0; i < 24; ++i) frame({{2, cx, cy, false}});
    EXPECT_FALSE(tp.tooltipShown);
    frame({{2, cx, cy, false}});
    EXPECT_TRUE(tp.tooltipShown);
    EXPECT_EQ(tp.holdTower, "card2");
    frame({});
    EXPECT_TRUE(sel.tower.empty());
    EXPECT_FALSE(tp.tooltipShown);

    // A drag of 10 px a frame flings on for 36 frames, about 118.8 px.
    tp.scrollOffset = 0;
    frame({{3, cx, 600, true}});
    frame({{3, cx, 587, false}});
    double y = 587;
    for (int i = 0; i < 5; ++i) frame({{3, cx, y -= 10, false}});
    const double released = tp.scrollOffset;
    EXPECT_EQ(released, 63);
    int frames = 0;
    frame({});
    for (frames = 1; tp.velocity != 0 && frames < 100; ++frames) frame({});
    EXPECT_EQ(frames, 37);  // 36 steps, then the frame that stops it
    EXPECT_NEAR(tp.scrollOffset - released, 118.8, 0.1);

    // The fling stays clamped at the end of the content.
    tp.scrollOffset = phoneDrawerMaxScroll(s, m) - 5;
    tp.velocity = -10;
    for (int i = 0; i < 50; ++i) frame({});
    EXPECT_EQ(tp.scrollOffset, phoneDrawerMaxScroll(s, m));

    // A tap on the rail's empty space is swallowed and picks nothing.
    sel.cachedUnlocked = manyTowers(1);
    refreshPhoneControlLayout(s, m);
    tp.scrollOffset = 0;
    sel.tower.clear();
    frame({{4, 60, 500, true}});
    EXPECT_TRUE(SceneDoor::inputRun(enc.scene).phone.touchesConsumed);
    frame({});
    EXPECT_TRUE(sel.tower.empty());
}

TEST_F(PhoneControls, CardsCutBelowATouchTargetAreNotHit) {
    const double step = tp.layout.cardH + tp.layout.gap;
    // Scroll so card 1 shows only its last 30 px under the clip's top.
    tp.scrollOffset = tp.layout.padding + step + tp.layout.cardH - 30;
    EXPECT_FALSE(phoneTowerPanelTowerAt(s, m, 60, tp.layout.clip.Y + 10));
    tp.scrollOffset = tp.layout.padding + step;
    EXPECT_EQ(phoneTowerPanelTowerAt(s, m, 60, tp.layout.clip.Y + 10), 1);
    EXPECT_FALSE(phoneTowerPanelTowerAt(s, phoneClassMetrics(), 200, 300));  // off the rail
}

TEST_F(PhoneControls, DispatcherKeepsRailPressesOffTheField) {
    w.currency = 100000;
    sel.cachedUnlocked.assign({"pulse"});
    refreshPhoneControlLayout(s, m);
    sel.tower.clear();
    const phoneControlRect card = phoneTowerCard(tp, 0);
    inputSnapshot press;
    press.layout = m;
    press.primaryPress = true;
    press.x = card.X + 10, press.y = card.Y + 10;
    dispatchPlayerInput(s, press);
    EXPECT_EQ(sel.tower, "pulse");
    EXPECT_FALSE(sel.isDragging);
    EXPECT_TRUE(w.towers.empty());

    // F3 toggles the profiling overlay.
    inputSnapshot f3;
    f3.profilingKey = true;
    dispatchPlayerInput(s, f3);
    EXPECT_TRUE(w.perf.showProfiling);
    dispatchPlayerInput(s, f3);
    EXPECT_FALSE(w.perf.showProfiling);
}


// The HUD's threat roster as laid out: right-aligned against AUTO, only as
// wide as its icons and labels.
struct rosterControls final : presentationControls {
    phoneControlRect roster{700, 0, 170, 90};
    bool WaveButtonClick(inputRoom, double, double) override { return false; }
    bool SpeedControlsClick(inputRoom, double, double) override { return false; }
    phoneControlRect AutoSendButton() override { return {}; }
    upgradePanelGeometry UpgradePanel(const sceneView&, const Tower&) override { return {}; }
    targetingModalPlace TargetingModal(const sceneView&, const Tower&) override { return {}; }
    const Enemy* SelectableEnemyAt(const sceneView&, double, double) override { return nullptr; }
    phoneControlRect ThreatRoster(const sceneView&, const layoutMetrics&) override { return roster; }
};

TEST_F(PhoneControls, BandTaps) {
    phoneHUDDetails& d = SceneDoor::inputRun(enc.scene).phone.details;
    rosterControls hud;
    s.SetPresentationControls(&hud);
    const phoneControlRect economy = phoneHUDEconomyZoneBounds(m), health = phoneHUDHealthZoneBounds(m);
    // One detail at a time; a second tap closes it; an open one closes itself after 5 s.
    EXPECT_TRUE(handlePhoneHUDInput(s, m, economy.X + 5, 40));
    EXPECT_TRUE(d.showEconomyDetails);
    EXPECT_TRUE(handlePhoneHUDInput(s, m, health.X + 5, 40));
    EXPECT_TRUE(d.showHealthDetails);
    EXPECT_FALSE(d.showEconomyDetails);
    EXPECT_TRUE(handlePhoneHUDInput(s, m, health.X + 5, 40));
    EXPECT_FALSE(d.showHealthDetails);
    // The roster takes taps where it is drawn, not across the gap before it.
    EXPECT_FALSE(handlePhoneHUDInput(s, m, 500, 40));
    EXPECT_FALSE(d.showThreatDetails);
    EXPECT_TRUE(handlePhoneHUDInput(s, m, 700, 40));
    EXPECT_TRUE(d.showThreatDetails);
    for (int i = 0; i < 299; ++i) updatePhoneHUDDetails(s, 1.0 / 60);
    EXPECT_TRUE(d.showThreatDetails);
    updatePhoneHUDDetails(s, 1.0 / 60 + 1e-9);
    EXPECT_FALSE(d.showThreatDetails);

    // Just below the band nothing is taken, unless UNDO is there.
    EXPECT_FALSE(handlePhoneHUDInput(s, m, 1200, 91));
    Tower* t = place("pulse", 600, 300);
    ASSERT_GT(localUndoRemaining(s), 0);
    // While the upgrade panel still slides out over it, UNDO takes no tap.
    SceneDoor::presentation(s).uiAnim.upgradePanelSlide = 0.2;
    EXPECT_FALSE(handlePhoneHUDInput(s, m, 1200, 110));
    EXPECT_FALSE(std::find(w.towers.begin(), w.towers.end(), t) == w.towers.end());
    SceneDoor::presentation(s).uiAnim.upgradePanelSlide = 0;
    EXPECT_TRUE(handlePhoneHUDInput(s, m, 1200, 110));
    EXPECT_TRUE(std::find(w.towers.begin(), w.towers.end(), t) == w.towers.end());

    // PAUSE at 2.5x pauses at 1x; RESUME keeps 1x; the speed control cycles while playing.
    ASSERT_TRUE(submitTrustedCommand(s, indexCommand(commandKind::speedSet, 4)));
    EXPECT_TRUE(handlePhoneHUDInput(s, m, 1100, 40));
    EXPECT_EQ(SceneDoor::shell(s).state, StatePaused);
    EXPECT_EQ(s.GameSpeedIndex(), 1);
    EXPECT_TRUE(handlePhoneHUDInput(s, m, 1100, 40));
    EXPECT_NE(SceneDoor::shell(s).state, StatePaused);
    EXPECT_EQ(s.GameSpeedIndex(), 1);
    EXPECT_TRUE(handlePhoneHUDInput(s, m, 1200, 40));
    EXPECT_EQ(s.GameSpeedIndex(), 2);
    {
        // The co-op mode without a running co-op match pauses at 1x as well.
        const GameMode kept = w.gameMode;
        w.gameMode = ModeCoop;
        ASSERT_FALSE(coopRoom(s).runtime().Active);
        ASSERT_TRUE(submitTrustedCommand(s, indexCommand(commandKind::speedSet, 4)));
        EXPECT_TRUE(handlePhoneHUDInput(s, m, 1100, 40));
        EXPECT_EQ(SceneDoor::shell(s).state, StatePaused);
        EXPECT_EQ(s.GameSpeedIndex(), 1);
        EXPECT_TRUE(handlePhoneHUDInput(s, m, 1100, 40));
        ASSERT_TRUE(submitTrustedCommand(s, indexCommand(commandKind::speedSet, 2)));
        w.gameMode = kept;
    }

    // In versus PAUSE opens the menu and the speed control does nothing.
    w.gameMode = ModeVersus;
    EXPECT_TRUE(handlePhoneHUDInput(s, m, 1200, 40));
    EXPECT_EQ(s.GameSpeedIndex(), 2);
    EXPECT_TRUE(handlePhoneHUDInput(s, m, 1100, 40));
    EXPECT_TRUE(SceneDoor::presentation(s).pauseMenuOpen);
    s.SetPresentationControls(nullptr);
}

TEST_F(PhoneControls, DetailsCloseOnTheTicksStep) {
    phoneHUDDetails& d = SceneDoor::inputRun(enc.scene).phone.details;
    d.showWavePreview = true, d.wavePreviewDismiss = 5;
    // Touch frames without a tick (a pause) hold the preview open.
    for (int i = 0; i < 400; ++i) frame({});
    EXPECT_TRUE(d.showWavePreview);
    // At 2x the five seconds run out in half the ticks.
    ASSERT_TRUE(submitTrustedCommand(s, indexCommand(commandKind::speedSet, 3)));
    for (int i = 0; i < 148; ++i) s.updatePlaying(1.0 / 60);
    EXPECT_TRUE(d.showWavePreview);
    for (int i = 0; i < 4; ++i) s.updatePlaying(1.0 / 60);
    EXPECT_FALSE(d.showWavePreview);
}

TEST_F(PhoneControls, OpenThreatDetailsSwallowTheNextTouch) {
    SceneDoor::inputRun(enc.scene).phone.details.showThreatDetails = true;
    SceneDoor::inputRun(enc.scene).phone.details.threatDetailDismiss = 5;
    frame({{1, 700, 400, true}});
    EXPECT_FALSE(SceneDoor::inputRun(enc.scene).phone.details.showThreatDetails);
    EXPECT_TRUE(SceneDoor::inputRun(enc.scene).phone.touchesConsumed);
}

// ---- Docked upgrade panel ----

// The HUD as the panel sees it: only the chips' height matters.
struct chipsOnlyControls final : presentationControls {
    double chips = 0;
    bool WaveButtonClick(inputRoom, double, double) override { return false; }
    bool SpeedControlsClick(inputRoom, double, double) override { return false; }
    phoneControlRect AutoSendButton() override { return {}; }
    upgradePanelGeometry UpgradePanel(const sceneView&, const Tower&) override {
        upgradePanelGeometry g;
        g.chipsHeight = chips;
        return g;
    }
    targetingModalPlace modal;
    targetingModalPlace TargetingModal(const sceneView&, const Tower&) override { return modal; }
    const Enemy* SelectableEnemyAt(const sceneView&, double, double) override { return nullptr; }
};

struct PhoneUpgrade : PhoneControls {
    chipsOnlyControls controls;
    Tower* t = nullptr;
    PhoneUpgrade() {
        s.SetPresentationControls(&controls);
        if (!SceneDoor::replayRun(s).recorder) initReplayRecorder(s);
        t = place("pulse", 600, 300);
        selectTower(s, t);
        SceneDoor::presentation(s).uiAnim.upgradePanelSlide = 1;  // slid in
    }
    int64_t actions() const { return SceneDoor::replayRun(s).recorder->ActionCount(); }
    // A tap: one frame down, one frame up; whether the touch controls took it.
    bool tap(double x, double y) {
        frame({{1, x, y, true}});
        const bool taken = SceneDoor::inputRun(enc.scene).phone.touchesConsumed;
        frame({});
        return taken;
    }
};

TEST_F(PhoneUpgrade, ButtonStack) {
    using K = phoneUpgradeActionKind;
    const phoneControlRect tablet{1640, 70, 280, 938};
    t->AvailableModeCount = 2;
    t->ManualTargetUnlock = true;
    phoneUpgradePanelLayout l = phoneUpgradeLayout(s, t, tablet);
    ASSERT_EQ(l.actionCount, 5);
    const K five[] = {K::upgrade, K::mode, K::targeting, K::ultimate, K::sell};
    const double tops[] = {698, 756, 814, 872, 946};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(l.actions[size_t(i)], five[i]);
        EXPECT_EQ(l.actionRects[size_t(i)].Y, tops[i]);
        EXPECT_EQ(l.actionRects[size_t(i)].X, 1652);
        EXPECT_EQ(l.actionRects[size_t(i)].W, 256);
    }
    EXPECT_EQ(l.content.X, 1652);
    EXPECT_EQ(l.content.Y, 188);
    EXPECT_EQ(l.content.W, 256);
    EXPECT_EQ(l.content.H, 498);
    EXPECT_EQ(l.close.X, 1876);
    EXPECT_EQ(l.close.Y, 74);

    t->AvailableModeCount = 1;
    t->ManualTargetUnlock = false;
    l = phoneUpgradeLayout(s, t, tablet);
    ASSERT_EQ(l.actionCount, 3);
    EXPECT_EQ(l.actions[1], K::ultimate);
    EXPECT_EQ(l.actionRects[2].Y - l.actionRects[1].Bottom(), 24);
    EXPECT_EQ(l.actionRects[2].Bottom(), tablet.Bottom() - 12);
    EXPECT_FALSE(phoneUpgradeActionRect(s, m, t, K::targeting));
    ASSERT_TRUE(phoneUpgradeActionRect(s, m, t, K::upgrade));
    EXPECT_EQ(phoneUpgradeActionRect(s, m, t, K::upgrade)->Y, 492);
    EXPECT_EQ(phoneUpgradeLayout(s, nullptr, tablet).actionCount, 0);
}

// On the phone (1000, 90, 280, 596) a pulse has upgrade at 492, ultimate at 550 and sell at 624.
TEST_F(PhoneUpgrade, Taps) {
    struct Case {
        const char* name;
        int64_t currency;
        double x, y;
        bool taken;
        int64_t levels, actions;
        bool selected;
    };
    const Case cases[] = {
        {"upgrade", 100000, 1100, 492, true, 1, 1, true},
        {"upgrade beyond the purse", 0, 1100, 492, true, 0, 0, true},
        {"ultimate not ready", 100000, 1100, 560, true, 0, 0, true},
        {"right edge hits no button", 100000, 1280, 500, true, 0, 0, true},
        {"left margin beside the button", 100000, 1010, 492, true, 0, 0, true},
        {"bottom edge hits no button", 100000, 1100, 686, true, 0, 0, true},
        {"close", 100000, 1240, 94, true, 0, 0, false},
        {"left of the panel", 100000, 999, 500, false, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        t->Level = 0;
        selectTower(s, t);
        w.currency = c.currency;
        const int64_t before = actions();
        EXPECT_EQ(tap(c.x, c.y), c.taken);
        EXPECT_EQ(t->Level, c.levels);
        EXPECT_EQ(actions() - before, c.actions);
        EXPECT_EQ(bool(sel.placed), c.selected);
        EXPECT_EQ(w.currency < c.currency, c.levels > 0);
    }
    t->UltReady = true;
    selectTower(s, t);
    const int64_t before = actions();
    EXPECT_TRUE(tap(1100, 560));
    EXPECT_FALSE(t->UltReady);
    EXPECT_EQ(actions() - before, 1);

    // Sell takes one tap and records it.
    EXPECT_TRUE(tap(1100, 630));
    EXPECT_TRUE(w.towers.empty());
    EXPECT_FALSE(sel.showingUpgradeUI);
    EXPECT_EQ(actions() - before, 2);
}

TEST_F(PhoneUpgrade, TapsWhileSlidingIn) {
    // At half way the panel's left edge is 1000 + 0.125 x 280.
    SceneDoor::presentation(s).uiAnim.upgradePanelSlide = 0.5;
    EXPECT_FALSE(tap(1010, 492));
    w.currency = 100000;
    EXPECT_TRUE(tap(1040, 492));
    EXPECT_EQ(t->Level, 0);
}

// The scene's own slide: a tap on the upgrade button's final place while the
// panel is still coming in upgrades nothing; once it is in, the same tap does.
TEST_F(PhoneUpgrade, TheScenesSlideInTakesTheFirstTaps) {
    in.layout = m;
    s.SetInput(&in);
    w.currency = 100000;
    SceneDoor::presentation(s).uiAnim.upgradePanelSlide = 0;  // just selected
    auto update = [&](std::vector<phoneFingers::finger> f) {
        in.tick(std::move(f));
        ASSERT_TRUE(s.Update().has_value());
    };
    update({{1, 1100, 492, true}});
    update({});
    EXPECT_EQ(t->Level, 0) << "the button was not under the finger yet";
    selectTower(s, t);  // that tap fell on the field beside the panel
    SceneDoor::presentation(s).uiAnim.upgradePanelSlide = 0;
    for (int i = 0; i < 15; ++i) update({});
    ASSERT_EQ(SceneDoor::presentation(s).uiAnim.upgradePanelSlide, 1);
    update({{2, 1100, 492, true}});
    update({});
    EXPECT_EQ(t->Level, 1);
}

TEST_F(PhoneUpgrade, NetworkedGuestOnlyAsks) {
    memoryConn peer;
    modes.mp.conn = &peer;
    modes.mp.isHost = false;
    t->ManualTargetUnlock = true;  // upgrade 434, targeting 492, ultimate 550, sell 624
    w.currency = 100000;
    const int64_t before = actions();
    EXPECT_TRUE(tap(1100, 434));
    EXPECT_EQ(t->Level, 0);
    EXPECT_TRUE(tap(1100, 492));
    EXPECT_TRUE(sel.targetingModal);
    EXPECT_TRUE(tap(1100, 630));
    EXPECT_EQ(w.towers.size(), 1);
    EXPECT_FALSE(bool(sel.placed));
    EXPECT_EQ(actions() - before, 2);  // upgrade and sell; targeting sends nothing
    modes.mp.conn = nullptr;
}

TEST_F(PhoneUpgrade, DragScroll) {
    PhoneUpgradePanel& p = SceneDoor::inputRun(enc.scene).phone.upgradePanel;
    // The content area is 272 high: 600 of chips scroll by 348.
    controls.chips = 600;
    frame({{1, 1100, 300, true}});
    EXPECT_TRUE(p.dragging);
    EXPECT_EQ(p.maxScroll, 348);
    frame({{1, 1100, 200, false}});
    EXPECT_EQ(p.scrollOffset, 100);
    frame({{1, 1100, 0, false}});
    EXPECT_EQ(p.scrollOffset, 300);
    frame({{1, 1100, -200, false}});
    EXPECT_EQ(p.scrollOffset, 348);
    // A second finger ends the drag; the single finger left restarts it where it stands.
    frame({{1, 1100, 300, false}, {2, 1150, 300, true}});
    EXPECT_FALSE(p.dragging);
    frame({{1, 1100, 300, false}});
    EXPECT_TRUE(p.dragging);
    frame({{1, 1100, 350, false}});
    EXPECT_EQ(p.scrollOffset, 298);
    frame({});
    EXPECT_FALSE(p.dragging);

    // Another tower starts at the top.
    Tower* other = place("pulse", 400, 400);
    selectTower(s, other);
    frame({});
    EXPECT_EQ(p.scrollOffset, 0);

    // Content that fits cannot be dragged.
    controls.chips = 100;
    frame({{1, 1100, 300, true}});
    frame({{1, 1100, 200, false}});
    EXPECT_FALSE(p.dragging);
    EXPECT_EQ(p.scrollOffset, 0);
    frame({});
}

// The open targeting modal takes the touch after the band and before the
// docked panel; a tap beside it only closes it.
TEST_F(PhoneUpgrade, TargetingModalInTheTouchChain) {
    controls.modal.rest = {300, 150, 360, 300};
    sel.targetingModal = true;
    sel.targetingTower = t;
    EXPECT_TRUE(tap(700, 500));
    EXPECT_FALSE(sel.targetingModal);
    EXPECT_EQ(w.towers.size(), 1u);  // the field never saw the tap
}

}  // namespace
}  // namespace hw::gameplay
