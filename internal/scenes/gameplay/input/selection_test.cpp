#include <functional>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "internal/data/data.hpp"
#include "internal/data/difficulty.hpp"
#include "internal/data/star_upgrades.hpp"
#include "internal/data/towers.hpp"
#include "internal/scenes/gameplay/commands/submit.hpp"
#include "internal/scenes/gameplay/headless.hpp"
#include "internal/scenes/gameplay/scene.hpp"
#include "internal/scenes/gameplay/parts/aria_state.hpp"
#include "internal/scenes/gameplay/input/control_layout.hpp"
#include "internal/scenes/gameplay/input/dispatch.hpp"
#include "internal/scenes/gameplay/input/haptics.hpp"
#include "internal/scenes/gameplay/input/phone_fingers_test.hpp"
#include "internal/scenes/gameplay/input/selection.hpp"
#include "internal/scenes/gameplay/towers/tower.hpp"
#include "internal/scenes/gameplay/towers/tower_commands.hpp"

namespace hw::gameplay {
namespace {

using list = std::vector<std::string>;

layoutMetrics desktop() { return {}; }
layoutMetrics tablet() {
    layoutMetrics m;
    m.screenClass = 1;
    m.screenW = 1366, m.screenH = 1024;
    m.insetLeft = 20, m.insetTop = 24, m.insetBottom = 20;
    m.minTouchTarget = 48;
    return m;
}
layoutMetrics phone() {
    layoutMetrics m;
    m.screenClass = 2;
    m.screenW = 1280, m.screenH = 720;
    m.insetBottom = 34;
    return m;
}

// The HUD as input sees it: a fixed upgrade panel and one pickable enemy.
struct fakeControls final : presentationControls {
    upgradePanelGeometry panel{500, 500, 320, 400, 41.6, 21.6, 0};
    const Enemy* enemy = nullptr;
    int waveClicks = 0;
    bool WaveButtonClick(inputRoom, double x, double y) override {
        if (x < 10 && y < 10) return ++waveClicks, true;
        return false;
    }
    bool SpeedControlsClick(inputRoom, double, double) override { return false; }
    phoneControlRect AutoSendButton() override { return {1800, 0, 60, 40}; }
    upgradePanelGeometry UpgradePanel(const sceneView&, const Tower&) override { return panel; }
    targetingModalPlace modal;
    targetingModalPlace TargetingModal(const sceneView&, const Tower&) override { return modal; }
    const Enemy* SelectableEnemyAt(const sceneView&, double, double) override { return enemy; }
    struct pulses final : hapticFeedback {
        std::vector<int64_t> kinds;
        void Haptic(int64_t kind) override { kinds.push_back(kind); }
    } haptics;
    hapticFeedback* Haptics() override { return &haptics; }
};

struct Selection : ::testing::Test {
    headlessEncounter enc;
    Scene& s = enc.scene;
    World& w = SceneDoor::world(enc.scene);
    selectionState& sel = SceneDoor::inputRun(enc.scene).sel;
    fakeControls controls;

