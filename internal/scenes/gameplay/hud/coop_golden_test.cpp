#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fork/drovik/internal/gltest/gltest.hpp"
#include "internal/data/levels.hpp"
#include "internal/data/towers.hpp"
#include "internal/draw/primitives.hpp"
#include "internal/draw/shape_cache.hpp"
#include "internal/render/testing/crisp_frame.hpp"
#include "internal/render/testing/golden.hpp"
#include "internal/scenes/gameplay/coop/hud_view.hpp"
#include "internal/scenes/gameplay/coop/room.hpp"
#include "internal/scenes/gameplay/headless.hpp"
#include "internal/scenes/gameplay/hud/coop_hud.hpp"
#include "internal/scenes/gameplay/hud/golden_test.hpp"
#include "internal/scenes/gameplay/render/layers.hpp"
#include "internal/scenes/gameplay/scene.hpp"
#include "internal/ui/crisp.hpp"
#include "internal/ui/layout_check.hpp"
#include "internal/ui/text.hpp"
#include "internal/scenes/gameplay/hud/scales_test.hpp"

// The co-op HUD of the Switchyard in each of its prompt states, drawn from
// the room's own view on Mesa over a plain backdrop and compared with golden
// pictures of the strip and the ground under it; HW_UPDATE_GOLDEN=1 rewrites them.

namespace hw::gameplay::hud {
namespace {

// The strip in the desktop's game area, as deep as the view's objective line needs.
coopHUDRect desktopStrip(const coopHUDViewModel& v) {
    return coopHUDLayout(300, 70, 1600, coopObjectiveLine(v.phase, v.objective));
}

class CoopHudGolden : public golden::desktopFrameTest {
public:
    // The strip and the ground under it: 300 high, 20 to each side of the strip.
    static constexpr int CY = 60, CH = 300;

    void SetUp() override {
        desktopFrameTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        enc.saves.reachedLevel = data::TotalLevels();
        Scene& s = enc.scene;
        s.SetMode(ModeCoop);
        s.SetLevel(4);
        s.SetDifficulty(1);
        s.SetForcedSeed(5);
        SceneDoor::ariaRun(s).aria.mcpSkipBriefing = true;  // the strip over play, not the briefing
        s.OnEnter();
        SceneDoor::world(s).time = 2.5;  // the panel's animation at a fixed moment
    }
    coop::coopRuntime& rt() { return coopRoom(enc.scene).runtime(); }

    void expectHUDGolden(const std::string& name, const coopPresenceMark& presence = {}) {
        const auto view = coopHUDView(enc.scene);
        ASSERT_TRUE(view.has_value());
        const auto pings = coopPingMarks(enc.scene);
        ASSERT_TRUE(drovik::testgl::frame([&] {
            rendertesting::composeCrispFrame(scene.get(), layer.get(), finalImg.get(), {0x0505, 0x0808, 0x1010, 0xffff},
                                             [&] {
                                                 render::drawCoopPartnerPresence(scene.get(), presence);
                                                 render::drawCoopPings(scene.get(), pings);
                                                 drawCoopHUD(scene.get(), *view, desktopStrip(*view),
                                                             SceneDoor::world(enc.scene).time);
                                             });
        }));
        const auto px = drovik::testgl::pixels(finalImg.get());
        const coopHUDRect strip = desktopStrip(*view);
        const int CX = int(strip.x) - 20, CW = int(strip.w) + 40;
        std::vector<std::uint8_t> crop(size_t(CW) * CH * 4);
        for (int y = 0; y < CH; ++y)
            for (int x = 0; x < CW; ++x)
                for (int k = 0; k < 4; ++k)
                    crop[(size_t(y) * CW + x) * 4 + k] = k == 3 ? 255 : px[(size_t(y + CY) * W + x + CX) * 4 + k];
        rendertesting::golden::expectGolden(HW_GOLDEN_DIR, name, crop, CW, CH);
    }

