#include <utility>
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "fork/drovik/input.hpp"
#include "fork/drovik/internal/inputstate/inputstate.hpp"
#include "fork/drovik/run.hpp"
#include "fmt/format.h"
#include "internal/core/format.hpp"
#include "internal/data/challenges.hpp"
#include "internal/data/enemies.hpp"
#include "internal/data/levels.hpp"
#include "internal/data/mastery.hpp"
#include "internal/data/waves.hpp"
#include "internal/geom/segment.hpp"
#include "internal/input/gamepad.hpp"
#include "internal/render/aria/aria.hpp"
#include "internal/scenes/stageselect/hub_pages.hpp"
#include "internal/scenes/stageselect/hub_services.hpp"
#include "internal/scenes/stageselect/internal.hpp"
#include "internal/scenes/stageselect/phone/phone_shell.hpp"
#include "internal/audio/devices/devices.hpp"
#include "internal/scenes/stageselect/multiplayer/lobby.hpp"

namespace hw::stageselect {
namespace {

class engineInput final : public InputSource, public typedTextSource {
public:
    void AppendInputChars(std::vector<char32_t>& out) override { drovik::AppendInputChars(out); }
    bool KeyPressed(int key) override { return drovik::IsKeyPressed(static_cast<drovik::Key>(key)); }
    bool KeyJustPressed(int key) override {
        return drovik::inputstate::Get().IsKeyJustPressed(static_cast<drovik::Key>(key));
    }
    bool LeftDown() override { return drovik::IsMouseButtonPressed(drovik::MouseButtonLeft); }
    bool LeftJustPressed() override {
        return drovik::inputstate::Get().IsMouseButtonJustPressed(drovik::MouseButtonLeft);
    }
    bool LeftJustReleased() override {
        return drovik::inputstate::Get().IsMouseButtonJustReleased(drovik::MouseButtonLeft);
    }
    std::pair<double, double> CursorRef() override { return game::CursorPosRef(); }
    double WheelY() override { return drovik::Wheel().second; }
};

constexpr double cursorSpeeds[5] = {300, 450, 600, 800, 1000};

}  // namespace

InputSource& EngineInput() {
    static engineInput e;
    return e;
}

std::string_view tierName(int64_t t) {
    switch (t) {
    case 0: return "EASY";
    case 2: return "HARD";
    case 3: return "EXTREME";
    default: return "NORMAL";
    }
}

RGBA tierColor(int64_t t) {
    switch (t) {
    case 0: return {0, 255, 100, 255};
    case 2: return {255, 150, 0, 255};
    case 3: return {255, 50, 50, 255};
    default: return {0, 255, 255, 255};
    }
}

Scene::Scene(SceneSetter* g, LevelSetter* gameplay, InputSource* input)
    : pages(std::make_unique<hubPages>(
          [this](uint8_t seat) { return pages->lobbyTab.multiplayerProfileSnapshotForSeat(saveManager, seat); })),
      game(g),
      gameplayScene(gameplay),
      in(input != nullptr ? input : &EngineInput()) {
    auto& p = *pages;
    phoneStore = std::make_unique<phoneShell>(
        pageHub(), stages(),
        phoneShellPages{p.dailyTab, p.dailyClock, p.rogueTab, p.lobbyTab, p.mazeTab, p.synesthesiaTab, p.gauntletTab,
                        p.endlessTab, p.escalationTab, p.glossaryTab, p.transmissionsTab, p.achievementsTab,
                        p.replaysTab, p.evolution, p.skillsTab, p.towersTab, p.heroesTab});
}

Scene::~Scene() = default;

void Scene::SetOptionsServices(optionsSettings* s, BloomController* b, optionsDisplay* d) {
    pages->optionsTab.connect(s, b, d);
}
void Scene::SetAudioManager(AudioManager* a) {
    audioManager = a;
    pages->optionsTab.setStartupDevice(dynamic_cast<audioStartupDevice*>(a));
}
void Scene::SetRemoteLogSink(remoteLogSink* s) { pages->optionsTab.setLogSink(s); }
void Scene::SetAudioDeviceEnumerator(devices::Enumerator* e) { pages->optionsTab.setDeviceLister(e); }
void Scene::SetAchievements(AchievementFeed* a) {
    achievementMgr = a;
    achBook = dynamic_cast<achievementBook*>(a);
    achievementToasts = ui::NewToastDisplay();
}
void Scene::SetTowerDemoClock(int64_t (*clock)()) { pages->towersTab.demoClock = clock; }
void Scene::SetReplaysFolder(const std::string& dir) { pages->replaysTab.dir = dir; }

void Scene::SetSaveManager(SaveManager* m) {
    saveManager = m;
    gates.connect(m);
    grids.forgetStatus();
    phone().codex().clearCache();
    if (m == nullptr) return;
    ui::SetUIScalePercent(int(m->GetUIScale()));
    ui::SetHighContrastText(m->IsHighContrastTextEnabled());
    ui::SetReducedMotion(m->IsPhotosensitiveMode());
}

void Scene::playSound(int64_t s) {
    if (audioManager != nullptr) audioManager->PlaySound(s);
}

bool Scene::perfLogging() const { return saveManager != nullptr && saveManager->IsPerfLoggingEnabled(); }

// Entering the hub and changing pages close every detail overlay.
void Scene::closePhoneDetails() {
    phone().stageOverlays().hideAll();
    pages->achievementsTab.closeDetail();
    pages->transmissionsTab.closeDetail();
    phone().stageOverlays().reset(pageHub());
}

void Scene::rebuildLevels() {
    int64_t n = data::TotalLevels();
    campaign.levels.clear();
    campaign.presentations.clear();
    campaign.levels.reserve(size_t(n));
    campaign.presentations.reserve(size_t(n));
    for (int64_t id = 1; id <= n; ++id) {
        const auto& def = data::GetLevel(id);
        LevelInfo l;
        l.ID = id;
        l.Name = def.Name;
        l.Description = def.Description;
        l.Waves = int64_t(data::GetLevelWaves(id).size());
        if (saveManager != nullptr) {
            l.Unlocked = id == 1 || saveManager->IsLevelCompleted(id - 1);
            l.Completed = saveManager->IsLevelCompleted(id);
            l.BestScore = saveManager->GetHighScore(id);
            l.StarRating = saveManager->GetStarRating(id);
            l.MasteryCompleted = saveManager->IsMasteryCompleted(id);
            l.EndlessHighWave = saveManager->GetEndlessHighWave(id);
            l.EndlessHighScore = saveManager->GetEndlessHighScore(id);
            l.EndlessOpen = l.Completed && gates.unlocked(TabEndless, -1);
        } else {
            l.Unlocked = id == 1;
        }
        // Everything a frame shows of the level is prepared here, once a
        // visit, so that drawing builds no text and no geometry.
        levelPresentation p;
        p.title = fmt::format("STAGE {}: {}", id, def.Name);
        p.phoneTitle = fmt::format("{}: {}", id, def.Name);
        p.dailyTitle = fmt::format("Stage {}: {}", id, def.Name);
        p.waveLine = fmt::format("WAVES: {}", l.Waves);
        p.best = fmt::format("{}", l.BestScore);
        p.endless = fmt::format("W{}", l.EndlessHighWave);
        p.base = fmt::format("{:.1f}x", def.DifficultyMult);
        p.currency = fmt::format("${}", def.StartingCurrency);
        p.lives = fmt::format("{}", def.StartingLives);
        p.waves = fmt::format("{}", l.Waves);
        if (l.Completed) {
            p.phoneStatus = fmt::format("BEST {}", l.BestScore);
            if (l.EndlessHighWave >= 1) p.phoneStatus += fmt::format("  |  ∞ W{}", l.EndlessHighWave);
            p.phoneStars = fmt::format("{}/3", l.StarRating);
        } else {
            p.phoneStatus = l.Unlocked ? "READY TO DEPLOY" : "LOCKED";
            p.phoneStars = l.Unlocked ? "0/3" : "--";
        }
        p.notes = def.Description.empty() ? "Hold the line." : def.Description;
        if (const auto* m = data::GetMasteryChallenge(id)) {
            p.hasMastery = true;
            p.mastery = "MASTERY: " + m->Name + " - " + m->Description;
        }
        for (const auto& route : def.Paths) {
            if (route.Points.size() >= 2) p.routes.push_back(geom::TessellatePath(route.Points, 12));
        }
        for (const auto& c : def.GetCorePositions()) p.cores.push_back({c.X, c.Y});
        auto types = data::GetLevelEnemyTypes(id);
        p.enemyTypes = int64_t(types.size());
        for (const auto& t : types) p.enemies.push_back(data::GetEnemy(t));
        campaign.levels.push_back(std::move(l));
        campaign.presentations.push_back(std::move(p));
    }
    campaign.challengeCards = {};
    pages->gauntletTab.rebuild(campaign.levels);
    pages->mazeTab.rebuild();
}

void Scene::OnEnter() {
    aria::BeginLoad();  // the archive and the tutorials show her portraits
    lists.tapTracking = false, lists.tapMoved = true;
    pages->endlessTab.forgetSavedRun();
    ui::BeginEncounterTextPreparation();
    gates.connect(saveManager);
    phone().codex().clearCache();
    pages->achievementsTab.refreshNewFlag(achBook, saveManager);
    chrome.prepareWaveform();
    contentTop = double(game::Layout().SafeInsetTop) + (stageSelectUsesPhoneLayout() ? 40 : 20);
    listTop = contentTop;
    time = 0;
    pages->towersTab.select(0);
    pages->towersTab.forgetTowers();  // a flying enemy seen meanwhile shows "missile" now
    // The per-level picks survive only a return to a level on the phone class.
    if (!(game::IsPhone() && returnToLevel >= 0)) campaign.difficulty.clear();
    closePhoneDetails();
    phone().armory().reset();
    pages->rogueTab.refreshOnEntry(pageHub());
    if (auto* lan = pages->lobbyTab.existing()) lan->resetStaleMultiplayerState();
    pages->optionsTab.refreshAudioDevices();
    pages->optionsTab.refreshMonitors();
    pages->replaysTab.markStale();  // the folder is read again once on this entry
    if (returnToLevel < 0 && !returnToRogue) grids.showAll();
    // Back from watching a versus recording: its page, as it was left.
    if (std::exchange(returnToReplays, false)) grids.setShown(landing::codex, false);
    const bool toRogue = returnToRogue;
    if (returnToRogue) {
        returnToRogue = false;
        grids.setShown(landing::play, false);
        activateSubTabInternal(TabRogue, -1, "ROGUE", false);
    }
    if (returnToLevel >= 0) {
        campaign.selected = returnToLevel;
        lists.offset = nav.savedScroll(nav.key());
    } else {
        campaign.selected = 0;
        lists.offset = 0;
    }
    // Back from a level, the page may belong to a mode this profile (perhaps
    // another one now) has not opened. A return asked for the roguelike tab
    // (the console's hub scenario, or a run that just ended) keeps that tab.
    if (!toRogue) leaveLockedPage();
    // The profile's saved bindings, whichever way the profile was loaded.
    if (actions != nullptr && bindingLoader != nullptr) {
        if (auto* saved = dynamic_cast<bindingsReader*>(saveManager)) bindingLoader->LoadBindings(saved->GetInputBindings());
    }
    perfLog.start(std::chrono::steady_clock::now());
    chrome.footer().refresh();
    rebuildLevels();
    int n = int(campaign.levels.size());
    if (returnToLevel >= 0 && returnToLevel < n) {
        campaign.selected = returnToLevel;
    } else {
        for (int i = n - 1; i >= 0; --i) {
            if (campaign.levels[size_t(i)].Unlocked) {
                campaign.selected = i;
                break;
            }
        }
    }
    listTop = contentTop + groupSubTabBarHeight(nav.group());
    // Back on the phone's campaign list the restored position stays.
    if (game::IsPhone() && returnToLevel >= 0 && campaignListShowing()) {
        clampScroll();
    } else {
        ensureSelectedVisible();
    }
    if (audioManager != nullptr) {
        audioManager->PlayMusic(1);
        if (saveManager != nullptr) saveManager->MarkMusicHeard(1);
    }
    if (saveManager != nullptr && saveManager->IsTransmissionSeen("reprise_intro_complete"))
        saveManager->GrantFreeReprise();
    if (gamepad != nullptr && saveManager != nullptr)
        gamepad->CursorSpeed = cursorSpeeds[std::clamp<int64_t>(saveManager->GetGamepadCursorSpeed(), 0, 4)];
    pages->refreshDailyConfig();
    pages->dailyTab.refreshRecord(saveManager);
    pages->firstVisit.enter(saveManager != nullptr && saveManager->IsTutorialCompleted() &&
                            !saveManager->IsLevelCompleted(1));
    grids.prewarm(pageHub());
    // Last: a tutorial may switch the page the resets above chose.
    pages->enterUpgrades(pageHub(), tutorialPages());
}

void Scene::OnExit() {
    if (auto* lan = pages->lobbyTab.existing()) lan->cancelMultiplayer();
    pages->synesthesiaTab.release();
    if (perfLogging()) perfLog.summary();
}

// The phone layout family learns of a new layout at once, so the next draw
// already sees it; the input stays held until every pointer is up.
void Scene::LayoutChanged() {
    (void)syncPhoneLayoutWatch();
    if (phone().stageListActive()) (void)phone().stageList().sync(pageHub(), stages());
    auto& overlays = phone().stageOverlays();
    if (overlays.detailActive(stages()))
        (void)overlays.stageDetail().sync(pageHub(), stages(), stages().levels()[size_t(stages().selectedLevel())]);
}

bool Scene::syncPhoneLayoutWatch() {
    bool compact = stageSelectUsesPhoneLayout();
    const bool changed = phone().watchLayout(compact);
    if (changed || compact) {
        contentTop = double(game::Layout().SafeInsetTop) + (compact ? 40 : 20);
        listTop = contentTop + groupSubTabBarHeight(nav.group());
    }
    return changed;
}

bool Scene::syncPhoneLayout() {
    (void)syncPhoneLayoutWatch();
    return phone().awaitingRelease(in->LeftDown() || in->LeftJustReleased());
}

Result<void> Scene::Update() {
    nav.newTick();
    // After a resize or rotation nothing acts until every pointer is up; the
    // swallowed tick counts no frame and moves no clock.
    bool listChanged = phone().stageListActive() && phone().stageList().sync(pageHub(), stages());
    if (syncPhoneLayout() || listChanged) {
        lists.tapTracking = false, lists.tapMoved = true;
        return Ok();
    }
    bool perf = perfLogging();
    std::chrono::steady_clock::time_point t0;
    if (perf) {
        t0 = std::chrono::steady_clock::now();
        perfLog.tick(t0);
    }
    if (!clockFrozen) time += 1.0 / 60;
    nav.stepFade();
    pages->tutorial.update(pageHub(), tutorialPages());

    if (grids.drill().tick()) return Ok();

    if (!pages->modalOpen() && phone().nav().updateFocus(pageHub())) return Ok();
    if (pages->updateModals(pageHub(), tutorialPages())) return Ok();
    if (pages->bindingsTab.shown()) {
        pages->bindingsTab.update(pageHub());
        return Ok();
    }
    if (pages->skillsTab.isOpen()) {
        phoneSkillsPage::active() ? phone().skills().update(pageHub()) : pages->skillsTab.update(pageHub());
        return Ok();
    }
    pages->refreshDailyConfig();
    // A page that covers the screen takes all input, the cancel too, unless
    // the reset confirmation is open over it.
    if (stageSelectUsesPhoneLayout() && phone().focusedPageOpen() && !pages->optionsTab.resetConfirmOpen()) {
        listTop = contentTop + groupSubTabBarHeight(nav.group());
        updateCurrentView();
        nav.claimCancel();
        return Ok();
    }
    if (const auto m = phone().modalInput(); m != phoneShell::modal::none) {
        if (m == phoneShell::modal::codex) {
            if (pages->achievementsTab.detailOpen()) {
                if (codexDetailCloses()) pages->achievementsTab.closeDetail();
            } else if (pages->transmissionsTab.detailOpen()) {
                if (codexDetailCloses()) pages->transmissionsTab.closeDetail();
            }
        }
        return Ok();
    }
    if (pages->optionsTab.updateResetConfirmDialog(pageHub())) return Ok();
    if (pages->rogueTab.updateOverlay(pageHub())) return Ok();
    // The versus review and training are modal: their input goes to the lobby alone.
    if (const auto* lan = pages->lobbyTab.existing();
        lan && (lan->st.reviewingVersus || lan->st.selectingVersusTraining)) {
        if (!pages->lobbyTab.update(pageHub())) phone().multiplayer().update(pageHub());
        return Ok();
    }
    if (stageSelectUsesPhoneLayout()) {
        if (phone().nav().chromeInput(pageHub())) {
            lists.tapTracking = false, lists.tapMoved = true;
            return Ok();
        }
    }
    // A declarative phone page handles its own keys; a text field with focus
    // takes its characters ("." and "," type rather than switch the sub-tab).
    const bool fieldFocused = pages->lobbyTab.existing() && pages->lobbyTab.existing()->st.inputFocus;
    if ((!stageSelectUsesPhoneLayout() || !phone().modernPageActive()) && !fieldFocused) cycleInput();
    listTop = contentTop + groupSubTabBarHeight(nav.group());

    pages->musicTab.watchEnd(pageHub());
    updateCurrentView();

    // The shortcut opens DAILY only once its gate has opened.
    const bool phonePage = stageSelectUsesPhoneLayout() && phone().modernPageActive();
    if (!phonePage && !fieldFocused && in->KeyJustPressed(keyD) && nav.tab() != TabDaily &&
        gates.unlocked(TabDaily, -1)) {
        // A PLAY grid in front stays there; one left behind in another group
        // would otherwise come back in front of DAILY.
        const bool gridInFront = nav.group() == GroupPlay && grids.shown(landing::play);
        nav.saveScroll(lists.offset);
        nav.jump(TabDaily);
        if (!gridInFront) grids.setShown(landing::play, false);
        lists.offset = nav.savedScroll(hubNav::keyOf(TabDaily, -1));
        lists.velocity = 0;
    }
    backInput();
    updateToasts();
    if (perf) perfLog.updateTook(std::chrono::steady_clock::now() - t0);
    return Ok();
}

void Scene::backInput() {
    if (actions == nullptr || nav.cancelClaimed() || !actions->JustPressed(ActionCancel)) return;
    TabGroup g = nav.group();
    if (g == GroupCodex && nav.tab() == TabGlossary && !grids.shown(landing::glossary)) {
        grids.drillOut(landing::glossary, pageHub());
    } else if (g == GroupArsenal && nav.tab() == TabUpgrades && !grids.shown(landing::upgrade)) {
        grids.drillOut(landing::upgrade, pageHub());
    } else if (g == GroupOptions && !topLevelGridVisible() && pages->optionsTab.overlayOpen()) {
        // A cancel meant for an open list or dialog neither drills out under
        // it nor, falling through, leaves the hub.
    } else if ((g == GroupPlay || g == GroupArsenal || g == GroupCodex || g == GroupOptions) &&
               !topLevelGridVisible()) {
        triggerBackButton();
    } else {
        playSound(SoundCancel);
        game->SetScene(game::SceneProfileSelect);
    }
}

void Scene::updateToasts() {
    if (achievementMgr == nullptr) return;
    // The pending identifiers are taken even when the platform shows them.
    std::vector<std::string> ids = achievementMgr->PopPending();
    if (achievementMgr->ShowLocalToasts()) {
        for (const auto& id : ids) {
            if (achievementMgr->Describe(id, toastName, toastDesc))
                achievementToasts.Push("ACHIEVEMENT UNLOCKED", toastName, toastDesc);
        }
    }
    achievementToasts.Update(1.0 / 60);
}

void Scene::Draw(drovik::Image* dst) {
    bool perf = perfLogging();
    std::chrono::steady_clock::time_point t0, t1, t2, t3, t4;
    if (perf) t0 = std::chrono::steady_clock::now();
    pages->portrait.visible = false;  // a tab asks for it again in every frame it wants it
    toastRoom = {};
    chrome.drawBackdrop(dst, time);
    if (perf) t1 = std::chrono::steady_clock::now();
    chrome.drawWaveform(dst, audioManager, clockFrozen, time);
    if (perf) t2 = std::chrono::steady_clock::now();
    // The detail overlays and focused pages are drawn over the page and keep
    // their own hover; the chrome's is off under any modal focus.
    const bool modal = stageSelectModalFocusOpen();
    bool before = ui::SetHoverInteractionsSuppressed(modal && !phone().detailFocusOpen() && !phone().focusedPageOpen());
    drawCurrentView(dst);
    if (tabFadeShown()) hubChrome::drawFade(dst, nav.fade(), listTop);
    if (perf) t3 = std::chrono::steady_clock::now();
    ui::SetHoverInteractionsSuppressed(modal);
    // The skill tree's panel shows its own crystal count and way back, and
    // would cut the sidebar's count and the footer's keys, which do not act
    // under it, across their middle: they are not drawn under it.
    const bool underSkills = pages->skillsTab.isOpen() && !phoneSkillsPage::active();
    if (!stageSelectUsesPhoneLayout() && !underSkills) {
        const TabGroup active = nav.group();
        chrome.sidebar().draw(dst,
                              {active, tabGroups()[size_t(active)].color, creditsUnlocked(saveManager),
                               needsBackButton(), in->LeftDown(), gamepad != nullptr && gamepad->CursorActive, time},
                              saveManager);
        chrome.drawFooter(dst, footerText());
    } else if (stageSelectUsesPhoneLayout()) {
        phone().drawChrome(dst);
    }
    ui::SetHoverInteractionsSuppressed(before);
    if (perf) t4 = std::chrono::steady_clock::now();
    pages->rogueTab.drawOverlays(dst, pageHub());
    if (pages->skillsTab.isOpen()) {
        phoneSkillsPage::active() ? phone().skills().draw(pageHub(), dst) : pages->skillsTab.draw(dst, pageHub());
    }
    pages->bindingsTab.draw(dst, pageHub());
    pages->tutorial.drawDim(dst, pageHub(), tutorialPages());
    pages->evolution.draw(dst, pageHub());
    pages->ariaPicker.draw(dst, pageHub());
    pages->optionsTab.drawResetConfirm(dst, pageHub());  // over the sidebar and footer too
    achievementToasts.Draw(dst, toastRoom);
    if (perf) {
        perfLog.drew(t0, t1, t2, t3, t4, std::chrono::steady_clock::now());
    }
}

// Drawn after post-processing: the tutorial spotlight's panel, which the
// evolution view and the ARIA picker hide.
void Scene::DrawOverlay(drovik::Image* dst) {
    if (pages->modalOpen()) return;
    pages->tutorial.drawPanel(dst);
    pages->portrait.draw(dst, time, nav.tab());
}

std::string Scene::MCPSetFrozen(bool frozen) {
    clockFrozen = frozen;
    if (!frozen) return "hub animation resumed (realtime)";
    time = 0;
    return "hub animation frozen at its first tick — input still runs";
}

void Scene::settleForPicture() {
    nav.settleFade();
    chrome.sidebar().crystals().settle(saveManager);
}

bool Scene::tabFadeShown() const {
    // The phone's stage preview and its pages cover the content the fade is for.
    const bool validLevel = campaign.selected >= 0 && campaign.selected < int(campaign.levels.size());
    if (game::IsPhone() && phone().stageOverlays().stageOpen() && validLevel) return false;
    return !(stageSelectUsesPhoneLayout() && phone().modernPageActive());
}

bool Scene::campaignListShowing() const { return nav.tab() == TabStages && nav.stagesSub() == 0; }

void Scene::startLevel(int64_t level, int64_t mode) {
    startLevelWithDifficulty(level, mode, mode == ModeCampaign ? stages().chosenDifficulty(level) : 1);
}

void Scene::startLevelWithDifficulty(int64_t level, int64_t mode, int64_t difficulty) {
    // A mode the hub shows as locked stays locked on every way into it.
    if (mode == ModeEndless && !gates.unlocked(TabEndless, -1)) return;
    pages->firstVisit.levelStarted();
    returnToLevel = campaign.selected;
    if (game::IsPhone() && campaignListShowing()) nav.saveScroll(lists.offset);
    if (gameplayScene != nullptr) {
        gameplayScene->SetLevel(level);
        gameplayScene->SetMode(mode);
        gameplayScene->SetDifficulty(difficulty);
    }
    game->SetScene(game::SceneGameplay);
}

void Scene::startChallenge(std::string_view id) {
    auto def = data::GetChallenge(id);
    if (!def) return;
    data::applyChallengeCopy(*def, data::GetChallengeCopy(id));
    if (campaign.selected >= 0) {
        returnToLevel = campaign.selected;
    } else {
        for (size_t i = 0; i < campaign.levels.size(); ++i) {
            if (campaign.levels[i].ID == def->AfterLevel) {
                returnToLevel = int(i);
                break;
            }
        }
    }
    if (gameplayScene != nullptr) {
        gameplayScene->SetLevel(def->UsesLevelMap);
        gameplayScene->SetMode(ModeChallenge);
        gameplayScene->SetDifficulty(1);
        gameplayScene->SetChallenge(id);
    }
    game->SetScene(game::SceneGameplay);
}

}  // namespace hw::stageselect
