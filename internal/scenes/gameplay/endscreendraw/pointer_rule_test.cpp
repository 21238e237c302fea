#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <utility>

#include "internal/data/enemies.hpp"
#include "internal/data/escalation.hpp"
#include "internal/scenes/gameplay/endscreendraw/draw.hpp"
#include "internal/scenes/gameplay/endscreen/room.hpp"
#include "internal/scenes/gameplay/enemies/enemy.hpp"
#include "internal/scenes/gameplay/hud/enemy_intro_draw.hpp"
#include "internal/scenes/gameplay/hud/golden_test.hpp"
#include "internal/scenes/gameplay/hud/layout.hpp"
#include "internal/scenes/gameplay/hud/mode_overlays.hpp"
#include "internal/scenes/gameplay/input/dispatch.hpp"
#include "internal/scenes/gameplay/towers/tower_commands.hpp"
#include "internal/scenes/gameplay/world/enemy_side.hpp"
#include "internal/ui/pointer/claims.hpp"
#include "internal/ui/toast.hpp"

// Each kind of overlay drawn over a running level takes the press: a click
// or a wave key on it reaches nothing under it. The same press with nothing
// drawn places the tower or sends the wave.

namespace hw::gameplay::endscreen {
namespace {

class PointerRule : public hud::golden::levelOneFrame {
public:
    void SetUp() override {
        levelOneFrame::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        enc.scene.SetPointerClaims(&claims);
        World& w = SceneDoor::world(enc.scene);
        w.currency = 100000;
        SceneDoor::inputRun(enc.scene).sel.tower = "pulse";
        for (double y = 300; y < 800 && !free; y += 10)
            for (double x = 300; x < 1500 && !free; x += 10)
                if (canPlaceTowerForPlayer(w, 0, x, y)) free = std::pair{x, y};
        ASSERT_TRUE(free.has_value());
    }
    void TearDown() override { enc.scene.SetPointerClaims(nullptr); }
    // One shown frame with the overlay drawn over the level.
    void show(const std::function<void()>& overlay) {
        claims.BeginFrame();
        drawFrame(overlay);
        claims.EndFrame();
    }
    size_t towers() { return SceneDoor::world(enc.scene).towers.size(); }
    int64_t wave() { return SceneDoor::waves(enc.scene).waveMgr.WaveNumber; }
    void click(double x, double y) {
        inputSnapshot in;
        in.primaryPress = in.leftRelease = true;
        in.x = x, in.y = y;
        dispatchPlayerInput(enc.scene, in);
    }
    void startWaveKey() {
        inputSnapshot in;
        in.actions[size_t(gameAction::startWave)] = true;
        dispatchPlayerInput(enc.scene, in);
    }
    // Whether a click and the wave key on the spot acted with the overlay shown.
    std::pair<bool, bool> pressThrough(const std::function<void()>& overlay) {
        show(overlay);
        const size_t t = towers();
        const int64_t v = wave();
        click(free->first, free->second);
        startWaveKey();
        return {towers() != t, wave() != v};
    }

