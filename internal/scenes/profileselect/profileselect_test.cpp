#include "internal/scenes/profileselect/profileselect.hpp"

#include <gtest/gtest.h>

#include "fork/drovik/internal/gltest/gltest.hpp"
#include "fork/drovik/keys.hpp"
#include "internal/input/gamepad.hpp"
#include "internal/draw/primitives.hpp"
#include "internal/scenes/mainmenu/fakes_test.hpp"
#include "internal/ui/layout_check.hpp"
#include "internal/ui/ui.hpp"

namespace hw::profileselect {
namespace {

using namespace mainmenu::testing;

struct fakeSave final : SaveManager {
    std::array<ProfileSummary, 3> slots{};
    std::array<bool, 3> failLoad{};
    bool tutorialDone = false, basicsDeferred = false;
    std::string hero;
    std::vector<int> loaded, deleted;
    int active = -1;
    save::CloudSyncInfo cloud;

    int64_t GetUIScale() override { return 100; }
    bool IsHighContrastTextEnabled() override { return false; }
    bool IsPhotosensitiveMode() override { return false; }
    ProfileSummary PeekProfile(int slot) override { return slots[slot]; }
    Result<void> LoadProfile(int slot) override {
        if (failLoad[slot]) return Fail(Error("disk on fire"));
        loaded.push_back(slot);
        slots[slot].Exists = true;
        active = slot;
        return Ok();
    }
    bool FixtureActive() override { return false; }
    Result<void> DeleteProfile(int slot) override {
        deleted.push_back(slot);
        slots[slot] = {};
        return Ok();
    }
    int GetActiveSlot() override { return active; }
    save::BindingData GetInputBindings() override { return {}; }
    bool IsTutorialCompleted() override { return tutorialDone; }
    std::string GetSelectedHero() override { return hero; }
    void SetSelectedHero(const std::string& id) override { hero = id; }
    save::TrainingLessonProgress GetTrainingLessonProgress(const std::string& l) override {
        save::TrainingLessonProgress p;
        p.Deferred = l == "basics" && basicsDeferred;
        return p;
    }
    save::CloudSyncInfo CloudSyncInfo() override { return cloud; }
    bool HasCloudConflict(int) override { return false; }
    Result<void> ResolveCloudConflict(int, bool) override { return Fail(Error("cloud sync is not configured")); }
    Result<void> RetryCloudSync(int) override { return Ok(); }
    int unsavedStarts = 0, unsavedEnds = 0;
    void PlayWithoutSaving() override { ++unsavedStarts; }
    void EndPlayWithoutSaving() override { ++unsavedEnds; }
};

struct fakeGameplay final : GameplayStarter {
    int64_t level = 0, mode = 0;
    void SetLevel(int64_t l) override { level = l; }
    void SetMode(int64_t m) override { mode = m; }
};

struct ProfileFixture : ::testing::Test {
    fakeSetter setter;
    fakeAudio audio;
    fakeActions actions;
    fakePointer pointer;
    fakeSave store;
    fakeGameplay gameplay;
    Scene scene{&setter, &pointer};

