#pragma once

// The hub, scene 2: the screen between encounters. Its pages are tabs in
// seven groups; every group with several pages opens on a landing grid. One
// instance lives for the whole process and keeps its tab, scroll positions
// and caches between visits.

#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "internal/game/layout.hpp"
#include "internal/game/scene.hpp"
#include "internal/draw/primitives.hpp"
#include "internal/scenes/stageselect/deps.hpp"
#include "internal/scenes/stageselect/play/gates.hpp"
#include "internal/scenes/stageselect/hub_chrome.hpp"
#include "internal/scenes/stageselect/hub_grids.hpp"
#include "internal/scenes/stageselect/hub_landing.hpp"
#include "internal/scenes/stageselect/hub_nav.hpp"
#include "internal/scenes/stageselect/hub_perf.hpp"
#include "internal/scenes/stageselect/hub_services.hpp"
#include "internal/scenes/stageselect/hub_tabs.hpp"
#include "internal/scenes/stageselect/list_scroll.hpp"
#include "internal/scenes/stageselect/play/stage_selection.hpp"
#include "internal/ui/pointer/claims.hpp"
#include "internal/ui/toast.hpp"

namespace hw::devices {
class Enumerator;
}
namespace hw::input {
class Gamepad;
class Actions;
}
namespace hw::data {
struct ChallengeDef;
}

