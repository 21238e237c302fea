#pragma once

// What the drawing reads of the encounter: the const views of the scene's
// parts and the few queries the screens ask, without the scene's header.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "internal/scenes/gameplay/parts/end_rows.hpp"
#include "internal/scenes/gameplay/parts/end_state.hpp"
#include "internal/scenes/gameplay/parts/input_state.hpp"
#include "internal/scenes/gameplay/parts/layout.hpp"
#include "internal/scenes/gameplay/parts/mode_states.hpp"
#include "internal/scenes/gameplay/parts/presentation.hpp"
#include "internal/scenes/gameplay/parts/reprise_state.hpp"
#include "internal/scenes/gameplay/world/state.hpp"
#include "internal/scenes/gameplay/waves/director.hpp"

namespace hw::data {
struct TowerDef;
}

namespace hw::ui {
class PointerClaims;
}

namespace hw::gameplay {

class Scene;
struct World;
struct endScreenHeroMoment;
class InputView;
struct phoneDecisionContent;
struct sceneARIAState;
class sceneCoop;
class sceneVersus;
struct sceneHostServices;
struct guidedPlayState;
struct pauseStatsLayout;
struct pauseStatsData;

// A read-only handle on a scene. A scene converts to it, so drawing code takes
// it where it took the scene; nothing gets the scene back from it.
class sceneView {
public:
    sceneView(const Scene& s);  // implicit: a scene reads as its view

    const World& world() const { return *worldPart; }
    const scenePresentation& presentation() const { return *presentationPart; }
    const sceneEndOfLevelState& endOfLevel() const { return *endPart; }
    const sceneWaveDirector& waveDirector() const { return *wavesPart; }
    const sceneModeStates& modeStates() const { return *modesPart; }
    const sceneRepriseState& repriseView() const { return *reprisePart; }
    const sceneARIAState& ariaView() const { return *ariaPart; }
    const sceneInputState& inputView() const { return *inputPart; }
    // The co-op and versus rooms, for their cards, reports and career looks.
    const sceneCoop& coop() const { return *coopPart; }
    const sceneVersus& versus() const { return *versusPart; }

    GameState State() const;
    double GameSpeed() const;
    int64_t GameSpeedIndex() const;
    int64_t maxAllowedGameSpeedIndex() const;
    bool captureMode() const;
    bool cleanCapture() const;
    // Waves.
    bool canSpawnNextWave() const;
    bool hasMoreWavesToSpawn() const;
    int64_t activeWavePipCount() const;
    // The encounter's build cost of a tower type.
    int64_t modifiedTowerCost(const data::TowerDef* def) const;
    // Where the modes' screens sit, as their input tests them.
    escalationCardLayoutResult escalationCardLayout() const;
    std::array<std::array<double, 4>, 2> crescendoButtonRects() const;
    // End of level.
    bool endScreenVictory() const;
    std::string_view endScreenText(std::string_view key) const;
    std::string_view endScreenRowText(std::string_view prefix, std::string_view suffix) const;
    endScreenViewport endScreenView() const;
    std::span<const endScreenTab> endScreenVisibleTabs() const;
    std::span<const endScreenTimelineSample> endScreenTimelineForTowerType(std::string_view towerID) const;
    std::span<const endScreenTimelinePlacement> endScreenTimelinePlacementsForTowerType(std::string_view towerID) const;
    double endScreenTimelineRunDuration() const;
    endScreenOverviewOptions endScreenOverviewLayoutOptions() const;
    endScreenProgressOptions endScreenProgressLayoutOptions(double width) const;
    // Whether objective i of the tutorial challenge is met (as its status reads).
    bool challengeObjectiveMet(size_t i) const;
    // Pause menu.
    int pauseMenuRowID(int row) const;
    std::string_view pauseMenuLabel(int id) const;
    pauseListLayout currentPauseMenuLayout() const;
    layoutMetrics pauseLayoutMetrics() const;
    int pauseSettingsRowCount() const;
    pauseListLayout currentPauseSettingsLayout() const;
    int64_t pauseMenuVolume(int row) const;
    bool pauseMenuToggle(int row) const;
    pauseStatsLayout currentPauseStatsLayoutForScene() const;
    void pauseStatsSnapshot(pauseStatsData& out) const;
    // Hints: the pad's button for an action in brackets (written into out), or the fallback.
    std::string_view gpButtonLabel(std::string_view action, std::string_view fallback, std::string& out) const;
    // The host's pointer claims the overlays take as they draw; none in a headless run.
    ui::PointerClaims* pointerClaims() const;

private:
    // The scene builds its view from its own parts; the overlays' handle reads the host's input too.
    friend class Scene;
    friend class sceneOverlayView;
    sceneView(const Scene& s, const World& world, const scenePresentation& presentation,
              const sceneEndOfLevelState& end, const sceneWaveDirector& waves, const sceneModeStates& modes,
              const sceneRepriseState& reprise, const sceneARIAState& aria, const sceneInputState& input,
              const sceneCoop& coop, const sceneVersus& versus, const sceneHostServices& host)
        : scene(&s), worldPart(&world), presentationPart(&presentation), endPart(&end), wavesPart(&waves),
          modesPart(&modes), reprisePart(&reprise), ariaPart(&aria), inputPart(&input), coopPart(&coop),
          versusPart(&versus), hostPart(&host) {}

