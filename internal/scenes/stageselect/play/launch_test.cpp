#include <gtest/gtest.h>

#include <filesystem>

#include <unistd.h>

#include "internal/game/host.hpp"
#include "internal/scenes/stageselect/hub_rig_test.hpp"
#include "internal/scenes/gameplay/scene.hpp"
#include "internal/scenes/stageselect/play/gameplay_view.hpp"
#include "internal/scenes/stageselect/wiring.hpp"

namespace hw::stageselect {
namespace {

using namespace testing;

// The host's scene 3 in this test: the real gameplay scene is configured,
// its encounter is not built.
class gameplayEntry final : public game::Scene {
public:
    void Draw(drovik::Image*) override {}
    void OnEnter() override { ++entered; }
    void OnExit() override {}
    Result<void> Update() override { return Ok(); }
    int entered = 0;
};

// Forwards to the gameplay scene and notes the difficulty handed over: the
// scene offers no read of its stored difficulty.
class difficultyTap final : public LevelSetter {
public:
    explicit difficultyTap(LevelSetter& next) : next(next) {}
    void SetChallenge(std::string_view id) override { next.SetChallenge(id); }
    void SetDifficulty(int64_t t) override { next.SetDifficulty(t), difficulty = t; }
    void SetEndlessGate(int64_t i, int64_t t) override { next.SetEndlessGate(i, t); }
    void SetGauntlet(std::string_view id, int64_t s) override { next.SetGauntlet(id, s); }
    void SetLevel(int64_t l) override { next.SetLevel(l); }
    void SetMode(int64_t m) override { next.SetMode(m); }
    int64_t difficulty = -1;

private:
    LevelSetter& next;
};

class hostSetter final : public SceneSetter {
public:
    explicit hostSetter(game::Game& g) : g(g) {}
    void SetScene(int64_t id) override { g.SetScene(id); }

private:
    game::Game& g;
};

// The hub on a real host over the rig's input, with the real gameplay
// scene configured behind scene 3 and a profile with level 1 cleared on
// NORMAL and HARD (every tier of it open, and level 2).
class HostedHubTest : public HubTest {
public:
    void SetUp() override {
        HubTest::SetUp();
        if (IsSkipped()) return;
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        game::GameOptions o;
        o.Save = std::shared_ptr<save::Manager>(save::Manager::NewHermeticManagerWithDir(dir.string()));
        ASSERT_TRUE(o.Save->LoadProfile(0));
        o.Save->CompleteLevelAtDifficulty(1, 1, 400);
        o.Save->CompleteLevelAtDifficulty(1, 2, 500);
        host = std::make_unique<game::Game>(std::move(o));
        for (int i = 0; i < 4; ++i) host->Draw(nullptr);  // the start-up gate opens on the fourth frame
        encounter = std::make_unique<gameplay::Scene>();
        gameplayConfig = std::make_unique<gameplayView>(*encounter);
        tap = std::make_unique<difficultyTap>(*gameplayConfig);
        saves = std::make_unique<saveView>(host->SaveManager());
        hostScenes = std::make_unique<hostSetter>(*host);
        hubScene = std::make_unique<Scene>(hostScenes.get(), tap.get(), &input);
        hubScene->SetSaveManager(saves.get());
        hubScene->SetActions(&actions);
        host->RegisterScene(game::SceneStageSelect, hubScene.get());
        host->RegisterScene(game::SceneGameplay, &entry);
    }
    void TearDown() override {
        if (host) host->Close();
        host.reset();
        hubScene.reset();
        std::filesystem::remove_all(dir);
        HubTest::TearDown();
    }
    void hostTick() {
        ASSERT_TRUE(host->Update());
        input.clearEdges();
        actions.pressed.clear();
    }
    void untilScene(game::SceneID id) {
        for (int i = 0; i < 40 && host->CurrentSceneID() != id; ++i) hostTick();
        ASSERT_EQ(host->CurrentSceneID(), id);
    }
    // From the landing grid into CAMPAIGN.
    void openCampaign() {
        host->SetScene(game::SceneStageSelect);
        untilScene(game::SceneStageSelect);
        input.pressed = {44};
        hostTick();
        for (int i = 0; i < 13; ++i) hostTick();
        ASSERT_FALSE(hubTestAccess::PlayGridMode(*hubScene));
    }

    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("hw_hub_launch_" + std::to_string(::getpid()));
    std::unique_ptr<game::Game> host;
    std::unique_ptr<gameplay::Scene> encounter;
    std::unique_ptr<gameplayView> gameplayConfig;
    std::unique_ptr<difficultyTap> tap;
    std::unique_ptr<saveView> saves;
    std::unique_ptr<hostSetter> hostScenes;
    std::unique_ptr<Scene> hubScene;
    gameplayEntry entry;
};

// Level 1 started from the hub at each difficulty reaches the gameplay scene
// with that difficulty, campaign mode and level 1, and the host switches.
TEST_F(HostedHubTest, LevelOneAtEachDifficultyThroughTheHost) {
    openCampaign();
    for (int64_t tier = 0; tier < 4; ++tier) {
        SCOPED_TRACE(tier);
        auto b = campaignPage::buttons(hubScene->stages(), hubTestAccess::Levels(*hubScene)[0],
                                       hubTestAccess::ListTop(*hubScene) + 4 - hubTestAccess::ScrollOffset(*hubScene));
        const auto& r = b.tiers[size_t(tier)];
        input.x = r.X + 5, input.y = r.Y + 5, input.left = input.leftPressed = true;
        hostTick();
        input.left = false, input.leftReleased = true;
        hostTick();
        actions.pressed = {ActionConfirm};
        hostTick();
        EXPECT_EQ(host->QueuedScene(), std::optional<game::SceneID>(game::SceneGameplay));
        untilScene(game::SceneGameplay);
        EXPECT_EQ(encounter->world().levelNum, 1);
        EXPECT_EQ(encounter->world().gameMode, gameplay::ModeCampaign);
        EXPECT_EQ(tap->difficulty, tier);
        tap->difficulty = -1;
        host->SetScene(game::SceneStageSelect);
        untilScene(game::SceneStageSelect);
        EXPECT_EQ(hubTestAccess::ActiveTab(*hubScene), TabStages);  // a return shows the page, not the grid
        EXPECT_FALSE(hubTestAccess::PlayGridMode(*hubScene));
    }
    EXPECT_EQ(entry.entered, 4);
}

// A player who presses DOWN and ENTER again while level 1 is on its way (the
// fade, and a hold at full fade while the battlefield's shaders build) still
// gets level 1, entered once.
TEST_F(HostedHubTest, PressesWhileALevelIsOnItsWayStartNothingElse) {
    int holdLeft = 60;
    host->SetSceneEntryGate([&](game::SceneID id) { return id != game::SceneGameplay || holdLeft-- <= 0; });
    openCampaign();
    auto selectedID = [&] {
        return hubTestAccess::Levels(*hubScene)[size_t(hubTestAccess::SelectedLevel(*hubScene))].ID;
    };
    for (int i = 0; i < 3 && selectedID() != 1; ++i) {
        actions.pressed = {ActionNavUp};
        hostTick();
    }
    ASSERT_EQ(selectedID(), 1);
    ASSERT_TRUE(hubTestAccess::Levels(*hubScene)[1].Unlocked);  // what a second DOWN, ENTER would start
    actions.pressed = {ActionConfirm};
    hostTick();
    ASSERT_EQ(host->QueuedScene(), std::optional<game::SceneID>(game::SceneGameplay));
    // Through the fade-out the hub is still live; the presses come while the
    // level waits at full fade.
    int held = 0;
    for (int i = 0; i < 100 && host->CurrentSceneID() != game::SceneGameplay; ++i) {
        const bool dark = host->SceneFadeAlpha() >= 1;
        held += dark;
        actions.pressed = {};
        if (dark) actions.pressed = {i % 2 == 0 ? ActionNavDown : ActionConfirm};
        hostTick();
    }
    EXPECT_GT(held, 10);
    ASSERT_EQ(host->CurrentSceneID(), game::SceneGameplay);
    EXPECT_EQ(entry.entered, 1);
    EXPECT_EQ(encounter->world().levelNum, 1);
}

// ENDLESS, locked in the hub until level 15, is not offered on a cleared
// stage's card before then: no button, and its key E starts nothing. Once
// level 15 is cleared the card offers it and E starts the endless run.
TEST_F(HostedHubTest, EndlessFromAStageCardFollowsTheModeGate) {
    for (const bool open : {false, true}) {
        SCOPED_TRACE(open ? "level 15 cleared" : "level 1 cleared");
        if (open) {
            host->SaveManager()->CompleteLevelAtDifficulty(15, 1, 900);
            host->SetScene(game::SceneMainMenu);
            untilScene(game::SceneMainMenu);
        }
        openCampaign();
        for (int i = 0; i < 20 && hubTestAccess::Levels(*hubScene)[size_t(hubTestAccess::SelectedLevel(*hubScene))].ID != 1;
             ++i) {
            actions.pressed = {ActionNavUp};
            hostTick();
        }
        const LevelInfo& one = hubTestAccess::Levels(*hubScene)[size_t(hubTestAccess::SelectedLevel(*hubScene))];
        ASSERT_EQ(one.ID, 1);
        ASSERT_TRUE(one.Completed);
        EXPECT_EQ(hubScene->pageHub().modeOpen(TabEndless, -1), open);
        auto b = campaignPage::buttons(hubScene->stages(), one,
                                       hubTestAccess::ListTop(*hubScene) + 4 - hubTestAccess::ScrollOffset(*hubScene));
        EXPECT_EQ(b.hasEndless, open) << "the card's ENDLESS button";
        input.pressed = {keyE};
        hostTick();
        if (!open) {
            for (int i = 0; i < 10; ++i) hostTick();
            EXPECT_EQ(host->QueuedScene(), std::nullopt);
            EXPECT_EQ(host->CurrentSceneID(), game::SceneStageSelect);
            EXPECT_EQ(entry.entered, 0);
            continue;
        }
        untilScene(game::SceneGameplay);
        EXPECT_EQ(encounter->world().gameMode, gameplay::ModeEndless);
        EXPECT_EQ(encounter->world().levelNum, 1);
    }
}

// The daily start and an endless gate with a saved run reach the real
// gameplay scene's launch settings through the start-up's view of it.
TEST_F(HubTest, DailyDayAndSavedEndlessRunReachTheGameplayScene) {
    gameplay::Scene encounter;
    gameplayView view(encounter);
    save.complete(15);
    save.gates = 2;
    save::EndlessSaveData run;
    run.GateIndex = 2, run.Wave = 38, run.Lives = 9;
    run.Towers = std::vector<save::SavedEndlessTower>(3);
    save.endlessRun = run;
    Scene hubScene(&setter, &view, &input);
    hubScene.SetSaveManager(&save);
    hubScene.SetActions(&actions);
    hubTestAccess::pages(hubScene).dailyClock = [] {
        std::tm t{};
        t.tm_year = 126, t.tm_mon = 11, t.tm_mday = 31;  // 2026-12-31
        return t;
    };
    hubScene.OnEnter();

    hubTestAccess::pages(hubScene).endlessTab.launch(hubScene.pageHub(), 2);
    const auto& modes = gameplay::SceneDoor::modes(encounter);
    ASSERT_TRUE(modes.pendingEndlessSnapshot);
    EXPECT_EQ(modes.pendingEndlessSnapshot->Wave, 38);
    EXPECT_EQ(modes.pendingEndlessSnapshotTowers, 3);
    EXPECT_EQ(modes.endlessGateIndex, 2);

    // DAILY: two confirms start the day on screen.
    input.pressed = {44 + 1};
    ASSERT_TRUE(hubScene.Update());
    input.clearEdges();
    for (int i = 0; i < 13; ++i) ASSERT_TRUE(hubScene.Update());
    ASSERT_EQ(hubTestAccess::ActiveTab(hubScene), TabDaily);
    for (int i = 0; i < 2; ++i) {
        actions.pressed = {ActionConfirm};
        ASSERT_TRUE(hubScene.Update());
    }
    actions.pressed.clear();
    ASSERT_TRUE(modes.pendingDailyConfig);
    EXPECT_EQ(modes.pendingDailyConfig->Date, "2026-12-31");
    EXPECT_EQ(modes.pendingDailyConfig->Level, hubTestAccess::pages(hubScene).dailyTab.trial().Level);
    EXPECT_FALSE(modes.pendingEndlessSnapshot);  // the daily start dropped the endless run
}

}  // namespace
}  // namespace hw::stageselect
