#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "internal/data/data.hpp"
#include "internal/data/towers.hpp"
#include "internal/draw/primitives.hpp"
#include "internal/draw/shape_cache.hpp"
#include "internal/render/testing/crisp_frame.hpp"
#include "internal/render/testing/golden.hpp"
#include "internal/ui/crisp.hpp"
#include "internal/ui/layout_check.hpp"
#include "internal/ui/text.hpp"
#include "internal/ui/text_growth.hpp"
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
    // Only the rectangle given (physical pixels), where a small change tells.
    void expectGoldenCrop(const std::string& name, int x, int y, int w, int h) {
        const auto px = drovik::testgl::pixels(finalImg.get());
        std::vector<std::uint8_t> crop(size_t(w) * size_t(h) * 4);
        for (int r = 0; r < h; ++r)
            for (int c = 0; c < w; ++c)
                for (int k = 0; k < 4; ++k)
                    crop[(size_t(r) * size_t(w) + size_t(c)) * 4 + size_t(k)] =
                        k == 3 ? 255 : px[(size_t(r + y) * size_t(W) + size_t(c + x)) * 4 + size_t(k)];
        rendertesting::golden::expectGolden(HW_GOLDEN_DIR, name, crop, w, h, {rendertesting::golden::Count::Channels, 200});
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

// A command that cannot be given now (fermata cooling down) has its lines
// weighed as disabled text, the one that can as text a player must read.
TEST_F(VersusGolden, ACommandThatCannotBeGivenReadsAsDisabled) {
    const auto f = midMatchHUD(versusPresentationMetricsFor({}));
    ASSERT_FALSE(f.Fermata.Enabled);
    ui::LayoutCheck check{ui::LayoutCheck::Eyes};
    ui::SetLayoutCheck(&check);
    check.BeginFrame(1920, 1080, 1);
    frame(1920, 1080, [&](drovik::Image* s) { drawVersusDirectorHUD(s, f); });
    check.EndFrame();
    ui::SetLayoutCheck(nullptr);
    int seen = 0;
    for (const auto& t : check.Texts()) {
        if (t.text == "FERMATA" || t.text == "COOLDOWN 3s") {
            EXPECT_TRUE(t.muted) << t.text;
            ++seen;
        }
        if (t.text == "RUSH") {
            EXPECT_FALSE(t.muted);
            ++seen;
        }
    }
    EXPECT_EQ(seen, 3);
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
    for (const Case c : {Case{ui::EffectiveTextSize(ui::ReadableBaseSize(10)) / 10, true}, Case{1, false}}) {
        SCOPED_TRACE(c.textScale);
        versusScreenFacts facts;
        facts.TextScale = c.textScale;
        if (c.clean) {
            const auto line = [](double size) { return ui::TextHeight(ui::ReadableBaseSize(size)); };
            facts.Lines = {line(9), line(10), line(11), line(12), line(13)};
        }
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

// The screen facts as the game fills them at the current UI scale and window
// (grown), or with the boxes kept at their 100 % size (not grown).
versusScreenFacts scaledFacts(bool grown) {
    versusScreenFacts f;
    if (grown) {
        f.TextScale = ui::EffectiveTextSize(ui::ReadableBaseSize(10)) / 10;
        f.UIScale = ui::UIScalePercent() / 100.0;
        f.LabelScale = ui::EffectiveTextSize(ui::ReadableBaseSize(8.5)) / 8.5;
        const auto line = [](double size) { return ui::TextHeight(ui::ReadableBaseSize(size)); };
        f.Lines = {line(9), line(10), line(11), line(12), line(13)};
    }
    f.PIPLineW = ui::MeasureText("OPPONENT // LIVE   CORE 20   WAVE 15   $9999",
                                 ui::FixedDisplayTextSize(ui::ReadableTextSize())).first;
    return f;
}

// A UI scale, a window scale and a layout check for one frame's drawing.
struct scaledCheck {
    explicit scaledCheck(int percent, const double& window) : window(window) {
        ui::SetUIScalePercent(percent);
        shapes::SetWindowScaleSource(&window);
    }
    ~scaledCheck() {
        ui::SetUIScalePercent(100);
        shapes::SetWindowScaleSource(nullptr);
        ui::SetLayoutCheck(nullptr);
    }
    // The findings of one frame drawn under the check, the local label's
    // full status line aside while creditsFitted (fitted to its label at
    // every scale but in a small window, where the label grows past it).
    template <class Draw>
    std::string findings(VersusGolden& g, Draw draw) {
        ui::LayoutCheck check{ui::LayoutCheck::Player};
        ui::SetLayoutCheck(&check);
        check.BeginFrame(1920, 1080, 1, window);
        g.frame(1920, 1080, draw);
        check.EndFrame();
        ui::SetLayoutCheck(nullptr);
        std::string found;
        for (const ui::LayoutFinding& x : check.Report())
            if (x.What != ui::LayoutFinding::Contrast &&
                !(creditsFitted && x.What == ui::LayoutFinding::Shrunk && x.Text.starts_with("CREDITS ")))
                found += std::string(ui::LayoutFindingKindName(x.What)) + " " + x.Text + ";";
        return found;
    }
    const double& window;
    bool creditsFitted = true;
};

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

// The runtime screen of engine e: the roster with "pulse" chosen, no freeze,
// the hint line.
versusRuntimeScreenFrame runtimeFrameOf(const VersusEngine& e) {
    versusRuntimeScreenFrame f;
    f.Engine = &e;
    f.SelectedDef = "pulse";
    f.Freeze = VersusFreezeState{};
    f.PIPHint = "DRAG / TAP: SPLIT // V: FOCUS // H: HIDE";
    return f;
}

// The runtime screen ten seconds in: the roster with "pulse" chosen, the
// tower controls, the hint line, and a match ended by the host.
TEST_F(VersusGolden, RuntimeScreenWithVerdict) {
    const VersusEngine e = lockstep_testing::engineAt(600);
    versusRuntimeScreenFrame f = runtimeFrameOf(e);
    f.Terminal = true, f.Result = 1, f.EndReason = 4;
    f.View.splitEnabled = true;
    f.Metrics = versusPresentationMetricsFor({});
    ArenaViewportRect leave;
    frame(1920, 1080, [&](drovik::Image* s) { leave = drawVersusScene(s, f); });
    EXPECT_EQ(leave, (ArenaViewportRect{840, 571, 240, 38}));
    expectGolden("versus_runtime_screen");
}

// The modal's dim covers the panes' queued labels as it covers the panes.
TEST_F(VersusGolden, TheModalDimsTheQueuedTextUnderIt) {
    versusModalFrame m;
    m.Screen.W = 1920, m.Screen.H = 1080;
    frame(1920, 1080, [&](drovik::Image* s) {
        ui::DrawUITextSized(s, "YOUR ARENA", 40, 40, 32, {255, 255, 255, 255});
        (void)drawVersusModal(s, "MATCH ENDED", "The listen host ended the session.", true, m);
    });
    const auto px = drovik::testgl::pixels(finalImg.get());
    int brightest = 0;
    for (int y = 30; y < 90; ++y)
        for (int x = 30; x < 330; ++x) brightest = std::max(brightest, int(px[(size_t(y) * 1920 + size_t(x)) * 4]));
    EXPECT_GT(brightest, 40);   // the label is there
    EXPECT_LE(brightest, 110);  // white under black at 150
}

// At 150 % the opponent's window label, the split labels and the status card
// deepen and widen by the scale: their lines grow from what they read at
// 100 % and stay whole and apart, in a 1920 and a 1280 window; kept at their
// 100 % size in the small window the grown lines run into each other.
TEST_F(VersusGolden, AtUIScale150TheLabelsAndTheCardHoldTheirGrownLines) {
    for (const double window : {1.0, 2.0 / 3}) {
        for (const bool grown : {true, false}) {
            if (!grown && window == 1.0) continue;
            SCOPED_TRACE(testing::Message() << "window " << window << (grown ? " grown" : " at its 100 % size"));
            scaledCheck at{150, window};
            at.creditsFitted = window == 1.0;
            std::string found;
            for (const uint8_t mode : {versusViewModePIP, versusViewModeSplit, versusViewModeCard}) {
                const auto l = NewVersusPresentationLayoutWithMetrics(versusPresentationMetricsFor(scaledFacts(grown)),
                                                                      mode, 0);
                ASSERT_TRUE(l.Ok);
                found += at.findings(*this, [&](drovik::Image* s) { DrawVersusPresentation(s, midMatchViews(), l.Value); });
            }
            if (grown)
                EXPECT_EQ(found, "");
            else
                EXPECT_NE(found.find("OPPONENT // READ ONLY"), std::string::npos) << found;
        }
    }
}

// The runtime screen at 150 % in a 1920 and a 1280 window: the panes, the
// roster, the tower controls and the hint line drawn with no finding; then
// the leave prompt over them, its panel and button grown with their lines.
TEST_F(VersusGolden, RuntimeScreenAtUIScale150) {
    const VersusEngine e = lockstep_testing::engineAt(600);
    versusRuntimeScreenFrame f = runtimeFrameOf(e);
    for (const double window : {1.0, 2.0 / 3}) {
        SCOPED_TRACE(testing::Message() << "window " << window);
        scaledCheck at{150, window};
        f.Metrics = versusPresentationMetricsFor(scaledFacts(true));
        f.Modal.LeaveConfirm = false;
        EXPECT_EQ(at.findings(*this, [&](drovik::Image* s) { (void)drawVersusScene(s, f); }), "");
        if (window == 1.0) expectGolden("versus_runtime_screen_150");
        // The leave prompt's long body and its button's label, whole in the grown modal.
        f.Modal.LeaveConfirm = true;
        ArenaViewportRect leave;
        EXPECT_EQ(at.findings(*this, [&](drovik::Image* s) { leave = drawVersusScene(s, f); }), "");
        // Grown by the scale, and in the small window as far as its floor grows the lines (2.25).
        const double u = window == 1.0 ? 1.5 : 2.25;
        EXPECT_EQ(leave, (ArenaViewportRect{960 - 120 * u, 540 + 85 * u - 38 * u - 16 * u, 240 * u, 38 * u}));
    }
}

// The hint line over the field stands on a ground of its own: to a player's
// eyes no field edge or route runs through its letters, at 100 % and 150 %,
// in a 1920 and a 1280 window.
TEST_F(VersusGolden, TheHintLineKeepsTheFieldsLinesOutOfItsLetters) {
    const VersusEngine e = lockstep_testing::engineAt(600);
    versusRuntimeScreenFrame f = runtimeFrameOf(e);
    for (const int percent : {100, 150})
        for (const double window : {1.0, 2.0 / 3}) {
            SCOPED_TRACE(testing::Message() << percent << " % in window " << window);
            scaledCheck at{percent, window};
            f.Metrics = versusPresentationMetricsFor(scaledFacts(true));
            ui::LayoutCheck check{ui::LayoutCheck::Eyes};
            ui::SetLayoutCheck(&check);
            check.BeginFrame(1920, 1080, 1, window);
            frame(1920, 1080, [&](drovik::Image* s) { (void)drawVersusScene(s, f); });
            check.EndFrame();
            ui::SetLayoutCheck(nullptr);
            bool drawn = false;
            for (const auto& t : check.Texts()) drawn = drawn || t.text.starts_with("CLICK A TOWER TO SELECT");
            EXPECT_TRUE(drawn);
            for (const ui::LayoutFinding& x : check.Report())
                if (x.Text.starts_with("CLICK A TOWER TO SELECT"))
                    ADD_FAILURE() << ui::LayoutFindingKindName(x.What) << " against " << x.Other;
        }
}

// At 150 % each roster tile's index, name and cost, each tower control's
// label (the widest a Core Set tower's upgrade reads) and the hint line stand
// whole and apart inside their boxes, in a 1920 and a 1280 window; the boxes
// kept at their 100 % size do not hold them in the small window.
TEST_F(VersusGolden, RuntimeControlsHoldTheirGrownLines) {
    const VersusRules rules = DefaultVersusRules();
    std::string widestUpgrade;
    for (const auto& id : rules.CoreSet)
        if (const data::TowerDef* d = data::GetTower(id))
            for (const int64_t cost : d->UpgradeCost) {
                const std::string label = "UPGRADE $" + std::to_string(cost);
                if (label.size() > widestUpgrade.size()) widestUpgrade = label;
            }
    ASSERT_FALSE(widestUpgrade.empty());
    const auto spills = [&](double u, double d) {
        const auto h = [](double size) { return ui::TextHeight(ui::ReadableBaseSize(size)); };
        std::string out;
        const auto expect = [&](bool ok, const std::string& what) {
            if (!ok) out += what + ";";
        };
        for (const ArenaViewportRect& r : versusRosterRects(1920, 1080, d)) {
            const double name = r.Y + 0.36 * r.H, cost = r.Y + r.H - 16 * d;
            expect(r.Y + 4 * d + h(10) <= name + 0.5, "tile index under its name");
            expect(name + h(10) <= cost + 0.5, "tile name under its cost");
            expect(cost + h(9) <= r.Y + r.H + 0.5, "tile cost past its edge");
        }
        const auto controls = versusTowerControlRects(1920, 1080, u, d);
        for (const ArenaViewportRect& r : controls) {
            expect(r.Y + 10 * d + h(10) <= r.Y + r.H + 0.5, "control label past its edge");
            expect(ui::MeasureText(widestUpgrade, ui::ReadableBaseSize(10)).first <= r.W - 12, "control label too wide");
        }
        expect(controls[0].Y - 18 * d + h(11) <= controls[0].Y + 0.5, "hint line over the controls");
        return out;
    };
    for (const double window : {1.0, 2.0 / 3}) {
        SCOPED_TRACE(testing::Message() << "window " << window);
        scaledCheck at{150, window};
        const auto m = versusPresentationMetricsFor(scaledFacts(true));
        EXPECT_EQ(spills(versusScaleGrowth(m), versusRuntimeDepthGrowth(m)), "");
        if (window < 1) {
            EXPECT_NE(spills(1, 1), "");
        }
    }
}

// At 150 % in a 1280 window the director's lines grow from what they read at
// 100 % (the readable floor) by the scale, each whole in its box of the panel
// grown with them.
TEST_F(VersusGolden, DirectorHUDAtUIScale150InASmallWindow) {
    static constexpr double window = 2.0 / 3;
    scaledCheck at{150, window};
    const auto f = midMatchHUD(versusPresentationMetricsFor(scaledFacts(true)));
    EXPECT_EQ(at.findings(*this, [&](drovik::Image* s) { drawVersusDirectorHUD(s, f); }), "");
    const ArenaViewportRect p = f.Layout.Panel;
    expectGoldenCrop("director_hud_small_window_150", int(p.X) - 8, int(p.Y) - 8, int(p.W) + 16, int(p.H) + 16);
}

// In a 1280 window the signal box's tier line reads at 100 % at the readable
// floor; at 150 % it grows from there by the whole scale, the box widening for
// it, and every line of the panel stays whole in its box.
TEST_F(VersusGolden, TheTierLineGrowsFromWhatItReadsAt100InASmallWindow) {
    static constexpr double window = 2.0 / 3;
    double tier[2] = {};
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(k == 0 ? "100 %" : "150 %");
        scaledCheck at{k == 0 ? 100 : 150, window};
        const auto f = midMatchHUD(versusPresentationMetricsFor(scaledFacts(true)));
        ui::LayoutCheck check{ui::LayoutCheck::Player};
        ui::SetLayoutCheck(&check);
        check.BeginFrame(1920, 1080, 1, window);
        frame(1920, 1080, [&](drovik::Image* s) { drawVersusDirectorHUD(s, f); });
        check.EndFrame();
        ui::SetLayoutCheck(nullptr);
        for (const auto& t : check.Texts())
            if (t.text == "TIER 1 // 96/140 EARNED") tier[k] = t.box.H;
        ASSERT_GT(tier[k], 0);
        for (const ui::LayoutFinding& x : check.Report())
            if (x.What != ui::LayoutFinding::Contrast)
                ADD_FAILURE() << ui::LayoutFindingKindName(x.What) << " \"" << x.Text << "\" against \"" << x.Other << "\"";
    }
    EXPECT_GE(tier[1], 1.5 * tier[0] - 0.5);
}

// At 150 % the picture-in-picture window keeps its 100 % frame, so it hides no
// more of the local arena: the live match's longest label line (its title and
// the opponent's figures) is fitted left of the hide button, never smaller than
// it reads at 100 %.
TEST_F(VersusGolden, AtUIScale150TheWindowsLabelFitsTheLiveLineInItsFrame) {
    const std::string line = "OPPONENT // LIVE   CORE 20   WAVE 15   $9999";
    for (const double window : {1.0, 2.0 / 3}) {
        SCOPED_TRACE(testing::Message() << "window " << window);
        auto layoutAt = [&](bool grown) {
            const auto l = NewVersusPresentationLayoutWithMetrics(versusPresentationMetricsFor(scaledFacts(grown)),
                                                                  versusViewModePIP, 0);
            EXPECT_TRUE(l.Ok);
            return l.Value;
        };
        // Inside the label's surface, 8 in from its left and 12 short of the hide button.
        auto room = [](const VersusPresentationLayout& l) {
            return versusPIPHideButtonRect(l).X - l.Opponent.Label.X - 24;
        };
        double at100 = 0;
        ArenaViewportRect frame100;
        {
            scaledCheck at{100, window};
            const auto l = layoutAt(false);
            frame100 = l.Opponent.visualFrameRect();
            at100 = ui::MeasureText(line, ui::FitUIFontSize(line, room(l), ui::ReadableBaseSize(11), 7)).second;
        }
        scaledCheck at{150, window};
        const auto l = layoutAt(true);
        EXPECT_EQ(l.Opponent.visualFrameRect(), frame100);
        const double grown = ui::FitUIFontSize(line, room(l), ui::ReadableBaseSize(11), 7);
        EXPECT_GE(ui::MeasureText(line, grown).second, at100) << "its letters stand no smaller than at 100 %";
        EXPECT_LE(ui::MeasureText(line, grown).first, room(l));
    }
}

// The opponent's label title and the status row under it, as the check saw them.
struct labelLines {
    ui::LayoutRect title, status, ground;
};

// At 150 % the opponent label's status row keeps the gap it has under the
// title at 100 %, whatever the title grows, and both rows stay on the label's
// face with the title's top margin below them too; neither stands smaller
// than at 100 %. In a small window the window's label keeps its 100 % depth,
// where the grown title ran into its status row.
TEST_F(VersusGolden, AtUIScale150TheOpponentLabelsRowsKeepTheirGap) {
    for (const double window : {1.0, 2.0 / 3}) {
        for (const uint8_t mode : {versusViewModePIP, versusViewModeSplit, versusViewModeCard}) {
            labelLines at[2];
            for (int i = 0; i < 2; ++i) {
                const int percent = i == 0 ? 100 : 150;
                SCOPED_TRACE(testing::Message() << "window " << window << " mode " << int(mode) << " at " << percent);
                scaledCheck scaled{percent, window};
                const auto l = NewVersusPresentationLayoutWithMetrics(versusPresentationMetricsFor(scaledFacts(i == 1)),
                                                                      mode, 0);
                ASSERT_TRUE(l.Ok);
                ui::LayoutCheck check{ui::LayoutCheck::Player};
                ui::SetLayoutCheck(&check);
                check.BeginFrame(1920, 1080, 1, window);
                frame(1920, 1080, [&](drovik::Image* s) { DrawVersusPresentation(s, midMatchViews(), l.Value); });
                check.EndFrame();
                ui::SetLayoutCheck(nullptr);
                const auto texts = check.Texts();
                const auto t = std::find_if(texts.begin(), texts.end(),
                                            [](const auto& r) { return r.text == "OPPONENT // READ ONLY"; });
                ASSERT_NE(t, texts.end());
                ASSERT_NE(t + 1, texts.end());
                ASSERT_TRUE((t + 1)->text.starts_with("CORE ") || (t + 1)->text.starts_with("CREDITS "));
                at[i] = {t->box, (t + 1)->box, t->ground};
            }
            SCOPED_TRACE(testing::Message() << "window " << window << " mode " << int(mode));
            const auto bottom = [](ui::LayoutRect r) { return r.Y + r.H; };
            const labelLines& a = at[0];
            const labelLines& b = at[1];
            EXPECT_GE(b.status.Y - bottom(b.title), a.status.Y - bottom(a.title) - 1) << "the rows closed up";
            EXPECT_GE(b.title.Y - b.ground.Y, a.title.Y - a.ground.Y - 1);
            EXPECT_LE(bottom(b.status), bottom(b.ground) - (b.title.Y - b.ground.Y) + 1) << "the status row runs off";
            EXPECT_GE(b.title.H, a.title.H);
            EXPECT_GE(b.status.H, a.status.H);
        }
    }
}

}  // namespace
}  // namespace hw::versus::present