    ui::PointerClaims claims;
    std::optional<std::pair<double, double>> free;
    endScreenDrawer drawer;
    hud::enemyIntroDrawer card;
};

TEST_F(PointerRule, NothingDrawnLetsThePressActOnTheField) {
    EXPECT_EQ(pressThrough([] {}), std::pair(true, true));
}

// A NEW THREAT card up past its reading time, on the last live enemy.
enemyIntroState* showNewThreatCard(Scene& s) {
    World& w = SceneDoor::world(s);
    Enemy* target = nullptr;
    for (Enemy* e : w.enemies)
        if (e != nullptr && !e->Dead && e->Def != nullptr) target = e;
    if (target == nullptr) return nullptr;
    target->Def = data::GetEnemy("commander");
    enemyIntroState& in = w.enemySide.intro;
    in.active = true, in.enemyID = target->Def->ID, in.target = target, in.targetGen = target->Generation;
    in.timer = 3;
    return &in;
}

TEST_F(PointerRule, NewThreatCardTakesClicksAndKeys) {
    enemyIntroState* shown = showNewThreatCard(enc.scene);
    ASSERT_NE(shown, nullptr);
    enemyIntroState& in = *shown;
    EXPECT_EQ(pressThrough([&] { card.draw(scene.get(), enc.scene, hud::currentHUDMetrics(), {}, false); }),
              std::pair(false, false));
    EXPECT_TRUE(claims.KeysReach(&in));  // the card itself hears them

    // Over the level's end screen the card waits unseen: the end screen takes the presses.
    SceneDoor::shell(enc.scene).state = StateDefeat;
    show([&] {
        drawer.drawForScene(scene.get(), enc.scene);
        card.draw(scene.get(), enc.scene, hud::currentHUDMetrics(), {}, false);
    });
    EXPECT_TRUE(claims.KeysReach(&SceneDoor::endOfLevelRun(enc.scene).endScreen));
    EXPECT_FALSE(claims.KeysReach(&in));
}

// A mouse button just gone down.
struct clickInput final : InputView {
    bool Focused() override { return true; }
    bool ActionPressed(std::string_view) override { return false; }
    bool MouseJustPressed() override { return true; }
};

// The open pause menu lies over the card: the pointer on the card lights
// nothing up and its press reaches neither the card nor the field. Alone,
// the card answers both.
TEST_F(PointerRule, NewThreatCardUnderThePauseMenuTakesNoHoverAndNoPress) {
    enemyIntroState* in = showNewThreatCard(enc.scene);
    ASSERT_NE(in, nullptr);
    const hud::hudMetrics m = hud::currentHUDMetrics();
    const hud::modeOverlayPointer onCard{W / 2, H - 60}, away{};
    const auto drawCard = [&](const hud::modeOverlayPointer& p) { card.draw(scene.get(), enc.scene, m, p, false); };
    const auto cardWith = [&](const hud::modeOverlayPointer& p) {
        drawFrame([&] { drawCard(p); });
        return pixels();
    };
    clickInput press;
    enc.scene.SetInput(&press);

    show([&] { drawCard(onCard); });
    EXPECT_NE(cardWith(onCard), cardWith(away));
    EXPECT_TRUE(enemyIntroDismissPressed(enc.scene));

    ASSERT_TRUE(pauseAndOpenMenu(enc.scene));
    SceneDoor::presentation(enc.scene).uiAnim.pauseMenuAnim = 1;
    show([&] {
        drawCard(onCard);
        drawer.drawPauseMenu(scene.get(), enc.scene);
    });
    EXPECT_EQ(cardWith(onCard), cardWith(away));
    EXPECT_FALSE(enemyIntroDismissPressed(enc.scene));
    const size_t t = towers();
    click(onCard.x, onCard.y);
    click(free->first, free->second);
    EXPECT_EQ(towers(), t);
    EXPECT_FALSE(in->dismissed);
    enc.scene.SetInput(nullptr);
    dismissPauseMenu(enc.scene);
}

// The crescendo's question under the open pause menu: its answer under the
// pointer does not light up, as it does with the menu closed.
TEST_F(PointerRule, CrescendoQuestionUnderThePauseMenuTakesNoHover) {
    SceneDoor::modes(enc.scene).crescendo.choiceUI = true;
    const hud::hudMetrics m = hud::currentHUDMetrics();
    const auto rects = enc.scene.crescendoButtonRects();
    const hud::modeOverlayPointer onAnswer{rects[1][0] + 5, rects[1][1] + 5}, away{};
    const auto question = [&](const hud::modeOverlayPointer& p) { hud::drawCrescendoChoiceUI(scene.get(), enc.scene, m, p); };
    const auto questionWith = [&](const hud::modeOverlayPointer& p) {
        drawFrame([&] { question(p); });
        return pixels();
    };
    show([&] { question(onAnswer); });
    EXPECT_NE(questionWith(onAnswer), questionWith(away));

    ASSERT_TRUE(pauseAndOpenMenu(enc.scene));
    SceneDoor::presentation(enc.scene).uiAnim.pauseMenuAnim = 1;
    show([&] {
        question(onAnswer);
        drawer.drawPauseMenu(scene.get(), enc.scene);
    });
    EXPECT_EQ(questionWith(onAnswer), questionWith(away));
    dismissPauseMenu(enc.scene);
    SceneDoor::modes(enc.scene).crescendo.choiceUI = false;
}

// The escalation picker's keys 1 to 3 pick its cards; the same key does not also choose a tower to build.
TEST_F(PointerRule, EscalationPickerTakesClicksAndKeys) {
    const auto& mods = data::EscalationModifiers();
    ASSERT_GE(mods.size(), 3u);
    escalationState& e = SceneDoor::modes(enc.scene).escalation;
    e.choices = {&mods[0], &mods[1], &mods[2]};
    e.picking = true;
    const auto picker = [&] { hud::drawEscalationPicker(scene.get(), enc.scene, {}); };
    EXPECT_EQ(pressThrough(picker), std::pair(false, false));
    selectionState& sel = SceneDoor::inputRun(enc.scene).sel;
    sel.cachedUnlocked = {"pulse", "splash", "beam"};
    sel.tower = "beam";
    show(picker);
    inputSnapshot key;
    key.hotkeys.digits[1] = true;
    dispatchPlayerInput(enc.scene, key);
    EXPECT_EQ(sel.tower, "beam");
    EXPECT_TRUE(claims.KeysReach(&e));
    sel.tower = "pulse";
}

TEST_F(PointerRule, EndScreenFadingInTakesThePress) {
    SceneDoor::endOfLevelRun(enc.scene).endScreen.defeatDelayTimer = 1.5;
    EXPECT_EQ(pressThrough([&] { drawer.drawForScene(scene.get(), enc.scene); }), std::pair(false, false));
}

// The screen fades in over the delay's last two seconds, easing out, also
// once the state names the outcome; a pending victory's delay decides over a
// pending defeat's; a settled outcome with no delay shows in full.
TEST_F(PointerRule, EndScreenOpacityFollowsTheDelay) {
    struct Case {
        GameState state;
        double victory, defeat, opacity;
    };
    const Case cases[] = {{StatePlaying, 4, 0, 0},   {StatePlaying, 2.5, 0, 0},
                          {StatePlaying, 2, 0, 0},   {StatePlaying, 1, 0, 0.875},
                          {StatePlaying, 0.5, 0, 1 - 0.25 * 0.25 * 0.25},
                          {StatePlaying, 0, 1, 0.875}, {StatePlaying, 1, 3, 0.875},
                          {StatePlaying, 0, 0, 0},   {StateVictory, 0, 0, 1},
                          {StateDefeat, 0, 0, 1},    {StateVictory, 3, 0, 0},
                          {StateDefeat, 0, 1, 0.875}, {StateDefeat, 1, 0, 0.875}};
    endScreenState& e = SceneDoor::endOfLevelRun(enc.scene).endScreen;
    const GameState was = SceneDoor::shell(enc.scene).state;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << int(c.state) << " " << c.victory << " " << c.defeat);
        SceneDoor::shell(enc.scene).state = c.state;
        e.victoryDelayTimer = c.victory, e.defeatDelayTimer = c.defeat;
        EXPECT_NEAR(endScreenDrawer::opacityOf(enc.scene), c.opacity, 1e-9);
    }
    e.victoryDelayTimer = e.defeatDelayTimer = 0;
    SceneDoor::shell(enc.scene).state = was;
}

