#include <utility>
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "fork/drovik/input.hpp"
#include "fork/drovik/internal/inputstate/inputstate.hpp"
#include "fork/drovik/run.hpp"
#include "fmt/format.h"
#include "internal/core/format.hpp"
#include "internal/core/log.hpp"
#include "internal/data/challenges.hpp"
#include "internal/data/enemies.hpp"
#include "internal/data/levels.hpp"
#include "internal/data/mastery.hpp"
#include "internal/data/waves.hpp"
#include "internal/geom/segment.hpp"
#include "internal/input/gamepad.hpp"
#include "internal/render/aria/aria.hpp"
#include "internal/render/gridbg/gridbg.hpp"
#include "internal/render/shapes/catalogue.hpp"
#include "internal/render/shapes/waveform_shader.hpp"
#include "internal/scenes/stageselect/internal.hpp"
#include "internal/scenes/stageselect/phone_shell.hpp"
#include "internal/ui/crisp.hpp"
#include "internal/audio/devices/devices.hpp"
#include "internal/scenes/stageselect/lobby.hpp"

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

constexpr RGBA gridLine{15, 25, 40, 255};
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
    : game(g), gameplayScene(gameplay), in(input != nullptr ? input : &EngineInput()) {
    modeGridRects.reserve(16);
    lists.saved.reserve(32);
    phoneStore = std::make_unique<phoneShell>(
        pageHub(), stages(),
        phoneShellPages{dailyTab, dailyClock, rogueTab, lobbyTab, mazeTab, synesthesiaTab, gauntletTab, endlessTab,
                        escalationTab, glossaryTab, transmissionsTab, achievementsTab, replaysTab, evolution, skillsTab,
                        towersTab, heroesTab});
}

Scene::~Scene() = default;

void Scene::SetSaveManager(SaveManager* m) {
    saveManager = m;
    modeRevisionReader = dynamic_cast<presentationRevisionReader*>(m);
    modeSkillCounter = dynamic_cast<towerSkillCounter*>(m);
    statusLines.clear();
    modeSkillCountValid = false;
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
    achievementsTab.closeDetail();
    transmissionsTab.closeDetail();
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
            if (l.EndlessHighWave >= 1) p.phoneStatus += fmt::format("  |  \u221e W{}", l.EndlessHighWave);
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
    rebuildGauntlets();
    mazeTab.rebuild();
}

