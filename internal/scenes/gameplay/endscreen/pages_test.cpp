#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "internal/core/testing/alloc_counter.hpp"
#include "internal/data/towers.hpp"
#include "internal/scenes/gameplay/endscreen/pause_pages.hpp"
#include "internal/game/layout.hpp"
#include "internal/scenes/gameplay/headless.hpp"
#include "internal/scenes/gameplay/scene.hpp"
#include "internal/scenes/gameplay/input/phone_hud.hpp"
#include "internal/scenes/gameplay/input/phone_layout.hpp"
#include "internal/scenes/gameplay/input/selection.hpp"
#include "internal/scenes/gameplay/towers/tower.hpp"
#include "internal/scenes/gameplay/towers/tower_commands.hpp"

namespace hw::gameplay {
namespace {

// Input scripted per tick: the actions and keys named go down once.
class scriptedInput final : public InputView {
public:
    std::set<std::string, std::less<>> actions, keys;
    bool click = false;
    double x = 0, y = 0;
    layoutMetrics layout;

    // Fingers down now by ID, those of them that went down this frame, the
    // pad's cursor mode and its stick steps for this frame.
    std::map<int64_t, std::pair<double, double>> touches;
    std::vector<int64_t> fresh;
    bool padCursor = false;
    int stickY = 0, stickX = 0;

    bool Focused() override { return true; }
    bool ActionPressed(std::string_view a) override { return actions.contains(a); }
    bool KeyJustPressed(std::string_view k) override { return keys.contains(k); }
    bool MouseJustPressed() override { return click; }
    std::pair<double, double> PointerPosition() override { return {x, y}; }
    layoutMetrics Layout() override { return layout; }
    bool VirtualCursorActive() override { return padCursor; }
    int StickNavStep(bool vertical) override { return vertical ? stickY : stickX; }
    void JustPressedTouchIDs(std::vector<int64_t>& out) override { out.assign(fresh.begin(), fresh.end()); }
    bool TouchPosition(int64_t id, double& tx, double& ty) override {
        auto it = touches.find(id);
        if (it == touches.end()) return false;
        std::tie(tx, ty) = it->second;
        return true;
    }
    void clear() { actions.clear(), keys.clear(), click = false, fresh.clear(), stickX = stickY = 0; }
};

class soundLog final : public AudioPlayer {
public:
    std::vector<int64_t> sounds;
    double music = -1;
    void DrainRecentSounds(std::vector<std::string_view>&) override {}
    void PlayDefeatMusic() override {}
    void PlayMusic(int64_t) override {}
    void SetGameMusicSeed(int64_t) override {}
    void SetExternalTrackControl(bool) override {}
    void PlaySound(int64_t s) override { sounds.push_back(s); }
    void PlayVictoryMusic(int64_t) override {}
    void SetPauseDuck(bool) override {}
    void StopVictoryMusic() override {}
    void SetMusicVolume(double v) override { music = v; }
};

class settingsStore final : public neutralSaveManager {
public:
    int64_t musicVol = 100, sfxVol = 100, preset = 2;
    bool damageNums = false, shake = true, grouped = false;
    int64_t GetMusicVolume() override { return musicVol; }
    void SetMusicVolume(int64_t v) override { musicVol = std::clamp<int64_t>(v, 0, 100); }
    int64_t GetSFXVolume() override { return sfxVol; }
    void SetSFXVolume(int64_t v) override { sfxVol = std::clamp<int64_t>(v, 0, 100); }
    bool IsShowDamageNums() override { return damageNums; }
    void SetShowDamageNums(bool on) override { damageNums = on, preset = 0; }
    bool IsScreenShake() override { return shake; }
    void SetScreenShake(bool on) override { shake = on; }
    bool AreHUDBarsGrouped() override { return grouped; }
    void SetHUDBarsGrouped(bool on) override { grouped = on; }
};

class PausePages : public ::testing::Test {
protected:
    void SetUp() override {
        SceneDoor::dev(enc.scene).skipTowerShowcase = SceneDoor::ariaRun(enc.scene).aria.mcpSkipBriefing = true;
        enc.enterCampaign(1, 11, 1, 1);
        enc.scene.SetInput(&in);
        enc.scene.SetAudio(&audio);
        enc.scene.SetSaveManager(&store);
    }
    // One frame of the menu's input with the given actions or keys down.
    void press(std::initializer_list<std::string_view> actions, std::initializer_list<std::string_view> keys = {}) {
        in.clear();
        for (auto a : actions) in.actions.emplace(a);
        for (auto k : keys) in.keys.emplace(k);
        handlePauseMenuInput(enc.scene);
        in.clear();
    }
    void clickAt(double x, double y) {
        in.clear();
        in.x = x, in.y = y, in.click = true;
        handlePauseMenuInput(enc.scene);
        in.clear();
    }
    const pauseState& pause() { return enc.scene.presentation().pause; }
    // One frame of the menu's input with finger id at (x, y); fresh: it went
    // down this frame; lift: it is gone this frame.
    void finger(int64_t id, double x, double y, bool fresh, bool lift = false) {
        in.clear();
        if (lift) {
            in.touches.erase(id);
        } else {
            in.touches[id] = {x, y};
        }
        if (fresh) in.fresh.push_back(id);
        handlePauseMenuInput(enc.scene);
        in.clear();
    }