TEST_F(PointerRule, PauseMenuTakesThePress) {
    ASSERT_TRUE(pauseAndOpenMenu(enc.scene));
    SceneDoor::presentation(enc.scene).uiAnim.pauseMenuAnim = 1;
    const auto [placed, sent] = pressThrough([&] { drawer.drawPauseMenu(scene.get(), enc.scene); });
    EXPECT_FALSE(placed);
    EXPECT_FALSE(sent);
    dismissPauseMenu(enc.scene);
}

// A tooltip takes the pointer inside its box only: the keys still act.
TEST_F(PointerRule, TooltipTakesThePointerInsideItsBox) {
    ui::SurfaceRect box;
    const ui::TooltipContent tip{.Title = "PULSE", .Body = "A tooltip over the field."};
    const auto [fx, fy] = *free;
    const ui::SurfaceRect at = ui::MeasureTooltipWithin(fx, fy, 0, 0, W, H, tip);
    const double ax = 2 * fx - 5 - at.X, ay = 2 * fy - 5 - at.Y;  // the box's corner just above and left of the spot
    EXPECT_EQ(pressThrough([&] { box = ui::DrawTooltipWithin(scene.get(), &claims, ax, ay, 0, 0, W, H, tip); }),
              std::pair(false, true));
    ASSERT_GT(box.W, 0);
    EXPECT_LE(box.X, free->first);
    EXPECT_GT(box.X + box.W, free->first);
}

}  // namespace
}  // namespace hw::gameplay::endscreen