    headlessEncounter enc;
};

void propose(coop::coopRuntime& r, coop::coopProposalKind k, int64_t param, uint8_t accepted, uint8_t creator) {
    r.Proposal = {4, k, creator, r.ControlTick, r.ControlTick + 720, accepted, param};
}

// Both seats ready, a handful of handoffs, half a meter, seat 0's suite
// hero in reserve; each seat's ping below.
TEST_F(CoopHudGolden, RestingWithPings) {
    coop::coopCommandRuntimeState suite;
    suite.Valid = true, suite.HeroID = "hero_overture";
    setCoopSeatSuites(enc.scene, {suite, coop::coopCommandRuntimeState{}});
    rt().WaveReadyMask = 3;
    rt().HandoffSetups = {2, 1}, rt().HandoffFinishes = {1, 3};
    rt().Resonance = rt().ResonanceMax / 2;
    rt().Tick = 100;
    rt().Pings[0] = {0, {900, 300}, coop::coopPingContext::HoldWave, 1, 90, 330};
    rt().Pings[1] = {1, {1250, 310}, coop::coopPingContext::FocusTarget, 2, 40, 280};
    expectHUDGolden("coop_hud_resting");
}

// The first operation at UI scale 150 %: its long objective line ends inside the strip.
TEST_F(CoopHudGolden, FirstOperationAtUIScale150) {
    Scene& s = enc.scene;
    s.SetLevel(1);
    s.SetForcedSeed(5);
    SceneDoor::ariaRun(s).aria.mcpSkipBriefing = true;
    s.OnEnter();
    SceneDoor::world(s).time = 2.5;
    const testing::scopedUIScale scaled{150};
    ui::LayoutCheck check;
    const testing::scopedLayoutCheck checking{check};
    check.BeginFrame(W, H, 1);
    expectHUDGolden("coop_hud_first_operation_150");
    check.EndFrame();
    for (const ui::LayoutFinding& f : check.Report())
        ADD_FAILURE() << ui::LayoutFindingKindName(f.What) << " \"" << f.Text << "\" against \"" << f.Other << "\"";
}

// In a 1280 by 720 window the readable floor grows the strip's small faces:
// the status at its right end and every line still end inside the strip.
TEST_F(CoopHudGolden, ItsLinesStayInsideTheStripInASmallWindow) {
    static constexpr double window = 2.0 / 3;
    const testing::scopedWindowScale windowed{window};
    const auto view = coopHUDView(enc.scene);
    ASSERT_TRUE(view.has_value());
    EXPECT_EQ(view->status, "TWO CHANNELS LINKED");
    ui::LayoutCheck check;
    const testing::scopedLayoutCheck checking{check};
    check.BeginFrame(W, H, 1, window);
    ASSERT_TRUE(drovik::testgl::frame([&] {
        rendertesting::composeCrispFrame(scene.get(), layer.get(), finalImg.get(), {0x0505, 0x0808, 0x1010, 0xffff},
                                         [&] {
                                             drawCoopHUD(scene.get(), *view, desktopStrip(*view),
                                                         SceneDoor::world(enc.scene).time);
                                         });
    }));
    check.EndFrame();
    for (const ui::LayoutFinding& f : check.Report())
        ADD_FAILURE() << ui::LayoutFindingKindName(f.What) << " \"" << f.Text << "\" against \"" << f.Other << "\"";
}

// In a 1280 by 720 window at 100 % the strip widens as far as the floor
// grows its lines: the hero line and the prompt stand whole, none cut.
TEST_F(CoopHudGolden, ItsLinesStandWholeInASmallWindow) {
    static constexpr double window = 2.0 / 3;
    const testing::scopedWindowScale windowed{window};
    coop::coopCommandRuntimeState suite;
    suite.Valid = true, suite.HeroID = "hero_overture";
    setCoopSeatSuites(enc.scene, {suite, coop::coopCommandRuntimeState{}});
    const auto view = coopHUDView(enc.scene);
    ASSERT_TRUE(view.has_value());
    ui::LayoutCheck check{ui::LayoutCheck::Player};
    const testing::scopedLayoutCheck checking{check};
    check.BeginFrame(W, H, 1, window);
    ASSERT_TRUE(drovik::testgl::frame([&] {
        rendertesting::composeCrispFrame(scene.get(), layer.get(), finalImg.get(), {0x0505, 0x0808, 0x1010, 0xffff},
                                         [&] {
                                             drawCoopHUD(scene.get(), *view, desktopStrip(*view),
                                                         SceneDoor::world(enc.scene).time);
                                         });
    }));
    check.EndFrame();
    bool prompt = false;
    for (const auto& t : check.Texts()) prompt = prompt || t.text == view->prompt;
    EXPECT_TRUE(prompt) << view->prompt;
    for (const ui::LayoutFinding& f : check.Report())
        if (f.What == ui::LayoutFinding::Cut || f.What == ui::LayoutFinding::Shrunk)
            ADD_FAILURE() << ui::LayoutFindingKindName(f.What) << " \"" << f.Text << "\"";
}

// At 150 % in a 1280 by 720 window the lines the readable floor raised at
// 100 % (the heroes, the prompt, RESONANCE) grow from that size, the strip
// widening and deepening by what they need, every line inside it.
TEST_F(CoopHudGolden, InASmallWindowAtUIScale150TheFlooredLinesGrowToo) {
    static constexpr double window = 2.0 / 3;
    const testing::scopedWindowScale windowed{window};
    const testing::scopedUIScale scaled{150};
    ui::LayoutCheck check{ui::LayoutCheck::Player};
    const testing::scopedLayoutCheck checking{check};
    check.BeginFrame(W, H, 1, window);
    expectHUDGolden("coop_hud_small_window_150");
    check.EndFrame();
    for (const ui::LayoutFinding& f : check.Report())
        ADD_FAILURE() << ui::LayoutFindingKindName(f.What) << " \"" << f.Text << "\" against \"" << f.Other << "\"";
}

// The partner offers $100: the transfer button reads ACCEPT and Unison is grey.
TEST_F(CoopHudGolden, TransferOffered) {
    propose(rt(), coop::coopProposalKind::Transfer, 100, 2, 1);
    expectHUDGolden("coop_hud_transfer_offer");
}

// A full meter, then the partner's Unison proposal to accept.
TEST_F(CoopHudGolden, ResonanceFullAndUnisonOffered) {
    rt().UnisonEnabled = true, rt().Resonance = rt().ResonanceMax;
    expectHUDGolden("coop_hud_resonance_full");
    propose(rt(), coop::coopProposalKind::Unison, 0, 2, 1);
    expectHUDGolden("coop_hud_unison_offer");
}

TEST_F(CoopHudGolden, UnisonRunning) {
    rt().Tick = 1000, rt().UnisonUntilTick = 1000 + 290;
    expectHUDGolden("coop_hud_unison_active");
}

TEST_F(CoopHudGolden, HandoffJustMade) {
    rt().Tick = 1000;
    rt().LastHandoff = {1, 0, coop::CoopSetupKind::Route, 7, 950};
    rt().HandoffSetups = {0, 1}, rt().HandoffFinishes = {1, 0};
    expectHUDGolden("coop_hud_handoff");
}

TEST_F(CoopHudGolden, TransferDone) {
    rt().Tick = 1000;
    rt().LastTransfer = {0, 1, 100, 100, 950};
    expectHUDGolden("coop_hud_transfer_done");
}

// Paused with the partner's resume in: the prompt asks this seat to confirm.
TEST_F(CoopHudGolden, PausedPartnerReady) {
    SceneDoor::shell(enc.scene).state = StatePaused;
    rt().PauseReadyMask = 2;
    expectHUDGolden("coop_hud_paused");
}

TEST_F(CoopHudGolden, SpeedProposed) {
    propose(rt(), coop::coopProposalKind::Speed, 3, 1, 0);
    expectHUDGolden("coop_hud_speed_proposed");
}

// The partner (seat 1, magenta) half faded: its selected tower's ring and
// marker, and its cursor with the range and outline of the pulse it would place.
// The partner (seat 1, magenta) with a selected tower and a cursor meaning to
// build a pulse.
coopPresenceMark partnerMark(double opacity, double selX, double selY, double cursorX, double cursorY) {
    coopPresenceMark p;
    p.shown = true, p.seat = 1, p.color = {255, 0, 255}, p.opacity = opacity;
    p.selection = true, p.selX = selX, p.selY = selY, p.selRange = 90, p.selSize = 14;
    p.cursor = true, p.cursorX = cursorX, p.cursorY = cursorY;
    p.intent = data::GetTower("pulse");
    return p;
}

TEST_F(CoopHudGolden, PartnerPresence) {
    const coopPresenceMark p = partnerMark(0.5, 880, 300, 1250, 300);
    ASSERT_NE(p.intent, nullptr);
    expectHUDGolden("coop_hud_partner_presence", p);
}

// The partner's selected tower and its cursor under the strip at UI scale
// 150 %: their markers, rings and labels (P2 SELECTED, P2, P2 INTENT) lie
// under the panel, which covers them.
TEST_F(CoopHudGolden, PartnerMarksUnderTheStripAtUIScale150) {
    const testing::scopedUIScale scaled{150};
    const coopPresenceMark p = partnerMark(1, 1200, 110, 1000, 150);
    ASSERT_NE(p.intent, nullptr);
    expectHUDGolden("coop_hud_partner_under_strip_150", p);
}

// In a 1280 by 720 window at 150 % the partner's labels grow from the size
// the readable floor gives them at 100 %, as the strip's small lines do.
TEST_F(CoopHudGolden, PartnerLabelsGrowInASmallWindowAtUIScale150) {
    static constexpr double window = 2.0 / 3;
    const testing::scopedWindowScale windowed{window};
    const testing::scopedUIScale scaled{150};
    const coopPresenceMark p = partnerMark(1, 880, 330, 1250, 300);
    ASSERT_NE(p.intent, nullptr);
    expectHUDGolden("coop_hud_partner_small_window_150", p);
}

std::vector<shapes::DrawnShape> wholeShapes;
void recordWholeShape(drovik::Image*, const shapes::DrawnShape& d) {
    if (d.Whole) wholeShapes.push_back(d);
}

// The partner's "P2" beside its cursor stands clear of the glowing outline
// of the tower it means to place, for small and large towers, at 100 % and
// 150 %; its "P2 INTENT" below it keeps clear too.
TEST_F(CoopHudGolden, ThePartnerLabelsClearTheIntentGlow) {
    for (const char* tower : {"pulse", "splash", "missile", "sniper", "beam"}) {
        for (const int percent : {100, 150}) {
            SCOPED_TRACE(std::string(tower) + ", " + std::to_string(percent) + " %");
            const testing::scopedUIScale scaled{percent};
            coopPresenceMark p = partnerMark(1, 0, 0, 1100, 600);
            p.selection = false;
            p.intent = data::GetTower(tower);
            ASSERT_NE(p.intent, nullptr);
            ui::LayoutCheck check;
            const testing::scopedLayoutCheck checking{check};
            check.BeginFrame(W, H, 1);
            wholeShapes.clear();
            shapes::SetDrawObserver(recordWholeShape);
            ASSERT_TRUE(drovik::testgl::frame([&] {
                rendertesting::composeCrispFrame(scene.get(), layer.get(), finalImg.get(),
                                                 {0x0505, 0x0808, 0x1010, 0xffff},
                                                 [&] { render::drawCoopPartnerPresence(scene.get(), p); });
            }));
            shapes::SetDrawObserver(nullptr);
            check.EndFrame();
            ASSERT_FALSE(wholeShapes.empty());
            int labels = 0;
            for (const auto& t : check.Texts()) {
                if (t.text != "P2" && t.text != "P2 INTENT") continue;
                ++labels;
                for (const shapes::DrawnShape& g : wholeShapes) {
                    const bool apart = t.box.X >= g.X + g.W || t.box.X + t.box.W <= g.X || t.box.Y >= g.Y + g.H ||
                                       t.box.Y + t.box.H <= g.Y;
                    EXPECT_TRUE(apart) << t.text << " at " << t.box.X << "," << t.box.Y << " over the glow "
                                       << g.X << "," << g.Y << " " << g.W << "x" << g.H;
                }
            }
            EXPECT_EQ(labels, 2);
        }
    }
}

}  // namespace
}  // namespace hw::gameplay::hud
