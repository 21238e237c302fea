/*
 * Draws the mode overlays and the enemy intro card over a level frame and checks them against
 * golden images, recorded text boxes and single pixels. The tests write the mode or intro state
 * straight into the scene through SceneDoor, then draw through the fixture's drawFrame. The
 * fixture gives the scene a toolkit text measurer first, so that layouts computed in a test use
 * the real text widths.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "internal/data/enemies.hpp"
#include "internal/data/escalation.hpp"
#include "internal/scenes/gameplay/enemies/enemy.hpp"
#include "internal/scenes/gameplay/hud/enemy_intro_draw.hpp"
#include "internal/scenes/gameplay/hud/golden_test.hpp"
#include "internal/scenes/gameplay/hud/mode_overlays.hpp"
#include "internal/scenes/gameplay/hud/scales_test.hpp"
#include "internal/ui/vave.hpp"

namespace hw::gameplay::hud {
namespace {

// The scene holds a pointer to measure, which is a member of this class and is destroyed before
// the base class's members. TearDown therefore takes the pointer back first.
class ModeOverlays : public golden::levelOneFrame {
public:
    void SetUp() override {
        levelOneFrame::SetUp();
        enc.scene.SetTextMeasurer(&measure);
    }
    void TearDown() override { enc.scene.SetTextMeasurer(nullptr); }
    // Two frames: the second must not allocate.
    void drawTwice(const std::function<void()>& over) {
        // The first frame may allocate, for instance to fill buffers that later frames reuse; the
        // count is checked after the second.
        drawFrame(over);
        drawFrame(over);
        EXPECT_EQ(overAllocs, 0u);
    }
    toolkitTextMeasurer measure;
};

TEST_F(ModeOverlays, EscalationPickerShowsItsCardsThePurgeAndThePanel) {
    const auto& mods = data::EscalationModifiers();
    // The test uses entries 0 to 4: three as choices and two as active cards, the last of which
    // the purge card names.
    ASSERT_GE(mods.size(), 5u);
    escalationState& e = SceneDoor::modes(enc.scene).escalation;
    e.active = {&mods[3], &mods[4]};
    e.multiplier = double(mods[3].Weight + mods[4].Weight);
    e.choices = {&mods[0], &mods[1], &mods[2]};
    e.picking = e.showPurge = true;
    // 20 in from the corner of the first card with no button held, so the golden shows that card
    // hovered and the others idle.
    const modeOverlayPointer over{enc.scene.escalationCardLayout().startX + 20, enc.scene.escalationCardLayout().startY + 20};
    drawTwice([&] {
        drawEscalationHUD(scene.get(), enc.scene, currentHUDMetrics());
        drawEscalationPicker(scene.get(), enc.scene, over);
    });
    expectFrameGolden("escalation_picker");
}

// Every card's name, description lines, weight and key hint stand apart and
// inside the card, at 100 % and where 150 % grows their text; the purge
// card's lines too.
TEST_F(ModeOverlays, EscalationCardsKeepTheirLinesApartAndInsideAt150) {
    const auto& mods = data::EscalationModifiers();
    escalationState& e = SceneDoor::modes(enc.scene).escalation;
    e.active = {&mods[3]};
    e.picking = e.showPurge = true;
    for (int percent : {100, 150}) {
        const testing::scopedUIScale scaled{percent};
        // Goes through the modifiers in whole groups of three; a remainder of one or two at the
        // end is not drawn.
        for (size_t first = 0; first + 3 <= mods.size(); first += 3) {
            SCOPED_TRACE(::testing::Message() << percent << " % from " << mods[first].Name);
            e.choices = {&mods[first], &mods[first + 1], &mods[first + 2]};
            // Read after the scale and the choices are set, so the boxes checked belong to the
            // cards about to be drawn.
            const auto l = enc.scene.escalationCardLayout();
            ui::LayoutCheck check{ui::LayoutCheck::Geometry};
            const testing::scopedLayoutCheck checking{check};
            check.BeginFrame(W, H, 1);
            drawFrame([&] { drawEscalationPicker(scene.get(), enc.scene, {}); });
            check.EndFrame();
            for (int k = 0; k < 4; ++k) {
                const double x0 = l.startX + double(k) * (l.cardW + l.gap), y0 = l.startY;
                std::vector<ui::LayoutCheck::textRecord> in;
                // Collects the texts that touch the card's box, extended by 40 below it. A line
                // that slipped out through the bottom is thus still collected and fails the inside
                // check, instead of going unnoticed.
                for (const auto& t : check.Texts())
                    if (t.text != "CHOOSE MODIFIER" && t.box.X + t.box.W > x0 && t.box.X < x0 + l.cardW && t.box.Y + t.box.H > y0 && t.box.Y < y0 + l.cardH + 40)
                        in.push_back(t);
                // The purge card has exactly four texts: its heading, "Remove:", the modifier's
                // name and the key hint. Without this minimum, a card that drew nothing would pass
                // the loops below.
                ASSERT_GE(in.size(), 4u) << "card " << k;
                for (size_t i = 0; i < in.size(); ++i) {
                    const auto& a = in[i].box;
                    EXPECT_TRUE(a.X >= x0 && a.X + a.W <= x0 + l.cardW && a.Y >= y0 && a.Y + a.H <= y0 + l.cardH)
                        << "\"" << in[i].text << "\" leaves card " << k;
                    for (size_t j = i + 1; j < in.size(); ++j) {
                        const auto& b = in[j].box;
                        // The comparisons are strict, so boxes that merely share an edge do not
                        // count as meeting.
                        EXPECT_FALSE(a.X < b.X + b.W && b.X < a.X + a.W && a.Y < b.Y + b.H && b.Y < a.Y + a.H)
                            << "\"" << in[i].text << "\" meets \"" << in[j].text << "\"";
                    }
                }
            }
        }
    }
}

TEST_F(ModeOverlays, CrescendoQuestionShowsBothAnswersWhereTheInputTestsThem) {
    SceneDoor::modes(enc.scene).crescendo.choiceUI = true;
    const auto rects = enc.scene.crescendoButtonRects();
    // The widths come from the heading text the buttons draw.
    EXPECT_DOUBLE_EQ(rects[0][2], std::max(ui::MeasureVaveText("Yes (Y)", 22), ui::MeasureVaveText("I can't (N)", 22)) + 80);
    // 5 inside the second button, so the golden shows the "no" answer lit and the "yes" answer
    // idle.
    const modeOverlayPointer hovering{rects[1][0] + 5, rects[1][1] + 5};
    drawTwice([&] { drawCrescendoChoiceUI(scene.get(), enc.scene, currentHUDMetrics(), hovering); });
    expectFrameGolden("crescendo_choice");
}

TEST_F(ModeOverlays, EnemyIntroCardRingsTheEnemyThenAsksToContinue) {
    World& w = SceneDoor::world(enc.scene);
    const Enemy* target = nullptr;
    // There is no break, so the last living enemy with a definition becomes the target.
    for (const Enemy* e : w.enemies)
        if (e != nullptr && !e->Dead && e->Def != nullptr) target = e;
    ASSERT_NE(target, nullptr);
    // The card shows a kind's counter text; level 1's first kinds have none.
    const data::EnemyDef* commander = data::GetEnemy("commander");
    ASSERT_NE(commander, nullptr);
    const_cast<Enemy*>(target)->Def = commander;
    enemyIntroState& in = w.enemySide.intro;
    in.active = true;
    in.enemyID = target->Def->ID;
    in.target = const_cast<Enemy*>(target);
    // The generation ties the card to this particular enemy; the test later changes it to stand
    // for a target that is gone.
    in.targetGen = target->Generation;
    enemyIntroDrawer card;
    struct step {
        double timer;
        const char* golden;
    };
    // The two timer values fall on either side of the card's change from reading to asking to
    // continue.
    for (const step& st : {step{1, "enemy_intro_reading"}, step{3, "enemy_intro_continue"}}) {
        in.timer = st.timer;
        drawTwice([&] { card.draw(scene.get(), enc.scene, currentHUDMetrics(), {}, false); });
        expectFrameGolden(st.golden);
    }
    // A target that died leaves the card over a fully dimmed screen: the
    // clear square around it darkens.
    const size_t at = (size_t(target->Pos.Y) * W + size_t(target->Pos.X)) * 4;
    const auto brightness = [&](const std::vector<std::uint8_t>& px) { return int(px[at]) + px[at + 1] + px[at + 2]; };
    const int clear = brightness(pixels());
    in.targetGen = target->Generation + 1;
    drawFrame([&] { card.draw(scene.get(), enc.scene, currentHUDMetrics(), {}, false); });
    EXPECT_LT(brightness(pixels()), clear);

    // An enemy under the card: the leader starts at the card's nearest edge
    // (the bottom, a few pixels below), not on the enemy inside it.
    in.targetGen = target->Generation;
    // The generation matches again, so the leader is drawn once more, now for an enemy at a spot
    // the card covers.
    const_cast<Enemy*>(target)->Pos = {700, double(H) - 48};
    drawFrame([&] { card.draw(scene.get(), enc.scene, currentHUDMetrics(), {}, false); });
    const auto px = pixels();
    const auto lum = [&](int x, int y) {
        const size_t i = (size_t(y) * W + size_t(x)) * 4;
        return int(px[i]) + px[i + 1] + px[i + 2];
    };
    // Compares the sums of three channels, 0 to 765, at the enemy and 40 pixels to its left on the
    // same row. Plain card face at both gives nearly equal sums; a leader starting on the enemy
    // would set them apart.
    EXPECT_LT(std::abs(lum(700, H - 48) - lum(660, H - 48)), 40);  // the card's face at the enemy
}

}  // namespace
}  // namespace hw::gameplay::hud