void Scene::OnEnter() {
    aria::BeginLoad();  // the archive and the tutorials show her portraits
    lists.tapTracking = false, lists.tapMoved = true;
    endlessTab.forgetSavedRun();
    ui::BeginEncounterTextPreparation();
    modeRevisionReader = dynamic_cast<presentationRevisionReader*>(saveManager);
    modeSkillCounter = dynamic_cast<towerSkillCounter*>(saveManager);
    modeReaderReady = true, modeSkillCountValid = false;
    phone().codex().clearCache();
    achievementsTab.refreshNewFlag(achBook, saveManager);
    if (!waveformShader) {
        if (auto w = shapes::NewWaveformShader(); w) {
            waveformShader = std::move(*w);
        } else {
            log::Printf("Warning: could not init waveform shader: %v", w.error());
        }
    }
    contentTop = double(game::Layout().SafeInsetTop) + (stageSelectUsesPhoneLayout() ? 40 : 20);
    listTop = contentTop;
    time = 0;
    towersTab.select(0);
    towersTab.forgetTowers();  // a flying enemy seen meanwhile shows "missile" now
    // A level's chosen difficulty survives leaving the hub, as long as the
    // profile (perhaps another one now) still has that tier open.
    std::erase_if(campaign.difficulty, [this](const auto& kv) {
        return saveManager == nullptr || !saveManager->IsDifficultyUnlocked(kv.first, kv.second);
    });
    closePhoneDetails();
    phone().armory().reset();
    refreshRogue(&roguePage::refreshOnEntry);
    if (auto* lan = lobbyTab.existing()) lan->resetStaleMultiplayerState();
    optionsTab.refreshAudioDevices();
    optionsTab.refreshMonitors();
    replaysTab.markStale();  // the folder is read again once on this entry
    if (returnToLevel < 0 && !returnToRogue) {
        playGridMode = armoryGridMode = codexGridMode = experimentalGridMode = optionsGridMode = upgradeGridMode =
            glossaryGridMode = true;
        playGridHover = armoryGridHover = codexGridHover = experimentalGridHover = optionsGridHover =
            upgradeGridHover = glossaryGridHover = -1;
    }
    // Back from watching a versus recording: its page, as it was left.
    if (std::exchange(returnToReplays, false)) codexGridMode = false;
    const bool toRogue = returnToRogue;
    if (returnToRogue) {
        returnToRogue = false;
        playGridMode = false;
        activateSubTabInternal(TabRogue, -1, "ROGUE", false);
    }
    if (returnToLevel >= 0) {
        campaign.selected = returnToLevel;
        lists.offset = restoreScroll(currentKey());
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
    footer.refresh();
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
    listTop = contentTop + groupSubTabBarHeight(activeGroup());
    ensureSelectedVisible();
    if (audioManager != nullptr) {
        audioManager->PlayMusic(1);
        if (saveManager != nullptr) saveManager->MarkMusicHeard(1);
    }
    if (saveManager != nullptr && saveManager->IsTransmissionSeen("reprise_intro_complete"))
        saveManager->GrantFreeReprise();
    if (gamepad != nullptr && saveManager != nullptr)
        gamepad->CursorSpeed = cursorSpeeds[std::clamp<int64_t>(saveManager->GetGamepadCursorSpeed(), 0, 4)];
    refreshDailyConfig();
    refreshDailyRecord();
    firstVisit.enter(saveManager != nullptr && saveManager->IsTutorialCompleted() && !saveManager->IsLevelCompleted(1));
    prewarmPlayGridText();
    // Last: a tutorial may switch the page the resets above chose.
    enterUpgradePages();
}

void Scene::OnExit() {
    if (auto* lan = lobbyTab.existing()) lan->cancelMultiplayer();
    synesthesiaTab.release();
    if (perfLogging()) perfLog.summary();
}

// A layout change matters only to the phone layout family, which the
// desktop build does not have.
void Scene::LayoutChanged() {}

bool Scene::syncPhoneLayout() {
    bool compact = stageSelectUsesPhoneLayout();
    if (phone().watchLayout(compact) || compact) {
        contentTop = double(game::Layout().SafeInsetTop) + (compact ? 40 : 20);
        listTop = contentTop + groupSubTabBarHeight(activeGroup());
    }
    return phone().awaitingRelease(in->LeftDown() || in->LeftJustReleased());
}

Result<void> Scene::Update() {
    cancelClaimedThisFrame = false;
    bool perf = perfLogging();
    std::chrono::steady_clock::time_point t0;
    if (perf) {
        t0 = std::chrono::steady_clock::now();
        perfLog.tick(t0);
    }
    if (!clockFrozen) time += 1.0 / 60;
    // Hosting and joining run whatever the hub shows.
    pollLobby();
    // After a resize or rotation nothing acts until every pointer is up.
    bool listChanged = phone().stageListActive() && phone().stageList().sync(pageHub(), stages());
    if (syncPhoneLayout() || listChanged) {
        lists.tapTracking = false, lists.tapMoved = true;
        return Ok();
    }
    if (tabFadeAlpha < 1) tabFadeAlpha = std::min(1.0, tabFadeAlpha + 1.0 / 15);
    updateUpgradeTutorial();

    if (drill.tick()) return Ok();

    if (!ariaAbilityPickerOpen() && !evolutionViewOpen() && phone().nav().updateFocus(pageHub())) return Ok();
    if (updateARIAAbilityPicker() || updateEvolutionView() || updateEvolutionEntryControl()) return Ok();
    if (bindingsTab.shown()) {
        updateBindingsPanel();
        return Ok();
    }
    if (skillsTab.isOpen()) {
        updateSkillsTreePanel();
        return Ok();
    }
    refreshDailyConfig();
    if (const auto m = phone().modalInput(); m != phoneShell::modal::none) {
        if (m == phoneShell::modal::codex && !handlePhoneAchievementOverlayInput())
            handlePhoneTransmissionOverlayInput();
        return Ok();
    }
    if (updateRogueModalOverlay()) return Ok();
    // The versus review and training are modal: their input goes to the lobby alone.
    if (const auto* lan = lobbyTab.existing(); lan && (lan->st.reviewingVersus || lan->st.selectingVersusTraining)) {
        updateMultiplayerTab();
        return Ok();
    }
    if (stageSelectUsesPhoneLayout()) {
        // A page that covers the screen takes all input, the cancel too.
        if (phone().focusedPageOpen()) {
            listTop = contentTop + groupSubTabBarHeight(activeGroup());
            updateCurrentView();
            cancelClaimedThisFrame = true;
            return Ok();
        }
        if (phone().nav().chromeInput(pageHub())) {
            lists.tapTracking = false, lists.tapMoved = true;
            return Ok();
        }
    }
    // A declarative phone page handles its own keys; a text field with focus
    // takes its characters ("." and "," type rather than switch the sub-tab).
    const bool fieldFocused = lobbyTab.existing() && lobbyTab.existing()->st.inputFocus;
    if ((!stageSelectUsesPhoneLayout() || !phone().modernPageActive()) && !fieldFocused) cycleInput();
    listTop = contentTop + groupSubTabBarHeight(activeGroup());

    watchMusicEnd();
    updateCurrentView();

    // The shortcut opens DAILY only once its gate has opened.
    if (!fieldFocused && in->KeyJustPressed(keyD) && activeTab != TabDaily && isModeUnlocked(TabDaily, -1)) {
        saveScroll();
        activeTab = TabDaily;
        playGridMode = false;  // DAILY is PLAY's: its page, not the grid PLAY was left on
        lists.offset = restoreScroll(tabKey(TabDaily, -1));
        lists.velocity = 0;
    }
    backInput();
    updateToasts();
    if (perf) perfLog.updateTook(std::chrono::steady_clock::now() - t0);
    return Ok();
}

void Scene::backInput() {
    if (actions == nullptr || cancelClaimedThisFrame || !actions->JustPressed(ActionCancel)) return;
    TabGroup g = activeGroup();
    if (g == GroupCodex && activeTab == TabGlossary && !glossaryGridMode) {
        playSound(SoundCancel);
        drill.arm([this] { glossaryGridMode = true, glossaryGridHover = -1, tabFadeAlpha = 0; });
    } else if (g == GroupArsenal && activeTab == TabUpgrades && !upgradeGridMode) {
        playSound(SoundCancel);
        drill.arm([this] { upgradeGridMode = true, upgradeGridHover = -1, tabFadeAlpha = 0; });
    } else if ((g == GroupPlay || g == GroupArsenal || g == GroupCodex || g == GroupOptions) && !topLevelGridVisible()) {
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
    portraitVisible = false;  // a tab asks for it again in every frame it wants it
    drawBackdrop(dst);
    if (perf) t1 = std::chrono::steady_clock::now();
    drawWaveform(dst);
    if (perf) t2 = std::chrono::steady_clock::now();
    // The detail overlays are drawn over the page and keep their own hover.
    bool modal = (stageSelectModalFocusOpen() && !phone().detailFocusOpen()) || rogueOverlayOpen();
    bool before = ui::SetHoverInteractionsSuppressed(modal);
    drawCurrentView(dst);
    drawTabFade(dst);
    if (perf) t3 = std::chrono::steady_clock::now();
    if (!stageSelectUsesPhoneLayout()) {
        drawSidebar(dst);
        drawFooter(dst);
    } else {
        phone().drawChrome(dst);
    }
    ui::SetHoverInteractionsSuppressed(before);
    if (skillsTab.isOpen()) drawSkillsTreePanel(dst);
    drawBindingsPanel(dst);
    drawUpgradeTutorialDim(dst);
    drawRogueOverlays(dst);
    drawEvolutionView(dst);
    drawARIAAbilityPicker(dst);
    achievementToasts.Draw(dst);
    if (perf) {
        t4 = std::chrono::steady_clock::now();
        perfLog.drew(t0, t1, t2, t3, t4);
    }
}

// Drawn after post-processing: the tutorial spotlight's panel, which the
// evolution view and the ARIA picker hide.
void Scene::DrawOverlay(drovik::Image* dst) {
    if (evolutionViewOpen() || ariaAbilityPickerOpen()) return;
    drawUpgradeTutorialPanel(dst);
    drawRequestedPortrait(dst);
}

void Scene::drawBackdrop(drovik::Image* dst) {
    double W = screenW(), H = screenH();
    if (!gridBatch) gridBatch = std::make_unique<shapes::LineBatch>(shapes::NewLineBatch(100));
    double d = std::fmod(10 * time, 60.0);
    if (!gridbg::DrawSnapped(dst, gridLine, 60, d, 0)) {
        gridBatch->Reset();
        auto add = [&](double x1, double y1, double x2, double y2) {
            if (!gridBatch->Add(gridLine, x1, y1, x2, y2, 1)) {
                gridBatch->Draw(dst);
                gridBatch->Reset();
                gridBatch->Add(gridLine, x1, y1, x2, y2, 1);
            }
        };
        for (double x = -d; x < W + 60; x += 60) add(x, 0, x, H);
        for (double y = 0; y < H; y += 60) add(0, y, W, y);
        gridBatch->Draw(dst);
        gridBatch->Reset();
    }
    for (int i = 0; i < 3; ++i) {
        shapes::DrawShape(dst, i, {30, 50, 70, 80}, false, W - 150 + 30 * i, H / 2 + 200 + 80 * std::sin(i + 0.3 * time),
                          20, 0.2 * time + i, 2);
    }
}

std::string Scene::MCPSetFrozen(bool frozen) {
    clockFrozen = frozen;
    if (!frozen) return "hub animation resumed (realtime)";
    time = 0;
    return "hub animation frozen at its first tick — input still runs";
}

void Scene::drawWaveform(drovik::Image* dst) {
    if (audioManager == nullptr) {
        log::Print("[WAVEFORM] stageselect: audioManager is nil");
        return;
    }
    if (!waveformShader) {
        log::Print("[WAVEFORM] stageselect: waveformShader is nil");
        return;
    }
    // A held clock draws the waveform at rest.
    waveformShader->Draw(dst, clockFrozen ? nullptr : audioManager->Waveform(), time);
}

void Scene::drawTabFade(drovik::Image* dst) {
    if (tabFadeAlpha >= 0.99) return;
    double a = std::clamp(tabFadeAlpha, 0.0, 1.0);
    double x = stageSelectUsesPhoneLayout() ? 0 : getSidebarW();
    double k = (1 - a) * (1 - a) * (1 - a);
    const double h = screenH() - 35 - (listTop - 5);
    ui::FlushReadableRegion(dst, x, listTop - 5, screenW() - x, h);  // the page's queued text fades in with it
    shapes::DrawRect(dst, {10, 12, 20, uint8_t(220 * k)}, x, listTop - 5, screenW() - x, h);
}

void Scene::settleForPicture() {
    tabFadeAlpha = 1;
    sidebar.crystals().settle(saveManager);
}

int64_t Scene::chosenDifficulty(int64_t levelID) const {
    auto it = campaign.difficulty.find(levelID);
    return it == campaign.difficulty.end() ? 1 : it->second;
}

void Scene::startLevel(int64_t level, int64_t mode) {
    startLevelWithDifficulty(level, mode, mode == ModeCampaign ? chosenDifficulty(level) : 1);
}

void Scene::startLevelWithDifficulty(int64_t level, int64_t mode, int64_t difficulty) {
    firstVisit.levelStarted();
    returnToLevel = campaign.selected;
    if (gameplayScene != nullptr) {
        // The mode first: it clears the other modes' settings.
        gameplayScene->SetMode(mode);
        gameplayScene->SetLevel(level);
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
        gameplayScene->SetMode(ModeChallenge);
        gameplayScene->SetLevel(def->UsesLevelMap);
        gameplayScene->SetDifficulty(1);
        gameplayScene->SetChallenge(id);
    }
    game->SetScene(game::SceneGameplay);
}

}  // namespace hw::stageselect