    // The queries forward to the shell; a room's read-only handle built from
    // the view reads the same scene.
    friend class ariaRoomView;
    friend class inputRoomView;
    const Scene* scene;
    const World* worldPart;
    const scenePresentation* presentationPart;
    const sceneEndOfLevelState* endPart;
    const sceneWaveDirector* wavesPart;
    const sceneModeStates* modesPart;
    const sceneRepriseState* reprisePart;
    const sceneARIAState* ariaPart;
    const sceneInputState* inputPart;
    const sceneCoop* coopPart;
    const sceneVersus* versusPart;
    const sceneHostServices* hostPart;
};

// The overlays' handle (pause menu, end screen, guided highlights): it reads
// like the view and reaches the screen state their drawing keeps — the pause
// page's scroll, and through their rooms' operations the end screen's tabs
// and the spotlight's flags. Like a span, its constness is the handle's, not
// the scene's.
class sceneOverlayView : public sceneView {
public:
    sceneOverlayView(Scene& s);  // implicit, like the view

    pauseState& pause() const;
    const endScreenState& endScreen() const;
    const guidedPlayState& guided() const;
    // The end screen's tabs, kept by the end of level's room.
    void openEndScreenTabs() const;
    void setEndOverviewScroll(double scroll) const;
    void setEndProgressScroll(double scroll) const;
    void setEndLedgerScroll(endLedgerScroll list, double scroll) const;
    void selectEndTowerType(int64_t row) const;
    void selectEndZizidu(int64_t row) const;
    void selectEndTimelineType(int64_t row) const;
    // The spotlight's flags, kept by the companion's room.
    void markSpotlightShown() const;
    void setSpotlightPanelPending(bool pending) const;
    InputView* input() const;
    // The end screen's lazily built rows and actions.
    void normalizeEndScreenTab() const;
    std::span<const endScreenAction> endScreenAvailableActions() const;
    endScreenHeroMoment endScreenHeroMomentNow() const;
    endScreenTabPanes endScreenTowerPanes(const endScreenLayout& l) const;
    endScreenTabPanes endScreenZiziduPanes(const endScreenLayout& l) const;
    std::span<const endTowerResult> selectedEndTowerResults() const;
    const std::vector<TowerTypeStats>& getTowerStatsByType() const;
    // The wave preview: the live waves' composition rebuilt, and wave n's
    // definition (a generated one is valid only until the next generation).
    void rebuildCurrentWaveComp() const;
    std::pair<const WaveDef*, bool> waveDefForPreview(int64_t n) const;
    // The multiplayer dialog's sheet for a title and body; a new text resets its page.
    const phoneDecisionContent& preparePhoneVersusDialog(std::string_view title, std::string_view body,
                                                         bool offerLeave, bool leaveConfirm) const;

private:
    // The scene builds it from its own parts, like the view.
    friend class Scene;
    sceneOverlayView(Scene& s, const sceneView& v, pauseState& pause, const endScreenState& end,
                     const guidedPlayState& guided, World& world, sceneWaveDirector& waves)
        : sceneView(v), mutableScene(&s), pausePart(&pause), endScreenPart(&end), guidedPart(&guided),
          mutableWorld(&world), mutableWaves(&waves) {}

    Scene* mutableScene;
    pauseState* pausePart;
    const endScreenState* endScreenPart;
    const guidedPlayState* guidedPart;
    World* mutableWorld;
    sceneWaveDirector* mutableWaves;
};

}  // namespace hw::gameplay
