#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "internal/data/data.hpp"
#include "internal/data/synergies.hpp"
#include "internal/scenes/gameplay/world/synergy_state.hpp"
#include "internal/scenes/gameplay/world/world.hpp"
#include "internal/data/towers.hpp"
#include "internal/game/layout.hpp"
#include "internal/draw/primitives.hpp"
#include "internal/render/shapes/wireframe_shaders.hpp"
#include "internal/scenes/gameplay/headless.hpp"
#include "internal/scenes/gameplay/scene.hpp"
#include "internal/scenes/gameplay/hud/delta_box.hpp"
#include "internal/scenes/gameplay/hud/golden_test.hpp"
#include "internal/scenes/gameplay/hud/hud.hpp"
#include "internal/scenes/gameplay/hud/rogue_badges.hpp"
#include "internal/scenes/gameplay/hud/scales_test.hpp"
#include "internal/rogue/archetypes.hpp"
#include "internal/scenes/gameplay/hud/tooltips.hpp"
#include "internal/scenes/gameplay/input/tablet_footer.hpp"
#include "internal/scenes/gameplay/towers/tower.hpp"
#include "internal/scenes/gameplay/towers/tower_commands.hpp"
#include "internal/scenes/gameplay/world/enemy_side.hpp"
#include "internal/ui/layout_check.hpp"
#include "internal/ui/text.hpp"

// The HUD over a running level-1 frame at the desktop size, drawn on Mesa
// and compared with golden pictures; HW_UPDATE_GOLDEN=1 rewrites them.

namespace hw::gameplay::hud {
namespace {

// The HUD over the battlefield, as the host draws it; hudAllocs counts the HUD's part.
class HudGolden : public golden::levelOneFrame {
public:
    void SetUp() override {
        levelOneFrame::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        hud.prepareEncounter();
    }
    void frame(const hudInputs& in, const std::function<void()>& extra = {}) {
        drawFrame([&] {
            hud.refreshWavePreviewEntries(enc.scene);
            hud.drawUI(scene.get(), enc.scene, in);
            if (extra) extra();
        });
        hudAllocs = overAllocs;
    }
    // One frame at the window's and the UI's scales under a geometry check,
    // which `look` reads while both scales still hold.
    template <class Look>
    void geometryFrameAt(double window, int percent, const hudInputs& in, Look&& look) {
        SCOPED_TRACE(::testing::Message() << percent << " % window " << window);
        const testing::scopedWindowScale windowed{window};
        const testing::scopedUIScale scaled{percent};
        ui::LayoutCheck check{ui::LayoutCheck::Geometry};
        const testing::scopedLayoutCheck checking{check};
        check.BeginFrame(W, H, 1, window);
        frame(in);
        check.EndFrame();
        look(check);
    }
    // The first three towers selected; a live enemy of the field, if any.
    const Enemy* selectThreeTowersAndFindEnemy() {
        auto& w = SceneDoor::world(enc.scene);
        auto& sel = SceneDoor::inputRun(enc.scene).sel;
        sel.towers.clear();
        for (int i = 0; i < 3; ++i) sel.towers.push_back(w.towers[size_t(i)]);
        // The field may be between waves: play on (a bounded wait) until an enemy walks it.
        const Enemy* live = nullptr;
        for (int tick = 0; tick < 3600 && live == nullptr; ++tick) {
            for (const Enemy* e : w.enemies)
                if (!e->Dead && e->Def != nullptr) live = e;
            if (live == nullptr && !enc.scene.Update().has_value()) break;
        }
        return live;
    }

    // The HUD in a mode against a golden; the second frame allocates nothing.
    void expectModeGolden(GameMode m, const hudInputs& in, const std::string& name) {
        auto& mode = SceneDoor::world(enc.scene).gameMode;
        const auto saved = mode;
        mode = m;
        frame(in);
        frame(in);
        EXPECT_EQ(hudAllocs, 0u);
        expectFrameGolden(name);
        mode = saved;
    }

