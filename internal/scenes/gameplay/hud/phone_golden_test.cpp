#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "fork/drovik/internal/gltest/gltest.hpp"
#include "internal/core/testing/alloc_counter.hpp"
#include "internal/data/escalation.hpp"
#include "internal/data/towers.hpp"
#include "internal/render/shapes/shape_cache.hpp"
#include "internal/render/testing/crisp_frame.hpp"
#include "internal/scenes/gameplay/headless.hpp"
#include "internal/scenes/gameplay/hud/golden_test.hpp"
#include "internal/scenes/gameplay/hud/phone_draw.hpp"
#include "internal/scenes/gameplay/input/commands.hpp"
#include "internal/scenes/gameplay/input/phone_controls.hpp"
#include "internal/scenes/gameplay/input/phone_layout.hpp"
#include "internal/scenes/gameplay/input/selection.hpp"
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
        refreshPhoneControlLayout(enc.scene, in.metrics);
    }
    void frame() {
        ASSERT_TRUE(drovik::testgl::frame([&] {
            rendertesting::composeCrispFrame(scene.get(), layer.get(), finalImg.get(), {0x0505, 0x0808, 0x1010, 0xffff},
                                             [&] {
                                                 allocs.Reset();
                                                 drawer.drawPhoneUI(scene.get(), enc.scene, in);
                                                 drawAllocs = allocs.Count();
                                             });
        }));
    }
    std::vector<std::uint8_t> pixels() {
        auto px = drovik::testgl::pixels(finalImg.get());
        for (size_t i = 3; i < px.size(); i += 4) px[i] = 255;
        return px;
    }

    headlessEncounter enc;
    phoneHUDDrawer drawer;
    phoneDrawInputs in{phoneClassMetrics(), false, true};
    std::unique_ptr<drovik::Image> scene, layer, finalImg;
    hw::testing::AllocationCounter allocs;
    uint64_t drawAllocs = 0;
};

// The band with its zones and controls, UNDO after a fresh placement, the
// drawer with the pulse picked, and the action bar with the ARIA fan open.
TEST_F(PhoneGolden, BandDrawerAndFan) {
    auto& modes = SceneDoor::modes(enc.scene);
    modes.sel.tower = "pulse";
    const auto* pulse = data::GetTower("pulse");
    SceneDoor::world(enc.scene).currency = 5000;
    modes.sel.cachedUnlocked.push_back("pulse");
    // A fresh placement somewhere free, for UNDO.
    bool placed = false;
    for (auto [x, y] : {std::pair{670.0, 300.0}, {900.0, 250.0}, {1200.0, 300.0}, {520.0, 600.0}})
        if (!placed) placed = !placeTowerForPlayer(enc.scene, pulse, x, y).has_value();
    ASSERT_TRUE(placed);
    ASSERT_GT(localUndoRemaining(enc.scene), 0);
    modes.sel.cachedUnlocked = {"pulse", "beam", "rapid", "splash", "missile", "tesla", "tempo", "nexus"};
    modes.sel.tower = "pulse";
    SceneDoor::world(enc.scene).currency = 120;  // some cards unaffordable
    modes.aria.abilities[0].Type = data::ARIAAbilityType::Fermata;
    modes.aria.abilities[2].Type = data::ARIAAbilityType::Fortissimo;
    modes.phone.actionBar.ariaFanOpen = true;
    for (int i = 0; i < 3; ++i) frame();  // the caches warm on the first frames
    EXPECT_EQ(drawAllocs, 0u);
    golden::expectGolden(HW_GOLDEN_DIR, "phone_band_drawer_fan", pixels(), W, H);
}

// Grouped bars while paused: RESUME and MENU, a scrolled drawer and the
// narrow band's single wave zone.
TEST_F(PhoneGolden, GroupedPausedNarrow) {
    auto& modes = SceneDoor::modes(enc.scene);
    modes.sel.cachedUnlocked = {"pulse", "beam", "rapid", "splash", "missile", "tesla", "tempo", "nexus"};
    ASSERT_TRUE(enc.scene.pauseAndOpenMenu());
    modes.phone.towerPanel.scrollOffset = 50;
    in.groupedBars = true;
    in.metrics.panelW = 760;  // the zones do not fit: one wave zone
    frame();
    golden::expectGolden(HW_GOLDEN_DIR, "phone_grouped_paused_narrow", pixels(), W, H);
}

// A placed pulse's docked upgrade panel over the field, where its taps land.
TEST_F(PhoneGolden, UpgradePanel) {
    auto& modes = SceneDoor::modes(enc.scene);
    World& w = SceneDoor::world(enc.scene);
    const auto* pulse = data::GetTower("pulse");
    w.currency = 5000;
    modes.sel.cachedUnlocked = {"pulse"};
    bool placed = false;
    for (auto [x, y] : {std::pair{670.0, 300.0}, {900.0, 250.0}, {1200.0, 300.0}, {520.0, 600.0}})
        if (!placed) placed = !placeTowerForPlayer(enc.scene, pulse, x, y).has_value();
    ASSERT_TRUE(placed);
    Tower* t = w.towers.back();
    t->UltUnlocked = true;
    t->UltCharge = 0.4;
    selectTower(enc.scene, t);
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
    auto& modes = SceneDoor::modes(enc.scene);
    World& w = SceneDoor::world(enc.scene);
    w.currency = 5000;
    modes.sel.cachedUnlocked = {"pulse"};
    bool placed = false;
    for (auto [x, y] : {std::pair{670.0, 300.0}, {900.0, 250.0}, {1200.0, 300.0}, {520.0, 600.0}})
        if (!placed) placed = !placeTowerForPlayer(enc.scene, data::GetTower("pulse"), x, y).has_value();
    ASSERT_TRUE(placed);
    Tower* t = w.towers.back();
    t->Level = 2, t->TotalKills = 14;
    modes.longPress.active = true;
    modes.longPress.tower = t;
    modes.sel.cachedUnlocked = {"pulse", "beam", "rapid", "splash", "missile", "tesla", "tempo", "nexus"};
    modes.sel.tower = "rapid";
    w.currency = 120;
    PhoneTowerPanel& tp = modes.phone.towerPanel;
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
    auto& modes = SceneDoor::modes(enc.scene);
    modes.phone.details.showEconomyDetails = true;
    SceneDoor::waves(enc.scene).alerts.flyingTimer = 4;
    for (int i = 0; i < 3; ++i) frame();
    EXPECT_EQ(drawAllocs, 0u);
    golden::expectGolden(HW_GOLDEN_DIR, "phone_flying_alert_details", pixels(), W, H);
}

// A dropped connection's dialog, as the networked glue would report it,
// over the frame it holds.
TEST_F(PhoneGolden, DisconnectDialog) {
    struct filled final : multiplayerDialogSource {
        multiplayerDialogState DialogState() const override {
            multiplayerDialogState st;
            st.disconnected = st.peerDisconnected = true;
            return st;
        }
        void DialogChosen(std::string_view) override {}
    } src;
    enc.scene.SetMultiplayerDialogSource(&src);
    ASSERT_TRUE(preparePhoneMultiplayerDialog(enc.scene, in.metrics));
    frame();
    golden::expectGolden(HW_GOLDEN_DIR, "phone_disconnect_dialog", pixels(), W, H);
    enc.scene.SetMultiplayerDialogSource(nullptr);
}

}  // namespace
}  // namespace hw::gameplay::hud