    headlessEncounter enc;
    scriptedInput in;
    soundLog audio;
    settingsStore store;
};

TEST_F(PausePages, SettingsNavigationAndWrites) {
    ASSERT_TRUE(pauseAndOpenMenu(enc.scene));
    activatePauseMenuItem(enc.scene, 1);
    ASSERT_TRUE(pause().settings);
    // Up from MUSIC selects BACK, down from BACK selects MUSIC.
    press({"nav_up"});
    EXPECT_EQ(pause().selected, 5);
    press({"nav_down"});
    EXPECT_EQ(pause().selected, 0);
    store.musicVol = 95;
    press({"nav_right"});
    EXPECT_EQ(store.musicVol, 100);
    EXPECT_DOUBLE_EQ(audio.music, 1.0);
    store.musicVol = 5;
    press({"nav_left"});
    EXPECT_EQ(store.musicVol, 0);
    // A toggle row ignores right; confirm flips it, and DAMAGE NUMBERS resets the preset.
    press({"nav_down"}), press({"nav_down"});
    ASSERT_EQ(pause().selected, 2);
    press({"nav_right"});
    EXPECT_FALSE(store.damageNums);
    press({"confirm"});
    EXPECT_TRUE(store.damageNums);
    EXPECT_EQ(store.preset, 0);
    // Clicks on the MUSIC row: the track's left edge is 0, its middle 50, the value text 100.
    const pauseListLayout l = currentPauseSettingsLayout(enc.scene);
    const endScreenRect row = l.row(0, 0);
    const pauseSettingsRowLayout sl = computePauseSettingsSliderLayout(row.x, row.y, row.w, row.h);
    clickAt(sl.track.x, row.y + 10);
    EXPECT_EQ(store.musicVol, 0);
    clickAt(sl.track.x + sl.track.w / 2, row.y + 10);
    EXPECT_EQ(store.musicVol, 50);
    clickAt(sl.value.x + 5, row.y + 10);
    EXPECT_EQ(store.musicVol, 100);
    // A click on the panel beside the rows changes nothing.
    clickAt(l.panel.x + 4, l.panel.y + 4);
    EXPECT_TRUE(pause().settings);
    // Confirm on BACK returns to the list with SETTINGS selected and "ui_cancel".
    press({"nav_up"});
    ASSERT_EQ(pause().selected, 5);
    audio.sounds.clear();
    press({"confirm"});
    EXPECT_FALSE(pause().settings);
    EXPECT_EQ(pause().selected, 1);
    EXPECT_EQ(audio.sounds, std::vector<int64_t>{12});
}

// In gamepad cursor mode the stick steps through the rows like the arrows,
// and the virtual cursor does not hover-select.
TEST_F(PausePages, StickStepsInGamepadCursorMode) {
    struct Case {
        const char* name;
        bool settings;
        int stickY, stickX;
        int64_t from, want;
    };
    const Case cases[] = {
        {"list: down", false, 1, 0, 0, 1},
        {"list: up wraps to the last row", false, -1, 0, 0, 5},
        {"settings: down", true, 1, 0, 0, 1},
        {"settings: up from MUSIC to BACK", true, -1, 0, 0, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(pauseAndOpenMenu(enc.scene));
        if (c.settings) activatePauseMenuItem(enc.scene, 1);
        SceneDoor::presentation(enc.scene).pause.selected = c.from;
        in.clear();
        in.padCursor = true, in.stickY = c.stickY, in.stickX = c.stickX;
        in.x = 0, in.y = 0;  // the virtual cursor beside everything
        handlePauseMenuInput(enc.scene);
        EXPECT_EQ(pause().selected, c.want);
        in.padCursor = false;
        in.clear();
        activatePauseMenuItem(enc.scene, 0);
    }
    // Right on the MUSIC row raises it by 10.
    ASSERT_TRUE(pauseAndOpenMenu(enc.scene));
    activatePauseMenuItem(enc.scene, 1);
    store.musicVol = 50;
    in.clear();
    in.padCursor = true, in.stickX = 1;
    handlePauseMenuInput(enc.scene);
    EXPECT_EQ(store.musicVol, 60);
    in.padCursor = false;
}

// Touches on the item list: on a list that fits, a new touch picks its item
// or, beside the items, closes the menu; on one that scrolls (a short
// screen), a finger that lifts within 8 px is a tap where it went down and one
// that travels scrolls the rows instead.
TEST_F(PausePages, TouchesOnTheItemList) {
    ASSERT_TRUE(pauseAndOpenMenu(enc.scene));
    pauseListLayout l = currentPauseMenuLayout(enc.scene);
    ASSERT_EQ(l.maxScroll(), 0);
    const endScreenRect stats = l.row(2, 0);
    finger(1, stats.x + 10, stats.y + 10, true);
    EXPECT_TRUE(pause().statsOpen);
    EXPECT_EQ(audio.sounds, std::vector<int64_t>{11});
    activatePauseMenuItem(enc.scene, 0);
    ASSERT_TRUE(pauseAndOpenMenu(enc.scene));
    finger(2, 5, 5, true);
    EXPECT_FALSE(enc.scene.presentation().pauseMenuOpen);
    EXPECT_EQ(enc.scene.State(), StatePlaying);

    in.layout.screenW = 1920, in.layout.screenH = 400;
    ASSERT_TRUE(pauseAndOpenMenu(enc.scene));
    l = currentPauseMenuLayout(enc.scene);
    ASSERT_GT(l.maxScroll(), 0);
    const endScreenRect settings = l.row(1, 0);
    const double sx = settings.x + 20, sy = settings.y + 20;
    finger(3, sx, sy, true);
    EXPECT_FALSE(pause().settings) << "nothing happens before the lift";
    finger(3, sx + 5, sy - 6, false);
    finger(3, 0, 0, false, true);
    EXPECT_TRUE(pause().settings) << "a tap at its start";
    activatePauseMenuItem(enc.scene, 0);
    ASSERT_TRUE(pauseAndOpenMenu(enc.scene));
    finger(4, sx, sy + 40, true);
    finger(4, sx, sy, false);
    EXPECT_GT(pause().scroll.offset, 0);
    EXPECT_LE(pause().scroll.offset, l.maxScroll());
    finger(4, 0, 0, false, true);
    EXPECT_TRUE(enc.scene.presentation().pauseMenuOpen);
    EXPECT_FALSE(pause().settings) << "a drag is no tap";
    // A click that comes with a new touch is the touch's.
    const endScreenRect resume = l.row(0, pause().scroll.offset);
    in.clear();
    in.x = resume.x + 10, in.y = resume.y + 10, in.click = true;
    in.touches[5] = {5, 5};
    in.fresh.push_back(5);
    handlePauseMenuInput(enc.scene);
    EXPECT_FALSE(enc.scene.presentation().pauseMenuOpen);
    in.touches.clear();
    in.clear();
}

// On the phone the pause list and the telemetry page lie inside the safe
// area: a notch's inset on the left moves them right, and a tap on the row
// where the list draws it acts.
TEST_F(PausePages, ThePhonesPagesKeepToItsSafeArea) {
    in.layout = phoneClassMetrics();
    in.layout.insetLeft = 80, in.layout.insetTop = 20, in.layout.insetBottom = 0;
    ASSERT_TRUE(pauseAndOpenMenu(enc.scene));
    const pauseListLayout l = currentPauseMenuLayout(enc.scene);
    EXPECT_DOUBLE_EQ(l.panel.x + l.panel.w / 2, 80 + (1280 - 80) / 2.0);
    EXPECT_DOUBLE_EQ(l.panel.y + l.panel.h / 2, 20 + (720 - 20) / 2.0);
    const endScreenRect stats = l.row(2, 0);
    finger(1, stats.x + 10, stats.y + 10, true);
    EXPECT_TRUE(pause().statsOpen);
    const pauseStatsLayout t = currentPauseStatsLayout(in.layout);
    EXPECT_EQ(t.x, 90);
    EXPECT_EQ(t.y, 30);
    EXPECT_EQ(t.w, 1280 - 80 - 20);
    in.touches.clear();
}

// On the phone, paused with the menu closed, a click on the HUD's MENU
// control opens the menu; one beside it does not.
TEST_F(PausePages, ThePhonesMenuControlTakesAClickWhilePaused) {
    in.layout = phoneClassMetrics();
    ASSERT_TRUE(pauseAndOpenMenu(enc.scene));
    ASSERT_EQ(enc.scene.State(), StatePaused);
    SceneDoor::presentation(enc.scene).pauseMenuOpen = false;  // the phone's menu closes without resuming
    const phoneHUDControls c = phoneHUDControlLayout(in.layout, in.layout.screenW, phoneHUDHeight(in.layout));
    struct Case {
        const char* where;
        double x, y;
        bool opens;
    };
    const Case cases[] = {
        {"beside the control", c.speedX - 4, c.y + c.h / 2, false},
        {"its far corner", c.speedX + c.wSmall, c.y + c.h, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.where);
        in.clear();
        in.x = k.x, in.y = k.y, in.click = true;
        ASSERT_TRUE(enc.scene.Update().has_value());
        in.clear();
        EXPECT_EQ(enc.scene.presentation().pauseMenuOpen, k.opens);
        EXPECT_EQ(enc.scene.State(), StatePaused);
    }
}

// A finger creeping up a pixel a tick scrolls only by what it travels after
// leaving the 8-pixel tap zone, and lifting it then is no tap.
TEST_F(PausePages, CreepingDragScrollsOnlyPastTheTapZone) {
    in.layout.screenW = 1920, in.layout.screenH = 400;
    ASSERT_TRUE(pauseAndOpenMenu(enc.scene));
    const pauseListLayout l = currentPauseMenuLayout(enc.scene);
    ASSERT_GT(l.maxScroll(), 0);
    const endScreenRect settings = l.row(1, 0);
    const double x = settings.x + 20, y = settings.y + 20;
    finger(9, x, y, true);
    for (int up = 1; up <= 9; ++up) finger(9, x, y - up, false);
    EXPECT_EQ(pause().scroll.offset, 1);
    finger(9, 0, 0, false, true);
    EXPECT_FALSE(pause().settings);
    EXPECT_TRUE(enc.scene.presentation().pauseMenuOpen);
    in.touches.clear();
    in.clear();
}

// A new layout revision ends a drag at the next clamp, so a click in that
// frame is no longer taken for the finger's.
TEST_F(PausePages, ANewLayoutRevisionEndsTheDrag) {
    in.layout.screenW = 1920, in.layout.screenH = 400;
    ASSERT_TRUE(pauseAndOpenMenu(enc.scene));
    const pauseListLayout l = currentPauseMenuLayout(enc.scene);
    ASSERT_GT(l.maxScroll(), 0);
    const endScreenRect settings = l.row(1, 0);
    finger(6, settings.x + 20, settings.y + 20, true);
    ASSERT_TRUE(pause().scroll.active);
    in.touches.clear();
    in.layout.revision += 1;
    const endScreenRect stats = l.row(2, 0);
    clickAt(stats.x + 20, stats.y + 20);
    EXPECT_TRUE(pause().statsOpen) << "the click acts once the drag is over";
    EXPECT_FALSE(pause().settings) << "the ended drag reports no tap";
}

// The STATS and CONTROLS pages close on a new touch on their back button.
TEST_F(PausePages, TouchOnTheBackButton) {
    for (int page : {2, 3}) {
        SCOPED_TRACE(page);
        ASSERT_TRUE(pauseAndOpenMenu(enc.scene));
        activatePauseMenuItem(enc.scene, page);
        const pauseStatsLayout l = currentPauseStatsLayout(in.layout);
        finger(7, l.backX - 2, l.backY - 2, true);
        EXPECT_TRUE(page == 2 ? pause().statsOpen : pause().controlsOpen) << "beside the button";
        finger(8, l.backX + l.backW, l.backY + l.backH, true);
        EXPECT_FALSE(pause().statsOpen || pause().controlsOpen);
        EXPECT_EQ(pause().selected, page);
        in.touches.clear();
        activatePauseMenuItem(enc.scene, 0);
    }
}

// The leave item by mode: ABANDON RUN only leaves the fight (the run stays
// saved for the roguelike screen), SKIP INTRO marks the hero showcase done at
// phase 0; each leads to the hub.
TEST_F(PausePages, LeaveItemByMode) {
    struct leaveStore final : neutralSaveManager, rogueRunStore, heroShowcaseProfile {
        int runsCleared = 0;
        bool showcaseDone = false;
        int64_t phase = -1;
        void ClearActiveRogueRun() override { ++runsCleared; }
        bool IsTutorialCompleted() override { return true; }
        int64_t GetHeroShowcasePhase() override { return 7; }
        void SetHeroShowcasePhase(int64_t p) override { phase = p; }
        void SetHeroShowcaseCompleted(bool done) override { showcaseDone = done; }
    };
    struct sceneLog final : SceneSetter {
        std::vector<SceneID> asked;
        void SetScene(SceneID id) override { asked.push_back(id); }
    } host;
    struct Case {
        const char* name;
        GameMode mode;
        int runsCleared;
        bool showcaseDone;
    };
    const Case cases[] = {
        {"roguelike", ModeRoguelike, 0, false},
        {"hero showcase", ModeHeroShowcase, 0, true},
        {"campaign", ModeCampaign, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        leaveStore saves;
        host.asked.clear();
        enc.scene.SetSaveManager(&saves);
        enc.scene.SetSceneSetter(&host);
        SceneDoor::world(enc.scene).gameMode = c.mode;
        ASSERT_TRUE(pauseAndOpenMenu(enc.scene));
        activatePauseMenuItem(enc.scene, 5);
        EXPECT_EQ(saves.runsCleared, c.runsCleared);
        EXPECT_EQ(saves.showcaseDone, c.showcaseDone);
        EXPECT_EQ(saves.phase, c.showcaseDone ? 0 : -1);
        EXPECT_EQ(host.asked, std::vector<SceneID>{2});
        SceneDoor::world(enc.scene).gameMode = ModeCampaign;
        enc.scene.SetSceneSetter(nullptr);
        enc.scene.SetSaveManager(&store);
        SceneDoor::shell(enc.scene).state = StatePlaying;
    }
}

TEST_F(PausePages, SettingsWithoutASaveManagerChangeNothing) {
    enc.scene.SetSaveManager(nullptr);
    ASSERT_TRUE(pauseAndOpenMenu(enc.scene));
    activatePauseMenuItem(enc.scene, 1);
    press({"nav_left"});
    EXPECT_EQ(pauseMenuVolume(enc.scene, 0), 100);
    EXPECT_DOUBLE_EQ(audio.music, -1);
    EXPECT_FALSE(pauseMenuToggle(enc.scene, 3));
}

TEST_F(PausePages, StatsAndControlsClose) {
    // Tab during play opens the page directly; Tab again resumes.
    ASSERT_TRUE(pauseAndOpenStats(enc.scene));
    EXPECT_TRUE(pause().statsDirect);
    press({}, {"Tab"});
    EXPECT_FALSE(enc.scene.presentation().pauseMenuOpen);
    EXPECT_EQ(enc.scene.State(), StatePlaying);
    // From the list, the back button returns to the list with STATS selected.
    ASSERT_TRUE(pauseAndOpenMenu(enc.scene));
    activatePauseMenuItem(enc.scene, 2);
    const pauseStatsLayout l = currentPauseStatsLayout(in.layout);
    clickAt(l.backX + l.backW, l.backY + l.backH);
    EXPECT_FALSE(pause().statsOpen);
    EXPECT_EQ(pause().selected, 2);
    EXPECT_TRUE(enc.scene.presentation().pauseMenuOpen);
    // CONTROLS: Slash closes silently, confirm with "ui_cancel".
    activatePauseMenuItem(enc.scene, 3);
    audio.sounds.clear();
    press({}, {"Slash"});
    EXPECT_FALSE(pause().controlsOpen);
    EXPECT_EQ(pause().selected, 3);
    EXPECT_TRUE(audio.sounds.empty());
    activatePauseMenuItem(enc.scene, 3);
    press({"confirm"});
    EXPECT_FALSE(pause().controlsOpen);
    EXPECT_EQ(audio.sounds, std::vector<int64_t>{12});
}

// A lost level's end screen comes in over the last seconds of the defeat delay
// and shows its page keys. Tab (and Slash) there are the end screen's, which
// reads keys only once it is settled: they open no page straight from play,
// the delay runs on, and the press does not act again on the settled screen.
TEST_F(PausePages, TheSettlingEndScreenTakesTheDirectPageKeys) {
    SceneDoor::world(enc.scene).lives = 0;
    ASSERT_TRUE(enc.scene.Update().has_value());
    const endScreenState& e = SceneDoor::endOfLevelRun(enc.scene).endScreen;
    ASSERT_GT(e.defeatDelayTimer, 0);
    for (int i = 0; i < 150; ++i) ASSERT_TRUE(enc.scene.Update().has_value());
    ASSERT_LT(e.defeatDelayTimer, 2) << "the end screen is drawn by now";
    for (std::string_view key : {"Tab", "Slash"}) {
        SCOPED_TRACE(key);
        const double before = e.defeatDelayTimer;
        SceneDoor::ariaRun(enc.scene).aria.hudVisible = false;
        in.clear();
        in.keys.emplace(key);
        if (key == "Tab") in.actions.emplace("tab_next");
        ASSERT_TRUE(enc.scene.Update().has_value());
        in.clear();
        EXPECT_FALSE(enc.scene.presentation().pauseMenuOpen);
        EXPECT_EQ(enc.scene.State(), StatePlaying);
        ASSERT_TRUE(enc.scene.Update().has_value());
        EXPECT_LT(e.defeatDelayTimer, before) << "the delay was held";
        // A refused stats page still brings the companion's deck back.
        EXPECT_EQ(SceneDoor::ariaRun(enc.scene).aria.hudVisible, key == "Tab");
    }
    for (int i = 0; i < 600 && enc.scene.State() != StateDefeat; ++i) ASSERT_TRUE(enc.scene.Update().has_value());
    ASSERT_EQ(enc.scene.State(), StateDefeat);
    EXPECT_EQ(e.tabs.activeTab, endTabOverview);
    EXPECT_FALSE(pauseAndOpenStats(enc.scene));
    // Settled, the screen's own Tab turns its page, once.
    in.keys.emplace("Tab"), in.actions.emplace("tab_next");
    ASSERT_TRUE(enc.scene.Update().has_value());
    in.clear();
    ASSERT_TRUE(enc.scene.Update().has_value());
    EXPECT_EQ(e.tabs.activeTab, endTabTowers);
    EXPECT_FALSE(enc.scene.presentation().pauseMenuOpen);
}

// The footer's "?" as the HUD lays it out: a square at (100, 100), 34 px.
struct helpButtonOnly final : presentationControls {
    bool WaveButtonClick(inputRoom, double, double) override { return false; }
    bool SpeedControlsClick(inputRoom, double, double) override { return false; }
    phoneControlRect AutoSendButton() override { return {}; }
    upgradePanelGeometry UpgradePanel(const sceneView&, const Tower&) override { return {}; }
    targetingModalPlace TargetingModal(const sceneView&, const Tower&) override { return {}; }
    const Enemy* SelectableEnemyAt(const sceneView&, double, double) override { return nullptr; }
    bool FooterHelpButtonHit(const sceneView&, double x, double y) override {
        return x >= 100 && x <= 134 && y >= 100 && y <= 134;
    }
};

TEST_F(PausePages, FooterHelpButtonOpensTheControlsPage) {
    helpButtonOnly controls;
    enc.scene.SetPresentationControls(&controls);
    auto clickHelp = [&](double x, double y) {
        in.clear();
        in.x = x, in.y = y, in.click = true;
        bool taken = handleDesktopFooterHelpInput(enc.scene);
        in.clear();
        return taken;
    };
    EXPECT_FALSE(clickHelp(135, 120));  // beside the button: not consumed
    EXPECT_FALSE(enc.scene.presentation().pauseMenuOpen);
    EXPECT_TRUE(clickHelp(134, 134));  // the far corner counts
    EXPECT_TRUE(pause().controlsOpen);
    EXPECT_TRUE(pause().controlsDirect);
    EXPECT_EQ(enc.scene.State(), StatePaused);
    EXPECT_EQ(audio.sounds, std::vector<int64_t>{11});  // "ui_confirm"
    // Closing a directly opened page resumes play.
    press({"confirm"});
    EXPECT_FALSE(enc.scene.presentation().pauseMenuOpen);
    EXPECT_EQ(enc.scene.State(), StatePlaying);
    // No footer on phones: the click falls through.
    in.layout.screenClass = game::ScreenClassPhone;
    SceneDoor::host(enc.scene).screenClass = game::ScreenClassPhone;
    EXPECT_FALSE(clickHelp(110, 110));
}

TEST_F(PausePages, TelemetrySnapshotCountsSoldTowers) {
    const auto* pulse = data::GetTower("pulse");
    std::vector<Tower*> placed;
    for (auto [x, y] : {std::pair{420.0, 440.0}, {1020, 500}, {1370, 500}, {670, 330}, {670, 560}})
        placed.push_back(placeTowerCore(enc.scene, pulse, 0, x, y));
    for (Tower* t : placed) ASSERT_NE(t, nullptr);
    placed[0]->TotalDamage = 100, placed[3]->TotalDamage = 50, placed[3]->TotalKills = 2;
    sellTower(enc.scene, placed[0]);
    sellTower(enc.scene, placed[3]);
    pauseStatsData d;
    pauseStatsSnapshot(enc.scene, d);
    ASSERT_EQ(d.towerStatCount, 1);
    EXPECT_EQ(d.towerStats[0].Count, 5);
    EXPECT_EQ(d.towerStats[0].TotalDamage, 150);
    EXPECT_EQ(d.towerStats[0].TotalKills, 2);
    EXPECT_EQ(d.towersText, "3 ACTIVE / 5 TOTAL");
    EXPECT_EQ(d.waveText, "0/" + std::to_string(enc.scene.waveDirector().waves.size()));
    // A refill reuses the record's storage.
    hw::testing::AllocationCounter allocs;
    pauseStatsSnapshot(enc.scene, d);
    EXPECT_EQ(allocs.Count(), 0u);
}

// A new encounter's page counts from its own start, not from the time the
// last one's end left.
TEST_F(PausePages, TelemetryTimeStartsAgainOnEveryEntry) {
    SceneDoor::endOfLevelRun(enc.scene).levelElapsedTime = std::chrono::seconds(167);
    pauseStatsData d;
    pauseStatsSnapshot(enc.scene, d);
    ASSERT_EQ(d.timeText, "02:47");
    enc.enterCampaign(2, 11, 1, 1);
    EXPECT_EQ(SceneDoor::endOfLevelRun(enc.scene).levelElapsedTime.count(), 0);
    pauseStatsSnapshot(enc.scene, d);
    EXPECT_NE(d.timeText, "02:47");
}

// An endless maze counts its waves without a total, on the pause page as on
// the end screen's chip.
TEST(PauseStats, AnEndlessMazeShowsItsWaveWithoutATotal) {
    headlessEncounter enc;
    enc.scene.SetMode(ModeEndlessMaze);
    enc.scene.SetLevel(1);
    enc.scene.SetForcedSeed(1);
    enc.scene.OnEnter();
    SceneDoor::waves(enc.scene).waveMgr.WaveNumber = 12;
    pauseStatsData d;
    pauseStatsSnapshot(enc.scene, d);
    EXPECT_EQ(d.waveText, "12");
}

// --- The damage timeline ---

class TimelineScene : public PausePages {};

TEST_F(TimelineScene, PlacementsSalesAndFinalList) {
    const auto* pulse = data::GetTower("pulse");
    const auto* rapid = data::GetTower("rapid");
    ASSERT_NE(placeTowerCore(enc.scene, pulse, 0, 420, 440), nullptr);
    auto& shell = SceneDoor::shell(enc.scene);
    shell.gamePlayTime = 40;
    Tower* r1 = placeTowerCore(enc.scene, rapid, 0, 1020, 500);
    ASSERT_NE(r1, nullptr);
    // A type that enters at 40 s steps from zero at time 0.
    auto v = endScreenTimelineForTowerType(enc.scene, "rapid");
    ASSERT_EQ(v.size(), 2u);
    EXPECT_EQ(v[0].TowerCount, 0); EXPECT_EQ(v[0].ElapsedSeconds, 0);
    EXPECT_EQ(v[1].TowerCount, 1); EXPECT_EQ(v[1].ElapsedSeconds, 40);
    auto p = endScreenTimelinePlacementsForTowerType(enc.scene, "rapid");
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].ElapsedSeconds, 40);
    // A second one on the same tick: counts 1 and 2 at that time.
    ASSERT_NE(placeTowerCore(enc.scene, rapid, 0, 1370, 500), nullptr);
    v = endScreenTimelineForTowerType(enc.scene, "rapid");
    ASSERT_EQ(v.size(), 3u);
    EXPECT_EQ(v[2].TowerCount, 2); EXPECT_EQ(v[2].ElapsedSeconds, 40);
    // A periodic sample due at the same time with the same count replaces it.
    sampleEndScreenTimelineMode(enc.scene, false, false);
    EXPECT_EQ(endScreenTimelineForTowerType(enc.scene, "rapid").size(), 3u);
    // Selling both rapids at 50 s: the count drops, the damage stays.
    shell.gamePlayTime = 50;
    Tower* r2 = SceneDoor::world(enc.scene).towers.back();
    r1->TotalDamage = 300;
    sellTower(enc.scene, r1);
    sellTower(enc.scene, r2);
    v = endScreenTimelineForTowerType(enc.scene, "rapid");
    EXPECT_EQ(v.back().TowerCount, 0);
    EXPECT_EQ(v.back().CumulativeDamage, 300);
    EXPECT_EQ(v.back().ElapsedSeconds, 50);
    // Final list: the sold-only type with its last damage and its placements.
    enc.scene.finalizeStats();
    const auto& rows = enc.scene.endOfLevel().endScreen.finalTimelineTypeStats;
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].TowerID, "rapid");
    EXPECT_EQ(rows[0].TotalDamage, 300);
    EXPECT_EQ(rows[0].Count, 2);
    // Sampling after the finalisation changes nothing.
    const size_t n = endScreenTimelineForTowerType(enc.scene, "pulse").size();
    shell.gamePlayTime = 90;
    sampleEndScreenTimelineMode(enc.scene, false, true);
    EXPECT_EQ(endScreenTimelineForTowerType(enc.scene, "pulse").size(), n);
}

