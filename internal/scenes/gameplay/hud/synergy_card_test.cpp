#include <gtest/gtest.h>

#include <vector>

#include "internal/data/synergies.hpp"
#include "internal/scenes/gameplay/hud/golden_test.hpp"
#include "internal/scenes/gameplay/hud/scales_test.hpp"
#include "internal/scenes/gameplay/hud/synergy_card.hpp"

// The synergy discovery card over a running level-1 frame, drawn on Mesa and
// compared with its golden picture; HW_UPDATE_GOLDEN=1 rewrites it.

namespace hw::gameplay::hud {
namespace {

class SynergyCardGolden : public golden::levelOneFrame {
protected:
    // Two towers of the synergy side by side, and the card as the tick
    // leaves it once the player is asked to go on.
    void announce(const char* synergy, const char* first, const char* second) {
        Tower* a = placeTowerCore(enc.scene, data::GetTower(first), 0, 800, 640);
        Tower* b = placeTowerCore(enc.scene, data::GetTower(second), 0, 880, 640);
        ASSERT_TRUE(a != nullptr && b != nullptr);
        synergyBadgeState& badge = SceneDoor::world(enc.scene).towerSide.synergy.badge;
        badge.active = true;
        badge.synergy = data::GetSynergyByID(synergy);
        badge.towers.assign({a, b});
        badge.timer = 0.8;
    }
    void TearDown() override {
        if (IsSkipped()) return;
        synergyBadgeState& badge = SceneDoor::world(enc.scene).towerSide.synergy.badge;
        badge.active = false;
        badge.towers.clear();
        golden::levelOneFrame::TearDown();
    }
    void frame() { drawFrame([&] { card.draw(scene.get(), enc.scene, {}); }); }
    // A frame to settle, then one under the player's layout check in a window
    // of the given scale; every finding fails the test but the prompt's
    // pulse, which takes it down to nothing at its low.
    void checkedFrame(ui::LayoutCheck& check, double window) {
        const testing::scopedLayoutCheck checking{check};
        frame();
        check.BeginFrame(W, H, 1, window);
        frame();
        check.EndFrame();
        for (const ui::LayoutFinding& f : check.Report())
            if (f.What != ui::LayoutFinding::Contrast || f.Text != "CONTINUE")
                ADD_FAILURE() << ui::LayoutFindingKindName(f.What) << " \"" << f.Text << "\" " << f.TextBox.Y
                              << " against \"" << f.Other << "\" " << f.OtherBox.Y << ", window " << window;
    }

    synergyDiscoveryCard card;
};

TEST_F(SynergyCardGolden, KillzoneCardWaitsForThePlayer) {
    announce("killzone", "rapid", "slowing");
    if (HasFatalFailure()) return;
    frame();
    frame();
    EXPECT_EQ(overAllocs, 0u) << "after the first frame the card allocates nothing";
    expectFrameGolden("synergy_card");
}

// An upgrade's card is titled with the synergy's name followed by "+".
TEST_F(SynergyCardGolden, APlusDiscoveryReadsTheNameWithAPlus) {
    announce("killzone", "rapid", "slowing");
    if (HasFatalFailure()) return;
    SceneDoor::world(enc.scene).towerSide.synergy.badge.plus = true;
    const std::string name = data::GetSynergyByID("killzone")->Name;
    ui::LayoutCheck check{ui::LayoutCheck::Player};
    checkedFrame(check, 1);
    bool titled = false;
    for (const auto& t : check.Texts()) {
        titled = titled || t.text == name + "+";
        EXPECT_NE(t.text, name);
    }
    EXPECT_TRUE(titled);
}

// In a 1280 by 720 window the effect lines' text grows to stay readable and
// Barrage Protocol's first line wraps: the lines below it and the card's
// bottom move down by the extra line, so no line runs into the next.
TEST_F(SynergyCardGolden, AWrappedEffectLinePushesTheNextDownInASmallWindow) {
    static constexpr double window = 2.0 / 3;
    const testing::scopedWindowScale windowed{window};
    announce("barrage_protocol", "pulse", "missile");
    if (HasFatalFailure()) return;
    ui::LayoutCheck check{ui::LayoutCheck::Player};
    checkedFrame(check, window);
    expectFrameGolden("synergy_card_small");
}

// At 150 % the effect lines keep the gap between them they have at 100 %,
// in the reference window and in a 1280 by 720 one: each line lies wholly
// below the one before it, the plus line too, and the prompt below them all.
TEST_F(SynergyCardGolden, AtUIScale150TheEffectLinesKeepApart) {
    announce("barrage_protocol", "pulse", "missile");
    if (HasFatalFailure()) return;
    for (const double window : {1.0, 2.0 / 3}) {
        const testing::scopedWindowScale windowed{window};
        const testing::scopedUIScale scaled{150};
        ui::LayoutCheck check{ui::LayoutCheck::Player};
        checkedFrame(check, window);
        // The effect lines' boxes top to bottom, from the first under the tower row.
        std::vector<ui::LayoutRect> rows;
        for (const auto& r : check.Texts())
            if (r.text.starts_with("Pulse Emitter:") || r.text.starts_with("mini-missile") ||
                r.text.starts_with("Missile Launcher:") || r.text.starts_with("[+]"))
                rows.push_back(r.box);
        ASSERT_GE(rows.size(), 3u) << window;
        for (size_t i = 1; i < rows.size(); ++i)
            EXPECT_GE(rows[i].Y, rows[i - 1].Y + rows[i - 1].H) << "line " << i << " runs into the one above, window " << window;
    }
}

// At 150 % "CONTINUE" keeps at least the margin to the card's foot that it
// has at 100 %, in the reference window and in a 1280 by 720 one.
TEST_F(SynergyCardGolden, AtUIScale150ThePromptKeepsItsMarginToTheFoot) {
    announce("barrage_protocol", "pulse", "missile");
    if (HasFatalFailure()) return;
    for (const double window : {1.0, 2.0 / 3}) {
        const testing::scopedWindowScale windowed{window};
        double at100 = 0;
        for (const int percent : {100, 150}) {
            const testing::scopedUIScale scaled{percent};
            ui::LayoutCheck check{ui::LayoutCheck::Player};
            checkedFrame(check, window);
            const ui::LayoutCheck::textRecord* prompt = nullptr;
            for (const auto& r : check.Texts())
                if (r.text == "CONTINUE") prompt = &r;
            ASSERT_NE(prompt, nullptr) << window;
            const double margin = prompt->container.Y + prompt->container.H - (prompt->box.Y + prompt->box.H);
            if (percent == 100) at100 = margin;
            else EXPECT_GE(margin, at100) << "window " << window;
            EXPECT_GT(margin, 0) << percent << " %, window " << window;
        }
    }
}

}  // namespace
}  // namespace hw::gameplay::hud
