#pragma once

// The hub, scene 2: the screen between encounters. Its pages are tabs in
// seven groups; every group with several pages opens on a landing grid. One
// instance lives for the whole process and keeps its tab, scroll positions
// and caches between visits.

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "internal/data/difficulty.hpp"
#include "internal/game/layout.hpp"
#include "internal/game/scene.hpp"
#include "internal/render/shapes/primitives.hpp"
#include "internal/scenes/stageselect/achievements.hpp"
#include "internal/scenes/stageselect/campaign_page.hpp"
#include "internal/scenes/stageselect/codex_tabs.hpp"
#include "internal/scenes/stageselect/skills.hpp"
#include "internal/scenes/stageselect/skills_page.hpp"
#include "internal/scenes/stageselect/upgrades_page.hpp"
#include "internal/scenes/stageselect/evolution.hpp"
#include "internal/scenes/stageselect/gates.hpp"
#include "internal/scenes/stageselect/heroes_page.hpp"
#include "internal/scenes/stageselect/towers_page.hpp"
#include "internal/scenes/stageselect/glossary_page.hpp"
#include "internal/scenes/stageselect/hub_tabs.hpp"
#include "internal/scenes/stageselect/stats_page.hpp"
#include "internal/scenes/stageselect/synesthesia_page.hpp"
#include "internal/scenes/stageselect/training_page.hpp"
#include "internal/scenes/stageselect/maze_page.hpp"
#include "internal/scenes/stageselect/endless_page.hpp"
#include "internal/scenes/stageselect/hub_chrome.hpp"
#include "internal/scenes/stageselect/hub_grids.hpp"
#include "internal/scenes/stageselect/hub_landing.hpp"
#include "internal/scenes/stageselect/hub_nav.hpp"
#include "internal/scenes/stageselect/hub_perf.hpp"
#include "internal/scenes/stageselect/hub_services.hpp"
#include "internal/scenes/stageselect/level_rows.hpp"
#include "internal/scenes/stageselect/list_scroll.hpp"
#include "internal/scenes/stageselect/stage_selection.hpp"
#include "internal/scenes/stageselect/stage_services.hpp"
#include "internal/scenes/stageselect/daily_page.hpp"
#include "internal/scenes/stageselect/gauntlet_page.hpp"
#include "internal/scenes/stageselect/escalation_page.hpp"
#include "internal/scenes/stageselect/replays_page.hpp"
#include "internal/scenes/stageselect/music_page.hpp"
#include "internal/scenes/stageselect/transmissions_page.hpp"
#include "internal/scenes/stageselect/achievements_page.hpp"
#include "internal/scenes/stageselect/rogue_page.hpp"
#include "internal/scenes/stageselect/aria_picker.hpp"
#include "internal/scenes/stageselect/tutorial_guide.hpp"
#include "internal/scenes/stageselect/deps.hpp"
#include "internal/scenes/stageselect/lobby_page.hpp"
#include "internal/scenes/stageselect/options_page.hpp"
#include "internal/scenes/stageselect/keybinds.hpp"
#include "internal/ui/pointer/claims.hpp"
#include "internal/ui/toast.hpp"

namespace hw::devices {
class Enumerator;
}
namespace hw::multiplayer {
struct ProfileSnapshot;
}

namespace hw::input {
class Gamepad;
class Actions;
}
namespace hw::gameplay::ariadraw {
class towerPreviewHost;
}
namespace hw::data {
struct TowerDef;
struct SynergyDef;
struct GauntletDef;
struct ChallengeDef;
struct SkillDef;
}