namespace hw::stageselect {

class lanLobby;
class versusBotMatchSetter;
struct lobbyEnv;
struct hubPages;
class achievementBook;
class BloomController;
class stageServices;
class tutorialHost;
class optionsSettings;
class optionsDisplay;
class remoteLogSink;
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
                    public game::rogueReturner,
                    public game::ToastRoomProvider {
public:
    // The development server's hold of the hub's animation clock: frames
    // stay alike while input still runs.
    std::string MCPSetFrozen(bool frozen) override;
    // game: the host; gameplay: the gameplay scene's configuration (may be null).
    Scene(SceneSetter* game, LevelSetter* gameplay, InputSource* input = nullptr);
    ~Scene() override;

    void SetSaveManager(SaveManager* m);
    void SetAudioManager(AudioManager* a);
    // The OPTIONS tab's settings, live graphics state and window; each may be null.
    void SetOptionsServices(optionsSettings* s, BloomController* b, optionsDisplay* d);
    void SetGamepad(input::Gamepad* g) { gamepad = g; }
    // The host's pointer claims: the hub's dialogs and tooltips take the pointer in them (may be null).
    void SetPointerClaims(ui::PointerClaims* c) { pointer = c; }
    // loader: where the profile's saved bindings go at every entry (may be null).
    void SetActions(const ActionState* a, BindingLoader* loader = nullptr) { actions = a, bindingLoader = loader; }
    void SetRogueRunChecker(RogueRunChecker* r) { rogueRunChecker = r; }
    // The live actions the key bindings panel edits (may be null).
    void SetBindingActions(input::Actions* a) { bindActions = a; }
    // Where the remote log dialog applies a target; the process log sink by default.
    void SetRemoteLogSink(remoteLogSink* s);
    // The MULTIPLAYER tab's lobby; a test keeps it on loopback.
    void SetLobbyEnvironment(const lobbyEnv& env);
    // The day the DAILY page takes as today; a test holds it there, the game
    // reads the local clock.
    void SetDailyDate(const std::tm& day);
    // The sound output devices the AUDIO page offers; the system's by default.
    void SetAudioDeviceEnumerator(devices::Enumerator* e);
    lanLobby& Lobby();
    // Stores the manager and gives the hub a fresh toast queue of its own.
    void SetAchievements(AchievementFeed* a);
    const ui::ToastDisplay& Toasts() const { return achievementToasts; }
    // Over the campaign preview's map, under its title; elsewhere the top right.
    ui::ToastAnchor ToastRoom() override { return toastRoom; }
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
    void resetTabTransientState(Tab tab);
    const hubNav& Nav() const { return nav; }
    bool topLevelGridVisible() const;
    const std::string& footerText() const;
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
    double getMaxScroll();
    void ensureSelectedVisible();
    // Tab 0 on its CAMPAIGN sub-tab.
    bool campaignListShowing() const;
    // Whether a newly opened page's dark veil is drawn over the content.
    bool tabFadeShown() const;
    bool handleTabClick(double x, double y);
    bool stageSelectModalFocusOpen() const;
    // A page of a mode the profile has not opened gives way to its group's grid.
    void leaveLockedPage();

    // The phone layout's shell, pages and overlays; its layout watch, which
    // places the content and is true while input waits for every pointer up.
    phoneShell& phone() const { return *phoneStore; }
    bool syncPhoneLayout();
    // The layout watcher and the content tops; true when the layout changed.
    bool syncPhoneLayoutWatch();
    bool CancelClaimed() const { return nav.cancelClaimed(); }

    // The pages, and the services they reach the hub and the stage list through.
    class pageServices;
    hubServices& pageHub();
    class stagesAccess;
    stageServices& stages();
    class tutorialAccess;
    tutorialHost& tutorialPages();
    // The codex pages' tick and frame, the phone codex page in their place; whether a detail overlay closes.
    void updateCodexTab(Tab t);
    void drawCodexTab(drovik::Image* dst, Tab t);
    bool codexDetailCloses();
    bool padCursorActive() const;
    // The left stick's step this tick through the pad's vertical navigator (-1 up, +1 down); 0 without its cursor.
    int leftStickNavStep();
    int leftStickNavStepX();
    // Benchmarks fix the TOWERS demo's clock (null: the wall clock) and the REPLAYS folder (empty: the profile's).
    void SetTowerDemoClock(int64_t (*clock)());
    void SetReplaysFolder(const std::string& dir);

    // Jumps the page fade and the crystal counter to their resting values (golden pictures).
    void settleForPicture();

private:
    friend struct optionsTestAccess;
    friend struct devicesTestAccess;
    friend struct bindingsTestAccess;
    friend struct remoteLogTestAccess;
    friend struct lobbyTabAccess;
    friend struct hubTestAccess;
    friend struct codexTestAccess;
    friend struct rogueTabAccess;
    // Made first and gone last: the phone shell below is built on them.
    std::unique_ptr<hubPages> pages;
    input::Actions* bindActions = nullptr;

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
    void drawStagePreview(drovik::Image* dst);
    // A challenge card of the list with its top at y; the selected
    // challenge's preview; a release on that preview's START starts it.
    void drawChallengeCard(drovik::Image* dst, double y, const challengeCardInfo& c);
    // The challenge cards listed under the levels before an index, and a
    // level card's top in the list starting at top, before its scroll.
    int challengeCardsBefore(int index) const;
    double virtualCardY(int index, double top);
    void drawChallengePreview(drovik::Image* dst);
    bool handleChallengePreviewClick(double x, double y);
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
    ui::ToastAnchor toastRoom;  // set by the frame's page
    std::string toastName, toastDesc;

    // Clock and navigation.
    double time = 0;
    bool clockFrozen = false;
    hubNav nav;
    hubGates gates;
    landingGrids grids;

    // Stage selection, and where the hub returns from an encounter.
    stageSelection campaign;
    int returnToLevel = -1;
    // The CUSTOM tab's deletion question: the level it asks about in its list, -1 for none.
    struct customTabState {
        int deleteConfirm = -1;
        std::vector<std::string> levels;
        bool asking() const { return deleteConfirm >= 0 && deleteConfirm < int(levels.size()); }
    } customTab;
    bool returnToRogue = false;
    bool returnToReplays = false;  // back from the versus viewer: the REPLAYS page again
    replayDataSetter* versusViewer = nullptr;
    int64_t versusViewerScene = -1;
    versusBotMatchSetter* versusTrainer = nullptr;
    int64_t versusTrainerScene = -1;

    drovik::ImageView listView;  // the campaign list's clip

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
