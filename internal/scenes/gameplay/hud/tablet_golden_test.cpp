#include <gtest/gtest.h>

#include "internal/game/layout.hpp"
#include "internal/scenes/gameplay/hud/golden_test.hpp"
#include "internal/scenes/gameplay/hud/hud.hpp"
#include "internal/scenes/gameplay/input/phone_upgrade.hpp"
#include "internal/scenes/gameplay/input/selection.hpp"
#include "internal/scenes/gameplay/input/tablet_footer.hpp"

// The tablet class's footer strip with its four touch controls, over level 1.

namespace hw::gameplay::hud {
namespace {

class TabletGolden : public golden::levelOneFrame {
public:
    void SetUp() override {
        levelOneFrame::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        hud.prepareEncounter();
        saved = game::Layout().screenClass;
        game::Layout().screenClass = game::ScreenClassTablet;
    }
    void TearDown() override { game::Layout().screenClass = saved; }
    void frame(const hudInputs& in) {
        drawFrame([&] {
            hud.refreshWavePreviewEntries(enc.scene);
            hud.drawUI(scene.get(), enc.scene, in);
        });
    }
    gameplayHUD hud;
    game::ScreenClass saved{};
};

// AUTO on and a finger resting on PAUSE; the AUTO toggle's rectangle is
// the one the footer laid out.
TEST_F(TabletGolden, FooterControls) {
    SceneDoor::waves(enc.scene).waveMgr.AutoSend = true;
    const tabletFooterControls c = tabletFooterControlsRects(currentHUDMetrics());
    ASSERT_TRUE(c.ok);
    auto& phone = SceneDoor::inputRun(enc.scene).phone;
    phone.touchPoints[0] = {c.playPause.X + 10, c.playPause.Y + 10};
    phone.touchPointCount = 1;
    frame(hudInputs{});
    EXPECT_EQ(hud.autoSendBtn.X, c.autoToggle.X);
    EXPECT_EQ(hud.autoSendBtn.W, c.autoToggle.W);
    expectFrameGolden("tablet_footer_controls");
}

// The tablet draws the desktop's single-tower panel, and its chips and
// locked ultimate button are hit there: the undrawn docked panel's are not.
TEST_F(TabletGolden, TheDrawnPanelsChipsAndLockedUltimate) {
    World& w = SceneDoor::world(enc.scene);
    Tower* t = w.towers.front();
    selectTower(enc.scene, t);
    t->CorruptionEffect = corruptionEffect::targetingGlitch;
    t->UltUnlocked = false;
    const hudMetrics m = currentHUDMetrics();
    const auto panel = hud.upgradePanelPlace(enc.scene, *t);
    int chips = 0, ults = 0;
    for (double y = panel.y; y < panel.y + panel.h; y += 2) {
        const double x = panel.x + panel.w / 2;
        const auto want = hud.desktopTowerInfoTargetUnderPoint(enc.scene, *t, x, y);
        EXPECT_EQ(hud.towerInfoTargetUnderPoint(enc.scene, t, x, y).kind, want.kind) << y;
        chips += want.kind == towerInfoCorruption;
        ults += want.kind == towerInfoUltLocked;
    }
    EXPECT_GT(chips, 0);
    EXPECT_GT(ults, 0);
    const phoneUpgradePanelLayout l = phoneUpgradeLayout(enc.scene, t, phoneUpgradePanelRect(m));
    const phoneControlRect& c = l.content;
    EXPECT_EQ(hud.towerInfoTargetUnderPoint(enc.scene, t, c.X + 10, c.Y + 24 + 20).kind, towerInfoNone);
    const auto ult = phoneUpgradeActionRect(enc.scene, m, t, phoneUpgradeActionKind::ultimate);
    ASSERT_TRUE(ult);
    EXPECT_EQ(hud.towerInfoTargetUnderPoint(enc.scene, t, ult->X + 1, ult->Y + 1).kind, towerInfoNone);
}

}  // namespace
}  // namespace hw::gameplay::hud