namespace hw::stageselect {

class lanLobby;
class versusBotMatchSetter;
struct lobbyEnv;
struct lobbyHandoff;
class coopCommandProfileSource;
class coopCampaignProgressSource;
using RGBA = shapes::RGBA;
using UIRect = game::UIRect;

// Runs once at program start, before the hub is built.
void InitPackage();

class phoneShell;

class Scene final : public game::Scene,
                    public game::OverlayDrawer,
                    public game::LayoutChangeHandler,
                    public game::mcpUIProvider,
                    public game::mcpClockProvider,
                    public game::rogueReturner {
public:
    // The development server's hold of the hub's animation clock: frames
    // stay alike while input still runs.
    std::string MCPSetFrozen(bool frozen) override;
    // game: the host; gameplay: the gameplay scene's configuration (may be null).
    Scene(SceneSetter* game, LevelSetter* gameplay, InputSource* input = nullptr);
    ~Scene() override;

    void SetSaveManager(SaveManager* m);
    void SetAudioManager(AudioManager* a) { audioManager = a; }
    // The OPTIONS tab's settings, live graphics state and window; each may be null.
    void SetOptionsServices(optionsSettings* s, BloomController* b, optionsDisplay* d) { optionsTab.connect(s, b, d); }
    void SetGamepad(input::Gamepad* g) { gamepad = g; }
    // The host's pointer claims: the hub's dialogs and tooltips take the pointer in them (may be null).
    void SetPointerClaims(ui::PointerClaims* c) { pointer = c; }
    // loader: where the profile's saved bindings go at every entry (may be null).
    void SetActions(const ActionState* a, BindingLoader* loader = nullptr) { actions = a, bindingLoader = loader; }
    void SetRogueRunChecker(RogueRunChecker* r) { rogueRunChecker = r; }
    // The live actions the key bindings panel edits (may be null).
    void SetBindingActions(input::Actions* a) { bindActions = a; }
    // Where the remote log dialog applies a target; the process log sink by default.
    void SetRemoteLogSink(remoteLogSink* s) { optionsTab.setLogSink(s); }
    // The MULTIPLAYER tab's lobby; a test keeps it on loopback.
    void SetLobbyEnvironment(const lobbyEnv& env);
    // The sound output devices the AUDIO page offers; the system's by default.
    void SetAudioDeviceEnumerator(devices::Enumerator* e) { optionsTab.setDeviceLister(e); }
    lanLobby& Lobby();
    // Stores the manager and gives the hub a fresh toast queue of its own.
    void SetAchievements(AchievementFeed* a) {
        achievementMgr = a;
        achBook = dynamic_cast<achievementBook*>(a);
        achievementToasts = ui::NewToastDisplay();
    }
    const ui::ToastDisplay& Toasts() const { return achievementToasts; }
    void SetReturnToRogue() override { returnToRogue = true; }
    // Where a versus ("versus-lockstep") recording is watched: the viewer
    // scene's recording setter and its scene number (may be null: not offered).
    void SetVersusReplayViewer(replayDataSetter* v, int64_t scene) { versusViewer = v, versusViewerScene = scene; }
    // Where bot training plays: the training scene's match setter and its
    // scene number (may be null: training plays in the gameplay scene).
    void SetVersusTraining(versusBotMatchSetter* t, int64_t scene) { versusTrainer = t, versusTrainerScene = scene; }
    SaveManager* saveView() const { return saveManager; }

    void OnEnter() override;
    void OnExit() override;
    Result<void> Update() override;
    void Draw(drovik::Image* screen) override;
    void DrawOverlay(drovik::Image* screen) override;
    void LayoutChanged() override;
    game::MCPUIState MCPUIState() override;

    // Launches.
    void startLevel(int64_t level, int64_t mode);
    void startLevelWithDifficulty(int64_t level, int64_t mode, int64_t difficulty);
    void startChallenge(std::string_view id);

    // Navigation, the sidebar, scrolling and taps.
    void activateSubTabInternal(Tab tab, int sub, std::string_view label, bool silent);
    const hubNav& Nav() const { return nav; }
    bool topLevelGridVisible() const;
    const std::string& footerText();
    double getLevelListHeight() const;
    void enterGroup(TabGroup g);
    bool needsBackButton() const;
    void triggerBackButton();
    void activateSidebarGroup(TabGroup g);
    twoPane computeDesktopTwoPaneLayout(double listWidth) const;
    // This tick's tap for a page (null) or a dialog (its state's address); none under an overlay that takes it.
    hubServices::tap justTapped(const void* owner = nullptr);
    void clampScroll();
    void scrollListByWheelAndStick();
    double getMaxScroll() const;
    void ensureSelectedVisible();
    bool handleTabClick(double x, double y);
    bool stageSelectModalFocusOpen() const;
    // A page of a mode the profile has not opened gives way to its group's grid.
    void leaveLockedPage();

    // Stages.
    UIRect stageListBounds() const;
    double stageCardX() const;
    double calculateLevelCardWidth(const LevelInfo& l) const;
    double virtualCardY(int index, double top) const;
    int64_t chosenDifficulty(int64_t levelID) const;
    using cardButtons = campaignPage::cardButtons;
    cardButtons levelCardButtons(const LevelInfo& l, double y);

    // The gauntlet sub-tab.
    gauntletPage gauntletTab;
    gauntletPage::layout computeDesktopGauntletPreviewLayout(const data::GauntletDef& g);
    bool gauntletUnlocked(size_t i) const { return gauntletPage::unlocked(saveManager, i); }
    bool gauntletCompleted(size_t i) const { return gauntletPage::completed(saveManager, i); }
    void launchGauntlet(size_t i);
    UIRect gauntletRow(size_t i);
    UIRect gauntletRowStart(const UIRect& row) const { return gauntletPage::rowStart(row); }
    int SelectedGauntlet() const { return gauntletTab.selected(); }

    // The phone layout's shell, pages and overlays; its layout watch, which
    // places the content and is true while input waits for every pointer up.
    phoneShell& phone() const { return *phoneStore; }
    bool syncPhoneLayout();
    bool CancelClaimed() const { return nav.cancelClaimed(); }

    // The daily tab.
    dailyPage dailyTab;
    UIRect dailyStartButtonBounds();
    // Today's trial, taken from the clock once a tick; the start hands this
    // same value on.
    const data::DailyTrialConfig& DailyConfig() const { return dailyTab.trial(); }
    const std::vector<std::string>& DailyEffects() const { return dailyTab.effects(); }
    bool DailyStartArmed() const { return dailyTab.armed(); }
    std::function<std::tm()> dailyClock;

    // The endless tab.
    endlessPage endlessTab;
    endlessPage::rowLayout endlessGateRowLayout();
    void launchEndlessGate(int64_t i);

    // The training tab.
    trainingPage trainingTab;
    const trainingPage::layout& currentTrainingLayout();
    bool startTrainingLesson(int i);
    // The GLOSSARY tab: its landing grid is the hub's, its section pages
    // the page's own.
    glossaryPage glossaryTab;
    void updateGlossaryTab();
    void drawGlossaryContent(drovik::Image* dst);
    glossaryCardLayout computeGlossarySynergyLayout();
    bool glossaryEnemyRevealed(std::string_view id);
    bool glossaryCorruptionSeen(std::string_view name);
    // The REPLAYS tab.
    replaysPage replaysTab;
    void updateReplaysTab();
    void watchSelectedReplay();
    void drawReplaysContent(drovik::Image* dst);
    // The STATS tab. Its page reaches the hub through pageServices.
    class pageServices;
    // Hands f the services the hub's own pages reach it through.
    void withPageServices(const std::function<void(hubServices&)>& f);
    // The same services kept for the hub's life, and the stage list's.
    hubServices& pageHub();
    class stagesAccess;
    stageServices& stages();
    template <class Page>
    void updateCodexPage(Page& page, bool (Scene::*overlayInput)());
    template <class Page, class Overlay>
    void drawCodexPage(drovik::Image* dst, Page& page, Overlay overlay);
    bool codexDetailCloses();
    statsPage statsTab;
    void updateStatsTab();
    void drawStatsContent(drovik::Image* dst);

    // The ROGUE tab: the desktop page, and what the phone pages and the shell ask of it.
    roguePage rogueTab;
    rogueProfileStore* rogueStore() const;
    bool rogueRunActive() const;
    void updateRogueTab();
    void drawRogueContent(drovik::Image* dst);
    bool updateRogueModalOverlay();
    void drawRogueOverlays(drovik::Image* dst);
    bool rogueOverlayOpen() const { return rogueTab.overlayOpen(); }
    void refreshRogue(void (roguePage::*refresh)(hubServices&));
    void launchRogueWithSavedSeed(const rogueProfileStore::savedSeed& s);
    // The achievements tab.
    UIRect achievementListBounds() const;
    achievementsPage achievementsTab;
    void updateAchievementsTab();
    void drawAchievementsContent(drovik::Image* dst);
    bool handlePhoneAchievementOverlayInput();
    // ARIA TRANSMISSIONS, and the ARIA portrait a tab asks the overlay pass for.
    transmissionsPage transmissionsTab;
    bool portraitVisible = false;
    int64_t portraitEmotion = 0;
    double portraitX = 0, portraitY = 0;
    UIRect transmissionListBounds() const;
    void updateTransmissionsTab();
    void drawTransmissionsContent(drovik::Image* dst);
    std::string transmissionBodyText(const data::Transmission& t);
    bool handlePhoneTransmissionOverlayInput();
    void drawRequestedPortrait(drovik::Image* dst);
    // MUSIC. The hub's end-of-track watch runs whatever tab is shown.
    musicPage musicTab;
    std::span<const musicTrackRow> getHeardTracks();
    void watchMusicEnd();
    // The UPGRADES tab: its section grid is the hub's, its sections the page's own.
    upgradesPage upgradesTab;
    void updateUpgradesTab();
    void drawUpgradesContent(drovik::Image* dst);
    bool padCursorActive() const;
    // The left stick held up (-1) or down (+1) this tick, through the pad's
    // vertical navigator and its repeat delays; 0 without the pad's cursor.
    int leftStickNavStep();

    // The upgrade tutorials with the hub's spotlight, and the first visit's guidance.
    upgradeTutorialGuide tutorial;
    firstVisitGuide firstVisit;
    class tutorialAccess;
    tutorialHost& tutorialPages();

    // The EVOLUTIONS control at the foot of the TOWERS preview's synergies box.
    evolutionPage::entry evolutionEntry();
    // The UPGRADES section, the ARIA picker or the evolution view in the UI report.
    void reportUpgradePages(game::MCPUIState& s);

    // The ARIA ability picker (a full-screen modal page).
    ariaPickerPage ariaPicker;

    // The evolution view (a full-screen modal page).
    evolutionPage evolution;

    // The escalation tab.
    escalationPage escalationTab;
    UIRect escalationStartButton();

    // The maze tab.
    mazePage mazeTab;

    // The music-level tab.
    synesthesiaPage synesthesiaTab;

    // The progression pages. Modal pages own a whole tick's input before the
    // current view; each update returns true when it took the tick. The draws
    // are layers over the page and the sidebar, in the order the hub calls them.
    void updateUpgradeTutorial();
    bool updateARIAAbilityPicker();
    bool updateEvolutionView();
    bool updateEvolutionEntryControl();
    bool evolutionViewOpen() const;
    bool ariaAbilityPickerOpen() const;
    void drawEvolutionEntryControl(drovik::Image* dst);
    void drawUpgradeTutorialDim(drovik::Image* dst);
    void drawEvolutionView(drovik::Image* dst);
    void drawARIAAbilityPicker(drovik::Image* dst);
    void drawUpgradeTutorialPanel(drovik::Image* dst);
    // The running upgrade tutorial as the other pages see it: the skill it
    // asks for (empty when none), the tower whose SKILLS it points at, whether
    // a tutorial of that key runs, and its pulse phase.
    std::string_view upgradeTutorialTargetSkill();
    std::string_view upgradeTutorialHighlightTower();
    bool upgradeTutorialActive(upgradeTutorialKind kind) const;
    double upgradeTutorialPulse() const;
    // Hub entry: the ARIA slot clean-up, the tutorial queue and the evolution
    // rewards, after the achievement badge.
    void enterUpgradePages();

    // The TOWERS and HEROES pages and the skills panel.
    void drawTowersContent(drovik::Image* dst);
    void drawHeroesContent(drovik::Image* dst);
    void updateSkillsTreePanel();
    void drawSkillsTreePanel(drovik::Image* dst);
    bool SkillsPanelOpen() const { return skillsTab.isOpen(); }
    // The TOWERS list and its preview.
    const std::vector<std::string>& getVisibleTowerIDs();
    UIRect towerCardBounds(int index);
    void ensureSelectedTowerVisible();
    using towerPreviewLayout = towersPage::previewLayout;
    towerPreviewLayout computeDesktopTowerPreviewLayout();
    void updateTowerPreviewDemo(std::string_view tower, const UIRect& box);
    const gameplay::ariadraw::towerPreviewHost* TowerDemo() const { return towersTab.demo(); }
    // Where the demo clock comes from (benchmarks fix it); null is the wall clock.
    void SetTowerDemoClock(int64_t (*clock)()) { towersTab.demoClock = clock; }
    // The HEROES page.
    UIRect heroListBounds();
    double heroCardX();
    double heroCardHeight() const;
    UIRect tryAllHeroesBtnRect();
    UIRect heroActionButton(const twoPane& lay, int k) const;
    const std::string& SkillsPanelTower() const { return skillsTab.tower(); }
    int SkillSelectedNode() const { return skillsTab.selectedNode(); }
    int SelectedTower() const { return towersTab.selected(); }
    int SelectedHero() const { return heroesTab.selected(); }

    // Skills panel state and purchases.
    progressionStore* progress() const;
    void openSkillsPanel(std::string_view tower);
    void closeSkillsPanel();
    void moveSkillSelection(int dx, int dy);
    // The pad's confirm while its virtual cursor is shown: a tap, never also a confirm.
    bool padConfirmIsTap() const;

    // Progression controls.
    uint8_t progressionSurfaceState(bool enabled, bool locked, bool selected, bool active, bool hovered,
                                    const UIRect& r) const;
    UIRect drawProgressWell(drovik::Image* dst, RGBA track, RGBA fill, const UIRect& r, double fraction) const;
    UIRect drawProgressionControl(drovik::Image* dst, RGBA accent, RGBA fill, const UIRect& r, double textSize,
                                  uint8_t state, std::string_view label, RGBA labelColor) const;

    // Read by tests and the development report.
    Tab ActiveTab() const { return nav.tab(); }
    int StagesSubTab() const { return nav.stagesSub(); }
    int SelectedLevel() const { return campaign.selected; }
    double ScrollOffset() const { return lists.offset; }
    double ScrollVelocity() const { return lists.velocity; }
    bool Dragging() const { return lists.dragging; }
    bool PlayGridMode() const { return grids.shown(landing::play); }
    double GridDrillTimer() const { return grids.drill().remaining(); }
    double TabFadeAlpha() const { return nav.fade(); }
    const std::vector<LevelInfo>& Levels() const { return campaign.levels; }
    double Time() const { return time; }
    double DisplayCrystals() const { return chrome.sidebar().crystals().shown(); }
    double ListTop() const { return listTop; }
    // Jumps the page fade and the crystal counter to their resting values
    // (golden pictures).
    void settleForPicture();

private:
    friend struct optionsTestAccess;
    friend struct devicesTestAccess;
    // Key bindings panel.
    friend struct bindingsTestAccess;
    void updateBindingsPanel();
    void drawBindingsPanel(drovik::Image* dst);
    bindingsPanel bindingsTab;
    input::Actions* bindActions = nullptr;
    friend struct remoteLogTestAccess;
    // MULTIPLAYER: the lobby's page, and what the shell and the phone page ask of it.
    friend struct lobbyTabAccess;
    lobbyPage lobbyTab{[this](uint8_t seat) { return lobbyTab.multiplayerProfileSnapshotForSeat(saveManager, seat); }};
    lobbyPage::layout multiplayerLayout();
    void pollLobby();
    void updateMultiplayerTab();
    void drawMultiplayerContent(drovik::Image* dst);
    optionsPage optionsTab;

    friend struct hubTestAccess;
    friend struct codexTestAccess;
    friend struct rogueTabAccess;

    void playSound(int64_t s);
    bool perfLogging() const;
    void rebuildLevels();
    void closePhoneDetails();
    void updateCurrentView();
    void drawCurrentView(drovik::Image* dst);
    void cycleInput();
    void backInput();
    void updateToasts();

    // The stages tab.
    void updateStagesTab();
    void drawStagesContent(drovik::Image* dst);
    // locked: drawn disabled whatever the save says (a locked stage's card).
    void drawStageDifficultyButton(drovik::Image* dst, int tier, const UIRect& r, int64_t levelID, int64_t chosen,
                                   double size, bool locked, bool label = true);
    void drawStagePreview(drovik::Image* dst);
    void drawMiniMap(drovik::Image* dst, const levelPresentation& p, UIRect r);
    void rebuildGauntlets();
    void drawGauntletPreview(drovik::Image* dst);

    // Collaborators.
    SceneSetter* game;
    LevelSetter* gameplayScene;
    InputSource* in;
    SaveManager* saveManager = nullptr;
    AudioManager* audioManager = nullptr;
    input::Gamepad* gamepad = nullptr;
    ui::PointerClaims* pointer = nullptr;
    const ActionState* actions = nullptr;
    BindingLoader* bindingLoader = nullptr;
    RogueRunChecker* rogueRunChecker = nullptr;
    AchievementFeed* achievementMgr = nullptr;
    achievementBook* achBook = nullptr;  // the feed's catalogue view, when it has one
    ui::ToastDisplay achievementToasts;
    std::string toastName, toastDesc;

    // Clock and navigation.
    double time = 0;
    bool clockFrozen = false;
    hubNav nav;
    hubGates gates;
    landingGrids grids;

    // Stage selection.
    stageSelection campaign;
    int returnToLevel = -1;
    bool returnToRogue = false;
    bool returnToReplays = false;  // back from the versus viewer: the REPLAYS page again
    replayDataSetter* versusViewer = nullptr;
    int64_t versusViewerScene = -1;
    versusBotMatchSetter* versusTrainer = nullptr;
    int64_t versusTrainerScene = -1;
    void refreshDailyConfig();
    void refreshDailyRecord();

    drovik::ImageView listView;  // the campaign list's clip

    // The skills panel.
    skillsPage skillsTab;
    std::string textBuf;  // short texts of a frame

    // The TOWERS and HEROES pages.
    heroesPage heroesTab;
    towersPage towersTab;

    listScroll lists;

    // Presentation.
    std::unique_ptr<hubServices> pageHubStore;
    std::unique_ptr<stageServices> stagesStore;
    std::unique_ptr<tutorialHost> tutorialStore;
    // Built on the pages and the services above, and gone before them.
    std::unique_ptr<phoneShell> phoneStore;
    hubChrome chrome;
    double contentTop = 90, listTop = 90;

    hubPerfLog perfLog;
};

}  // namespace hw::stageselect
