#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "fork/drovik/internal/gltest/gltest.hpp"
#include "internal/core/testing/alloc_counter.hpp"
#include "internal/data/tower_showcase.hpp"
#include "internal/render/testing/crisp_frame.hpp"
#include "internal/render/testing/golden.hpp"
#include "internal/scenes/gameplay/ariadraw/banner_draw.hpp"
#include "internal/scenes/gameplay/ariadraw/highlight_draw.hpp"
#include "internal/scenes/gameplay/ariadraw/test_rig.hpp"
#include "internal/scenes/gameplay/aria/showcase.hpp"
#include "internal/scenes/gameplay/headless.hpp"
#include "internal/scenes/gameplay/hud/hud.hpp"
#include "internal/scenes/gameplay/hud/scales_test.hpp"
#include "internal/scenes/gameplay/scene.hpp"
#include "internal/scenes/gameplay/towers/tower.hpp"
#include "internal/ui/crisp.hpp"
#include "internal/ui/layout_check.hpp"

// Guided play's spotlight and the evolution banner drawn on Mesa, compared
// with golden pictures; HW_UPDATE_GOLDEN=1 rewrites them.

namespace hw::gameplay::ariadraw {
namespace {

TEST(EvolutionBannerLayout, DesktopPlaceAndFade) {
    if (std::string why = startDrawTests(); !why.empty()) GTEST_SKIP() << why;
    layoutMetrics m;
    const evolutionBannerLayout l = currentEvolutionTutorialLayout(m);
    EXPECT_EQ(l.x, 720);
    EXPECT_EQ(l.y, 78);
    EXPECT_EQ(l.w, 480);
    EXPECT_EQ(l.titleX, 732);
    EXPECT_EQ(l.titleY, 94);
    EXPECT_GT(l.bodyH, 0);
    EXPECT_NEAR(l.h, 16 + l.titleH + 8 + l.bodyH + 14, 1e-9);
    struct Case {
        double left;
        int want;
    };
    for (Case c : {Case{10, 255}, {1.5, 255}, {0.75, 127}, {0, 0}}) {
        SCOPED_TRACE(c.left);
        EXPECT_EQ(evolutionBannerAlpha(c.left), c.want);
    }
}

// A compact class's native panel holds the banner, in the layout's unit;
// without one the class's own figures stand.
TEST(EvolutionBannerLayout, NativePanelsPlaceItInThePanel) {
    if (std::string why = startDrawTests(); !why.empty()) GTEST_SKIP() << why;
    layoutMetrics m;
    m.screenClass = game::ScreenClassTablet;
    m.screenW = 1600, m.screenH = 1000, m.topBarHeight = 70;
    EXPECT_EQ(currentEvolutionTutorialLayout(m).w, 560);
    EXPECT_EQ(currentEvolutionTutorialLayout(m).y, 88);
    m.nativeSafeArea = true, m.nativePointScale = 2;
    m.panelX = 100, m.panelY = 40, m.panelW = 1400, m.panelH = 900;
    evolutionBannerLayout l = currentEvolutionTutorialLayout(m);
    EXPECT_EQ(l.w, 1120);  // 560 units at most
    EXPECT_EQ(l.x, 100 + (1400 - 1120) / 2);
    EXPECT_EQ(l.y, 40 + 36 + 70);
    EXPECT_EQ(l.titleSize, 32);
    EXPECT_EQ(l.bodySize, 28);
    EXPECT_EQ(l.titleX, l.x + 24);
    EXPECT_NEAR(l.h, 32 + l.titleH + 16 + l.bodyH + 28, 1e-9);
    m.screenClass = game::ScreenClassPhone;
    m.panelW = 600;
    l = currentEvolutionTutorialLayout(m);
    EXPECT_EQ(l.w, 520);
    EXPECT_EQ(l.x, 140);
    EXPECT_EQ(l.y, 40 + 36 + std::max(70.0, 8 + std::max(62.0, m.minTouchTarget)));
}

class GuidedGolden : public ::testing::Test, public crispGoldenRig {
public:
    void SetUp() override {
        if (std::string why = startDrawTests(); !why.empty()) GTEST_SKIP() << why;
    }
    // A campaign entry that starts the splash showcase, its intro read.
    void enterShowcase() {
        forceTowerShowcase(enc.scene, *data::GetTowerShowcase("splash"));
        enc.enterCampaign(2, 11, 1, 1);
        SceneDoor::ariaRun(enc.scene).towerShowcase.textPhase = 1;
    }
    // The tutorial entered on an open field, at a step a time into it.
    void enterTutorialAt(int step, double elapsed) {
        enc.enterOpenField(1, 1);
        SceneDoor::world(enc.scene).gameMode = ModeTutorial;
        tutorialState& t = SceneDoor::ariaRun(enc.scene).tutorial;
        t.step = step, t.stepElapsed = elapsed;
    }

