/*
 * Draws placement and aiming labels into blank images and checks what a layout check and a draw
 * observer recorded. The first test compares the refusal label at two UI scales and looks for a
 * dark surface drawn beneath it; the second measures the aiming hint. The check, observer and
 * scale are installed globally, so each test removes what it installed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "internal/data/data.hpp"
#include "internal/data/towers.hpp"
#include "internal/draw/primitives.hpp"
#include "internal/scenes/gameplay/parts/presentation.hpp"
#include "internal/scenes/gameplay/render/frame.hpp"
#include "internal/scenes/gameplay/render/golden_fixture.hpp"
#include "internal/scenes/gameplay/render/layers.hpp"
#include "internal/scenes/gameplay/towers/tower.hpp"
#include "internal/scenes/gameplay/world/world.hpp"
#include "internal/ui/text.hpp"
#include "internal/ui/layout_check.hpp"

// The reason a placement is refused, over the range's red disc.

namespace hw::gameplay::render {
namespace {

// The count of texts already recorded when the shape was drawn gives the order between shapes and
// texts, which are logged separately.
struct placementDrawnShape {
    shapes::DrawnShape shape;
    size_t textsBefore;
};
std::vector<placementDrawnShape> placementDrawn;
// Reads the installed layout check without testing for null, so the check must be installed before
// this observer and removed after it.
void recordPlacementShape(drovik::Image*, const shapes::DrawnShape& d) { placementDrawn.push_back({d, ui::InstalledLayoutCheck()->Texts().size()}); }

class PlacementLabel : public pictures::pictureTest {};

// In a small window, where the least readable size lifts the label at
// 100 %: it stands on a dark ground at either scale, and at 150 % it is half
// as tall again as at 100 %.
TEST_F(PlacementLabel, TheReasonStandsOnADarkGroundAndGrowsFromWhatItReadsAt) {
    // The scale source is the address of this local, so it has to be cleared before the test
    // returns.
    double k = 1280.0 / 1920;
    shapes::SetLayoutScaleSource(&k);
    data::TowerDef def;
    def.Size = 20;
    def.Color = {0, 200, 255, 255};
    World w;
    w.worldScale = 1;
    scenePresentation p;
    frameInputs in;
    battlefieldRenderer r;
    double height[2] = {};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i == 0 ? "100 %" : "150 %");
        ui::SetUIScalePercent(i == 0 ? 100 : 150);
        auto img = pictures::blankImage(1280, 720);
        frameCtx f{r, img.get(), w, p, in, gameArea{300, 70, 1600, 990}};
        ui::LayoutCheck check;
        ui::SetLayoutCheck(&check);
        check.BeginFrame(1280, 720, k);
        placementDrawn.clear();
        shapes::SetDrawObserver(recordPlacementShape);
        // Code 3 carries no tower, so no neighbour's ring or line is drawn.
        drawTowerPlacementOverlay(f, def, placementResult{3, nullptr}, 900, 500);
        shapes::SetDrawObserver(nullptr);
        check.EndFrame();
        ui::SetLayoutCheck(nullptr);
        std::optional<size_t> at;
        for (size_t t = 0; t < check.Texts().size(); ++t)
            if (check.Texts()[t].text == "PATH / CORE BLOCKED") at = t;
        ASSERT_TRUE(at.has_value());
        const ui::LayoutRect b = check.Texts()[*at].box;
        height[i] = b.H;
        bool grounded = false;
        for (const placementDrawnShape& d : placementDrawn) {
            const shapes::DrawnShape& s = d.shape;
            // A shape with a higher count came after the label and would cover it, so it cannot be
            // its ground.
            if (d.textsBefore > *at || s.Kind != shapes::DrawnKind::Surface) continue;
            // The ground must be nearly opaque, dark in every channel and enclose the whole text
            // box. The label's own (5, 10, 20) at alpha 200 passes, while the refusal's red disc
            // fails on both colour and alpha.
            if (s.Colour.A >= 180 && std::max({s.Colour.R, s.Colour.G, s.Colour.B}) < 40 && s.X <= b.X && s.Y <= b.Y &&
                s.X + s.W >= b.X + b.W && s.Y + s.H >= b.Y + b.H)
                grounded = true;
        }
        EXPECT_TRUE(grounded) << "no dark ground under the reason";
    }
    // Half a pixel is allowed for rounding in the measured heights.
    EXPECT_GE(height[1], 1.5 * height[0] - 0.5);
    ui::SetUIScalePercent(100);
    shapes::SetLayoutScaleSource(nullptr);
}

}  // namespace
}  // namespace hw::gameplay::render

namespace hw::gameplay::render {
namespace {

// An aiming sentinel's hint reads at 0.7 of the UI text's size, a line as
// tall as a small label, not a fraction of a pixel.
TEST_F(PlacementLabel, AnAimingSentinelsHintReadsAtSevenTenthsOfTheTextSize) {
    World w;
    w.worldScale = 1;
    data::Init();
    ASSERT_NE(data::GetTower("sentinel"), nullptr);
    Tower t;
    initializeTowerWithMods(&t, data::GetTower("sentinel"), data::NeutralModifier(), 900, 500, 1);
    t.Kind = towerKindOf(t.Def);
    // This flag puts the sentinel into the aiming state whose hint is looked for below.
    t.SentinelAiming = true;
    w.towers = {&t};
    scenePresentation p;
    battlefieldRenderer r;
    r.prepareEncounter(w);
    auto img = pictures::blankImage(1920, 1080);
    ui::LayoutCheck check;
    ui::SetLayoutCheck(&check);
    check.BeginFrame(1920, 1080, 1);
    frameInputs in;
    frameCtx f{r, img.get(), w, p, in, gameArea{300, 70, 1600, 990}};
    drawTowerEffectsPass(f, nullptr);
    check.EndFrame();
    ui::SetLayoutCheck(nullptr);
    std::optional<ui::LayoutRect> hint;
    for (const auto& x : check.Texts())
        if (x.text == "DRAG TO AIM") hint = x.box;
    ASSERT_TRUE(hint.has_value());
    // The bounds are loose on purpose: they tell a readable line from one collapsed to almost
    // nothing or drawn far too large.
    EXPECT_GT(hint->H, 8);
    EXPECT_LT(hint->H, 20);
    // The hint is centred on the tower, which stands at x = 900.
    EXPECT_NEAR(hint->X + hint->W / 2, 900, 1);
}

}  // namespace
}  // namespace hw::gameplay::render
