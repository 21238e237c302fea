#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fork/drovik/internal/gltest/gltest.hpp"
#include "internal/coop/switchyard.hpp"
#include "internal/data/levels.hpp"
#include "internal/draw/shape_cache.hpp"
#include "internal/render/testing/crisp_frame.hpp"
#include "internal/render/testing/golden.hpp"
#include "internal/scenes/gameplay/coop/room.hpp"
#include "internal/scenes/gameplay/coop/switchyard_ui.hpp"
#include "internal/scenes/gameplay/headless.hpp"
#include "internal/scenes/gameplay/hud/coop_hud.hpp"
#include "internal/scenes/gameplay/hud/golden_test.hpp"
#include "internal/scenes/gameplay/hud/phone_sheet_draw.hpp"
#include "internal/scenes/gameplay/hud/switchyard_draw.hpp"
#include "internal/scenes/gameplay/net/test_conn.hpp"
#include "internal/scenes/gameplay/render/frame.hpp"
#include "internal/scenes/gameplay/scene.hpp"
#include "internal/ui/crisp.hpp"

// The Switchyard's decision panel on the Architect's and the Gunner's
// instance and during a connection recovery, and its route overlay over the
// battlefield with a pending preview, drawn on Mesa and compared with golden
// pictures; HW_UPDATE_GOLDEN=1 rewrites them.

namespace hw::gameplay::hud {
namespace {

// The strip in the desktop's game area, as deep as the view's objective line needs.
coopHUDRect yardStrip(const coopHUDViewModel& v) {
    return coopHUDLayout(300, 70, 1600, coopObjectiveLine(v.phase, v.objective));
}

class SwitchyardGolden : public golden::desktopFrameTest {
public:
    void enter(memoryConn* conn = nullptr) {
        Scene& s = enc.scene;
        enc.saves.reachedLevel = data::TotalLevels();
        if (conn != nullptr) s.SetMultiplayerConn(conn, true, 5, 0);
        s.SetMode(ModeCoop);
        s.SetLevel(4);
        s.SetDifficulty(1);
        s.SetForcedSeed(5);
        s.OnEnter();
        SceneDoor::shell(s).state = StatePlaying;
        SceneDoor::world(s).time = 2.5;
        battlefield.prepareEncounter(s.world());
    }
    coop::coopRuntime& rt() { return coopRoom(enc.scene).runtime(); }
    // A preview of the first route that is not the gate's current one.
    void previewOther() {
        const auto& w = rt().Switchyard.Wire;
        activateSwitchyardUIAction(enc.scene, "route_" + std::to_string((w.Choices[w.ActiveGate] + 1) % 3));
        ASSERT_NE(w.Preview.ID, 0u);
    }
    // The battlefield with the overlay, the co-op HUD and the routes button,
    // and the open panel over them when asked.
    void expectFrameGolden(const std::string& name, bool panel) {
        Scene& s = enc.scene;
        const layoutMetrics m;
        switchyardOverlay overlay;
        ASSERT_TRUE(switchyardOverlayOf(s, overlay));
        render::frameInputs in;
        in.switchyard = &overlay;
        const auto view = coopHUDView(s);
        ASSERT_TRUE(view.has_value());
        ASSERT_TRUE(drovik::testgl::frame([&] {
            rendertesting::composeCrispFrame(scene.get(), layer.get(), finalImg.get(), {0x0505, 0x0808, 0x1010, 0xffff},
                                             [&] {
                                                 battlefield.drawProductionFrame(scene.get(), s.world(), s.presentation(), in);
                                                 drawCoopHUD(scene.get(), *view, yardStrip(*view), 2.5);
                                                 drawSwitchyardHUD(scene.get(), switchyardHUDButton(m, yardStrip(*view)),
                                                                   switchyardButtonLabel(s), 1, 2.5);
                                                 if (panel)
                                                     drawSwitchyardDecision(scene.get(), switchyardDecisionSpec(s),
                                                                            switchyardDecisionState(s), text, m, 2.5);
                                             });
        }));
        auto px = drovik::testgl::pixels(finalImg.get());
        for (size_t i = 3; i < px.size(); i += 4) px[i] = 255;
        rendertesting::golden::expectGolden(HW_GOLDEN_DIR, name, px, W, H);
    }

    headlessEncounter enc;
    render::battlefieldRenderer battlefield;
    toolkitSheetText text;
};

// The Architect previews a route: the panel offers the other route, confirm and cancel.
TEST_F(SwitchyardGolden, ArchitectPanel) {
    enter();
    previewOther();
    expectFrameGolden("switchyard_panel_architect", true);
}

// The Gunner's instance: no route to pick, two waves forecast.
TEST_F(SwitchyardGolden, GunnerPanel) {
    enter();
    SceneDoor::modes(enc.scene).localPlayerID = 1;
    expectFrameGolden("switchyard_panel_gunner", true);
}

// The host has lost its guest: the roles give way to the recovery text.
TEST_F(SwitchyardGolden, RecoveryPanel) {
    memoryConn conn{true};
    enter(&conn);
    conn.connected = false;
    ASSERT_NE(switchyardDecisionSpec(enc.scene).rows[0].body.find("Connection recovery"), std::string::npos);
    expectFrameGolden("switchyard_panel_recovery", true);
}

// The panel closed: the chosen route in cyan, the preview in amber dashes,
// the Architect's box faint and the Gunner's bright; the button names the preview.
TEST_F(SwitchyardGolden, RouteOverlay) {
    enter();
    previewOther();
    expectFrameGolden("switchyard_route_overlay", false);
}

}  // namespace
}  // namespace hw::gameplay::hud