    headlessEncounter enc;
    guidedHighlights painter;
};

// The card keeps ARIA's portrait room (150 by 225) from its first frame, also
// before her pictures are decoded (none are here), so its text never jumps
// when they arrive.
TEST_F(GuidedGolden, TowerShowcaseSpotlight) {
    images(1920, 1080);
    enterShowcase();
    ASSERT_TRUE(towerShowcaseRunning(enc.scene));
    guidedDrawInputs in;
    in.time = 2.5;
    frame([&] {
        painter.Draw(target.get(), enc.scene, in);
        painter.DrawPanel(target.get(), enc.scene, in);
    });
    const ui::Spotlight& sp = painter.spot;
    EXPECT_EQ(sp.PortraitW, 150);
    EXPECT_EQ(sp.PortraitH, 225);
    EXPECT_EQ(sp.panelPortraitSection, 150 + sp.panelTextPad);
    EXPECT_GE(sp.panelH, 225 + 2 * sp.panelTextPad);
    EXPECT_TRUE(SceneDoor::ariaRun(enc.scene).guided.spotlightActive);
    EXPECT_FALSE(SceneDoor::ariaRun(enc.scene).guided.spotlightPanelPending);  // the panel pass took it
    rendertesting::golden::expectGolden(HW_GOLDEN_DIR, "guided_showcase", pixels(), W, H);
}

// The panel takes the hero's colour: the selected hero's, else the placed
// hero's, else the save's selected hero's, else the accent.
TEST_F(GuidedGolden, PanelColourFollowsTheHero) {
    enterShowcase();
    EXPECT_EQ(spotlightPanelColor(enc.scene), (ui::RGBA{0, 255, 255, 255}));
    const data::TowerDef* overture = data::GetTower("hero_overture");
    const data::TowerDef* adagio = data::GetTower("hero_adagio");
    const data::TowerDef* staccato = data::GetTower("hero_staccato");
    ASSERT_TRUE(overture && adagio && staccato);
    auto colour = [](const data::TowerDef* d) { return ui::RGBA{d->Color.R, d->Color.G, d->Color.B, d->Color.A}; };
    EXPECT_EQ(spotlightPanelColor(enc.scene, staccato), colour(staccato));  // the save's hero alone
    Tower hero;
    hero.Def = adagio;
    SceneDoor::world(enc.scene).heroTower = &hero;
    EXPECT_EQ(spotlightPanelColor(enc.scene, staccato), colour(adagio));
    SceneDoor::modes(enc.scene).selectedHeroID = "hero_overture";
    EXPECT_EQ(spotlightPanelColor(enc.scene, staccato), colour(overture));
    guidedDrawInputs in;
    in.profileHero = staccato;
    images(64, 64);
    frame([&] { painter.Draw(target.get(), enc.scene, in); });
    EXPECT_EQ(painter.spot.PanelColor, colour(overture));
    SceneDoor::world(enc.scene).heroTower = nullptr;
    SceneDoor::modes(enc.scene).selectedHeroID.clear();
}

// On a tick the panel takes the hero tower's colour before the selected
// hero's; a tick with neither leaves the colour it had.
TEST_F(GuidedGolden, TheTickGivesThePanelTheHeroTowersColour) {
    enterShowcase();
    const data::TowerDef* overture = data::GetTower("hero_overture");
    const data::TowerDef* adagio = data::GetTower("hero_adagio");
    ASSERT_TRUE(overture && adagio);
    auto colour = [](const data::TowerDef* d) { return ui::RGBA{d->Color.R, d->Color.G, d->Color.B, d->Color.A}; };
    ASSERT_NE(placeTowerCore(enc.scene, adagio, 0, 670, 400), nullptr);
    ASSERT_NE(SceneDoor::world(enc.scene).heroTower, nullptr);
    SceneDoor::modes(enc.scene).selectedHeroID = "hero_overture";
    ASSERT_TRUE(enc.scene.Update());
    guidedDrawInputs in;
    images(64, 64);
    frame([&] { painter.Draw(target.get(), enc.scene, in); });
    EXPECT_EQ(painter.spot.PanelColor, colour(adagio));
    SceneDoor::world(enc.scene).heroTower = nullptr;
    ASSERT_TRUE(enc.scene.Update());
    frame([&] { painter.Draw(target.get(), enc.scene, in); });
    EXPECT_EQ(painter.spot.PanelColor, colour(overture)) << "without a hero tower, the selected hero's";
    SceneDoor::modes(enc.scene).selectedHeroID.clear();
    ASSERT_TRUE(enc.scene.Update());
    frame([&] { painter.Draw(target.get(), enc.scene, in); });
    EXPECT_EQ(painter.spot.PanelColor, colour(overture)) << "with neither, the colour stands";
}

// The tutorial's card over the tower panel keeps off the top bar (the AUTO
// button's SEND) and the footer, at each text scale; it never covers the panel
// it points at.
TEST_F(GuidedGolden, TheTutorialCardKeepsOffTheHudBars) {
    enterTutorialAt(2, 8);
    guidedDrawInputs in;
    in.time = 2.5;
    guidedRect panel;
    panel.X = 10, panel.Y = 80, panel.W = 270, panel.H = 220;
    in.hud.towerPanel = panel;
    guidedRect autoButton;
    autoButton.X = 600, autoButton.Y = 4, autoButton.W = 70, autoButton.H = 52;
    in.hud.autoButton = autoButton;
    images(64, 64);
    for (int scale : {100, 150}) {
        SCOPED_TRACE(scale);
        ui::SetUIScalePercent(scale);
        frame([&] {
            painter.Draw(target.get(), enc.scene, in);
            painter.DrawPanel(target.get(), enc.scene, in);
        });
        const ui::Spotlight& sp = painter.spot;
        ASSERT_TRUE(sp.panelReady);
        EXPECT_EQ(sp.Text, "Press [1] or click Pulse Emitter in the tower panel");
        EXPECT_GE(sp.panelY, in.topBarHeight) << "over the top bar";
        EXPECT_LE(sp.panelY + sp.panelH, in.screenH - in.footerHeight) << "over the footer";
        EXPECT_GE(sp.panelX, panel.X + panel.W) << "over the tower panel";
    }
    ui::SetUIScalePercent(100);
}

// The encounter's release turns the spotlight off: no rectangle, text or
// panel of the last encounter stays for the next, the storage and the
// portrait drawing do.
TEST_F(GuidedGolden, TheReleaseTurnsTheSpotlightOff) {
    enterTutorialAt(2, 8);
    guidedDrawInputs in;
    in.time = 2.5;
    images(64, 64);
    frame([&] {
        painter.Draw(target.get(), enc.scene, in);
        painter.DrawPanel(target.get(), enc.scene, in);
    });
    const ui::Spotlight& sp = painter.spot;
    ASSERT_TRUE(sp.Active);
    ASSERT_FALSE(sp.Text.empty());
    ASSERT_TRUE(sp.panelReady);
    const size_t rectRoom = sp.Rects.capacity();
    painter.releaseEncounter();
    EXPECT_FALSE(sp.Active);
    EXPECT_TRUE(sp.Rects.empty());
    EXPECT_TRUE(sp.Text.empty());
    EXPECT_TRUE(sp.AvoidRects.empty());
    EXPECT_FALSE(sp.NoDim);
    EXPECT_FALSE(sp.panelReady);
    EXPECT_EQ(sp.PanelColor, (ui::RGBA{0, 255, 255, 255}));
    EXPECT_EQ(sp.Rects.capacity(), rectRoom);
    EXPECT_TRUE(bool(sp.DrawPortraitFunc));
}

// On the tablet and the phone with a native panel the card lays out in the
// layout's panel at its UI unit and keeps off the strips the class names; on
// the desktop, or without a native panel, it has no native bounds.
TEST_F(GuidedGolden, TheCompactClassesNativePanelAndItsStrips) {
    enterTutorialAt(2, 8);
    images(64, 64);
    auto rect = [](double x, double y, double w, double h) {
        guidedRect r;
        r.X = x, r.Y = y, r.W = w, r.H = h;
        return r;
    };
    auto avoids = [&](double x, double y, double w, double h) {
        for (const ui::SpotlightRect& r : painter.spot.AvoidRects)
            if (r.X == x && r.Y == y && r.W == w && r.H == h) return true;
        return false;
    };
    auto draw = [&](const guidedDrawInputs& in) { frame([&] { painter.Draw(target.get(), enc.scene, in); }); };
    guidedDrawInputs in;
    in.nativePanel = true, in.panel = rect(40, 20, 1840, 1040), in.uiUnit = 1.5;
    in.topBarHeight = 70, in.footerHeight = 72, in.minTouch = 88, in.bottomSafeInset = 20;
    in.phoneHudHeight = 90, in.actionBarTop = 900;
    in.towerRail = rect(1700, 90, 180, 800);
    in.singleUpgradePanel = rect(300, 400, 320, 260);

    in.screenClass = game::ScreenClassTablet;
    draw(in);
    EXPECT_EQ(painter.spot.nativeUnit, 1.5);
    EXPECT_EQ(painter.spot.nativeBounds.W, 1840);
    EXPECT_TRUE(avoids(40, 20, 1840, 70)) << "the top strip";
    EXPECT_TRUE(avoids(40, 1080 - 20 - 88, 1840, 20 + 1040 - (1080 - 20 - 88))) << "the bottom strip";
    EXPECT_TRUE(avoids(300, 400, 320, 260)) << "the upgrade panel";
    EXPECT_FALSE(avoids(1700, 90, 180, 800)) << "the rail is the phone's";

    in.screenClass = game::ScreenClassPhone;
    draw(in);
    EXPECT_TRUE(avoids(1700, 90, 180, 800)) << "the tower rail";
    EXPECT_TRUE(avoids(40, 20, 1840, 90)) << "the HUD's height";
    EXPECT_TRUE(avoids(40, 900, 1840, 160)) << "down from the action bar";

    in.nativePanel = false;
    draw(in);
    EXPECT_EQ(painter.spot.nativeUnit, 0);
    EXPECT_EQ(painter.spot.nativeBounds.W, 0);
    in.nativePanel = true, in.screenClass = game::ScreenClassDesktop;
    draw(in);
    EXPECT_EQ(painter.spot.nativeUnit, 0);
}

// Level 1's tutorial watching the lane with the first tower's panel open, in
// a 1280 by 720 window: "Watch the lane" under the top bar keeps off the
// panel and its UPGRADE PREVIEW, stepping down past them only where they
// meet it; with no panel open it stands where it always does.
TEST_F(GuidedGolden, TheLaneCaptionKeepsOffAnOpenTowerPanel) {
    images(1920, 1080);
    Scene& s = enc.scene;
    SceneDoor::dev(s).skipTowerShowcase = SceneDoor::ariaRun(s).aria.mcpSkipBriefing = true;
    enc.enterCampaign(1, 1, 1, 1);
    SceneDoor::world(s).gameMode = ModeTutorial;
    tutorialState& tut = SceneDoor::ariaRun(s).tutorial;
    tut.step = 4, tut.stepElapsed = 1;
    // Where a player places the first Pulse Emitter, down the lane's first bend.
    const data::TowerDef* pulse = data::GetTower("pulse");
    ASSERT_NE(pulse, nullptr);
    Tower* t = placeTowerCore(s, pulse, s.modifiedTowerCost(pulse), 580, 600);
    ASSERT_NE(t, nullptr);
    auto& sel = SceneDoor::inputRun(s).sel;
    sel.placed = t;
    sel.towers.assign(1, t);
    sel.showingUpgradeUI = true;
    static constexpr double window = 2.0 / 3;
    const hud::testing::scopedWindowScale windowed{window};
    hud::hudInputs hin;
    hin.cursorX = 5, hin.cursorY = 500;  // off the panel: no tooltip
    struct Case {
        int scale;
        bool meets;  // the preview reaches the caption's own place
    };
    // At 100 % the panel opens below the tower, its preview to the left; at
    // 150 % it no longer fits there and opens above, the preview beside it
    // on the right, under the caption.
    for (Case c : {Case{100, false}, Case{150, true}}) {
        SCOPED_TRACE(c.scale);
        const hud::testing::scopedUIScale scaled{c.scale};
        // The preview measures itself once, at the scale the encounter opens with.
        hud::gameplayHUD panels;
        panels.prepareEncounter();
        const hud::hudMetrics m = hud::currentHUDMetrics();
        guidedDrawInputs in;
        in.screenW = m.screenW, in.screenH = m.screenH;
        in.topBarHeight = m.barHeight(), in.footerHeight = m.footerHeight;
        in.time = 2.5;
        auto draw = [&](bool open) {
            panels.forgetTowerPanels();
            if (open) {
                panels.beginTowerInfoFrame(s);
                panels.drawSingleUpgradeUI(target.get(), s, hin, *t, 1);
            }
            in.openPanels.clear();
            for (const auto& r : panels.drawnTowerPanels()) {
                guidedRect g;
                g.X = r.X, g.Y = r.Y, g.W = r.W, g.H = r.H;
                in.openPanels.push_back(g);
            }
            painter.Draw(target.get(), s, in);
        };
        ui::LayoutCheck check;
        const hud::testing::scopedLayoutCheck checking{check};
        auto caption = [&]() -> std::optional<ui::LayoutRect> {
            for (const auto& r : check.Texts())
                if (r.text == "Watch the lane") return r.box;
            return std::nullopt;
        };
        // Closed: the caption's own place, centred under the top bar.
        check.BeginFrame(W, H, 1, window);
        frame([&] { draw(false); });
        check.EndFrame();
        const auto alone = caption();
        ASSERT_TRUE(alone.has_value());
        EXPECT_NEAR(alone->Y + alone->H / 2, in.topBarHeight + 30, 1.5);
        frame([&] { draw(true); });
        ASSERT_GE(in.openPanels.size(), 2u) << "no upgrade preview beside the panel";
        const guidedRect& box = in.openPanels[1];
        const bool meets = alone->X < box.X + box.W && box.X < alone->X + alone->W && alone->Y < box.Y + box.H &&
                           box.Y < alone->Y + alone->H;
        ASSERT_EQ(meets, c.meets) << "the preview at " << box.X << "," << box.Y << " " << box.W << "x" << box.H;
        check.BeginFrame(W, H, 1, window);
        frame([&] { draw(true); });
        check.EndFrame();
        const auto moved = caption();
        ASSERT_TRUE(moved.has_value());
        EXPECT_NEAR(moved->X, alone->X, 0.5) << "still centred";
        if (!c.meets) { EXPECT_NEAR(moved->Y, alone->Y, 0.5) << "moved where it fits"; }
        for (const guidedRect& p : in.openPanels)
            EXPECT_FALSE(moved->X < p.X + p.W && p.X < moved->X + moved->W && moved->Y < p.Y + p.H &&
                         p.Y < moved->Y + moved->H)
                << "over the panel at " << p.X << "," << p.Y << " " << p.W << "x" << p.H;
        for (const ui::LayoutFinding& f : check.Report())
            EXPECT_TRUE(f.Text != "Watch the lane" && f.Other != "Watch the lane")
                << ui::LayoutFindingKindName(f.What) << " \"" << f.Text << "\" against \"" << f.Other << "\"";
    }
    sel.towers.clear();
    sel.showingUpgradeUI = false;
    sel.placed = nullptr;
}

// A panel that runs down to the footer leaves no room below it: the caption
// keeps its own place rather than leave the field.
TEST_F(GuidedGolden, TheLaneCaptionStaysWithNoRoomBelowAPanel) {
    Scene& s = enc.scene;
    enterTutorialAt(4, 1);
    images(1920, 1080);
    guidedDrawInputs in;
    guidedRect tall;
    tall.X = 700, tall.Y = in.topBarHeight, tall.W = 520, tall.H = in.screenH - in.footerHeight - in.topBarHeight;
    in.openPanels.push_back(tall);
    ui::LayoutCheck check;
    const hud::testing::scopedLayoutCheck checking{check};
    check.BeginFrame(W, H, 1);
    frame([&] { painter.Draw(target.get(), s, in); });
    check.EndFrame();
    const auto texts = check.Texts();
    const auto r =
        std::find_if(texts.begin(), texts.end(), [](const auto& t) { return t.text == "Watch the lane"; });
    ASSERT_NE(r, texts.end());
    EXPECT_NEAR(r->box.Y + r->box.H / 2, in.topBarHeight + 30, 1.5);
}

TEST_F(GuidedGolden, NoSpotlightUnderATransmission) {
    images(64, 64);
    enterShowcase();
    SceneDoor::ariaRun(enc.scene).aria.overlayActive = true;
    guidedDrawInputs in;
    frame([&] { painter.Draw(target.get(), enc.scene, in); });
    EXPECT_FALSE(SceneDoor::ariaRun(enc.scene).guided.spotlightActive);
}

TEST_F(GuidedGolden, SpotlightAllocatesNothingAfterWarmUp) {
    images(1920, 1080);
    enterShowcase();
    guidedDrawInputs in;
    for (int i = 0; i < 3; ++i) {
        in.time = 2.5 + i / 60.0;
        frame([&] {
            painter.Draw(target.get(), enc.scene, in);
            painter.DrawPanel(target.get(), enc.scene, in);
        });
    }
    EXPECT_EQ(drawAllocs, 0u);
}

TEST_F(GuidedGolden, EvolutionBanner) {
    images(640, 200);
    enc.enterOpenField(1, 1);
    SceneDoor::ariaRun(enc.scene).guided.evolutionTutorialTimer = 0.75;  // half faded
    SceneDoor::world(enc.scene).time = 3;
    layoutMetrics m;
    m.screenW = W, m.screenH = H;
    for (int i = 0; i < 3; ++i) frame([&] { drawEvolutionTutorialBanner(target.get(), enc.scene, m, false); });
    EXPECT_EQ(drawAllocs, 0u);
    rendertesting::golden::expectGolden(HW_GOLDEN_DIR, "evolution_banner", pixels(), W, H);
}

}  // namespace
}  // namespace hw::gameplay::ariadraw