TEST_F(TimelineScene, RewindDropKeepsTheOldLevelUntilItsObservation) {
    const auto* pulse = data::GetTower("pulse");
    Tower* t = placeTowerCore(enc.scene, pulse, 0, 420, 440);
    ASSERT_NE(t, nullptr);
    auto& shell = SceneDoor::shell(enc.scene);
    shell.gamePlayTime = 10.5, t->TotalDamage = 500;
    sampleEndScreenTimelineMode(enc.scene, false, false);
    shell.gamePlayTime = 10.6, t->TotalDamage = 200;
    sampleEndScreenTimelineMode(enc.scene, false, false);
    auto v = endScreenTimelineForTowerType(enc.scene, "pulse");
    ASSERT_GE(v.size(), 2u);
    EXPECT_EQ(v[v.size() - 2].CumulativeDamage, 500);
    EXPECT_EQ(v.back().CumulativeDamage, 200);
    EXPECT_DOUBLE_EQ(v.back().ElapsedSeconds, 10.6);
}

// A tower on a definition record of its own counts under its identifier's row.
TEST_F(TimelineScene, ADefinitionOutsideTheTableCountsUnderItsIdentifier) {
    Tower* t = placeTowerCore(enc.scene, data::GetTower("pulse"), 0, 420, 440);
    ASSERT_NE(t, nullptr);
    const data::TowerDef own = *t->Def;
    t->Def = &own;
    t->TotalDamage = 250;
    SceneDoor::shell(enc.scene).gamePlayTime = 5;
    sampleEndScreenTimelineMode(enc.scene, false, false);
    t->Def = data::GetTower("pulse");
    auto v = endScreenTimelineForTowerType(enc.scene, "pulse");
    ASSERT_FALSE(v.empty());
    EXPECT_EQ(v.back().CumulativeDamage, 250);
    EXPECT_EQ(v.back().TowerCount, 1);
}