    gameplayHUD hud;
    uint64_t hudAllocs = 0;
};

// Every entry keeps the upgrade panel's image at 600 by 900 reference pixels
// at the layout's scale: one big enough stays, a smaller one is replaced.
TEST_F(HudGolden, TheEntryKeepsTheUpgradePanelImage) {
    ASSERT_NE(hud.upgradePanelBuf, nullptr);
    EXPECT_EQ(hud.upgradePanelBuf->Size(), (std::pair{600, 900}));
    const drovik::Image* kept = hud.upgradePanelBuf.get();
    hud.prepareEncounter();
    EXPECT_EQ(hud.upgradePanelBuf.get(), kept) << "a big enough image is kept";
    const double scale = 1.5;
    shapes::SetLayoutScaleSource(&scale);
    hud.prepareEncounter();
    shapes::SetLayoutScaleSource(nullptr);
    EXPECT_EQ(hud.upgradePanelBuf->Size(), (std::pair{900, 1350}));
}

TEST_F(HudGolden, LevelOneRunning) {
    hudInputs in;
    in.showFPS = true, in.fps = 58;
    in.cursorX = 400, in.cursorY = 30;  // over the telemetry zone
    // The upgrade panel of the third tower, with its preview beside it.
    const Tower* t = enc.scene.world().towers[2];
    frame(in, [&] { hud.drawSingleUpgradeUI(scene.get(), enc.scene, in, *t, 1); });
    EXPECT_GT(hud.autoSendBtn.W, 0);
    expectFrameGolden("level1_hud");
}

// At UI scale 150 % the HUD with the pointer over the field has no text out
// of its panel and none over another: the layout check finds nothing.
TEST_F(HudGolden, LevelOneAtUIScale150) {
    hudInputs in;
    in.cursorX = 960, in.cursorY = 600;  // over the field: no tooltip
    ui::LayoutCheck check{ui::LayoutCheck::Player};
    ui::SetLayoutCheck(&check);
    ui::SetUIScalePercent(150);
    check.BeginFrame(W, H, 1);
    frame(in);
    check.EndFrame();
    ui::SetUIScalePercent(100);
    ui::SetLayoutCheck(nullptr);
    for (const ui::LayoutFinding& f : check.Report())
        ADD_FAILURE() << ui::LayoutFindingKindName(f.What) << " \"" << f.Text << "\" " << f.TextBox.X << "," << f.TextBox.Y
                      << " " << f.TextBox.W << "x" << f.TextBox.H << " against \"" << f.Other << "\" " << f.OtherBox.X
                      << "," << f.OtherBox.Y << " " << f.OtherBox.W << "x" << f.OtherBox.H;
    expectFrameGolden("level1_hud_150");
}

// A blocked wave's message fits down to its least size and, wider still,
// is cut to its room: at 100 % in a small window it ends before the bar's
// right limit, clear of the WAVE button, in a full window too.
TEST_F(HudGolden, WaveBlockedMessageStaysInsideTheWaveBar) {
    auto& waves = SceneDoor::waves(enc.scene);
    waves.waveBlockedText = "CLEAR A WAVE FIRST";
    waves.waveBlockedTimer = 1.6;
    hudInputs in;
    in.cursorX = 960, in.cursorY = 600;
    for (const double window : {1.0, 2.0 / 3})
        for (int percent : {100, 150})
            geometryFrameAt(window, percent, in, [&](const ui::LayoutCheck& check) {
                const auto m = currentHUDMetrics();
                const UIRect tb = desktopWaveTelemetryBounds(m);
                const auto controls = desktopWaveControlsRectLayout(m);
                int found = 0;
                for (const auto& t : check.Texts()) {
                    if (!t.text.starts_with("CL")) continue;
                    ++found;
                    EXPECT_LE(t.box.X + t.box.W, tb.X + tb.W - 8) << t.text;
                    if (controls.ok) {
                        EXPECT_LE(t.box.X + t.box.W, controls.waveButton.X) << t.text;
                    }
                }
                EXPECT_EQ(found, 1);
            });
    waves.waveBlockedTimer = 0;
    waves.waveBlockedText = {};
}

// Above 100 % the boss's name and its health figures stand off the bar by at
// least their 100 % gaps as they grow, in a full and a small window.
TEST_F(HudGolden, BossBarTextsStayOffTheBarAtUIScale150) {
    const data::EnemyDef* def = data::GetEnemy("boss_helix7");
    ASSERT_NE(def, nullptr);
    Enemy boss;
    setEnemyDef(boss, def);
    boss.MaxHP = 10000, boss.HP = 7500;
    auto& w = SceneDoor::world(enc.scene);
    Enemy* was = w.bossActive;
    w.bossActive = &boss;
    auto& look = SceneDoor::presentation(enc.scene);
    const double alpha = look.bossHealthBarAlpha;
    look.bossHealthBarAlpha = 1;
    hudInputs in;
    in.cursorX = 960, in.cursorY = 600;
    for (const double window : {1.0, 2.0 / 3}) {
        double gap100 = 0;
        for (int percent : {100, 150})
            geometryFrameAt(window, percent, in, [&](const ui::LayoutCheck& check) {
                const ui::LayoutRect* name = nullptr;
                const ui::LayoutRect* health = nullptr;
                for (const auto& t : check.Texts()) {
                    if (t.text == def->BossName) name = &t.box;
                    if (t.text == "7500 / 10000") health = &t.box;
                }
                ASSERT_NE(name, nullptr);
                ASSERT_NE(health, nullptr);
                // The bar lies between the two.
                const double gap = health->Y - (name->Y + name->H);
                if (percent == 100) gap100 = gap;
                else {
                    EXPECT_GE(gap, gap100 - 0.5) << "the name or the figures run onto the bar";
                }
            });
    }
    look.bossHealthBarAlpha = alpha;
    w.bossActive = was;
}

// Above 100 % the status beside a long endless title shares the room with
// it: the title reads no smaller than at 100 % where the status can give way,
// and never smaller than the status, in a full and a small window.
TEST_F(HudGolden, EndlessTitleKeepsItsSizeBesideItsStatusAtUIScale150) {
    auto& w = SceneDoor::world(enc.scene);
    auto& waves = SceneDoor::waves(enc.scene);
    const GameMode mode = w.gameMode;
    const int64_t number = waves.waveMgr.WaveNumber;
    w.gameMode = ModeEndless;
    waves.waveMgr.WaveNumber = 199;
    waves.waveBlockedText = "26.7s";
    waves.waveBlockedTimer = 1.6;
    hudInputs in;
    in.cursorX = 960, in.cursorY = 600;
    for (const double window : {1.0, 2.0 / 3}) {
        double title100 = 0;
        for (int percent : {100, 150})
            geometryFrameAt(window, percent, in, [&](const ui::LayoutCheck& check) {
                double title = 0, status = 0;
                for (const auto& t : check.Texts()) {
                    if (t.text == "ENDLESS - WAVE 199") title = t.box.H;
                    if (t.text == "26.7s") status = t.box.H;
                }
                ASSERT_GT(title, 0);
                ASSERT_GT(status, 0);
                if (percent == 100) title100 = title;
                else {
                    EXPECT_GE(title, title100 - 0.5) << "the title shrinks below its 100 % size";
                    EXPECT_GE(title, status - 0.5) << "the title reads smaller than its status";
                }
            });
    }
    waves.waveBlockedTimer = 0;
    waves.waveBlockedText = {};
    waves.waveMgr.WaveNumber = number;
    w.gameMode = mode;
}

// With a roster that fills the panel to its limit, the last row's price
// stands no further past the panel's view at 150 % than at 100 %, where it
// reads whole: the title's taller band does not push it out, in a full and
// a small window.
TEST_F(HudGolden, FullPanelKeepsTheLastRowsPriceInViewAtUIScale150) {
    auto& sel = SceneDoor::inputRun(enc.scene).sel;
    const auto saved = sel.cachedUnlocked;
    sel.cachedUnlocked.clear();
    for (const bool hero : {true, false})  // a hero first, then fifteen towers
        for (const auto& id : data::TowerOrder())
            if (data::IsHeroTower(id) == hero && sel.cachedUnlocked.size() < (hero ? 1u : 16u))
                sel.cachedUnlocked.emplace_back(id);
    ASSERT_EQ(sel.cachedUnlocked.size(), 16u);
    hudInputs in;
    in.cursorX = 960, in.cursorY = 600;
    for (const double window : {1.0, 2.0 / 3}) {
        std::array<double, 2> past{};  // the lowest price's bottom past the view's, at 100 % and 150 %
        for (int k = 0; k < 2; ++k)
            geometryFrameAt(window, k == 0 ? 100 : 150, in, [&](const ui::LayoutCheck& check) {
                const auto g = currentTowerGridLayout(currentHUDMetrics(), sel.cachedUnlocked);
                ASSERT_GT(g.contentH, g.clip.H) << "the roster does not fill the panel";
                int prices = 0;
                past[size_t(k)] = -1e9;
                for (const auto& t : check.Texts()) {
                    if (t.text.empty() || t.text[0] != '$' || t.box.X > g.panel.X + g.panel.W ||
                        t.box.Y < g.clip.Y || t.box.Y >= g.clip.Y + g.clip.H)
                        continue;
                    ++prices;
                    past[size_t(k)] = std::max(past[size_t(k)], t.box.Y + t.box.H - (g.clip.Y + g.clip.H));
                }
                EXPECT_EQ(prices, 16);
            });
        EXPECT_LE(past[1], past[0] + 0.5) << "window " << window;
    }
    sel.cachedUnlocked = saved;
}

// The frame-rate readout starts 100 in from the right at 100 %; at 150 %,
// in a full and a small window, its wider line still ends on the screen, and
// the enemy count under it neither runs into it nor out of the bar.
TEST_F(HudGolden, FPSReadoutStaysOnTheScreenAtUIScale150) {
    hudInputs in;
    in.cursorX = 960, in.cursorY = 600;
    in.showFPS = true, in.fps = 144;
    for (const double window : {1.0, 2.0 / 3})
        for (int percent : {100, 150})
            geometryFrameAt(window, percent, in, [&](const ui::LayoutCheck& check) {
                const auto m = currentHUDMetrics();
                const ui::LayoutRect* fps = nullptr;
                const ui::LayoutRect* enemies = nullptr;
                for (const auto& t : check.Texts()) {
                    if (t.text == "FPS: 144") fps = &t.box;
                    if (t.text.starts_with("Enemies: ")) enemies = &t.box;
                }
                ASSERT_NE(fps, nullptr);
                ASSERT_NE(enemies, nullptr);
                EXPECT_LE(fps->X + fps->W, m.screenW) << "runs off the right edge";
                EXPECT_LE(enemies->X + enemies->W, m.screenW) << "the count runs off the right edge";
                // A pixel of the font's descent may meet the line below, as the score's does.
                EXPECT_LE(fps->Y + fps->H, enemies->Y + 1) << "the lines run into each other";
                EXPECT_LE(enemies->Y + enemies->H, m.top() + m.barHeight()) << "the count runs out of the bar";
                if (percent == 100) {
                    EXPECT_EQ(fps->X, std::trunc(m.rightEdge()) - 100);
                    EXPECT_EQ(enemies->Y, std::trunc(m.top()) + 30);
                }
            });
}

// In a small window a long cool-down ("29.3s") stands whole inside the wave
// bar at its readable size, the pips closing up for it, at 100 % and 150 %.
TEST_F(HudGolden, TheWaveCooldownStandsInsideItsBarInASmallWindow) {
    static constexpr double window = 2.0 / 3;
    const testing::scopedWindowScale windowed{window};
    clearWavePipSlots(SceneDoor::world(enc.scene));
    auto& waves = SceneDoor::waves(enc.scene).waveMgr;
    waves.isActive = false, waves.cooldownMax = 30, waves.NextWaveTimer = 29.25, waves.earlyBonus = 0;
    hudInputs in;
    in.cursorX = 960, in.cursorY = 600;
    for (int percent : {100, 150}) {
        SCOPED_TRACE(percent);
        const testing::scopedUIScale scaled{percent};
        ui::LayoutCheck check{ui::LayoutCheck::Eyes};
        ui::SetLayoutCheck(&check);
        check.BeginFrame(W, H, 1, window);
        frame(in);
        check.EndFrame();
        ui::SetLayoutCheck(nullptr);
        bool drawn = false;
        for (const auto& t : check.Texts()) drawn = drawn || t.text == "29.3s";
        EXPECT_TRUE(drawn);
        for (const ui::LayoutFinding& f : check.Report())
            if (f.Text == "29.3s" && f.What != ui::LayoutFinding::Shrunk)
                ADD_FAILURE() << ui::LayoutFindingKindName(f.What) << " against \"" << f.Other << "\"";
    }
}

// At 150 % the economy tooltip's rows part by what their face grows, so
// no row's letters meet the next one's; the panel deepens to hold them.
TEST_F(HudGolden, EconomyTooltipAtUIScale150) {
    const testing::scopedUIScale scaled{150};
    hudInputs in;
    in.cursorX = 100, in.cursorY = 30;  // over the economy box
    frame(in);
    expectFrameGolden("economy_tooltip_150");
}

// At 150 % the footer's "?" reads as one: its dot ends rows above the
// accent line at the square's foot instead of sitting on it, and the glyph
// keeps off the square's top, in a full and a small window.
TEST_F(HudGolden, FooterHelpGlyphClearsItsAccentLineAtUIScale150) {
    for (const double window : {1.0, 2.0 / 3}) {
        SCOPED_TRACE(window);
        const testing::scopedWindowScale windowed{window};
        const testing::scopedUIScale scaled{150};
        hudInputs in;
        in.cursorX = 960, in.cursorY = 600;  // over the field: the button not hovered
        frame(in);
        const auto m = currentHUDMetrics();
        const auto help = desktopFooterHelpButtonRect(m, desktopFooterLayout(m, footerAriaDeck(enc.scene, m)));
        ASSERT_TRUE(help);
        const auto px = pixels();
        const int x0 = int(help->X) + 2, x1 = int(help->X + help->W) - 2;
        // The glyph's cyan at its alpha, and anything lit (the line's dimmer cyan too).
        auto count = [&](int y, bool glyph) {
            int n = 0;
            for (int x = x0; x < x1; ++x) {
                const auto* p = &px[(size_t(y) * W + size_t(x)) * 4];
                n += glyph ? p[0] < 110 && p[1] > 180 && p[2] > 180 : p[1] > 100;
            }
            return n;
        };
        int accent = -1, top = -1, bottom = -1;
        for (int y = int(help->Y); y <= int(help->Y + help->H) + 2; ++y) {
            if (count(y, false) > (x1 - x0) / 2) accent = y;
            if (count(y, true) > 0) bottom = y, top = top < 0 ? y : top;
        }
        ASSERT_GE(accent, 0) << "no accent line";
        ASSERT_GE(top, 0) << "no glyph";
        EXPECT_LE(bottom, accent - 3) << "the glyph's dot meets the accent line";
        EXPECT_GE(top, int(help->Y) + 3) << "the glyph reaches the square's top";
    }
}

// A window smaller than the layout draws it at a scale below 1: the tower
// grid's clip follows its panel, so the first row keeps its hotkeys and no
// line is cut.
TEST_F(HudGolden, TowerGridClipFollowsTheLayoutScale) {
    hudInputs in;
    in.cursorX = 960, in.cursorY = 600;  // over the field: no tooltip
    double scale = 0.5;
    struct restore {
        ~restore() {
            shapes::SetLayoutScaleSource(nullptr);
            ui::SetLayoutCheck(nullptr);
        }
    } guard;
    shapes::SetLayoutScaleSource(&scale);
    ui::LayoutCheck check;
    ui::SetLayoutCheck(&check);
    check.BeginFrame(W, H, scale);
    frame(in);
    check.EndFrame();
    for (const ui::LayoutFinding& f : check.Report())
        EXPECT_NE(f.What, ui::LayoutFinding::Clipped)
            << "\"" << f.Text << "\" at " << f.TextBox.X << "," << f.TextBox.Y << " in " << f.OtherBox.X << ","
            << f.OtherBox.Y << " " << f.OtherBox.W << "x" << f.OtherBox.H;
}

// The panel's chip column: the pointer over the perk card opens its
// tooltip; the hit test finds the card where the drawing put it; a pinned
// tooltip stays while the pointer moves on.
TEST_F(HudGolden, UpgradePanelChipsAndTooltip) {
    Tower* t = SceneDoor::world(enc.scene).towers[2];
    auto& sel = SceneDoor::inputRun(enc.scene).sel;
    sel.placed = t;
    sel.towers.assign(1, t);
    sel.showingUpgradeUI = true;
    hud.prepareEncounter();
    const auto l = hud.upgradePanelPlace(enc.scene, *t);
    towerInfoTarget card;
    double cx = l.x + l.w / 2, cy = l.y;
    for (; cy < l.y + l.h && card.kind != towerInfoPerks; cy += 2)
        card = hud.desktopTowerInfoTargetUnderPoint(enc.scene, *t, cx, cy);
    ASSERT_EQ(card.kind, towerInfoPerks);
    hudInputs in;
    in.cursorX = cx, in.cursorY = card.anchor.Y + 20;
    auto panel = [&] {
        hud.beginTowerInfoFrame(enc.scene);
        hud.drawSingleUpgradeUI(scene.get(), enc.scene, in, *t, 1);
        hud.drawTowerInfoTooltip(scene.get(), enc.scene);
    };
    frame(in, panel);
    EXPECT_EQ(hud.towerInfoTip.kind, towerInfoPerks);
    frame(in, panel);
    frame(in, panel);
    EXPECT_EQ(hudAllocs, 0u);
    expectFrameGolden("upgrade_chips_tooltip");

    // Pinned: moving away keeps it; a click on nothing unpins.
    EXPECT_TRUE(hud.handleTowerInfoTooltipTap(enc.scene, t, in.cursorX, in.cursorY));
    EXPECT_TRUE(hud.towerInfoTip.sticky);
    in.cursorX = 5, in.cursorY = 500;
    frame(in, panel);
    EXPECT_EQ(hud.towerInfoTip.kind, towerInfoPerks);
    EXPECT_TRUE(hud.handleTowerInfoTooltipTap(enc.scene, t, 5, 500));
    EXPECT_FALSE(hud.towerInfoTip.sticky);
    EXPECT_FALSE(hud.handleTowerInfoTooltipTap(enc.scene, t, 5, 500));
    // A pinned tooltip goes with its tower's selection.
    EXPECT_TRUE(hud.handleTowerInfoTooltipTap(enc.scene, t, cx, card.anchor.Y + 20));
    sel.placed = nullptr;
    hud.beginTowerInfoFrame(enc.scene);
    EXPECT_EQ(hud.towerInfoTip.kind, towerInfoNone);
    EXPECT_FALSE(hud.towerInfoTip.sticky);
    sel.towers.clear();
    sel.showingUpgradeUI = false;
}

// Above 100 % the hero's short cell holds its price beside the icon: clear
// of the widest a hero's wireframe reaches, and still while the chosen
// hero's icon breathes, in a full and a small window.
// The selected build cell's icon spins on the selection's own clock, the
// time since its type was chosen, not on the scene's time.
TEST_F(HudGolden, SelectedCellSpinsOnTheSelectionsClock) {
    auto& sel = SceneDoor::inputRun(enc.scene).sel;
    const std::string saved = sel.tower;
    const auto g = currentTowerGridLayout(currentHUDMetrics(), sel.cachedUnlocked);
    const int64_t index = g.heroIndex == 0 ? 1 : 0;
    const auto cell = g.cell(index, 0);
    ASSERT_TRUE(cell.has_value());
    sel.tower = sel.cachedUnlocked[size_t(index)];
    hudInputs in;
    in.cursorX = 960, in.cursorY = 600;  // over the field: no tooltip
    auto cellPixels = [&](double towerTime) {
        sel.towerTime = towerTime;
        frame(in);
        const auto px = pixels();
        std::vector<std::uint8_t> out;
        for (int y = int(cell->Y); y < int(cell->Y + cell->H); ++y)
            for (int x = int(cell->X); x < int(cell->X + cell->W); ++x)
                for (int k = 0; k < 3; ++k) out.push_back(px[(size_t(y) * W + size_t(x)) * 4 + size_t(k)]);
        return out;
    };
    const auto first = cellPixels(0.1);
    EXPECT_TRUE(first == cellPixels(0.1)) << "the cell is not steady on one clock";
    EXPECT_FALSE(first == cellPixels(1.4)) << "the icon did not turn with the selection's clock";
    sel.tower = saved;
}

TEST_F(HudGolden, HeroCellPriceStandsClearOfItsIconAndStill) {
    auto& sel = SceneDoor::inputRun(enc.scene).sel;
    const std::string saved = sel.tower;
    double& time = SceneDoor::world(enc.scene).time;
    const double savedTime = time;
    hudInputs in;
    in.cursorX = 960, in.cursorY = 600;  // over the field: no tooltip
    for (const double window : {1.0, 2.0 / 3}) {
        SCOPED_TRACE(window);
        const testing::scopedWindowScale windowed{window};
        const testing::scopedUIScale scaled{150};
        const auto g = currentTowerGridLayout(currentHUDMetrics(), sel.cachedUnlocked);
        ASSERT_GE(g.heroIndex, 0);
        const auto cell = g.cell(g.heroIndex, 0);
        ASSERT_TRUE(cell.has_value());
        sel.tower = sel.cachedUnlocked[size_t(g.heroIndex)];
        std::vector<double> places;
        for (const double t : {std::numbers::pi / 6, std::numbers::pi / 2}) {  // the breath at its fullest and least
            time = t;
            ui::LayoutCheck check{ui::LayoutCheck::Player};
            const testing::scopedLayoutCheck checking{check};
            check.BeginFrame(W, H, 1, window);
            frame(in);
            check.EndFrame();
            for (const auto& r : check.Texts())
                if (r.text == hud.towerSidebarCosts[size_t(g.heroIndex)] && r.box.Y < cell->Y + cell->H &&
                    r.box.Y + r.box.H > cell->Y)
                    places.push_back(r.box.X);
        }
        ASSERT_EQ(places.size(), 2u) << "the price is not drawn once a frame in the hero cell";
        const double iconX = cell->X + cell->W / 2;
        for (const double x : places) {
            EXPECT_GE(x - iconX, shapes::HeroWireframeHalfWidth(120) + 8) << "the price near the hero's icon";
            EXPECT_NEAR(x, places[0], 0.5) << "the price moves with the icon's breath";
        }
    }
    sel.tower = saved;
    time = savedTime;
}

// In a 1280 by 720 window, where the floor lifts their letter, the perk
// card's and the synergy chip's info marks keep their rings round the "i":
// to a player's eyes no part of a ring runs through its stem or dot.
TEST_F(HudGolden, TheInfoMarksRingsPassRoundTheirLettersInASmallWindow) {
    static constexpr double window = 2.0 / 3;
    const testing::scopedWindowScale windowed{window};
    Tower* t = SceneDoor::world(enc.scene).towers[2];
    const int64_t xp = t->XPLevel;
    t->XPLevel = 5;
    auto& sel = SceneDoor::inputRun(enc.scene).sel;
    sel.placed = t;
    sel.towers.assign(1, t);
    sel.showingUpgradeUI = true;
    auto& st = SceneDoor::world(enc.scene).towerSide.synergy;
    const auto records = st.records;
    const auto arena = st.arena;
    st.records.push_back({data::GetSynergyByID("barrage_protocol"), int64_t(st.arena.size()), 2, false});
    st.arena.push_back(t);
    st.arena.push_back(SceneDoor::world(enc.scene).towers[1]);
    hudInputs in;
    in.cursorX = 5, in.cursorY = 500;
    for (const int percent : {100, 150}) {
        SCOPED_TRACE(percent);
        const testing::scopedUIScale scaled{percent};
        ui::LayoutCheck check{ui::LayoutCheck::Eyes};
        const testing::scopedLayoutCheck checking{check};
        check.BeginFrame(W, H, 1, window);
        frame(in, [&] {
            hud.beginTowerInfoFrame(enc.scene);
            hud.drawSingleUpgradeUI(scene.get(), enc.scene, in, *t, 1);
        });
        check.EndFrame();
        int marks = 0;
        for (const auto& r : check.Texts()) marks += r.text == "i";
        EXPECT_EQ(marks, 2);
        for (const ui::LayoutFinding& f : check.Report())
            if (f.Text == "i" && f.What == ui::LayoutFinding::Covered && f.Other == "line")
                ADD_FAILURE() << "a ring through its letter at " << f.TextBox.X << "," << f.TextBox.Y;
    }
    sel.towers.clear();
    sel.showingUpgradeUI = false;
    sel.placed = nullptr;
    t->XPLevel = xp;
    st.records = records, st.arena = arena;
}

// In a 1280 by 720 window at 150 % the perk card's description grows from
// the 12 the floor gives it at 100 % there, and the card deepens by the lines
// it takes: every word of it is drawn, no line cut, nothing over the panel.
TEST_F(HudGolden, UpgradePanelPerkCardInASmallWindowAtUIScale150) {
    static constexpr double window = 2.0 / 3;
    const testing::scopedWindowScale windowed{window};
    const testing::scopedUIScale scaled{150};
    Tower* t = SceneDoor::world(enc.scene).towers[2];
    const int64_t xp = t->XPLevel;
    t->XPLevel = 5;  // the longest card of a pulse emitter
    auto& sel = SceneDoor::inputRun(enc.scene).sel;
    sel.placed = t;
    sel.towers.assign(1, t);
    sel.showingUpgradeUI = true;
    // A synergy with the next tower: its caption and chip below the card.
    auto& st = SceneDoor::world(enc.scene).towerSide.synergy;
    const auto records = st.records;
    const auto arena = st.arena;
    st.records.push_back({data::GetSynergyByID("barrage_protocol"), int64_t(st.arena.size()), 2, false});
    st.arena.push_back(t);
    st.arena.push_back(SceneDoor::world(enc.scene).towers[1]);
    towerXPPerkCard card;
    ASSERT_TRUE(towerXPPerkCardForTower(hud.infoText, t, card));
    const std::string description(card.description);
    hudInputs in;
    in.cursorX = 5, in.cursorY = 500;  // off the panel: no tooltip
    auto panel = [&] {
        hud.beginTowerInfoFrame(enc.scene);
        hud.drawSingleUpgradeUI(scene.get(), enc.scene, in, *t, 1);
    };
    ui::LayoutCheck check{ui::LayoutCheck::Player};
    const testing::scopedLayoutCheck checking{check};
    frame(in, panel);
    check.BeginFrame(W, H, 1, window);
    frame(in, panel);
    check.EndFrame();
    const double textX = std::trunc(hud.upgradePanelPlace(enc.scene, *t).x + 10 + 8);  // the card's text column
    sel.towers.clear();
    sel.showingUpgradeUI = false;
    sel.placed = nullptr;
    t->XPLevel = xp;
    st.records = records, st.arena = arena;
    // The column's captions read at one size (the chip's label keeps its
    // own: grown, it no longer fits the chip).
    std::map<std::string, double> heights;
    for (const auto& r : check.Texts())
        if (r.text == "PERK" || r.text == "SYNERGIES") heights[r.text] = r.box.H;
    ASSERT_EQ(heights.size(), 2u) << "no synergy caption drawn";
    EXPECT_NEAR(heights["SYNERGIES"], heights["PERK"], 0.5);
    // The description's lines as drawn, in order, make the whole text.
    std::string drawn;
    int lines = 0;
    for (const auto& r : check.Texts()) {
        if (std::abs(r.box.X - textX) > 1.5 || description.find(r.text) == std::string::npos) continue;
        EXPECT_GT(r.box.H, ui::MeasureText(r.text, 9).second + 3) << r.text << ": not grown from its own 9";
        if (!drawn.empty()) drawn.push_back(' ');
        drawn += r.text;
        ++lines;
    }
    EXPECT_EQ(drawn, description);
    EXPECT_GT(lines, 2) << "the grown description fits two lines: no line to add";
    // The chip's label, too long for the column's 100 % width when grown,
    // reads whole on two lines.
    std::string chip;
    for (const auto& r : check.Texts())
        if (r.text.starts_with("Barrage Protocol") || r.text == "Emitter)") chip += (chip.empty() ? "" : " ") + r.text;
    EXPECT_EQ(chip, "Barrage Protocol (Pulse Emitter)");
    // The card's info mark and the chip's grow from the floor's 12 at 100 %.
    int marks = 0;
    for (const auto& r : check.Texts()) {
        if (r.text != "i") continue;
        ++marks;
        EXPECT_GT(r.box.H, 1.4 * ui::MeasureText("i", 7).second) << "an info mark held at the floor, " << marks;
    }
    EXPECT_EQ(marks, 2);
    for (const ui::LayoutFinding& f : check.Report())
        ADD_FAILURE() << ui::LayoutFindingKindName(f.What) << " \"" << f.Text << "\" " << f.TextBox.X << "," << f.TextBox.Y
                      << " " << f.TextBox.W << "x" << f.TextBox.H << " against \"" << f.Other << "\" " << f.OtherBox.X
                      << "," << f.OtherBox.Y << " " << f.OtherBox.W << "x" << f.OtherBox.H;
    expectFrameGolden("upgrade_perk_card_small_150");
}

// The first flyers' alert, the hive split's under it, and two new kinds'
// panels stacked in the fixed order.
TEST_F(HudGolden, FirstEncounterAlerts) {
    auto& alerts = SceneDoor::waves(enc.scene).alerts;
    alerts.flyingTimer = 5;
    alerts.hiveSplitTimer = 1;  // fading
    alerts.enemyTimers.clear();
    alerts.enemyTimers.emplace_back("carrier", 5);
    alerts.enemyTimers.emplace_back("mender", 1);  // fading: drawn above the carrier all the same
    hudInputs in;
    frame(in);
    frame(in);
    EXPECT_EQ(hudAllocs, 0u);
    expectFrameGolden("first_encounter_alerts");
    alerts.flyingTimer = alerts.hiveSplitTimer = 0;
    alerts.enemyTimers.clear();
}

// The Overlord's alert reads its title at a player's 3:1 on the panel, its
// dark red lifted toward white; the flyers' bright red stays as it is.
TEST_F(HudGolden, TheBossAlertsTitleReadsOnItsPanel) {
    auto& alerts = SceneDoor::waves(enc.scene).alerts;
    alerts.enemyTimers.clear();
    alerts.enemyTimers.emplace_back("boss", 5);
    ui::LayoutCheck check{ui::LayoutCheck::Eyes};
    ui::SetLayoutCheck(&check);
    check.BeginFrame(W, H, 1);
    frame(hudInputs{});
    check.EndFrame();
    ui::SetLayoutCheck(nullptr);
    alerts.enemyTimers.clear();
    bool drawn = false;
    for (const auto& t : check.Texts()) drawn = drawn || t.text == "OVERLORD DETECTED!";
    EXPECT_TRUE(drawn);
    for (const ui::LayoutFinding& f : check.Report())
        if (f.Text == "OVERLORD DETECTED!") ADD_FAILURE() << ui::LayoutFindingKindName(f.What) << " against " << f.Other;
}

TEST_F(HudGolden, KeybindHelp) {
    auto& anim = SceneDoor::presentation(enc.scene).uiAnim;
    anim.showKeybindHelp = true;
    hudInputs in;
    frame(in, [&] { drawKeybindHelp(scene.get(), enc.scene); });
    frame(in, [&] { drawKeybindHelp(scene.get(), enc.scene); });
    EXPECT_EQ(hudAllocs, 0u);
    expectFrameGolden("keybind_help");
    anim.showKeybindHelp = false;
}

TEST_F(HudGolden, GroupedBarsPaused) {
    SceneDoor::shell(enc.scene).state = StatePaused;
    SceneDoor::inputRun(enc.scene).sel.tower = "pulse";
    hudInputs in;
    in.groupedBars = true;
    in.cursorX = 200, in.cursorY = 220;  // over the beam cell: its tooltip opens
    frame(in);
    EXPECT_EQ(hud.hoveredPanelIndex, 2);
    expectFrameGolden("level1_hud_grouped_paused");
}

// Co-op with seats: both seats' credits, the second at the controls; the
// first seat's figure is dimmed. The economy tooltip under the pointer lists
// both seats.
TEST_F(HudGolden, TwoSeatTopBar) {
    hudInputs in;
    in.cursorX = 100, in.cursorY = 30;
    in.seats = twoSeatReadouts{{{1250, {0, 200, 255, 255}}, {-40, {255, 140, 0, 255}}}, 1};
    expectModeGolden(ModeCoop, in, "two_seat_top_bar");
}

// A roguelike run's figures, as the run hands them in: its wave shields
// after the lives, its heat beside THREATS and, under the pointer, the
// roster's heat section.
TEST_F(HudGolden, RogueRunHeatAndShields) {
    hudInputs in;
    in.rogue = rogueHUDReadouts{.heatMods = true,
                                .heatLevel = 12,
                                .heatImpact = "Enemies gain +24% health; elite packs join from wave 6.",
                                .waveShieldsLeft = 2,
                                .waveIntelRange = 0};
    in.cursorX = 1880, in.cursorY = 30;  // over the roster
    expectModeGolden(ModeRoguelike, in, "rogue_heat_shields");
}

// The build panel's stat line shows the skills a placed tower gets: in a
// roguelike fight the run's, not the profile's; a type the run lists no
// skills for shows its plain figures.
TEST_F(HudGolden, RogueSidePanelStatsAreTheRunsSkills) {
    auto& w = SceneDoor::world(enc.scene);
    const auto saved = w.gameMode;
    w.gameMode = ModeRoguelike;
    w.towerSide.towerLoadouts["pulse"].skills = {"pulse_dmg_2"};
    w.towerSide.towerLoadouts["splash"].skills = {"splash_dmg_1"};
    w.towerSide.runLoadouts.inForce = true;
    w.towerSide.runLoadouts.skills["pulse"] = {"pulse_dmg_1"};
    hud.prepareEncounter();  // as a fight's entry
    frame(hudInputs{});
    struct Case {
        const char* id;
        double damageMult;
    };
    for (const Case c : {Case{"pulse", 1.15}, Case{"splash", 1}}) {
        SCOPED_TRACE(c.id);
        const auto at = std::find(hud.towerSidebarIDs.begin(), hud.towerSidebarIDs.end(), c.id);
        ASSERT_NE(at, hud.towerSidebarIDs.end());
        std::string want;
        appendTowerStatLine(want, c.id, *data::GetTower(c.id), c.damageMult, 1);
        EXPECT_EQ(hud.towerSidebarStats[size_t(at - hud.towerSidebarIDs.begin())], want);
    }
    w.gameMode = saved;
    w.towerSide.runLoadouts = {};
    w.towerSide.towerLoadouts.erase("pulse"), w.towerSide.towerLoadouts.erase("splash");
    hud.prepareEncounter();
}

// A roguelike fight's price labels are its first: a rebuild later in the
// fight (the hero placed mid-wave asks for one), when a surge has raised the
// price, keeps the label the fight began with.
TEST_F(HudGolden, RogueSidePanelPriceLabelsKeepTheEntryPrice) {
    auto& w = SceneDoor::world(enc.scene);
    const GameMode mode = w.gameMode;
    w.gameMode = ModeRoguelike;
    hud.prepareEncounter();
    frame(hudInputs{});
    auto label = [&](std::string_view id) {
        const auto at = std::find(hud.towerSidebarIDs.begin(), hud.towerSidebarIDs.end(), id);
        return at == hud.towerSidebarIDs.end() ? std::string("none")
                                               : hud.towerSidebarCosts[size_t(at - hud.towerSidebarIDs.begin())];
    };
    const std::string before = label("pulse");
    ASSERT_EQ(before, "$" + std::to_string(data::GetTower("pulse")->Cost));
    const double saved = w.rules.mods.TowerCostMult;
    w.rules.mods.TowerCostMult = 2;  // the price risen in play
    ++SceneDoor::presentation(enc.scene).uiAnim.towerSidebarRevision;
    frame(hudInputs{});
    EXPECT_EQ(label("pulse"), before);
    w.rules.mods.TowerCostMult = saved;
    w.gameMode = mode;
    hud.prepareEncounter();
}

// The same at 150 % in a 1280 by 720 window: the roster's labels grow from
// the readable size they have at 100 % there and stand centred on it; the
// credits, score and lives grow as far as the bar holds their two lines.
TEST_F(HudGolden, RogueRunHeatAndShieldsInASmallWindowAtUIScale150) {
    static constexpr double window = 2.0 / 3;
    const testing::scopedWindowScale windowed{window};
    const testing::scopedUIScale scaled{150};
    hudInputs in;
    in.rogue = rogueHUDReadouts{.heatMods = true,
                                .heatLevel = 12,
                                .heatImpact = "",
                                .waveShieldsLeft = 2,
                                .waveIntelRange = 0};
    in.cursorX = 960, in.cursorY = 600;  // over the field: no tooltip
    ui::LayoutCheck check{ui::LayoutCheck::Player};
    const testing::scopedLayoutCheck checking{check};
    auto& mode = SceneDoor::world(enc.scene).gameMode;
    mode = ModeRoguelike;
    frame(in);
    check.BeginFrame(W, H, 1, window);
    frame(in);
    check.EndFrame();
    expectFrameGolden("rogue_heat_shields_small_150");
    for (const ui::LayoutFinding& f : check.Report())
        ADD_FAILURE() << ui::LayoutFindingKindName(f.What) << " \"" << f.Text << "\" " << f.TextBox.X << "," << f.TextBox.Y
                      << " " << f.TextBox.W << "x" << f.TextBox.H << " against \"" << f.Other << "\" " << f.OtherBox.X
                      << "," << f.OtherBox.Y << " " << f.OtherBox.W << "x" << f.OtherBox.H;
}

// A fight at ascension 12 and heat 21: the two badges at the game area's top
// right, orange over magenta.
TEST_F(HudGolden, RogueAscensionAndHeatBadges) {
    const rogue::AscensionMods a = rogue::GetAscensionMods(12);
    const rogueBadges b{a.Level, a.TierName, 21};
    hudInputs in;
    frame(in, [&] { drawRogueAscensionBadge(scene.get(), b); });
    frame(in, [&] { drawRogueAscensionBadge(scene.get(), b); });
    EXPECT_EQ(hudAllocs, 0u);
    expectFrameGolden("rogue_badges");
}

// The footer follows the selection: a placed tower's name, level, target
// and kills; a group's count; ARIA's module beside its deck and, while a
// slot aims, its targeting line in place of the speed buttons.
TEST_F(HudGolden, FooterFollowsTheSelectionAndARIA) {
    auto& sel = SceneDoor::inputRun(enc.scene).sel;
    auto& aria = SceneDoor::ariaRun(enc.scene).aria;
    Tower* t = SceneDoor::world(enc.scene).towers[2];
    sel.placed = t;
    sel.towers.assign(1, t);
    const auto savedOverride = t->TargetingOverride;
    t->TargetingOverride = data::TargetMode::Strongest;
    auto l = hud.desktopFooterContextLines(enc.scene);
    EXPECT_EQ(l.primary.View(), t->Def->Name + " *");
    EXPECT_EQ(l.secondary.View(), "XP LV." + std::to_string(t->XPLevel) + "  TARGET STRONGEST  KILLS " +
                                      std::to_string(t->TotalKills));
    const auto savedMode = t->ActiveMode;
    t->ActiveMode = 39;  // the assassin mode always aims at the weakest
    EXPECT_NE(hud.desktopFooterContextLines(enc.scene).secondary.View().find("TARGET WEAKEST"), std::string::npos);
    t->ActiveMode = savedMode;

    aria.hudVisible = true;
    aria.abilities[0].Type = data::ARIAAbilityType::DaCapo;
    aria.targetingSlot = 0;
    hudInputs in;
    const auto status = hud.desktopFooterStatusLines(enc.scene, in);
    EXPECT_EQ(status.primary.View(), "ARIA TARGETING");
    EXPECT_EQ(status.secondary.View(), "SELECT TARGET");  // the slot has no definition
    frame(in);
    expectFrameGolden("footer_tower_aria");
    // The help button moves beside the deck, and its hit test with it.
    const auto m = currentHUDMetrics();
    const auto deck = footerAriaDeck(enc.scene, m);
    ASSERT_TRUE(deck);
    const auto help = desktopFooterHelpButtonRect(m, desktopFooterLayout(m, deck));
    ASSERT_TRUE(help);
    EXPECT_TRUE(hitDesktopFooterHelpButton(m, help->X, help->Y, deck));
    aria.targetingSlot = -1;
    aria.abilities[0].Type = data::ARIAAbilityType::None;
    aria.hudVisible = false;

    sel.towers.push_back(SceneDoor::world(enc.scene).towers[3]);
    l = hud.desktopFooterContextLines(enc.scene);
    EXPECT_EQ(l.primary.View(), "2 TOWERS SELECTED");
    EXPECT_EQ(l.secondary.View(), "[U] UPGRADE ALL   [S] SELL ALL   [L] LOCK");
    t->TargetingOverride = savedOverride;
    sel.towers.clear();
    sel.placed = nullptr;
}

// The footer's hint lines are the same whether the pad drives the pointer or
// the keys and the mouse do.
TEST_F(HudGolden, FooterPromptsAreTheSameWithThePad) {
    auto& sel = SceneDoor::inputRun(enc.scene).sel;
    for (const bool pad : {false, true}) {
        SCOPED_TRACE(pad);
        sel.tower = "pulse";
        const auto build = hud.desktopFooterContextLines(enc.scene);
        EXPECT_EQ(build.primary.View(), "BUILD PULSE EMITTER");
        EXPECT_TRUE(build.secondary.View().ends_with("   CLICK TO PLACE   1-8 / CTRL+1-8 SWITCH"))
            << build.secondary.View();
        sel.tower.clear();
        EXPECT_EQ(hud.desktopFooterContextLines(enc.scene).secondary.View(),
                  "H HERO   1-8 / CTRL+1-8 TOWERS   DRAG SELECT");
        hudInputs in;
        in.padCursor = pad;
        EXPECT_EQ(hud.desktopFooterStatusLines(enc.scene, in).secondary.View(), "-/+ SPEED   ESC MENU");
        in.pauseMenuOpen = true;
        EXPECT_EQ(hud.desktopFooterStatusLines(enc.scene, in).secondary.View(), "ESC RESUME");
    }
    sel.tower = "pulse";
}

TEST_F(HudGolden, TabletAutoRectIsTheFooterToggleAndPhoneDrawsNothing) {
    auto& l = game::Layout();
    const auto saved = l.screenClass;
    l.screenClass = game::ScreenClassTablet;
    frame(hudInputs{});
    // Not the top bar's AUTO: the footer strip's toggle.
    EXPECT_EQ(hud.autoSendBtn.X, tabletFooterControlsRects(currentHUDMetrics()).autoToggle.X);
    EXPECT_GT(hud.autoSendBtn.W, 0);
    l.screenClass = game::ScreenClassPhone;
    hud.hoveredPanelIndex = 5;
    frame(hudInputs{});
    EXPECT_EQ(hud.hoveredPanelIndex, 5);  // the desktop HUD did not run
    l.screenClass = saved;
}

TEST_F(HudGolden, WaveRulesByMode) {
    auto& mode = SceneDoor::world(enc.scene).gameMode;
    auto& tut = SceneDoor::ariaRun(enc.scene).tutorial;
    struct Case {
        const char* name;
        GameMode mode;
        int64_t step, pending;
        bool autoOn;
        bool blocksWave, blocksAuto;
    };
    const Case cases[] = {
        {"campaign", ModeCampaign, 0, 0, false, false, false},
        {"tutorial 10", ModeTutorial, 10, 0, false, true, true},
        {"tutorial 11", ModeTutorial, 11, 0, false, false, true},
        {"tutorial 11 pending", ModeTutorial, 11, 12, false, true, true},
        {"tutorial 12", ModeTutorial, 12, 0, false, true, false},
        {"tutorial 12 to 13, auto off", ModeTutorial, 12, 13, false, true, true},
        {"tutorial 12 to 13, auto on", ModeTutorial, 12, 13, true, true, false},
        {"tutorial 14", ModeTutorial, 14, 0, false, false, false},
        {"showcase", ModeHeroShowcase, 0, 0, false, true, true},
        {"versus", ModeVersus, 0, 0, false, false, true},
        {"co-op", ModeCoop, 0, 0, false, false, true},
    };
    const auto savedMode = mode;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        mode = c.mode, tut.step = c.step, tut.pendingStep = c.pending, tut.autoSendOn = c.autoOn;
        EXPECT_EQ(isTutorialBlockingEarlyWave(enc.scene), c.blocksWave);
        EXPECT_EQ(isAutoSendBlocked(enc.scene), c.blocksAuto);
    }
    mode = savedMode, tut.step = tut.pendingStep = 0, tut.autoSendOn = false;
}

// The group panel of three towers, the targeting modal of one and the
// information panel of a live enemy, as the host draws them after the HUD.
TEST_F(HudGolden, PanelsOverTheField) {
    auto& sel = SceneDoor::inputRun(enc.scene).sel;
    auto& w = SceneDoor::world(enc.scene);
    const Enemy* live = selectThreeTowersAndFindEnemy();
    ASSERT_NE(live, nullptr);
    hudInputs in;
    frame(in, [&] {
        hud.drawMultiUpgradeUI(scene.get(), enc.scene, in);
        hud.drawEnemyInfoPanel(scene.get(), enc.scene, *live, 1);
        hud.drawTargetingModal(scene.get(), enc.scene, in, *w.towers[3], 1);
    });
    EXPECT_GT(hud.enemyInfoPanelRect.W, 0);
    expectFrameGolden("level1_panels");
    sel.towers.clear();
}

TEST_F(HudGolden, DetailTooltipRows) {
    frameTextBuilder text;
    std::array<hudTooltipRow, economyTooltipRows> rows;
    const size_t n = economyHUDTooltipRows(enc.scene, text, rows, 0);
    ASSERT_EQ(n, 9u);  // one seat
    EXPECT_EQ(rows[0].label.View(), "CREDITS");
    EXPECT_EQ(rows[6].value.View(), "1.00x");  // a multiplier below 1 shows as 1.00
    EXPECT_EQ(rows[8].label.View(), "RUSHED WAVES");
    const twoSeatReadouts seats{{{1250, {0, 200, 255, 255}}, {-40, {255, 140, 0, 255}}}, 0};
    ASSERT_EQ(economyHUDTooltipRows(enc.scene, text, rows, 0, &seats), 10u);
    EXPECT_EQ(rows[0].label.View(), "P1 CREDITS");
    EXPECT_EQ(rows[0].value.View(), "1250");
    EXPECT_EQ(rows[1].value.View(), "-40");
    EXPECT_EQ(rows[1].col.G, 140);
    EXPECT_EQ(rows[2].label.View(), "INCOME / SEC");
    auto& w = SceneDoor::world(enc.scene);
    const auto saved = w.lives;
    w.lives = w.startingLives + 5;  // more than the encounter began with: none lost
    std::array<hudTooltipRow, healthTooltipRows> health;
    ASSERT_EQ(healthHUDTooltipRows(enc.scene, text, health, 0), 3u);
    EXPECT_EQ(health[1].value.View(), "0");
    w.lives = saved;
}

TEST_F(HudGolden, FrameAllocatesNothingAfterWarmUp) {
    hudInputs in;
    in.showFPS = true, in.fps = 60;
    SceneDoor::inputRun(enc.scene).sel.tower = "pulse";
    in.cursorX = 200, in.cursorY = 220;  // a build cell's tooltip is open
    const Tower* t = enc.scene.world().towers[2];
    auto panel = [&] { hud.drawSingleUpgradeUI(scene.get(), enc.scene, in, *t, 1); };
    frame(in, panel);
    frame(in, panel);
    frame(in, panel);
    EXPECT_EQ(hudAllocs, 0u);

    // The wave preview, the group panel, an enemy's panel and the targeting modal too.
    in.cursorX = 400, in.cursorY = 30;
    auto& w = SceneDoor::world(enc.scene);
    auto& sel = SceneDoor::inputRun(enc.scene).sel;
    const Enemy* live = selectThreeTowersAndFindEnemy();
    ASSERT_NE(live, nullptr);
    auto panels = [&] {
        hud.drawMultiUpgradeUI(scene.get(), enc.scene, in);
        hud.drawEnemyInfoPanel(scene.get(), enc.scene, *live, 1);
        hud.drawTargetingModal(scene.get(), enc.scene, in, *w.towers[3], 1);
    };
    frame(in, panels);
    frame(in, panels);
    frame(in, panels);
    EXPECT_EQ(hudAllocs, 0u);
    sel.towers.clear();
}

class HudOnScene : public ::testing::Test {
public:
    static void SetUpTestSuite() { data::Init(); }
};

// The build panel's prices follow the scene's price rule when the scene asks
// for new labels, as a seat's neutral stars replacing the profile's do, while
// the same roster alone keeps the labels made.
TEST_F(HudOnScene, SidebarPricesFollowTheScenesRequest) {
    headlessEncounter enc;
    enc.enterCampaign(1, 1, 1, 1);
    const std::vector<std::string> roster = {"pulse", "hero_overture"};
    gameplayHUD hud;
    hud.prepareEncounter();
    auto& mods = SceneDoor::modes(enc.scene).starMods;
    mods.CostMult = 0.95;
    hud.syncTowerSidebarCache(enc.scene, roster);
    const auto* hero = data::GetTower("hero_overture");
    ASSERT_NE(hero, nullptr);
    const std::string starred = "$" + std::to_string(enc.scene.modifiedTowerCost(hero));
    EXPECT_EQ(hud.towerSidebarCosts[1], starred);
    mods.CostMult = 1;
    hud.syncTowerSidebarCache(enc.scene, roster);
    EXPECT_EQ(hud.towerSidebarCosts[1], starred);  // computed once, not every frame
    ++SceneDoor::presentation(enc.scene).uiAnim.towerSidebarRevision;
    hud.syncTowerSidebarCache(enc.scene, roster);
    EXPECT_EQ(hud.towerSidebarCosts[1], "$" + std::to_string(hero->Cost));
    EXPECT_NE(hud.towerSidebarCosts[1], starred);
}

// Every tower's labels stand under its id from the encounter's first sidebar,
// in every mode; the release empties the lists and maps, their room kept,
// and the next sidebar builds them again.
TEST_F(HudOnScene, SidebarLabelsStandUnderEveryTowerIdUntilTheRelease) {
    headlessEncounter enc;
    enc.enterCampaign(1, 1, 1, 1);
    const std::vector<std::string> roster = {"pulse"};
    gameplayHUD hud;
    hud.prepareEncounter();
    hud.syncTowerSidebarCache(enc.scene, roster);
    for (const auto& [id, def] : data::TowerDefs()) {
        if (def == nullptr) continue;
        const std::string key(id);
        SCOPED_TRACE(key);
        const auto cost = hud.towerSidebarCostByID.find(key);
        ASSERT_NE(cost, hud.towerSidebarCostByID.end());
        EXPECT_EQ(cost->second, "$" + std::to_string(enc.scene.modifiedTowerCost(def)));
        const auto stat = hud.towerSidebarStatByID.find(key);
        ASSERT_NE(stat, hud.towerSidebarStatByID.end());
        EXPECT_FALSE(stat->second.empty());
    }
    const size_t room = hud.towerSidebarCosts.capacity();
    hud.releaseEncounter();
    EXPECT_TRUE(hud.towerSidebarIDs.empty());
    EXPECT_TRUE(hud.towerSidebarCosts.empty());
    EXPECT_TRUE(hud.towerSidebarStats.empty());
    EXPECT_EQ(hud.towerSidebarCosts.capacity(), room);
    EXPECT_TRUE(hud.towerSidebarCostByID.empty());
    EXPECT_TRUE(hud.towerSidebarStatByID.empty());
    hud.syncTowerSidebarCache(enc.scene, roster);
    ASSERT_EQ(hud.towerSidebarCosts.size(), 1u);
    EXPECT_EQ(hud.towerSidebarCosts[0], "$" + std::to_string(enc.scene.modifiedTowerCost(data::GetTower("pulse"))));
}

// The entry gives the sidebar's label maps room for every tower and five
// more, so the first sidebar's labels go in without growing them.
TEST_F(HudOnScene, TheEntryGivesTheSidebarLabelMapsTheirRoom) {
    headlessEncounter enc;
    enc.enterCampaign(1, 1, 1, 1);
    gameplayHUD hud;
    hud.prepareEncounter();
    const double room = double(data::TowerDefs().size() + 5);
    const size_t costBuckets = hud.towerSidebarCostByID.bucket_count();
    const size_t statBuckets = hud.towerSidebarStatByID.bucket_count();
    EXPECT_GE(double(costBuckets) * double(hud.towerSidebarCostByID.max_load_factor()), room);
    EXPECT_GE(double(statBuckets) * double(hud.towerSidebarStatByID.max_load_factor()), room);
    const std::vector<std::string> roster = {"pulse"};
    hud.syncTowerSidebarCache(enc.scene, roster);
    ASSERT_FALSE(hud.towerSidebarCostByID.empty());
    EXPECT_EQ(hud.towerSidebarCostByID.bucket_count(), costBuckets);
    EXPECT_EQ(hud.towerSidebarStatByID.bucket_count(), statBuckets);
}

}  // namespace
}  // namespace hw::gameplay::hud