    void SetUp() override {
        enc.saves.selectedHero = "hero_overture";
        enc.enterCampaign(4, 7, int64_t(data::DifficultyTier::Normal), 1);
        s.SetPresentationControls(&controls);
        w.currency = 100000;
    }
    // A tower with one mode and no targeting row, so the panel's rows are upgrade, ultimate, sell.
    Tower* put(std::string_view id, double x, double y) {
        Tower* t = placeTowerCore(s, data::GetTower(id), 0, x, y);
        EXPECT_NE(t, nullptr);
        if (t != nullptr) t->AvailableModeCount = std::min<int64_t>(t->AvailableModeCount, 1), t->ManualTargetUnlock = false;
        return t;
    }
    inputSnapshot click(double x, double y, layoutMetrics m = desktop()) {
        inputSnapshot in;
        in.primaryPress = in.leftRelease = true;
        in.x = x, in.y = y;
        in.layout = m;
        return in;
    }
    inputSnapshot key(gameAction a) {
        inputSnapshot in;
        in.actions[size_t(a)] = true;
        return in;
    }
    std::vector<Tower*> selected() const {
        std::vector<Tower*> out;
        for (const towerRef& r : sel.towers) out.push_back(r.get());
        return out;
    }
    // The rows of the fixed panel: upgrade, then ultimate for a one-mode untargetable tower, then sell.
    double upgradeRowY() const { return controls.panel.y + 20 + 3 * controls.panel.lineH + 5; }
    double ultimateRowY() const { return upgradeRowY() + controls.panel.buttonH + 6; }
    double sellRowY() const { return ultimateRowY() + controls.panel.buttonH + 10 + 16 + 10; }
};

TEST_F(Selection, ClicksSelectRectanglesAndTypes) {
    Tower* a = put("pulse", 700, 600);
    Tower* b = put("pulse", 800, 600);
    Tower* c = put("beam", 900, 700);
    dispatchPlayerInput(s, click(702, 601));
    EXPECT_EQ(selected(), (std::vector<Tower*>{a}));
    EXPECT_EQ(sel.placed.get(), a);
    EXPECT_TRUE(sel.showingUpgradeUI);

    // A click on empty ground with the panel showing closes it and places nothing.
    dispatchPlayerInput(s, click(1300, 300));
    EXPECT_TRUE(sel.towers.empty());
    EXPECT_EQ(w.towers.size(), 3u);

    struct rectCase {
        const char* what;
        double x1, y1, x2, y2;
        std::vector<Tower*> want;
    };
    const rectCase cases[] = {
        {"top-left to bottom-right", 650, 550, 850, 650, {a, b}},
        {"bottom-right to top-left", 850, 650, 650, 550, {a, b}},
        {"edge counts", 800, 600, 900, 700, {b, c}},
        {"one tower is the single selection", 890, 690, 910, 710, {c}},
        {"nothing", 1000, 100, 1010, 110, {}},
    };
    for (const rectCase& r : cases) {
        SCOPED_TRACE(r.what);
        inputSnapshot press = click(r.x1, r.y1);
        press.leftRelease = false;
        dispatchPlayerInput(s, press);
        inputSnapshot release;
        release.leftRelease = true;
        release.x = r.x2, release.y = r.y2;
        dispatchPlayerInput(s, release);
        EXPECT_EQ(selected(), r.want);
        EXPECT_EQ(sel.placed.get(), r.want.size() == 1 ? r.want.front() : nullptr);
        EXPECT_EQ(sel.showingUpgradeUI, !r.want.empty());
    }

    selectTower(s, b);
    inputSnapshot same = key(gameAction::selectSame);
    dispatchPlayerInput(s, same);
    EXPECT_EQ(selected(), (std::vector<Tower*>{a, b}));
    EXPECT_EQ(sel.placed.get(), nullptr);
}

TEST_F(Selection, SingleSellNeedsTwoClicksWithinThreeSeconds) {
    Tower* a = put("pulse", 700, 600);
    Tower* b = put("pulse", 800, 600);
    selectTower(s, a);
    ASSERT_TRUE(handleUpgradeClick(s, 600, sellRowY()));
    EXPECT_TRUE(sel.sellArmedTower.is(a));
    w.time += 3.0;  // too late: arms again
    ASSERT_TRUE(handleUpgradeClick(s, 600, sellRowY()));
    EXPECT_EQ(w.towers.size(), 2u);

    // A's arming does not carry over to B.
    selectTower(s, b);
    EXPECT_FALSE(sel.sellArmedTower);
    ASSERT_TRUE(handleUpgradeClick(s, 600, sellRowY()));
    EXPECT_TRUE(sel.sellArmedTower.is(b));
    // A click between the rows is not the panel's and disarms.
    EXPECT_FALSE(handleUpgradeClick(s, 600, ultimateRowY() + controls.panel.buttonH + 3));
    EXPECT_FALSE(sel.sellArmedTower);

    ASSERT_TRUE(handleUpgradeClick(s, 600, sellRowY()));
    const int64_t before = w.currency, refund = towerSellValue(w, b);
    w.time += 2.9;
    ASSERT_TRUE(handleUpgradeClick(s, 600, sellRowY()));
    EXPECT_EQ(w.towers.size(), 1u);
    EXPECT_EQ(w.currency, before + refund);
    EXPECT_TRUE(sel.towers.empty());

    a->Locked = true;
    selectTower(s, a);
    ASSERT_TRUE(handleUpgradeClick(s, 600, sellRowY()));
    ASSERT_TRUE(handleUpgradeClick(s, 600, sellRowY()));
    EXPECT_EQ(w.towers.size(), 1u);  // locked: never sold
}

TEST_F(Selection, UpgradeRowAndUpgradeAll) {
    Tower* a = put("pulse", 700, 600);
    Tower* b = put("pulse", 800, 600);
    selectTower(s, a);
    a->Level = 3;
    const int64_t before = w.currency;
    EXPECT_TRUE(handleUpgradeClick(s, 600, upgradeRowY()));  // consumed, nothing changes
    EXPECT_EQ(w.currency, before);
    a->Level = 0;
    EXPECT_TRUE(handleUpgradeClick(s, 600, upgradeRowY()));
    EXPECT_EQ(a->Level, 1);
    EXPECT_EQ(w.match.upgradeCount, 1);

    // Upgrade all spends what is left tower by tower.
    a->Level = 0;
    const int64_t price = towerUpgradePrice(s, a);
    ASSERT_GT(price, 0);
    w.currency = price + price / 2;
    selectTowersInRect(s, 600, 500, 900, 700);
    ASSERT_EQ(sel.towers.size(), 2u);
    EXPECT_TRUE(upgradeAllSelected(s));
    EXPECT_EQ(a->Level, 1);
    EXPECT_EQ(b->Level, 0);
    EXPECT_EQ(w.currency, price / 2);

    // The tutorial's group-upgrade step wants two affordable upgrades.
    w.gameMode = ModeTutorial;
    SceneDoor::ariaRun(s).tutorial.step = 10;
    w.currency = towerUpgradePrice(s, a) + towerUpgradePrice(s, b) - 1;
    EXPECT_FALSE(upgradeAllSelected(s));
    EXPECT_EQ(a->Level + b->Level, 1);
}

TEST_F(Selection, GroupPanelAndSellKey) {
    Tower* a = put("pulse", 700, 600);
    Tower* b = put("pulse", 800, 600);
    Tower* c = put("beam", 900, 600);
    const multiUpgradeLayout l = multiUpgradePanelLayout(desktop());
    EXPECT_EQ(l.panelX, 730);
    EXPECT_EQ(l.sellRowY, 988);
    selectTowersInRect(s, 600, 500, 1000, 700);
    ASSERT_EQ(sel.towers.size(), 3u);
    const double bx = l.buttonX + 10;
    ASSERT_TRUE(handleMultiUpgradeClick(s, desktop(), bx, l.sellRowY + 1));
    EXPECT_TRUE(sel.sellAllArmed);
    ASSERT_TRUE(handleMultiUpgradeClick(s, desktop(), bx, l.panelY + 30));  // the panel's face disarms
    EXPECT_FALSE(sel.sellAllArmed);
    EXPECT_FALSE(handleMultiUpgradeClick(s, desktop(), 10, 10));  // outside: not the panel's

    b->Locked = true;
    ASSERT_TRUE(handleMultiUpgradeClick(s, desktop(), bx, l.sellRowY + 1));
    w.time += 1;
    ASSERT_TRUE(handleMultiUpgradeClick(s, desktop(), bx, l.sellRowY + 1));
    EXPECT_EQ(w.towers, (std::vector<Tower*>{b}));  // locked stays, the rest are sold
    EXPECT_TRUE(sel.towers.empty());

    // The sell key sells at once, without the confirmation.
    Tower* d = put("pulse", 700, 600);
    b->Locked = false;
    selectTowersInRect(s, 600, 500, 1000, 700);
    dispatchPlayerInput(s, key(gameAction::sell));
    EXPECT_TRUE(w.towers.empty());
    EXPECT_TRUE(sel.towers.empty());
    (void)a, (void)c, (void)d;
}

TEST_F(Selection, RemovedTowersLeaveTheSelection) {
    Tower* a = put("pulse", 700, 600);
    Tower* b = put("pulse", 800, 600);
    Tower* c = put("beam", 900, 600);
    selectTowersInRect(s, 600, 500, 1000, 700);
    sel.sellArmedTower = b;
    // A sale made elsewhere (network, development server) inside a group.
    sellTower(s, b);
    EXPECT_EQ(selected(), (std::vector<Tower*>{a, c}));
    EXPECT_FALSE(sel.sellArmedTower);
    const int64_t after = w.currency;
    sellTower(s, b);  // gone: never refunded twice
    EXPECT_EQ(w.currency, after);
    sellTower(s, a);
    EXPECT_EQ(selected(), (std::vector<Tower*>{c}));
    EXPECT_FALSE(sel.placed);  // a sale drops the single selection, whichever tower went
    sellTower(s, c);
    EXPECT_TRUE(sel.towers.empty());
    EXPECT_FALSE(sel.showingUpgradeUI);
}

// A sale elsewhere closes the single selection's panel too.
TEST_F(Selection, ASaleDropsTheSingleSelection) {
    Tower* a = put("pulse", 700, 600);
    Tower* b = put("pulse", 800, 600);
    selectTower(s, a);
    ASSERT_TRUE(sel.showingUpgradeUI);
    sellTower(s, b);
    EXPECT_FALSE(sel.placed);
    EXPECT_FALSE(sel.showingUpgradeUI);
}

TEST_F(Selection, LockAndModeKeysActOnTheSelection) {
    Tower* a = put("pulse", 700, 600);
    Tower* b = put("pulse", 800, 600);
    const TowerMode modes[] = {0, ModeSpray};
    setAvailableModes(*a, modes);
    setAvailableModes(*b, modes);
    inputSnapshot lock;
    lock.lockKey = true;
    selectTowersInRect(s, 600, 500, 900, 700);
    dispatchPlayerInput(s, lock);  // a group: L does nothing
    EXPECT_FALSE(a->Locked || b->Locked);
    dispatchPlayerInput(s, key(gameAction::cycleMode));
    EXPECT_TRUE(a->Reconfiguring && b->Reconfiguring);
    selectTower(s, a);
    dispatchPlayerInput(s, lock);
    EXPECT_TRUE(a->Locked);
    dispatchPlayerInput(s, lock);
    EXPECT_FALSE(a->Locked);
}

// Tab opens the run telemetry from the dispatcher, after a compact bark's
// claim on the tick: the tick whose click the bark took opens nothing.
TEST_F(Selection, TabOpensTheTelemetryAfterTheBarksClaim) {
    ariaState& aria = SceneDoor::ariaRun(s).aria;
    inputSnapshot tab;
    tab.statsKey = true;
    aria.compactInputUsed = true;
    dispatchPlayerInput(s, tab);
    EXPECT_FALSE(SceneDoor::presentation(s).pauseMenuOpen);
    EXPECT_FALSE(aria.compactInputUsed);
    dispatchPlayerInput(s, tab);
    EXPECT_TRUE(SceneDoor::presentation(s).pauseMenuOpen);
    EXPECT_TRUE(SceneDoor::presentation(s).pause.statsDirect);
    EXPECT_EQ(s.State(), StatePaused);
}

TEST_F(Selection, SentinelAimAndSecondaryPress) {
    Tower* t = put("sentinel", 700, 600);
    Tower* u = put("pulse", 900, 600);
    selectTower(s, t);
    t->SentinelFacing = 0.25;
    t->SentinelAiming = false;
    inputSnapshot right;
    right.secondaryPress = true;
    right.x = 700, right.y = 500;
    dispatchPlayerInput(s, right);
    EXPECT_TRUE(sel.sentinelAimDragging);
    EXPECT_TRUE(t->SentinelAiming);
    EXPECT_NEAR(t->SentinelFacing, std::atan2(-100.0, 0.0), 1e-12);
    inputSnapshot release;
    release.rightRelease = true;
    release.x = 800, release.y = 600;
    dispatchPlayerInput(s, release);
    EXPECT_FALSE(sel.sentinelAimDragging);
    EXPECT_FALSE(t->SentinelAiming);
    EXPECT_NEAR(t->SentinelFacing, 0, 1e-12);

    // A cancelled aim (the pointer became unusable) gives the facing back.
    dispatchPlayerInput(s, right);
    inputSnapshot blocked = release;
    blocked.usable = false;
    dispatchPlayerInput(s, blocked);
    EXPECT_FALSE(sel.sentinelAimDragging);
    EXPECT_FALSE(t->SentinelAiming);
    EXPECT_NEAR(t->SentinelFacing, 0, 1e-12);

    // Two towers selected: the right button clears the selection.
    selectTowersInRect(s, 600, 500, 1000, 700);
    dispatchPlayerInput(s, right);
    EXPECT_FALSE(sel.sentinelAimDragging);
    EXPECT_TRUE(sel.towers.empty());
    (void)u;
}

TEST_F(Selection, ClickChainOrderOnEachLayout) {
    Tower* a = put("pulse", 700, 600);
    Enemy e;
    e.Generation = 3;
    controls.enemy = &e;
    w.enemies.push_back(&e);  // the drawing names only the World's enemies
    // The AUTO button toggles auto-send and swallows the click.
    const bool autoBefore = SceneDoor::waves(s).waveMgr.AutoSend;
    dispatchPlayerInput(s, click(1810, 10));
    EXPECT_NE(SceneDoor::waves(s).waveMgr.AutoSend, autoBefore);
    dispatchPlayerInput(s, click(5, 5));
    EXPECT_EQ(controls.waveClicks, 1);
    // An enemy under an empty click is selected; the next empty click deselects it.
    dispatchPlayerInput(s, click(1300, 300));
    EXPECT_EQ(sel.selectedEnemy.E, &e);
    controls.enemy = nullptr;
    w.enemies.pop_back();
    const size_t towers = w.towers.size();
    dispatchPlayerInput(s, click(1300, 300));
    EXPECT_EQ(sel.selectedEnemy.E, nullptr);
    EXPECT_EQ(w.towers.size(), towers);  // deselecting is the whole click
    // Inside the enemy panel a click is swallowed.
    sel.enemyInfoPanelRect[0] = 1200, sel.enemyInfoPanelRect[1] = 200;
    sel.enemyInfoPanelRect[2] = 200, sel.enemyInfoPanelRect[3] = 200;
    dispatchPlayerInput(s, click(1300, 300));
    EXPECT_FALSE(sel.isDragging);
    EXPECT_EQ(w.towers.size(), towers);

    // Build panel: on desktop and tablet a cell click picks the type; the phone has its rail instead.
    for (const layoutMetrics& m : {desktop(), tablet()}) {
        SCOPED_TRACE(m.screenClass);
        sel.tower.clear();
        const towerGridLayout g = currentTowerGridLayout(m, sel.cachedUnlocked);
        auto cell = g.cell(1, 0);
        ASSERT_TRUE(cell);
        selectTower(s, a);
        dispatchPlayerInput(s, click(cell->X + 5, cell->Y + 5, m));
        EXPECT_EQ(sel.tower, sel.cachedUnlocked[1]);
        EXPECT_TRUE(sel.towers.empty());  // choosing a type clears the selection
        dispatchPlayerInput(s, click(g.panel.X + 20, g.panel.Y + 10, m));  // header: consumed, no cell
        EXPECT_FALSE(sel.isDragging);
    }
    inputSnapshot ph = click(100, 200, phone());
    dispatchPlayerInput(s, ph);
    EXPECT_FALSE(sel.isDragging);  // resolved as a battlefield click
}

TEST_F(Selection, TargetingModalRowsKeepTheOtherChoice) {
    Tower* a = put("pulse", 700, 600);
    Tower* b = put("pulse", 800, 600);
    a->ManualTargetUnlock = b->ManualTargetUnlock = true;
    a->TargetFilter = 2;
    b->TargetingOverride = data::TargetMode::Last;
    controls.modal = {{1000, 300, 200, 444}, 3};
    selectTower(s, a);
    dispatchPlayerInput(s, key(gameAction::targetMode));
    ASSERT_TRUE(sel.targetingModal);
    EXPECT_EQ(sel.targetingTower.get(), a);
    const double firstRow = 300 + 8 + 20;
    struct Case {
        const char* what;
        layoutMetrics m;
        double x, y;
        bool consumed, open;
    };
    // Mode row 3 is STRONGEST (mode 2); class row 1 is GROUND FIRST.
    ASSERT_TRUE(handleTargetingModalClick(s, desktop(), 1100, firstRow + 3 * 28 + 1));
    EXPECT_EQ(a->TargetingOverride, data::TargetMode::Strongest);
    EXPECT_EQ(a->TargetFilter, 2);  // the class stays
    EXPECT_FALSE(sel.targetingModal);

    sel.targetingModal = true;
    selectTowersInRect(s, 600, 500, 900, 700);  // a group: every capable tower gets the class
    sel.targetingModal = true, sel.targetingTower = a;
    ASSERT_TRUE(handleTargetingModalClick(s, desktop(), 1100, firstRow + 10 * 28 + 16 + 28 + 2));
    EXPECT_EQ(a->TargetFilter, 1);
    EXPECT_EQ(b->TargetFilter, 1);
    EXPECT_EQ(b->TargetingOverride, data::TargetMode::Last);  // each keeps its mode

    const Case cases[] = {
        {"between rows: consumed, stays open", desktop(), 1100, firstRow + 24 + 2, true, true},
        {"desktop outside: the next handler's", desktop(), 900, 250, false, true},
        {"phone outside: only closes", phone(), 900, 250, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sel.targetingModal = true, sel.targetingTower = a;
        EXPECT_EQ(handleTargetingModalClick(s, c.m, c.x, c.y), c.consumed);
        EXPECT_EQ(sel.targetingModal, c.open);
    }
    controls.modal.rest.W = 0;  // less than half open: no clicks
    sel.targetingModal = true;
    EXPECT_FALSE(handleTargetingModalClick(s, desktop(), 1100, firstRow + 1));
}

TEST_F(Selection, AriaGatesAndTargeting) {
    Tower* a = put("pulse", 700, 600);
    ariaState& aria = SceneDoor::ariaRun(s).aria;
    // A compact bark that took the click: the tick's input is spent.
    aria.compactInputUsed = true;
    dispatchPlayerInput(s, click(702, 601));
    EXPECT_FALSE(aria.compactInputUsed);
    EXPECT_TRUE(sel.towers.empty());
    // An armed ability: a click never selects or places; the right button disarms and stops.
    aria.targetingSlot = 2;
    aria.abilities[2].Cooldown = 1e9;  // not ready: the click only disarms
    dispatchPlayerInput(s, click(702, 601));
    EXPECT_TRUE(sel.towers.empty());
    EXPECT_EQ(w.towers.size(), 1u);
    aria.targetingSlot = 2;
    inputSnapshot right;
    right.secondaryPress = true;
    right.actions[size_t(gameAction::startWave)] = true;
    const int64_t wave = SceneDoor::waves(s).waveMgr.WaveNumber;
    dispatchPlayerInput(s, right);
    EXPECT_EQ(aria.targetingSlot, -1);
    EXPECT_EQ(SceneDoor::waves(s).waveMgr.WaveNumber, wave);  // stopped before the wave key
    (void)a;
}

TEST_F(Selection, TabletPanelTapsPickAndDragsScroll) {
    sel.cachedUnlocked = {"hero_overture", "pulse", "beam", "rapid", "splash", "missile", "tesla", "tempo", "nexus"};
    layoutMetrics m = tablet();
    m.screenH = 500;
    const towerGridLayout g = currentTowerGridLayout(m, sel.cachedUnlocked);
    auto cell = *g.cell(2, 0);
    const double cx = cell.X + 10, cy = cell.Y + 10;
    phoneFingers in;
    struct step {
        std::vector<phoneFingers::finger> fingers;
        bool consumed;
    };
    auto run = [&](const std::vector<step>& steps) {
        for (size_t i = 0; i < steps.size(); ++i) {
            SCOPED_TRACE(i);
            in.tick(steps[i].fingers);
            EXPECT_EQ(updateTabletTowerPanelTouch(s, &in, m), steps[i].consumed);
        }
    };
    // A tap: down, held a moment, up.
    sel.tower.clear();
    run({{{{1, cx, cy, true}}, true}, {{{1, cx + 2, cy, false}}, true}, {{}, true}, {{}, false}});
    EXPECT_EQ(sel.tower, "beam");

    // A touch that moves 13 pixels scrolls instead of picking.
    sel.tower.clear();
    run({{{{2, cx, cy + 20, true}}, true}, {{{2, cx, cy + 7, false}}, true}, {{}, true}});
    EXPECT_TRUE(sel.tower.empty());
    EXPECT_EQ(sel.panelScroll, std::min(13.0, g.maxScroll()));

    // Held half a second and released in place: nothing.
    std::vector<step> hold = {{{{3, cx, cy, true}}, true}};
    for (int i = 0; i < 30; ++i) hold.push_back({{{3, cx, cy, false}}, true});
    hold.push_back({{}, true});
    sel.panelScroll = 0;
    run(hold);
    EXPECT_TRUE(sel.tower.empty());

    // A touch outside the panel, or a second finger, is not the panel's.
    run({{{{4, 900, 300, true}}, false}, {{}, false}});
    run({{{{5, cx, cy, true}, {6, 900, 300, true}}, false}, {{}, false}});
    // Other screen classes leave touches alone.
    in.tick({{7, cx, cy, true}});
    EXPECT_FALSE(updateTabletTowerPanelTouch(s, &in, desktop()));

    // While a layout change blocks touches the panel takes none, nor moves.
    SceneDoor::inputRun(s).phone.towerPanel.layoutBlockTouches = true;
    sel.tower.clear();
    sel.panelScroll = 1e6;
    run({{{{8, cx, cy, true}}, false}, {{{8, cx, cy, false}}, false}, {{}, false}});
    EXPECT_FALSE(sel.panelTouch.touchActive);
    EXPECT_TRUE(sel.tower.empty());
    EXPECT_EQ(sel.panelScroll, 1e6) << "not clamped while blocked";
    SceneDoor::inputRun(s).phone.towerPanel.layoutBlockTouches = false;
}

// A panel touch held when the pause menu opens, or while another control
// takes the tick's touches, is dropped: its release later picks nothing.
TEST_F(Selection, ASkippedPanelTouchIsDropped) {
    sel.cachedUnlocked = {"hero_overture", "pulse", "beam", "rapid"};
    phoneFingers in;
    in.layout = tablet();
    const towerGridLayout g = currentTowerGridLayout(in.layout, sel.cachedUnlocked);
    auto cell = *g.cell(2, 0);
    s.SetInput(&in);
    const std::pair<const char*, std::function<void(bool)>> cases[] = {
        {"pause menu", [&](bool on) { SceneDoor::presentation(s).pauseMenuOpen = on; }},
        {"long press", [&](bool on) { SceneDoor::inputRun(s).longPress.active = on; }},
    };
    for (const auto& [name, hold] : cases) {
        SCOPED_TRACE(name);
        sel.tower.clear();
        in.tick({{1, cell.X + 10, cell.Y + 10, true}});
        ASSERT_TRUE(s.Update());
        ASSERT_TRUE(sel.panelTouch.touchActive);
        hold(true);
        in.tick({{1, cell.X + 10, cell.Y + 10, false}});
        ASSERT_TRUE(s.Update());
        EXPECT_FALSE(sel.panelTouch.touchActive);
        hold(false);
        in.tick({});
        ASSERT_TRUE(s.Update());
        EXPECT_TRUE(sel.tower.empty()) << "the release picked";
    }
    s.SetInput(nullptr);
}

TEST(BuildGrid, TabletCellsAndScroll) {
    data::Init();
    const list ids = {"hero_overture", "pulse", "beam", "rapid", "splash", "missile", "tesla", "tempo", "nexus"};
    layoutMetrics m = tablet();
    m.screenH = 500;  // the panel scrolls
    towerGridLayout g = currentTowerGridLayout(m, ids);
    EXPECT_EQ(g.panel.X, 26);
    EXPECT_EQ(g.panel.Y, 96);
    ASSERT_GT(g.maxScroll(), 0);
    // A cell scrolled half out is hit on its visible part, but not once that part is thinner than a touch.
    auto c = g.cell(7, 0);
    ASSERT_TRUE(c);
    const double scrollTopCut = c->Y - g.clip.Y + c->H - 20;  // only the last 20 pixels show at the top
    EXPECT_EQ(g.towerAt(c->X + 5, g.clip.Y + 5, scrollTopCut).index, -1);
    const double scrollHalfCut = c->Y - g.clip.Y + c->H / 2;
    EXPECT_EQ(g.towerAt(c->X + 5, g.clip.Y + 5, scrollHalfCut).index, 7);
    m.minTouchTarget = 200;
    EXPECT_EQ(currentTowerGridLayout(m, ids).columns, 1);
    EXPECT_EQ(currentTowerGridLayout(m, {}).panel.W, 0);
}

TEST_F(Selection, WheelScrollsThePanelWithinItsContent) {
    sel.cachedUnlocked = {"hero_overture", "pulse", "beam", "rapid", "splash", "missile", "tesla", "tempo", "nexus"};
    layoutMetrics m = desktop();
    m.screenH = 500;
    const towerGridLayout g = currentTowerGridLayout(m, sel.cachedUnlocked);
    inputSnapshot wheel;
    wheel.layout = m;
    wheel.x = g.panel.X + 10, wheel.y = g.panel.Y + 10;
    wheel.wheelY = -100;
    dispatchPlayerInput(s, wheel);
    EXPECT_EQ(sel.panelScroll, g.maxScroll());
    wheel.wheelY = std::nan("");
    dispatchPlayerInput(s, wheel);
    EXPECT_EQ(sel.panelScroll, 0);  // a NaN turn counts, and clamps to the top
    wheel.wheelY = -1;
    wheel.x = 1000;  // outside the panel
    dispatchPlayerInput(s, wheel);
    EXPECT_EQ(sel.panelScroll, 0);
}

// A profile that records the targeting choices it is told.
class targetingProfile final : public neutralSaveManager, public targetingChoiceStore {
public:
    struct choice {
        std::string tower;
        int64_t mode;
        int8_t filter;
    };
    std::vector<choice> stored;
    void SetTargetingMode(std::string_view tower, int64_t mode, int8_t filter) override {
        stored.push_back({std::string(tower), mode, filter});
    }
};

TEST_F(Selection, TargetingChoiceIsRememberedPerTypeOutsideSharedModes) {
    Tower* t = put("pulse", 700, 600);
    t->ManualTargetUnlock = true;
    targetingProfile profile;
    s.SetSaveManager(&profile);
    const int64_t mode = w.gameMode;
    submitTowerTargetingChoice(s, t, 3, 2);
    ASSERT_EQ(profile.stored.size(), 1u);
    EXPECT_EQ(profile.stored[0].tower, "pulse");
    EXPECT_EQ(profile.stored[0].mode, 3);
    EXPECT_EQ(profile.stored[0].filter, 2);
    for (int64_t shared : {ModeCoop, ModeRoguelike, ModeVersus}) {
        w.gameMode = shared;
        submitTowerTargetingChoice(s, t, 4, 1);
        EXPECT_EQ(t->TargetFilter, 1) << shared;  // still applied to the tower
    }
    EXPECT_EQ(profile.stored.size(), 1u);
    w.gameMode = mode;
    s.SetSaveManager(&enc.saves);
}

TEST_F(Selection, SpeedCycleWrapsAtTheLastRequestableSpeed) {
    setenv("HALCYONWARDE_DEBUG_GAME_SPEEDS", "1", 1);
    ASSERT_EQ(s.maxAllowedGameSpeedIndex(), 9);
    ASSERT_TRUE(submitTrustedCommand(s, indexCommand(commandKind::speedSet, 4)));
    EXPECT_EQ(nextSpeedCycleIndex(s), 0);
    EXPECT_FALSE(requestGameSpeedFromLocalInput(s, 5));
    EXPECT_TRUE(requestGameSpeedFromLocalInput(s, nextSpeedCycleIndex(s)));
    EXPECT_EQ(s.GameSpeedIndex(), 0);
    EXPECT_FALSE(requestGameSpeedFromLocalInput(s, 0));  // the current one
    unsetenv("HALCYONWARDE_DEBUG_GAME_SPEEDS");
}

// The mode switch, a sale and ultimates ask for their haptic pulses; a sale of
// a tower already gone asks for none.
TEST_F(Selection, CommandsAskForHapticPulses) {
    Tower* t = put("pulse", 700, 600);
    const TowerMode modes[] = {t->ActiveMode, t->ActiveMode + 1};
    setAvailableModes(*t, modes);
    selectTower(s, t);
    dispatchPlayerInput(s, key(gameAction::cycleMode));
    t->UltReady = true;
    EXPECT_TRUE(ultimateAllSelected(s));
    sellTower(s, t);
    sellTower(s, t);
    EXPECT_EQ(controls.haptics.kinds, (std::vector<int64_t>{hapticModeCycle, hapticUltimate, hapticSell}));
}

// A recorded or scripted switch pulses as the player's does, once per start;
// a refused one does not.
TEST_F(Selection, TrustedModeSwitchesPulseOnce) {
    Tower* t = put("pulse", 700, 600);
    const TowerMode modes[] = {t->ActiveMode, t->ActiveMode + 1};
    setAvailableModes(*t, modes);
    (void)submitTrustedCommand(s, towerCommand(commandKind::cycleMode, t->ID));
    (void)submitTrustedCommand(s, towerCommand(commandKind::cycleMode, t->ID));  // still reconfiguring
    EXPECT_EQ(controls.haptics.kinds, (std::vector<int64_t>{hapticModeCycle}));
}

// The panel's slide carries over to another tower: only the update moves it.
TEST_F(Selection, AnotherTowerKeepsThePanelsSlide) {
    Tower* a = put("pulse", 700, 600);
    Tower* b = put("pulse", 800, 600);
    double& slide = SceneDoor::presentation(s).uiAnim.upgradePanelSlide;
    selectTower(s, a);
    slide = 1;
    selectTower(s, a);
    EXPECT_EQ(slide, 1);
    selectTower(s, b);
    EXPECT_EQ(slide, 1);
}

TEST_F(Selection, DesktopDeckCardArmsItsSlot) {
    ariaState& aria = SceneDoor::ariaRun(s).aria;
    aria.abilities[0] = {data::ARIAAbilityType::DaCapo, data::GetStarUpgrade("star_dc_1"), 0, 0};
    ASSERT_TRUE(aria.abilities[0].Ready());
    aria.targetingSlot = -1;
    const size_t towers = w.towers.size();
    dispatchPlayerInput(s, click(830, 1020));  // the first card of the deck
    EXPECT_EQ(aria.targetingSlot, 0);          // waiting for its point
    EXPECT_FALSE(sel.isDragging);
    EXPECT_EQ(w.towers.size(), towers);
}

}  // namespace
}  // namespace hw::gameplay