TEST_F(TimelineScene, PlayAllocatesNothingAndDamageDealtIsTheSumOfHits) {
    const auto* pulse = data::GetTower("pulse");
    for (auto [x, y] : {std::pair{420.0, 440.0}, {1020, 500}, {1370, 500}, {670, 330}})
        ASSERT_NE(placeTowerCore(enc.scene, pulse, 0, x, y), nullptr);
    for (int i = 0; i < 60 * 40; ++i) ASSERT_TRUE(enc.scene.Update().has_value());
    double sum = 0;
    for (const Tower* t : enc.scene.world().towers) sum += t->TotalDamage;
    ASSERT_GT(sum, 0);
    EXPECT_NEAR(enc.scene.world().totalDamageDealt.load(), sum, 1e-6 * sum);
    auto v = endScreenTimelineForTowerType(enc.scene, "pulse");
    ASSERT_FALSE(v.empty());
    EXPECT_NEAR(v.back().CumulativeDamage, sum, 1e-6 * sum);
    // An hour of samples compacts in place: nothing is allocated, the series stays small.
    ASSERT_TRUE(enc.scene.CapacityFrozen());
    auto& shell = SceneDoor::shell(enc.scene);
    hw::testing::AllocationCounter allocs;
    for (int i = 0; i < 3600; ++i) {
        shell.gamePlayTime += 1;
        enc.scene.world().towers[0]->TotalDamage += 1;
        sampleEndScreenTimelineMode(enc.scene, false, false);
    }
    EXPECT_EQ(allocs.Count(), 0u);
    EXPECT_LT(endScreenTimelineForTowerType(enc.scene, "pulse").size(), 721u);
}

