#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "internal/data/data.hpp"
#include "internal/render/shapes/primitives.hpp"
#include "internal/render/shapes/shape_cache.hpp"
#include "internal/render/testing/crisp_frame.hpp"
#include "internal/render/testing/golden.hpp"
#include "internal/ui/crisp.hpp"
#include "internal/ui/layout_check.hpp"
#include "internal/ui/text.hpp"
#include "internal/ui/uitest_rig.hpp"
#include "internal/versus/present/draw/hud_draw.hpp"
#include "internal/versus/lockstep/lockstep_testing.hpp"
#include "internal/versus/present/draw/pane.hpp"
#include "internal/versus/present/draw/screen.hpp"

// The director HUD, the arena panes and the opponent's status card drawn on
// Mesa and compared with golden pictures; HW_UPDATE_GOLDEN=1 rewrites them.

namespace hw::versus::present {
namespace {

class VersusGolden : public ui::testing::UITest {
public:
    static void SetUpTestSuite() { data::Init(); }
    void SetUp() override {
        UITest::SetUp();
        if (IsSkipped()) return;
        if (!shapes::shapeCache()) shapes::InitShapeCacheWithQuality(2);
    }
    void frame(int w, int h, const std::function<void(drovik::Image*)>& draw) {
        W = w, H = h;
        scene = drovik::NewImage(w, h);
        layer = drovik::NewImage(w, h);
        finalImg = drovik::NewImage(w, h);
        ui::PrepareCrispUIResources(layer.get());
        ASSERT_TRUE(drovik::testgl::frame([&] {
            rendertesting::composeCrispFrame(scene.get(), layer.get(), finalImg.get(), {0x0202, 0x0505, 0x0c0c, 0xffff},
                                             [&] { draw(scene.get()); });
        }));
    }
    void expectGolden(const std::string& name) {
        auto px = drovik::testgl::pixels(finalImg.get());
        for (size_t i = 3; i < px.size(); i += 4) px[i] = 255;
        rendertesting::golden::expectGolden(HW_GOLDEN_DIR, name, px, W, H,
                                            {rendertesting::golden::Count::Channels, 200});
    }
    int W = 0, H = 0;
    std::unique_ptr<drovik::Image> scene, layer, finalImg;
};

// Mid-match for seat 0: 120 Signal at tier 1, one rush of its own in flight
// and one aimed at it, rush ready and fermata cooling down.
versusDirectorHUDFrame midMatchHUD(const versusPresentationMetrics& m) {
    versusDirectorHUDFrame f;
    auto l = newVersusDirectorHUDLayout(m);
    EXPECT_TRUE(l.Ok);
    f.Layout = l.Value;
    f.Now = 3000;
    f.Snapshot.ControlTick = 3000;
    auto& s = f.Snapshot.Seats[0];
    s.Signal = 120, s.LifetimeSignal = 96, s.Tier = 1, s.FermataReadyTick = 3150;
    f.Snapshot.Queue = {{1, "rush", 0, 1, 2900, 3150}, {2, "rush", 1, 0, 2950, 3300}};
    const versusDirectorHUDFacts facts{0, f.Now, 4, 6, false, false};
    f.Rush = versusDirectorCommandHUDStateFor(facts, "rush", f.Snapshot, f.Rules);
    f.Fermata = versusDirectorCommandHUDStateFor(facts, "fermata", f.Snapshot, f.Rules);
    f.RushBinding = "G", f.FermataBinding = "F";
    return f;
}

TEST_F(VersusGolden, DirectorHUDDesktop) {
    auto f = midMatchHUD(versusPresentationMetricsFor({}));
    EXPECT_TRUE(f.Rush.Enabled);
    EXPECT_EQ(f.Fermata.Text, "COOLDOWN 3s");
    // Hovering the rush button.
    f.HoverX = f.Layout.RushButton.X + 20, f.HoverY = f.Layout.RushButton.Y + 20;
    frame(1920, 1080, [&](drovik::Image* s) { drawVersusDirectorHUD(s, f); });
    expectGolden("director_hud_desktop");
}

// In a 1280 by 720 window every face under the readable size draws at it:
// the panel laid out for that growth keeps each line at its size inside its
// box; laid out for 100 % its tier line is fitted small and runs past its box.
TEST_F(VersusGolden, DirectorHUDGrowsWithTheReadableFloor) {
    static constexpr double window = 2.0 / 3;
    struct restore {
        ~restore() {
            shapes::SetWindowScaleSource(nullptr);
            ui::SetLayoutCheck(nullptr);
        }
    } r;
    shapes::SetWindowScaleSource(&window);
    struct Case {
        double textScale;
        bool clean;
    };
    for (const Case c : {Case{ui::EffectiveTextSize(8.5) / 8.5, true}, Case{1, false}}) {
        SCOPED_TRACE(c.textScale);
        versusScreenFacts facts;
        facts.TextScale = c.textScale;
        const auto f = midMatchHUD(versusPresentationMetricsFor(facts));
        ui::LayoutCheck check{ui::LayoutCheck::Player};
        ui::SetLayoutCheck(&check);
        check.BeginFrame(1920, 1080, 1, window);
        frame(1920, 1080, [&](drovik::Image* s) { drawVersusDirectorHUD(s, f); });
        check.EndFrame();
        ui::SetLayoutCheck(nullptr);
        std::string found;
        for (const ui::LayoutFinding& x : check.Report())
            found += std::string(ui::LayoutFindingKindName(x.What)) + " " + x.Text + ";";
        if (c.clean) {
            EXPECT_EQ(found, "");
        } else {
            EXPECT_NE(found.find("TIER 1 // 96/140 EARNED"), std::string::npos) << found;
        }
    }
}

TEST_F(VersusGolden, DirectorHUDPhoneWithCareerFrame) {
    versusScreenFacts phone;
    phone.ScreenW = 1280, phone.ScreenH = 720, phone.Class = versusClassPhone;
    phone.GameArea = {120, 90, 1160, 596};
    phone.BottomBar = 0, phone.PhoneActionBarTop = 700, phone.TouchTarget = 62;
    auto f = midMatchHUD(versusPresentationMetricsFor(phone));
    f.Phone = true;
    f.Seat = 1;
    f.Snapshot.Seats[1] = f.Snapshot.Seats[0];
    versusCareerPresentation career;
    career.frame = "MIRROR MASTER";
    career.identity = "RANK 12 // WARDEN";
    f.Career = career;
    frame(1280, 720, [&](drovik::Image* s) { drawVersusDirectorHUD(s, f); });
    expectGolden("director_hud_phone");
}

// Two arenas a few waves in: towers of every level, enemies with shields,
// slows and poison, the opponent's core low.
versusArenaViews midMatchViews() {
    versusArenaViews v;
    for (int a = 0; a < 2; ++a) {
        auto& f = v[a].Foundation;
        f.ID = uint8_t(a), f.Tick = 5400;
        f.Resources.Currency = a == 0 ? 620 : 85;
        f.Resources.Integrity = a == 0 ? 17 : 5;
        v[a].WaveNumber = 4, v[a].WaveActive = true;
        v[a].Towers = {{1, "pulse", 700 * 256, 400 * 256, 0}, {2, "pulse", 1020 * 256, 560 * 256, 2},
                       {3, "pulse", 1370 * 256, 500 * 256, 3}};
        VersusEnemyState e;
        e.DefID = "basic", e.HealthQ8 = 200 * 256, e.MaxHealthQ8 = 256 * 256;
        for (int i = 0; i < 5; ++i) {
            e.ID = uint64_t(i + 1);
            e.PathIndex = uint8_t(i % 2);
            e.DistanceQ8 = int64_t(300 + 260 * i) * 256;
            e.SlowTicks = i == 1 ? 30 : 0;
            e.PoisonTicks = i == 2 ? 30 : 0;
            e.ShieldQ8 = i == 3 ? 40 * 256 : 0, e.MaxShieldQ8 = i == 3 ? 80 * 256 : 0;
            e.HealthQ8 = int64_t(256 - 40 * i) * 256;
            v[a].Enemies.push_back(e);
        }
    }
    return v;
}

// At UI scale 150 % the local arena's label grows with its texts: its title
// and status stay apart and inside it; at its 100 % size they do not.
TEST_F(VersusGolden, TheArenaLabelGrowsWithItsTexts) {
    struct restore {
        ~restore() {
            ui::SetUIScalePercent(100);
            ui::SetLayoutCheck(nullptr);
        }
    } r;
    ui::SetUIScalePercent(150);
    struct Case {
        double textScale;
        bool clean;
    };
    for (const Case c : {Case{1.5, true}, Case{1, false}}) {
        SCOPED_TRACE(c.textScale);
        versusScreenFacts facts;
        facts.TextScale = c.textScale;
        const auto l = NewVersusPresentationLayoutWithMetrics(versusPresentationMetricsFor(facts), versusViewModePIP, 0);
        ASSERT_TRUE(l.Ok);
        ui::LayoutCheck check;
        ui::SetLayoutCheck(&check);
        check.BeginFrame(1920, 1080, 1);
        frame(1920, 1080, [&](drovik::Image* s) { DrawVersusPresentation(s, midMatchViews(), l.Value); });
        check.EndFrame();
        ui::SetLayoutCheck(nullptr);
        std::string found;
        for (const ui::LayoutFinding& x : check.Report())
            if (x.What == ui::LayoutFinding::Overflow || x.What == ui::LayoutFinding::Overlap)
                found += std::string(ui::LayoutFindingKindName(x.What)) + " " + x.Text + ";";
        if (c.clean) {
            EXPECT_EQ(found, "");
        } else {
            EXPECT_NE(found, "");
        }
    }
}

TEST_F(VersusGolden, PanesByViewMode) {
    const auto m = versusPresentationMetricsFor({});
    struct Case {
        const char* name;
        uint8_t mode;
    };
    for (const Case c : {Case{"versus_split", versusViewModeSplit}, Case{"versus_pip", versusViewModePIP},
                         Case{"versus_status_card", versusViewModeCard}}) {
        SCOPED_TRACE(c.name);
        const auto l = NewVersusPresentationLayoutWithMetrics(m, c.mode, 0);
        ASSERT_TRUE(l.Ok);
        frame(1920, 1080, [&](drovik::Image* s) { DrawVersusPresentation(s, midMatchViews(), l.Value); });
        expectGolden(c.name);
    }
}

// The runtime screen ten seconds in: the roster with "pulse" chosen, the
// tower controls, the hint line, and a match ended by the host.
TEST_F(VersusGolden, RuntimeScreenWithVerdict) {
    const VersusEngine e = lockstep_testing::engineAt(600);
    versusRuntimeScreenFrame f;
    f.Engine = &e;
    f.SelectedDef = "pulse";
    f.Freeze = VersusFreezeState{};
    f.Terminal = true, f.Result = 1, f.EndReason = 4;
    f.PIPHint = "DRAG / TAP: SPLIT // V: FOCUS // H: HIDE";
    f.View.splitEnabled = true;
    f.Metrics = versusPresentationMetricsFor({});
    ArenaViewportRect leave;
    frame(1920, 1080, [&](drovik::Image* s) { leave = drawVersusScene(s, f); });
    EXPECT_EQ(leave, (ArenaViewportRect{840, 571, 240, 38}));
    expectGolden("versus_runtime_screen");
}

}  // namespace
}  // namespace hw::versus::present
