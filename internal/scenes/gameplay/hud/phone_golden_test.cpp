#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "fork/drovik/internal/gltest/gltest.hpp"
#include "internal/core/testing/alloc_counter.hpp"
#include "internal/data/enemies.hpp"
#include "internal/data/escalation.hpp"
#include "internal/data/factions.hpp"
#include "internal/data/towers.hpp"
#include "internal/draw/shape_cache.hpp"
#include "internal/render/aria/aria.hpp"
#include "internal/render/testing/crisp_frame.hpp"
#include "internal/scenes/gameplay/aria/transmissions.hpp"
#include "internal/scenes/gameplay/headless.hpp"
#include "internal/scenes/gameplay/scene.hpp"
#include "internal/scenes/gameplay/hud/golden_test.hpp"
#include "internal/game/layout.hpp"
#include "internal/scenes/gameplay/hud/hud.hpp"
#include "internal/scenes/gameplay/hud/phone_draw.hpp"
#include "internal/scenes/gameplay/hud/phone_sheet_draw.hpp"
#include "internal/scenes/gameplay/hud/wave_preview.hpp"
#include "internal/scenes/gameplay/input/commands.hpp"
#include "internal/scenes/gameplay/input/phone_controls.hpp"
#include "internal/scenes/gameplay/input/phone_layout.hpp"
#include "internal/scenes/gameplay/input/phone_upgrade.hpp"
#include "internal/scenes/gameplay/input/selection.hpp"
#include "internal/scenes/gameplay/net/test_conn.hpp"
#include "internal/ui/crisp.hpp"

// The phone class's HUD frame at the phone size over level 1, drawn on Mesa
// and compared with golden pictures; HW_UPDATE_GOLDEN=1 rewrites them.

namespace hw::gameplay::hud {
namespace {

constexpr int W = 1280, H = 720;

class PhoneGolden : public ::testing::Test {
public:
    static void SetUpTestSuite() {
        auto& s = drovik::testgl::start();
        if (!s.failure.empty()) return;
        shapes::InitRuntimePrimitives();
        if (!shapes::shapeCache()) shapes::InitShapeCacheWithQuality(2);
        hw::aria::InitAbilityIcons();  // the fan's buttons show them
    }
    void SetUp() override {
        auto& s = drovik::testgl::start();
        if (!s.failure.empty()) GTEST_SKIP() << s.failure;
        scene = drovik::NewImage(W, H);
        layer = drovik::NewImage(W, H);
        finalImg = drovik::NewImage(W, H);
        ui::PrepareCrispUIResources(layer.get());
        golden::enterLevelOneRunning(enc);
        if (HasFatalFailure()) return;
        // What reads the layout itself sees the phone too.
        game::InitScreenClass(game::ScreenClassPhone);
        game::InitLayout();
        refreshPhoneControlLayout(enc.scene, m);
        hud.prepareEncounter();
        in.photosensitive = true;
    }
    void TearDown() override {
        game::InitScreenClass(game::ScreenClassDesktop);
        game::InitLayout();
    }
    void frame() {
        ASSERT_TRUE(drovik::testgl::frame([&] {
            rendertesting::composeCrispFrame(scene.get(), layer.get(), finalImg.get(), {0x0505, 0x0808, 0x1010, 0xffff},
                                             [&] {
                                                 allocs.Reset();
                                                 hud.refreshWavePreviewEntries(enc.scene);
                                                 hud.drawPhoneUI(scene.get(), enc.scene, in, m);
                                                 hud.drawPhoneOverModeHUDs(scene.get(), enc.scene, in);
                                                 drawPhoneEscalation(scene.get(), enc.scene, m);  // the frame's overlay
                                                 drawAllocs = allocs.Count();
                                             });
        }));
    }
    std::vector<std::uint8_t> pixels() {
        auto px = drovik::testgl::pixels(finalImg.get());
        for (size_t i = 3; i < px.size(); i += 4) px[i] = 255;
        return px;
    }
    // A pulse placed somewhere free; the placed tower.
    Tower* placePulse() {
        SceneDoor::world(enc.scene).currency = 5000;
        for (auto [x, y] : {std::pair{670.0, 300.0}, {900.0, 250.0}, {1200.0, 300.0}, {520.0, 600.0}})
            if (!placeTowerForPlayer(enc.scene, data::GetTower("pulse"), x, y).has_value())
                return SceneDoor::world(enc.scene).towers.back();
        return nullptr;
    }