// The pointer resting on a row selects it until the keys move the selection;
// the keys' choice then holds frame after frame until the pointer moves, on
// the item list and on the SETTINGS page alike.
TEST_F(PausePages, KeysHoldTheSelectionUnderARestingPointer) {
    for (const bool settings : {false, true}) {
        SCOPED_TRACE(settings ? "SETTINGS" : "item list");
        ASSERT_TRUE(pauseAndOpenMenu(enc.scene));
        if (settings) activatePauseMenuItem(enc.scene, 1);
        const pauseListLayout l = settings ? currentPauseSettingsLayout(enc.scene) : currentPauseMenuLayout(enc.scene);
        const endScreenRect row = l.row(2, 0);
        in.x = row.x + 10, in.y = row.y + 10;
        press({});
        EXPECT_EQ(pause().selected, 2);
        press({"nav_down"});
        EXPECT_EQ(pause().selected, 3);
        for (int i = 0; i < 3; ++i) press({});
        EXPECT_EQ(pause().selected, 3) << "the resting pointer took the keys' selection back";
        press({"nav_down"});
        EXPECT_EQ(pause().selected, 4) << "the keys move on from their own row";
        in.y += 4;
        press({});
        EXPECT_EQ(pause().selected, 2) << "a moved pointer selects what it is on";
        dismissPauseMenu(enc.scene);
    }
}

// A click on no item dismisses the menu and resumes, on the panel's own empty area as beside it.
TEST_F(PausePages, AClickOnNoItemDismissesTheMenu) {
    for (const double dx : {4.0, -10.0}) {
        SCOPED_TRACE(dx);
        ASSERT_TRUE(pauseAndOpenMenu(enc.scene));
        const pauseListLayout l = currentPauseMenuLayout(enc.scene);
        const double x = l.panel.x + dx;
        ASSERT_LT(pauseMenuHitTest(enc.scene, x, l.panel.y + 4), 0);
        clickAt(x, l.panel.y + 4);
        EXPECT_FALSE(enc.scene.presentation().pauseMenuOpen);
        EXPECT_EQ(enc.scene.State(), StatePlaying);
    }
}

}  // namespace
}  // namespace hw::gameplay