    void SetUp() override {
        game::InitScreenClass(game::ScreenClassDesktop);
        game::InitLayout();
        scene.SetAudioManager(&audio);
        scene.SetSaveManager(&store);
        scene.SetGameplayScene(&gameplay);
        scene.SetActions(&actions, nullptr);
        scene.SetTotalLevels(15);
    }
    void tick() {
        ASSERT_TRUE(scene.Update());
        pointer.clearEdges();
        actions.pressed.clear();
    }
    // One frame of the scene drawn under a layout check, which keeps what the
    // frame recorded.
    void drawChecked(ui::LayoutCheck& check, drovik::Image* img, int w, int h, double scale) {
        ui::SetLayoutCheck(&check);
        check.BeginFrame(w, h, scale);
        EXPECT_TRUE(drovik::testgl::frame([&] { scene.Draw(img); }));
        check.EndFrame();
        ui::SetLayoutCheck(nullptr);
    }
    void press(int action) {
        actions.pressed = {action};
        tick();
    }
    void key(int k) {
        pointer.keys = {k};
        tick();
    }
};

TEST_F(ProfileFixture, NewProfileStartsTheTutorial) {
    scene.OnEnter();
    EXPECT_EQ(scene.SelectedSlot(), 0);
    press(mainmenu::ActionConfirm);
    EXPECT_EQ(store.loaded, (std::vector<int>{0}));
    EXPECT_EQ(gameplay.level, 1);
    EXPECT_EQ(gameplay.mode, 5);
    EXPECT_EQ(setter.requests, (std::vector<int64_t>{game::SceneGameplay}));
    EXPECT_EQ(store.hero, "hero_overture");
}

TEST_F(ProfileFixture, DeferredBasicsGoToTheHub) {
    store.slots[1].Exists = true;
    store.basicsDeferred = true;
    store.hero = "hero_adagio";
    scene.OnEnter();
    EXPECT_EQ(scene.SelectedSlot(), 1);  // the first existing profile
    press(mainmenu::ActionConfirm);
    EXPECT_EQ(setter.requests, (std::vector<int64_t>{game::SceneStageSelect}));
    EXPECT_EQ(store.hero, "hero_adagio");
}

TEST_F(ProfileFixture, NavigationWrapsAndCancelReturns) {
    scene.OnEnter();
    press(mainmenu::ActionNavLeft);
    EXPECT_EQ(scene.SelectedSlot(), 2);
    press(mainmenu::ActionNavRight);
    EXPECT_EQ(scene.SelectedSlot(), 0);
    key(drovik::KeyDigit1 + 1);
    EXPECT_EQ(scene.SelectedSlot(), 1);
    press(mainmenu::ActionCancel);
    EXPECT_EQ(setter.requests, (std::vector<int64_t>{game::SceneMainMenu}));
    EXPECT_EQ(audio.sounds, (std::vector<int64_t>{mainmenu::SoundCancel}));
}

TEST_F(ProfileFixture, FailedLoadStaysAndCannotBeDeleted) {
    store.slots[0].Exists = true;
    store.failLoad[0] = true;
    scene.OnEnter();
    press(mainmenu::ActionConfirm);
    EXPECT_TRUE(scene.LoadFailed(0));
    EXPECT_TRUE(setter.requests.empty());
    key(drovik::KeyDelete);
    EXPECT_FALSE(scene.DeleteConfirmOpen());
    scene.OnEnter();  // a new visit forgets the failure
    EXPECT_FALSE(scene.LoadFailed(0));
}

TEST_F(ProfileFixture, DamagedSlotIsNotShownEmpty) {
    store.slots[1].Damaged = true;
    store.slots[1].Restorable = true;
    store.slots[2].Damaged = true;  // and no backup
    scene.OnEnter();
    key(drovik::KeyDigit1 + 2);
    EXPECT_EQ(scene.MCPUIState().Focus, "profile_3 (unavailable: no backup to restore it from; kept)");
    key(drovik::KeyDigit1 + 1);
    auto view = scene.MCPUIState();
    EXPECT_EQ(view.Focus, "profile_2 (damaged: selecting restores it from a backup)");
    key(drovik::KeyDelete);  // nothing there to delete
    EXPECT_FALSE(scene.DeleteConfirmOpen());
    store.failLoad[1] = true;  // no backup could restore it
    press(mainmenu::ActionConfirm);
    EXPECT_TRUE(scene.LoadFailed(1));
    EXPECT_TRUE(setter.requests.empty());
}

// A slot that cannot be used says why, promises progress only where a file
// keeps it, and selecting it (the retry failing) plays without saving, which
// the player is told; the next visit ends that session.
TEST_F(ProfileFixture, UnusableSlotsSayWhyAndPlayWithoutSaving) {
    struct toastLog final : game::ToastQueue {
        std::vector<std::string> titles, messages;
        void Push(std::string_view t, std::string_view m, std::string_view) override {
            titles.emplace_back(t), messages.emplace_back(m);
        }
    } told;
    game::ToastQueue* queue = &told;
    scene.SetToasts(&queue);
    for (int i = 0; i < 3; ++i) {
        store.slots[i].Damaged = true;
        store.slots[i].Problem = "SAVE FOLDER IS NOT A FOLDER";
        store.failLoad[i] = true;
    }
    store.slots[1].Problem = "SAVE FILE DAMAGED, NO BACKUP";
    store.slots[1].ProgressKept = true;
    scene.OnEnter();
    using lines = std::vector<std::string_view>;
    EXPECT_EQ(scene.unusableCardLines(0), (lines{"SAVE UNAVAILABLE", "PROGRESS KEPT", "SELECT TO RETRY"}));
    EXPECT_EQ(scene.unusableCardLines(1), (lines{"SAVE UNAVAILABLE", "PROGRESS KEPT", "SELECT TO RETRY"}));
    EXPECT_EQ(scene.MCPUIState().Focus, "profile_1 (unavailable: SAVE FOLDER IS NOT A FOLDER; no progress there)");
    press(mainmenu::ActionConfirm);
    EXPECT_EQ(store.unsavedStarts, 1);
    EXPECT_TRUE(scene.PlayingWithoutSaving());
    EXPECT_EQ(gameplay.mode, 5);  // a new profile starts with the tutorial
    EXPECT_EQ(setter.requests, (std::vector<int64_t>{game::SceneGameplay}));
    ASSERT_EQ(told.titles, (std::vector<std::string>{"Playing without saving"}));
    EXPECT_NE(told.messages[0].find("SAVE FOLDER IS NOT A FOLDER"), std::string::npos) << told.messages[0];
    scene.OnEnter();  // back on the profile screen
    EXPECT_EQ(store.unsavedEnds, 1);
    EXPECT_FALSE(scene.PlayingWithoutSaving());
    // A slot that loads is played as always, saved.
    store.failLoad[2] = false;
    key(drovik::KeyDigit1 + 2);
    press(mainmenu::ActionConfirm);
    EXPECT_EQ(store.loaded, (std::vector<int>{2}));
    EXPECT_EQ(store.unsavedStarts, 1);
}

// With the pad driving the pointer its cursor stands on the focused card and
// follows the focus; the footer keeps its one line.
TEST_F(ProfileFixture, PadCursorOnTheFocusedCardAndPadFooter) {
    auto owned = input::NewGamepad(1920, 1080);
    input::Gamepad& pad = *owned;
    scene.SetGamepad(&pad);
    scene.OnEnter();
    EXPECT_EQ(scene.footerText(), "[LEFT/RIGHT] Navigate  |  [ENTER] Select  |  [DEL] Delete  |  [ESC] Back");
    pad.Connected = true, pad.CursorActive = true, pad.MouseCursorActive = false;
    tick();
    auto centreOf = [&](int i) {
        auto r = scene.cardRect(i);
        return std::pair{r.X + r.W / 2, r.Y + r.H / 2};
    };
    EXPECT_EQ((std::pair{pad.CursorX, pad.CursorY}), centreOf(0));
    press(mainmenu::ActionNavRight);
    EXPECT_EQ(scene.SelectedSlot(), 1);
    EXPECT_EQ((std::pair{pad.CursorX, pad.CursorY}), centreOf(1));
    pad.CursorX += 40;  // the stick moves it: left alone until the focus moves
    tick();
    EXPECT_EQ(pad.CursorX, centreOf(1).first + 40);
    EXPECT_EQ(scene.footerText(), "[LEFT/RIGHT] Navigate  |  [ENTER] Select  |  [DEL] Delete  |  [ESC] Back");
}

TEST_F(ProfileFixture, DeleteConfirmation) {
    store.slots[2].Exists = true;
    scene.OnEnter();
    key(drovik::KeyDelete);
    ASSERT_TRUE(scene.DeleteConfirmOpen());
    key(drovik::KeyEnter);  // NO is the default
    EXPECT_FALSE(scene.DeleteConfirmOpen());
    EXPECT_TRUE(store.deleted.empty());
    key(drovik::KeyBackspace);
    key(drovik::KeyArrowRight);
    key(drovik::KeyArrowRight);  // back to NO
    key(drovik::KeyEnter);
    EXPECT_TRUE(store.deleted.empty());
    key(drovik::KeyDelete);
    key(drovik::KeyY);
    EXPECT_EQ(store.deleted, (std::vector<int>{2}));
    EXPECT_FALSE(scene.DeleteConfirmOpen());
    key(drovik::KeyDelete);  // the slot is empty now
    EXPECT_FALSE(scene.DeleteConfirmOpen());
}

TEST_F(ProfileFixture, ClickOnDeleteButtonOpensTheConfirmation) {
    store.slots[0].Exists = true;
    scene.OnEnter();
    auto d = scene.deleteButtonRect(0);
    pointer.pressed = true;
    pointer.cursor = {static_cast<int>(d.X + 5), static_cast<int>(d.Y + 5)};
    tick();
    EXPECT_TRUE(scene.DeleteConfirmOpen());
    EXPECT_TRUE(store.loaded.empty());
}

TEST_F(ProfileFixture, CardGeometry) {
    scene.OnEnter();
    for (int i = 0; i < 3; ++i) {
        auto r = scene.cardRect(i);
        EXPECT_DOUBLE_EQ(r.X, 420 + 370 * i);
        EXPECT_DOUBLE_EQ(r.Y, 330);
        EXPECT_DOUBLE_EQ(r.W, 340);
        EXPECT_DOUBLE_EQ(r.H, 380);
    }
}

// The phone lays the cards lower and flatter, centred between the title and
// the footer; its card shows the four figures as short lines.
TEST_F(ProfileFixture, PhoneCardsAndLines) {
    game::InitScreenClass(game::ScreenClassPhone);
    game::InitLayout();
    const auto& l = game::Layout();
    const double left = double(l.SafeInsetLeft), right = double(l.ScreenWidth - l.SafeInsetRight);
    const double top = double(l.SafeInsetTop) + 120, bottom = double(l.ScreenHeight - l.SafeInsetBottom) - 18;
    const auto a = scene.cardRect(0), b = scene.cardRect(1), c = scene.cardRect(2);
    for (const auto& r : {a, b, c}) {
        EXPECT_DOUBLE_EQ(r.H, 250);
        EXPECT_DOUBLE_EQ(r.W, a.W);
        EXPECT_DOUBLE_EQ(r.Y, a.Y);
        EXPECT_LE(r.W, 400);
    }
    EXPECT_DOUBLE_EQ(b.X - (a.X + a.W), 18);
    EXPECT_DOUBLE_EQ(c.X - (b.X + b.W), 18);
    EXPECT_NEAR((a.X - left) - (right - (c.X + c.W)), 0, 1e-9);  // centred in the safe area
    EXPECT_GE(a.Y, top);
    EXPECT_LE(a.Y + 250, bottom);
    save::ProfileSummary p;
    p.HighestLevel = 7, p.TotalStars = 12, p.Crystals = 340, p.AchievementCount = 5;
    EXPECT_EQ(phoneProfileStatLines(p, 15),
              (std::array<std::string, 4>{"LEVEL: 7/15", "STARS: 12", "CRYSTALS: 340", "ACHIEVEMENTS: 5"}));
    game::InitScreenClass(game::ScreenClassDesktop);
    game::InitLayout();
}

// Above 100 % an empty card's NEW GAME button grows with its label: the
// label whole at its grown size with its 100 % room about it, as far below
// EMPTY as at 100 %, and the pointer lights the button where it is drawn.
TEST_F(ProfileFixture, TheNewGameButtonGrowsWithItsLabel) {
    auto& gl = drovik::testgl::start();
    if (!gl.failure.empty()) GTEST_SKIP() << gl.failure;
    struct cursorAt final : ui::Pointer {
        std::pair<double, double> at{-100, -100};
        std::pair<double, double> LiveCursorPosition() const override { return at; }
        bool IsMouseButtonPressed(int) const override { return false; }
    } cursor;
    double scale = 1280.0 / 1920;  // the 1280 by 720 window
    struct restore {
        ~restore() {
            ui::SetUIScalePercent(100);
            ui::SetPointer(nullptr);
            shapes::SetLayoutScaleSource(nullptr);
            game::InitLayout();
        }
    } guard;
    shapes::SetLayoutScaleSource(&scale);
    game::Layout().layoutScale = scale;
    shapes::InitRuntimePrimitives();
    ui::SetPointer(&cursor);
    scene.OnEnter();
    auto img = drovik::NewImage(1280, 720);
    img->SetRedrawnEveryFrame(true);
    // Slot 1's label and the face it stands on, and EMPTY above it.
    auto frame = [&] {
        ui::LayoutCheck check;
        drawChecked(check, img.get(), 1280, 720, scale);
        const double left = scene.cardRect(1).X, right = left + scene.cardRect(1).W;
        std::vector<ui::LayoutCheck::textRecord> out;
        for (const char* text : {"NEW GAME", "EMPTY"})
            for (const auto& t : check.Texts())
                if (t.text == text && t.box.X > left && t.box.X < right) out.push_back(t);
        return out;
    };
    std::vector<ui::LayoutCheck::textRecord> at[2];
    for (int k = 0; k < 2; ++k) {
        ui::SetUIScalePercent(k == 0 ? 100 : 150);
        at[k] = frame();
        ASSERT_EQ(at[k].size(), 2u);
        const auto& label = at[k][0];
        EXPECT_EQ(label.colour.R, 255) << "not lit with the pointer away";
        ASSERT_GT(label.ground.W, 0);
    }
    const auto &was = at[0][0], &now = at[1][0];
    EXPECT_GE(now.box.H, 1.5 * was.box.H - 0.5) << "NEW GAME fitted at 150 %";
    EXPECT_GE(now.ground.W - now.box.W, was.ground.W - was.box.W - 0.5);
    EXPECT_GE(now.ground.H - now.box.H, was.ground.H - was.box.H - 0.5);
    const double gapWas = was.ground.Y - (at[0][1].box.Y + at[0][1].box.H);
    EXPECT_GE(now.ground.Y - (at[1][1].box.Y + at[1][1].box.H), gapWas - 0.5) << "under EMPTY";
    // The pointer in the grown part of the face, below its 100 % foot.
    cursor.at = {(now.ground.X + now.ground.W / 2) * scale, (now.ground.Y + now.ground.H - 2) * scale};
    const auto lit = frame();
    ASSERT_EQ(lit.size(), 2u);
    EXPECT_EQ(lit[0].colour.R, 0) << "the pointer over the drawn button lights it";
}

// Above 100 % a filled card's DEL grows with its label: whole at its grown
// size, not fitted down to the 100 % button, and a press on the grown part of
// the button asks to delete.
TEST_F(ProfileFixture, TheDeleteButtonGrowsWithItsLabel) {
    auto& gl = drovik::testgl::start();
    if (!gl.failure.empty()) GTEST_SKIP() << gl.failure;
    double scale = 1280.0 / 1920;
    struct restore {
        ~restore() {
            ui::SetUIScalePercent(100);
            shapes::SetLayoutScaleSource(nullptr);
            game::InitLayout();
        }
    } guard;
    shapes::SetLayoutScaleSource(&scale);
    game::Layout().layoutScale = scale;
    shapes::InitRuntimePrimitives();
    store.slots[0].Exists = true;
    scene.OnEnter();
    auto img = drovik::NewImage(1280, 720);
    img->SetRedrawnEveryFrame(true);
    double height[2] = {};
    for (int k = 0; k < 2; ++k) {
        ui::SetUIScalePercent(k == 0 ? 100 : 150);
        ui::LayoutCheck check;
        drawChecked(check, img.get(), 1280, 720, scale);
        ui::LayoutRect title{};
        for (const auto& t : check.Texts()) {
            if (t.text == "DEL") height[k] = t.box.H;
            if (t.text == "PROFILE 1") title = t.box;
        }
        for (const ui::LayoutFinding& f : check.Report())
            EXPECT_NE(f.Text, "DEL") << ui::LayoutFindingKindName(f.What) << " at " << (k ? 150 : 100) << " %";
        // The card's title stays clear of the grown button, inside the card.
        const auto d = scene.deleteButtonRect(0);
        ASSERT_GT(title.W, 0);
        EXPECT_LE(title.X + title.W, d.X - 8) << "the title runs into DEL at " << (k ? 150 : 100) << " %";
        EXPECT_GE(title.X, scene.cardRect(0).X + 8);
    }
    ASSERT_GT(height[0], 0);
    EXPECT_GE(height[1], 1.5 * height[0] - 0.5) << "DEL fitted at 150 %";
    shapes::SetLayoutScaleSource(nullptr);
    game::InitLayout();
    const auto d = scene.deleteButtonRect(0);
    EXPECT_GT(d.W, 50);
    pointer.pressed = true;
    pointer.cursor = {static_cast<int>(d.X + 3), static_cast<int>(d.Y + d.H - 3)};  // below the 100 % foot
    tick();
    EXPECT_TRUE(scene.DeleteConfirmOpen());
}

// An empty card's NEW GAME face: the panel fill at 190 at rest, a dark cyan
// (each cyan channel over 8) while its card is selected.
TEST_F(ProfileFixture, TheNewGameFaceTakesItsOwnFill) {
    auto& gl = drovik::testgl::start();
    if (!gl.failure.empty()) GTEST_SKIP() << gl.failure;
    shapes::InitRuntimePrimitives();
    scene.OnEnter();
    auto img = drovik::NewImage(1920, 1080);
    ui::LayoutCheck check;
    drawChecked(check, img.get(), 1920, 1080, 1);
    const auto px = drovik::testgl::pixels(img.get());
    std::vector<std::array<int, 3>> faces;  // in card order
    for (const auto& t : check.Texts()) {
        if (t.text != "NEW GAME") continue;
        const size_t at = (size_t(t.ground.Y + t.ground.H / 2) * 1920 + size_t(t.ground.X + 6)) * 4;
        faces.push_back({int(px[at]), int(px[at + 1]), int(px[at + 2])});
    }
    ASSERT_EQ(faces.size(), 3u) << "three empty cards";
    const auto& lit = faces[0];  // slot 0 is selected
    EXPECT_LE(std::abs(lit[1] - lit[2]), 3) << "cyan: green and blue alike";
    EXPECT_GE(lit[1] - lit[0], 10);
    // At rest the card's own dark panel shows through, darker than the toolkit's face.
    EXPECT_LE(faces[1][2], 42);
    EXPECT_EQ(faces[1], faces[2]);
}

// As drawn: a slot whose load failed shows the three amber lines and nothing
// else; the lit NEW GAME label pulses with its frame (alpha 220 q); the footer
// keeps its keyboard line with a pad driving.
TEST_F(ProfileFixture, FailedCardLitNewGameAndFooterAsDrawn) {
    auto& gl = drovik::testgl::start();
    if (!gl.failure.empty()) GTEST_SKIP() << gl.failure;
    shapes::InitRuntimePrimitives();
    auto owned = input::NewGamepad(1920, 1080);
    input::Gamepad& pad = *owned;
    scene.SetGamepad(&pad);
    store.failLoad[0] = true;
    scene.OnEnter();
    pad.Connected = true, pad.CursorActive = true, pad.MouseCursorActive = false;
    press(mainmenu::ActionConfirm);  // slot 0 fails to load
    press(mainmenu::ActionNavRight);  // slot 1, empty, is lit
    auto img = drovik::NewImage(1920, 1080);
    ui::LayoutCheck check;
    drawChecked(check, img.get(), 1920, 1080, 1);
    const auto c0 = scene.cardRect(0), c1 = scene.cardRect(1);
    std::vector<std::string> onFailed, footer;
    std::vector<ui::RGBA> newGame;
    for (const auto& t : check.Texts()) {
        const double x = t.box.X + t.box.W / 2, y = t.box.Y + t.box.H / 2;
        if (x >= c0.X && x <= c0.X + c0.W && y >= c0.Y && y <= c0.Y + c0.H) onFailed.push_back(t.text);
        if (t.text == "NEW GAME" && x >= c1.X && x <= c1.X + c1.W) newGame.push_back(t.colour);
        if (y > 1080 - 45) footer.push_back(t.text);
    }
    EXPECT_EQ(onFailed, (std::vector<std::string>{"SAVE UNAVAILABLE", "PROGRESS KEPT", "SELECT TO RETRY"}));
    ASSERT_EQ(newGame.size(), 1u);
    EXPECT_EQ(newGame[0].G, 255);
    EXPECT_GE(newGame[0].A, 132);  // 220 at the pulse's top, 0.6 of it at its foot
    EXPECT_LE(newGame[0].A, 220);
    EXPECT_EQ(footer, (std::vector<std::string>{"[LEFT/RIGHT] Navigate  |  [ENTER] Select  |  [DEL] Delete  |  [ESC] Back"}));
}

// Above 100 % the delete confirmation keeps what 100 % shows: the details
// line whole and the title's room under the panel's top edge.
TEST_F(ProfileFixture, TheDeleteConfirmationKeepsItsLinesAtLargerScales) {
    auto& gl = drovik::testgl::start();
    if (!gl.failure.empty()) GTEST_SKIP() << gl.failure;
    struct restore {
        ~restore() { ui::SetUIScalePercent(100); }
    } guard;
    struct figures {
        int64_t level, stars, crystals;
        const char* details;
    };
    // A young profile, and a veteran's wider figures.
    const figures cases[] = {{3, 7, 120, "Level 3 | 7 Stars | 120 Crystals"},
                             {75, 225, 5000, "Level 75 | 225 Stars | 5000 Crystals"}};
    for (const figures& f : cases) {
        store.slots[0].Exists = true;
        store.slots[0].HighestLevel = f.level, store.slots[0].TotalStars = f.stars, store.slots[0].Crystals = f.crystals;
        scene.OnEnter();
        key(drovik::KeyDelete);
        ASSERT_TRUE(scene.DeleteConfirmOpen());
        for (const auto& [w, h] : {std::pair{1920, 1080}, std::pair{1280, 720}}) {
            auto img = drovik::NewImage(w, h);
            img->SetRedrawnEveryFrame(true);
            double titleRoom[2] = {};
            for (int k = 0; k < 2; ++k) {
                SCOPED_TRACE(std::string(f.details) + " in " + std::to_string(w) + (k ? " at 150 %" : " at 100 %"));
                ui::SetUIScalePercent(k == 0 ? 100 : 150);
                ui::LayoutCheck check;
                drawChecked(check, img.get(), w, h, 1);
                const auto l = scene.computeDeleteConfirmLayout();
                bool whole = false;
                for (const auto& t : check.Texts()) {
                    if (t.text == f.details) whole = t.box.X >= l.x && t.box.X + t.box.W <= l.x + l.w;
                    if (t.text == "DELETE PROFILE 1?") titleRoom[k] = t.box.Y - l.y;
                }
                EXPECT_TRUE(whole) << "the details line is cut or leaves its panel";
            }
            EXPECT_GT(titleRoom[0], 0);
            EXPECT_NEAR(titleRoom[1], titleRoom[0], 0.5) << "the title climbs to the panel's edge at 150 %";
        }
        key(drovik::KeyEscape);
    }
}

// The cards' faces hide what is drawn behind them (the waveform behind the
// middle card): over a white screen their middle reads as over a black one.
TEST_F(ProfileFixture, TheCardsFacesHideWhatLiesBehindThem) {
    auto& gl = drovik::testgl::start();
    if (!gl.failure.empty()) GTEST_SKIP() << gl.failure;
    shapes::InitRuntimePrimitives();
    scene.OnEnter();
    auto img = drovik::NewImage(1920, 1080);
    auto over = [&](uint16_t v) {
        EXPECT_TRUE(drovik::testgl::frame([&] {
            img->Fill(drovik::Color{v, v, v, 0xffff});
            scene.Draw(img.get());
        }));
        return drovik::testgl::pixels(img.get());
    };
    const auto black = over(0), white = over(0xffff);
    for (int i = 0; i < 3; ++i) {
        const auto r = scene.cardRect(i);
        const int x = int(r.X + 12), y = int(r.Y + r.H - 12);  // clear of the card's lines
        const size_t at = (size_t(y) * 1920 + size_t(x)) * 4;
        for (size_t c = 0; c < 3; ++c)
            EXPECT_LE(std::abs(int(white[at + c]) - int(black[at + c])), 2) << "card " << i << " lets the screen through";
    }
}

TEST_F(ProfileFixture, CloudRetry) {
    store.cloud.Provider = "steam";
    store.cloud.Status = save::CloudSyncStatus::Offline;
    auto [first, second] = Scene::cloudStatusLines(store.cloud, "");
    EXPECT_EQ(first, "STEAM // OFFLINE");
    EXPECT_EQ(second, "TAP / R TO RETRY");
    scene.OnEnter();
    key(drovik::KeyR);
    EXPECT_EQ(scene.CloudRetryMessage(), "SELECT A PROFILE TO RETRY");
    store.cloud.Status = save::CloudSyncStatus::Disabled;  // this build: R does nothing
    scene.OnEnter();
    key(drovik::KeyR);
    EXPECT_EQ(scene.CloudRetryMessage(), "");
}

}  // namespace
}  // namespace hw::profileselect