    headlessEncounter enc;
    gameplayHUD hud;
    hudInputs in;
    layoutMetrics m = phoneClassMetrics();
    std::unique_ptr<drovik::Image> scene, layer, finalImg;
    hw::testing::AllocationCounter allocs;
    uint64_t drawAllocs = 0;
};

// The band with its zones and controls, UNDO after a fresh placement, the
// drawer with the pulse picked, and the action bar with the ARIA fan open.
TEST_F(PhoneGolden, BandDrawerAndFan) {
    SceneDoor::inputRun(enc.scene).sel.tower = "pulse";
    const auto* pulse = data::GetTower("pulse");
    SceneDoor::world(enc.scene).currency = 5000;
    SceneDoor::inputRun(enc.scene).sel.cachedUnlocked.push_back("pulse");
    // A fresh placement somewhere free, for UNDO.
    bool placed = false;
    for (auto [x, y] : {std::pair{670.0, 300.0}, {900.0, 250.0}, {1200.0, 300.0}, {520.0, 600.0}})
        if (!placed) placed = !placeTowerForPlayer(enc.scene, pulse, x, y).has_value();
    ASSERT_TRUE(placed);
    ASSERT_GT(localUndoRemaining(enc.scene), 0);
    SceneDoor::inputRun(enc.scene).sel.cachedUnlocked = {"pulse", "beam", "rapid", "splash", "missile", "tesla", "tempo", "nexus"};
    SceneDoor::inputRun(enc.scene).sel.tower = "pulse";
    SceneDoor::world(enc.scene).currency = 120;  // some cards unaffordable
    SceneDoor::ariaRun(enc.scene).aria.abilities[0].Type = data::ARIAAbilityType::Fermata;
    SceneDoor::ariaRun(enc.scene).aria.abilities[2].Type = data::ARIAAbilityType::Fortissimo;
    SceneDoor::inputRun(enc.scene).phone.actionBar.ariaFanOpen = true;
    for (int i = 0; i < 3; ++i) frame();  // the caches warm on the first frames
    EXPECT_EQ(drawAllocs, 0u);
    golden::expectGolden(HW_GOLDEN_DIR, "phone_band_drawer_fan", pixels(), W, H);
}

// Cyan label pixels in the centre of a bar button (the accent edges left out).
int cyanLabelPixels(const std::vector<std::uint8_t>& px, const phoneControlRect& r) {
    int n = 0;
    const int cx = int(r.X + r.W / 2), cy = int(r.Y + r.H / 2);
    for (int y = cy - 5; y <= cy + 5; ++y)
        for (int x = cx - 22; x <= cx + 22; ++x) {
            const std::uint8_t* p = &px[(size_t(y) * W + size_t(x)) * 4];
            if (p[1] > p[0] + 40 && p[2] > p[0] + 40) ++n;
        }
    return n;
}

// REWIND is disabled while the Crescendo runs (its label greys), and ARIA while
// a compact bark shows, which also keeps an open fan from being drawn.
TEST_F(PhoneGolden, ActionBarDisablesRewindInCrescendoAndAriaUnderABark) {
    sceneRepriseState& rs = SceneDoor::repriseRun(enc.scene);
    rs.own = NewRepriseState(1);
    rs.repriseState = rs.own.get();
    rs.repriseState->UsesRemaining = 1, rs.repriseState->Cooldown = 0, rs.repriseState->Count = 1;
    SceneDoor::ariaRun(enc.scene).aria.abilities[0].Type = data::ARIAAbilityType::Fermata;
    const phoneActionBarButtons l = phoneActionBarLayout(m, true);
    frame();
    EXPECT_GT(cyanLabelPixels(pixels(), l.rewind), 0);
    EXPECT_GT(cyanLabelPixels(pixels(), l.aria), 0);
    SceneDoor::world(enc.scene).crescendoActive = true;
    frame();
    EXPECT_EQ(cyanLabelPixels(pixels(), l.rewind), 0) << "REWIND stays enabled in the Crescendo";
    SceneDoor::world(enc.scene).crescendoActive = false;

    SceneDoor::waves(enc.scene).waveMgr.isActive = true;
    SceneDoor::ariaRun(enc.scene).aria.overlayActive = true;  // a boss line mid-fight: a compact bark
    SceneDoor::ariaRun(enc.scene).aria.overlayID = "boss_helix7_mid";
    ASSERT_TRUE(usesCompactAriaBark(enc.scene));
    SceneDoor::inputRun(enc.scene).phone.actionBar.ariaFanOpen = false;
    frame();
    frame();
    const auto closed = pixels();
    EXPECT_EQ(cyanLabelPixels(closed, l.aria), 0) << "ARIA stays enabled under a compact bark";
    SceneDoor::inputRun(enc.scene).phone.actionBar.ariaFanOpen = true;
    frame();
    frame();
    const auto open = pixels();
    int x0 = W, y0 = H, x1 = -1, y1 = -1;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            for (int k = 0; k < 3; ++k)
                if (closed[(size_t(y) * W + size_t(x)) * 4 + k] != open[(size_t(y) * W + size_t(x)) * 4 + k])
                    x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    EXPECT_EQ(x1, -1) << "the fan is drawn under a compact bark: " << x0 << "," << y0 << " to " << x1 << "," << y1;
}

// Grouped bars while paused: RESUME and MENU, a scrolled drawer and the
// narrow band's single wave zone.
TEST_F(PhoneGolden, GroupedPausedNarrow) {
    SceneDoor::inputRun(enc.scene).sel.cachedUnlocked = {"pulse", "beam", "rapid", "splash", "missile", "tesla", "tempo", "nexus"};
    ASSERT_TRUE(pauseAndOpenMenu(enc.scene));
    SceneDoor::inputRun(enc.scene).phone.towerPanel.scrollOffset = 50;
    in.groupedBars = true;
    m.panelW = 760;  // the zones do not fit: one wave zone
    frame();
    golden::expectGolden(HW_GOLDEN_DIR, "phone_grouped_paused_narrow", pixels(), W, H);
}

// A placed pulse's docked upgrade panel over the field, where its taps land.
TEST_F(PhoneGolden, UpgradePanel) {
    World& w = SceneDoor::world(enc.scene);
    const auto* pulse = data::GetTower("pulse");
    w.currency = 5000;
    SceneDoor::inputRun(enc.scene).sel.cachedUnlocked = {"pulse"};
    bool placed = false;
    for (auto [x, y] : {std::pair{670.0, 300.0}, {900.0, 250.0}, {1200.0, 300.0}, {520.0, 600.0}})
        if (!placed) placed = !placeTowerForPlayer(enc.scene, pulse, x, y).has_value();
    ASSERT_TRUE(placed);
    Tower* t = w.towers.back();
    t->UltUnlocked = true;
    t->UltCharge = 0.4;
    selectTower(enc.scene, t);
    SceneDoor::presentation(enc.scene).uiAnim.upgradePanelSlide = 1;  // slid in
    w.currency = 20;  // the upgrade (30) is out of reach
    for (int i = 0; i < 3; ++i) frame();
    EXPECT_EQ(drawAllocs, 0u);
    golden::expectGolden(HW_GOLDEN_DIR, "phone_upgrade_panel", pixels(), W, H);
}

// The escalation picker's choice sheet with the second card inspected, over
// the frame it pauses.
TEST_F(PhoneGolden, EscalationChoiceSheet) {
    auto& e = SceneDoor::modes(enc.scene).escalation;
    const auto& cards = data::EscalationModifiers();
    SceneDoor::world(enc.scene).gameMode = ModeEscalation;
    e.choices = {&cards[3], &cards[7], &cards[11]};
    e.active = {&cards[1]};
    e.showPurge = true;
    e.picking = true;
    e.phone.inspected = true;
    e.phone.selected = 1;
    frame();
    golden::expectGolden(HW_GOLDEN_DIR, "phone_escalation_choice", pixels(), W, H);
}

// Between picks the chip sums up the active modifiers under the band.
TEST_F(PhoneGolden, EscalationChip) {
    auto& e = SceneDoor::modes(enc.scene).escalation;
    const auto& cards = data::EscalationModifiers();
    SceneDoor::world(enc.scene).gameMode = ModeEscalation;
    e.active = {&cards[0], &cards[2], &cards[4]};
    e.multiplier = 35;
    frame();
    golden::expectGolden(HW_GOLDEN_DIR, "phone_escalation_chip", pixels(), W, H);
}

// The drawer scrolled between its ends (both fades and the scrollbar) with a
// held card's tooltip, and a long press's quick facts beside a tower.
TEST_F(PhoneGolden, DrawerHoldAndLongPressTooltips) {
    World& w = SceneDoor::world(enc.scene);
    w.currency = 5000;
    SceneDoor::inputRun(enc.scene).sel.cachedUnlocked = {"pulse"};
    bool placed = false;
    for (auto [x, y] : {std::pair{670.0, 300.0}, {900.0, 250.0}, {1200.0, 300.0}, {520.0, 600.0}})
        if (!placed) placed = !placeTowerForPlayer(enc.scene, data::GetTower("pulse"), x, y).has_value();
    ASSERT_TRUE(placed);
    Tower* t = w.towers.back();
    t->Level = 2, t->TotalKills = 14;
    SceneDoor::inputRun(enc.scene).longPress.active = true;
    SceneDoor::inputRun(enc.scene).longPress.tower = t;
    SceneDoor::inputRun(enc.scene).sel.cachedUnlocked = {"pulse", "beam", "rapid", "splash", "missile", "tesla", "tempo", "nexus"};
    SceneDoor::inputRun(enc.scene).sel.tower = "rapid";
    w.currency = 120;
    PhoneTowerPanel& tp = SceneDoor::inputRun(enc.scene).phone.towerPanel;
    tp.scrollOffset = 60;
    tp.tooltipShown = true;
    tp.holdTower = "beam";
    tp.holdY = 260;
    for (int i = 0; i < 3; ++i) frame();
    EXPECT_EQ(drawAllocs, 0u);
    golden::expectGolden(HW_GOLDEN_DIR, "phone_drawer_hold_tooltips", pixels(), W, H);
}

// The economy details open under the band and the flying-units alert.
TEST_F(PhoneGolden, FlyingAlertAndEconomyDetails) {
    SceneDoor::inputRun(enc.scene).phone.details.showEconomyDetails = true;
    SceneDoor::waves(enc.scene).alerts.flyingTimer = 4;
    for (int i = 0; i < 3; ++i) frame();
    EXPECT_EQ(drawAllocs, 0u);
    golden::expectGolden(HW_GOLDEN_DIR, "phone_flying_alert_details", pixels(), W, H);
}

// A host's lost guest: the dialog the link's state puts up, over the frame
// it holds.
TEST_F(PhoneGolden, DisconnectDialog) {
    memoryConn peer;
    peer.connected = false;
    sceneModeStates& modes = SceneDoor::modes(enc.scene);
    modes.mp.conn = &peer;
    modes.mp.isHost = true;
    ASSERT_TRUE(preparePhoneMultiplayerDialog(enc.scene, m));
    frame();
    golden::expectGolden(HW_GOLDEN_DIR, "phone_disconnect_dialog", pixels(), W, H);
    modes.mp.conn = nullptr;
}

// Three towers selected: the group panel at the phone's place, 380 wide with
// 50 px buttons and no key hint, taking taps where it is drawn.
TEST_F(PhoneGolden, GroupPanel) {
    auto& sel = SceneDoor::inputRun(enc.scene).sel;
    const auto& towers = SceneDoor::world(enc.scene).towers;
    ASSERT_GE(towers.size(), 3u);
    sel.towers.clear();
    for (size_t i = 0; i < 3; ++i) sel.towers.push_back(towers[i]);
    sel.placed = towers[0];
    sel.showingUpgradeUI = true;
    SceneDoor::world(enc.scene).currency = 60;  // one upgrade of the three
    for (int i = 0; i < 3; ++i) frame();
    EXPECT_EQ(drawAllocs, 0u);
    golden::expectGolden(HW_GOLDEN_DIR, "phone_group_panel", pixels(), W, H);

    const multiUpgradeLayout l = multiUpgradePanelLayout(m);
    EXPECT_DOUBLE_EQ(l.panelY, 404);
    // A tap on the drawn close button closes the selection.
    ASSERT_TRUE(handleMultiUpgradeClick(enc.scene, m, l.closeX + 18, l.closeY + 18));
    EXPECT_TRUE(sel.towers.empty());
}

// The docked panel's chips, and the locked ultimate's tooltip pinned by a
// tap on its button, beside the panel.
TEST_F(PhoneGolden, DockedPanelChipsAndPinnedTooltip) {
    Tower* t = placePulse();
    ASSERT_NE(t, nullptr);
    t->TotalKills = 9;
    selectTower(enc.scene, t);
    SceneDoor::presentation(enc.scene).uiAnim.upgradePanelSlide = 1;
    const auto ult = phoneUpgradeActionRect(enc.scene, m, t, phoneUpgradeActionKind::ultimate);
    ASSERT_TRUE(ult.has_value());
    ASSERT_TRUE(hud.handleTowerInfoTooltipTap(enc.scene, t, ult->X + 10, ult->Y + 10));
    EXPECT_TRUE(hud.towerInfoTip.sticky);
    for (int i = 0; i < 3; ++i) frame();
    EXPECT_EQ(drawAllocs, 0u);
    EXPECT_EQ(hud.towerInfoTip.kind, towerInfoUltLocked);  // the frame keeps a pinned tooltip
    golden::expectGolden(HW_GOLDEN_DIR, "phone_docked_chips_tooltip", pixels(), W, H);
}

// A flying alert with a newcomer's alert stacked under it, and the threat
// roster's details opened by a tap.
TEST_F(PhoneGolden, ThreatDetailsAndSupportAlerts) {
    auto& alerts = SceneDoor::waves(enc.scene).alerts;
    alerts.flyingTimer = 4;
    alerts.enemyTimers.clear();
    alerts.enemyTimers.emplace_back("carrier", 5);
    auto& icons = SceneDoor::world(enc.scene).enemySide.roster.activeThreatIcons;
    for (std::string_view id : {"carrier", "mender"}) {
        const data::EnemyDef* def = data::GetEnemy(id);
        const data::EnemyIntroDef* intro = data::GetEnemyIntro(id);
        ASSERT_TRUE(def != nullptr && intro != nullptr);
        icons.push_back({def->ID, def->Shape, def->Color, def->GlowColor, intro->RosterLabel, 0});
    }
    for (int i = 0; i < 3; ++i) frame();
    EXPECT_EQ(drawAllocs, 0u);
    golden::expectGolden(HW_GOLDEN_DIR, "phone_support_alerts", pixels(), W, H);

    alerts.flyingTimer = 0;
    alerts.enemyTimers.clear();
    SceneDoor::inputRun(enc.scene).phone.details.showThreatDetails = true;
    for (int i = 0; i < 3; ++i) frame();
    EXPECT_EQ(drawAllocs, 0u);
    golden::expectGolden(HW_GOLDEN_DIR, "phone_threat_details", pixels(), W, H);
    icons.clear();
}

// The wave preview opened from the wave zone, the queue pips under the wave
// text, a gauntlet's name under the credits and the band's frame rate.
TEST_F(PhoneGolden, WavePreviewPipsGauntletAndFPS) {
    static int64_t ticks = 0;
    ticks = 0;
    hud.phone.now = [] {
        return std::chrono::steady_clock::time_point(std::chrono::milliseconds(25 * ++ticks));  // 40 frames a second
    };
    in.showFPS = true;
    auto& modes = SceneDoor::modes(enc.scene);
    SceneDoor::inputRun(enc.scene).phone.details.showWavePreview = true;
    data::GauntletDef g;
    g.Name = "IRON CIRCUIT";
    g.Levels = {1, 2, 3, 4, 5};
    modes.gauntletDef = g;
    modes.gauntletLevelIndex = 2;
    auto& mode = SceneDoor::world(enc.scene).gameMode;
    const auto saved = mode;
    mode = ModeGauntlet;
    for (int i = 0; i < 3; ++i) frame();
    EXPECT_EQ(drawAllocs, 0u);
    EXPECT_DOUBLE_EQ(hud.phone.smoothedFPS, 40);
    golden::expectGolden(HW_GOLDEN_DIR, "phone_wave_preview_gauntlet_fps", pixels(), W, H);
    mode = saved;
    modes.gauntletDef.reset();
}

// A drawer card cut by the band's bottom edge is drawn whole into the band's
// clip: its icon shows above the edge, and nothing of it below.
TEST_F(PhoneGolden, ACardCutByTheBandShowsItsIconInsideTheClip) {
    SceneDoor::inputRun(enc.scene).sel.cachedUnlocked = {"pulse", "beam", "rapid", "splash", "missile", "tesla", "tempo", "nexus"};
    SceneDoor::inputRun(enc.scene).sel.tower.clear();
    PhoneTowerPanel& tp = SceneDoor::inputRun(enc.scene).phone.towerPanel;
    const phoneControlRect clip = tp.layout.clip;
    // A card below the clip, scrolled up until the edge cuts it a little
    // below its middle.
    int64_t cut = -1;
    for (int64_t i = 0; i < 8 && cut < 0; ++i)
        if (const auto r = phoneTowerCard(tp, i); r.Y + r.H * 0.65 >= clip.Bottom()) cut = i;
    ASSERT_GE(cut, 0);
    const phoneControlRect at0 = phoneTowerCard(tp, cut);
    tp.scrollOffset = at0.Y + at0.H * 0.65 - clip.Bottom();
    ASSERT_GE(tp.scrollOffset, 0);
    const phoneControlRect card = phoneTowerCard(tp, cut);
    ASSERT_GT(card.Bottom(), clip.Bottom());
    ASSERT_LT(card.Y + card.H / 2, clip.Bottom());
    frame();
    const auto px = pixels();
    const auto c = data::GetTower(SceneDoor::inputRun(enc.scene).sel.cachedUnlocked[size_t(cut)])->Color;
    int icon = 0;
    for (int y = int(card.Y + 6); y < int(clip.Bottom()) - 8; ++y)
        for (int x = int(card.X + 6); x < int(card.Right()) - 6; ++x) {
            const std::uint8_t* p = &px[(size_t(y) * W + size_t(x)) * 4];
            if (std::abs(p[0] - int(c.R)) + std::abs(p[1] - int(c.G)) + std::abs(p[2] - int(c.B)) < 120 && p[0] + p[1] + p[2] > 300) ++icon;
        }
    EXPECT_GT(icon, 20) << "the cut card shows no icon";
}

// ARIA's hint panel comes from the installed drawer, between the threat
// roster and the boss bar; without one the frame goes on without it.
TEST_F(PhoneGolden, HintPanelFromTheInstalledDrawer) {
    struct recorder final : ariaHintPanel {
        int calls = 0;
        double screenW = 0;
        void DrawARIAHintPanel(drovik::Image*, const sceneView&, const hudMetrics& mm) override {
            ++calls, screenW = mm.screenW;
        }
        void DrawARIATooltip(drovik::Image*, const ARIAAbility&, double, double, double, double, double) override {}
    } r;
    frame();
    hud.hintPanel = &r;
    frame();
    EXPECT_EQ(r.calls, 1);
    EXPECT_DOUBLE_EQ(r.screenW, 1280);
}

// A fan button aimed by touch shows pressed, and with the aim's preview on
// its ability gets ARIA's tooltip at the button.
TEST_F(PhoneGolden, TheFansTouchAimPressesItsButtonWithTheTooltip) {
    struct recorder final : ariaHintPanel {
        std::vector<std::array<double, 3>> tips;
        void DrawARIAHintPanel(drovik::Image*, const sceneView&, const hudMetrics&) override {}
        void DrawARIATooltip(drovik::Image*, const ARIAAbility& a, double x, double y, double s, double,
                             double) override {
            tips.push_back({x, y, s});
            EXPECT_EQ(a.Type, data::ARIAAbilityType::Fortissimo);
        }
    } r;
    hud.hintPanel = &r;
    ariaState& a = SceneDoor::ariaRun(enc.scene).aria;
    a.abilities[0].Type = data::ARIAAbilityType::Fermata;
    a.abilities[2].Type = data::ARIAAbilityType::Fortissimo;
    const data::StarUpgradeDef def{};
    a.abilities[2].Def = &def;
    SceneDoor::inputRun(enc.scene).phone.actionBar.ariaFanOpen = true;
    frame();
    const auto idle = pixels();
    a.touchActive = a.touchPhoneFan = true, a.touchSlot = 2;
    frame();
    const auto pressed = pixels();
    EXPECT_TRUE(r.tips.empty()) << "no tooltip without the preview";
    const phoneActionBarButtons l = phoneActionBarLayout(m, false);
    const bool two = ariaFanUse2Col(m, 2, l.aria.Y);
    const geom::Vec2 p = ariaFanBtnPos(m, 1, two, l.aria.X + l.aria.W / 2, l.aria.Y);
    const double side = phoneFanButtonSize(m);
    int changed = 0;
    for (int y = int(p.Y); y < int(p.Y + side); ++y)
        for (int x = int(p.X); x < int(p.X + side); ++x)
            for (int k = 0; k < 3; ++k) changed += idle[(size_t(y) * W + size_t(x)) * 4 + k] != pressed[(size_t(y) * W + size_t(x)) * 4 + k];
    EXPECT_GT(changed, 0) << "the aimed slot's button does not show pressed";
    a.touchPreview = true;
    frame();
    ASSERT_EQ(r.tips.size(), 1u);
    EXPECT_EQ(r.tips[0], (std::array{p.X, p.Y, side}));
    a.touchActive = a.touchPhoneFan = a.touchPreview = false, a.touchSlot = -1;
    a.abilities[2].Def = nullptr;
    hud.hintPanel = nullptr;
}

// A cooling fan button's veil shades what its face shows, the icon or (for
// an ability without a picture, as the Reprise's type has none in the fan)
// the key letter: both are queued readable marks, drawn before the veil.
TEST_F(PhoneGolden, TheFansCooldownVeilShadesTheButtonsIconOrKeyLetter) {
    struct Case {
        const char* name;
        data::ARIAAbilityType type;
    };
    const Case cases[] = {
        {"the ability's icon", data::ARIAAbilityType::Fermata},
        {"the key letter Q", data::ARIAAbilityType::Reprise},
    };
    ariaState& a = SceneDoor::ariaRun(enc.scene).aria;
    SceneDoor::inputRun(enc.scene).phone.actionBar.ariaFanOpen = true;
    data::StarUpgradeDef def{};
    const phoneActionBarButtons l = phoneActionBarLayout(m, false);
    const double side = phoneFanButtonSize(m);
    const geom::Vec2 p = ariaFanBtnPos(m, 0, ariaFanUse2Col(m, 1, l.aria.Y), l.aria.X + l.aria.W / 2, l.aria.Y);
    // The brightest channel over the button's middle, where the mark lies.
    auto brightest = [&] {
        const auto px = pixels();
        int b = 0;
        for (int y = int(p.Y + side / 4); y < int(p.Y + 3 * side / 4); ++y)
            for (int x = int(p.X + side / 4); x < int(p.X + 3 * side / 4); ++x)
                for (int k = 0; k < 3; ++k) b = std::max(b, int(px[(size_t(y) * W + size_t(x)) * 4 + k]));
        return b;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        a.abilities[0].Type = c.type;
        a.abilities[0].Def = &def;
        a.abilities[0].Cooldown = 10;
        def.Cooldown = 0;  // no full cooldown: cooling, greyed, no veil
        frame();
        const int bare = brightest();
        def.Cooldown = 10;  // the whole cooldown left: the veil over the whole face
        frame();
        const int veiled = brightest();
        EXPECT_GT(bare, 40) << "no mark on the button";
        EXPECT_GT(veiled, 0);
        // Black at 180 leaves 75 of 255 of what lies under it.
        EXPECT_LE(veiled, bare * 4 / 10) << "the mark stays lit above the veil";
    }
    a.abilities[0] = {};
}

}  // namespace
}  // namespace hw::gameplay::hud
