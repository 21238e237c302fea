#pragma once

// The end of level's and the pause menu's handle on the encounter: the parts
// the end screen, its figures and the pause pages keep and read, and the shell
// steps their actions take (a retry enters the stage again, leaving exits it).

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "internal/scenes/gameplay/host/deps.hpp"
#include "internal/scenes/gameplay/parts/layout.hpp"
#include "internal/scenes/gameplay/endscreen/pause_pages.hpp"
#include "internal/scenes/gameplay/parts/end_rows.hpp"
#include "internal/scenes/gameplay/endscreen/stage.hpp"
#include "internal/scenes/gameplay/endscreen/state.hpp"

namespace hw::gameplay {

class Scene;
struct World;
struct Enemy;
struct sceneHostServices;
struct sceneShellState;
struct sceneModeStates;
struct scenePresentation;
struct sceneWaveDirector;
struct sceneDevHooks;
class sceneAgent;
struct sceneARIAState;
struct EncounterCapacityPlan;
struct TowerTypeStats;

// The end of level's handle: its own records, the World and the parts the
// screen, its figures and the pause pages change or read, the development
// hooks a re-entry keeps, and the shell's steps its actions take.
class endOfLevelRoom {
public:
    endOfLevelRoom(Scene& s);  // implicit: the shell passes itself
    endOfLevelRoom(sceneEndOfLevel& part, World& world, sceneShellState& shell, sceneModeStates& modes,
                   scenePresentation& presentation, sceneAgent& agents, endOfLevelStage& stage,
                   const sceneHostServices& host, const sceneWaveDirector& waves, const sceneARIAState& aria)
        : endPart(&part), worldPart(&world), shellPart(&shell), modesPart(&modes), presentationPart(&presentation),
          agentsPart(&agents), stagePart(&stage), hostPart(&host), wavesPart(&waves), ariaPart(&aria) {}

    // The room's own records: this handle is their only writer.
    sceneEndOfLevelState& run() const { return endPart->run; }
    sceneEndOfLevelState& endOfLevel() const { return run(); }
    // The companion's closing words on the victory screen.
    void setVictoryQuote(std::string_view text) const { endPart->run.victoryQuote.assign(text); }
    // The end screen's tabs as its drawing keeps them: opened once on the
    // overview with nothing selected, the scrolls held inside their panes and
    // the selections inside their lists.
    void openEndScreenTabs() const;
    void setEndOverviewScroll(double scroll) const { endPart->run.endScreen.tabs.overviewScroll = scroll; }
    void setEndProgressScroll(double scroll) const { endPart->run.endScreen.tabs.progressScroll = scroll; }
    void setEndLedgerScroll(endLedgerScroll list, double scroll) const;
    void selectEndTowerType(int64_t row) const { endPart->run.endScreen.tabs.selectedTowerType = row; }
    void selectEndZizidu(int64_t row) const { endPart->run.endScreen.tabs.selectedZizidu = row; }
    void selectEndTimelineType(int64_t row) const { endPart->run.endScreen.tabs.selectedTimelineType = row; }
    World& world() const { return *worldPart; }
    sceneShellState& shell() const { return *shellPart; }
    sceneModeStates& modes() const { return *modesPart; }
    scenePresentation& presentation() const { return *presentationPart; }
    sceneAgent& agents() const { return *agentsPart; }
    endOfLevelStage& stage() const { return *stagePart; }
    const sceneHostServices& host() const { return *hostPart; }
    const sceneWaveDirector& waves() const { return *wavesPart; }
    const sceneARIAState& aria() const { return *ariaPart; }
    const sceneDevHooks& dev() const;

    // The figures the screen shows, kept with the end of level's statistics.
    const std::vector<TowerTypeStats>& getTowerStatsByType() const;
    std::span<const endTowerResult> endTowerResultsForType(std::string_view towerID) const;
    void refreshSoldTowerSnapshots() const;
    double elapsedSeconds() const;
    void computeZiziduStats(std::vector<ziziduStat>& out) const;

private:
    sceneEndOfLevel* endPart;
    World* worldPart;
    sceneShellState* shellPart;
    sceneModeStates* modesPart;
    scenePresentation* presentationPart;
    sceneAgent* agentsPart;
    endOfLevelStage* stagePart;
    const sceneHostServices* hostPart;
    const sceneWaveDirector* wavesPart;
    const sceneARIAState* ariaPart;
};

// The same, read-only: the figures, texts and layouts the drawing asks for.
class endOfLevelRoomView {
public:
    endOfLevelRoomView(const Scene& s);  // implicit, like the room
    endOfLevelRoomView(const endOfLevelRoom& r)
        : endOfLevelRoomView(r.run(), r.world(), r.shell(), r.modes(), r.presentation(), r.host(), r.waves(),
                             r.aria(), r.dev()) {}
    endOfLevelRoomView(const sceneEndOfLevelState& end, const World& world, const sceneShellState& shell,
                       const sceneModeStates& modes, const scenePresentation& presentation,
                       const sceneHostServices& host, const sceneWaveDirector& waves, const sceneARIAState& aria,
                       const sceneDevHooks& dev)
        : endPart(&end), worldPart(&world), shellPart(&shell), modesPart(&modes), presentationPart(&presentation),
          hostPart(&host), wavesPart(&waves), ariaPart(&aria), devPart(&dev) {}

    const sceneEndOfLevelState& endOfLevel() const { return *endPart; }
    const World& world() const { return *worldPart; }
    const sceneShellState& shell() const { return *shellPart; }
    const sceneModeStates& modes() const { return *modesPart; }
    const scenePresentation& presentation() const { return *presentationPart; }
    const sceneHostServices& host() const { return *hostPart; }
    const sceneWaveDirector& waves() const { return *wavesPart; }
    const sceneARIAState& aria() const { return *ariaPart; }
    const sceneDevHooks& dev() const { return *devPart; }

    double elapsedSeconds() const;
    void computeZiziduStats(std::vector<ziziduStat>& out) const;

private:
    const sceneEndOfLevelState* endPart;
    const World* worldPart;
    const sceneShellState* shellPart;
    const sceneModeStates* modesPart;
    const scenePresentation* presentationPart;
    const sceneHostServices* hostPart;
    const sceneWaveDirector* wavesPart;
    const sceneARIAState* ariaPart;
    const sceneDevHooks* devPart;
};

// What the other rooms change of the end of level: a rewind takes back an
// outcome that is settling (true when one was), a lesson waives the rewards,
// and play that starts after a briefing restarts the level's clock.
bool cancelSettlingOutcome(endOfLevelRoom room);
void waiveLevelRewards(endOfLevelRoom room);
void restartLevelClock(endOfLevelRoom room);

// End-of-level screen: storage, figures and texts.
void prepareEndScreenCapacity(endOfLevelRoom room, const EncounterCapacityPlan& plan);
void resetEndScreenCapacityState(endOfLevelRoom room);
int64_t enemyIDCapacityCount(endOfLevelRoomView room);
void appendCoreZizidu(endOfLevelRoom room, const Enemy& e);
// The damage timeline.
void sampleEndScreenTimelineMode(endOfLevelRoom room, bool final, bool event);
std::span<const endScreenTimelineSample> endScreenTimelineForTowerType(endOfLevelRoomView room,
                                                                       std::string_view towerID);
std::span<const endScreenTimelinePlacement> endScreenTimelinePlacementsForTowerType(endOfLevelRoomView room,
                                                                                    std::string_view towerID);
const endScreenTimelineSeries* endScreenTimelineSeriesOf(endOfLevelRoomView room, std::string_view towerID);
void buildFinalEndScreenTimelineTypeStats(endOfLevelRoomView room, std::vector<TowerTypeStats>& out);
double endScreenTimelineRunDuration(endOfLevelRoomView room);
void buildEndScreenTextCache(endOfLevelRoom room);
// The cached text of a key, or of a row key (prefix + suffix); empty when absent.
std::string_view endScreenText(endOfLevelRoomView room, std::string_view key);
std::string_view endScreenRowText(endOfLevelRoomView room, std::string_view prefix, std::string_view suffix);
int64_t rogueEncounterDisplayedCreditsEarned(endOfLevelRoomView room);
// End-of-level screen: actions and re-entry.
bool endScreenVictory(endOfLevelRoomView room);
bool endScreenDefeat(endOfLevelRoomView room);
bool endScreenHasNextLevel(endOfLevelRoomView room);
bool endScreenHasNextGauntletLevel(endOfLevelRoomView room);
std::string_view endScreenExitLabel(endOfLevelRoomView room);
SceneID endScreenExitScene(endOfLevelRoomView room);
std::span<const endScreenAction> endScreenAvailableActions(endOfLevelRoom room);
bool performEndScreenAction(endOfLevelRoom room, endScreenActionID id);
// An action's label as a development-server choice: lower case, words joined by '_'.
std::string endScreenChoiceName(std::string_view label);
void reenterStage(endOfLevelRoom room);
void restartLevel(endOfLevelRoom room);
void startNextLevel(endOfLevelRoom room);
void restartGauntlet(endOfLevelRoom room);
void startNextGauntletLevel(endOfLevelRoom room);
// End-of-level screen: tabs, navigation and input.
endScreenViewport endScreenView(endOfLevelRoomView room);
std::span<const endScreenTab> endScreenVisibleTabs(endOfLevelRoomView room);
void normalizeEndScreenTab(endOfLevelRoom room);
void cycleEndScreenTab(endOfLevelRoom room, int step);
int64_t endScreenTimelineRowCount(endOfLevelRoom room);
int64_t endScreenZiziduRowCount(endOfLevelRoom room);
std::span<const endTowerResult> selectedEndTowerResults(endOfLevelRoom room);
int64_t selectedEndZiziduEventCount(endOfLevelRoomView room);
endScreenTabPanes endScreenTowerPanes(endOfLevelRoom room, const endScreenLayout& l);
endScreenTabPanes endScreenZiziduPanes(endOfLevelRoom room, const endScreenLayout& l);
endScreenOverviewOptions endScreenOverviewLayoutOptions(endOfLevelRoomView room);
endScreenProgressOptions endScreenProgressLayoutOptions(endOfLevelRoomView room, double width);
bool moveEndScreenSelection(endOfLevelRoom room, int step, const endScreenLayout& l);
bool handleEndScreenContentClick(endOfLevelRoom room, double x, double y, const endScreenLayout& l);
bool activateEndScreenPointer(endOfLevelRoom room, std::span<const endScreenAction> actions, double x, double y,
                              const endScreenLayout& l);
void updateEndScreenPointerScroll(endOfLevelRoom room, double x, double y, const endScreenLayout& l, double wheel);
void updateTabbedEndScreen(endOfLevelRoom room);
// Pause menu.
int pauseMenuRowCount(endOfLevelRoomView room);
int pauseMenuRowID(endOfLevelRoomView room, int row);
int pauseMenuIDRow(endOfLevelRoomView room, int id);
std::string_view pauseMenuLabel(endOfLevelRoomView room, int id);
pauseListLayout currentPauseMenuLayout(endOfLevelRoomView room);
bool requestLocalPause(endOfLevelRoom room);
bool pauseForMenu(endOfLevelRoom room);
void requestLocalResume(endOfLevelRoom room);
// The pause key's pause, taken as a command: a replay keeps it and loses "No pauses" as the play did.
void requestPauseKeyPause(endOfLevelRoom room);
void openPausePage(endOfLevelRoom room, bool stats, bool controls);
bool pauseAndOpenMenu(endOfLevelRoom room);
bool pauseAndOpenStats(endOfLevelRoom room);
bool pauseAndOpenControls(endOfLevelRoom room);
void closePauseMenuFlags(endOfLevelRoom room);
void dismissPauseMenu(endOfLevelRoom room);
void activatePauseMenuItem(endOfLevelRoom room, int id);
int pauseMenuHitTest(endOfLevelRoom room, double x, double y);
bool handlePauseMenuInput(endOfLevelRoom room);
bool handleDesktopFooterHelpInput(endOfLevelRoom room);
void updatePauseAnimations(endOfLevelRoom room, double dt);
// The pause pages: SETTINGS, STATS (run telemetry) and CONTROLS.
layoutMetrics pauseLayoutMetrics(endOfLevelRoomView room);
int pauseSettingsRowCount(endOfLevelRoomView room);
pauseListLayout currentPauseSettingsLayout(endOfLevelRoomView room);
int64_t pauseMenuVolume(endOfLevelRoomView room, int row);
bool pauseMenuToggle(endOfLevelRoomView room, int row);
bool getPauseMenuPhonePlacementPreview(endOfLevelRoomView room);
void setPauseMenuVolume(endOfLevelRoom room, int row, int64_t volume);
void adjustPauseMenuSetting(endOfLevelRoom room, int row, int step);
void activatePauseMenuSetting(endOfLevelRoom room, int row);
int pauseSettingsHitTest(endOfLevelRoom room, double x, double y);
void handlePauseSettingsClick(endOfLevelRoom room, double x, double y);
void leavePauseSettings(endOfLevelRoom room);
bool handlePauseMenuSettingsInput(endOfLevelRoom room);
pauseStatsLayout currentPauseStatsLayoutForScene(endOfLevelRoomView room);
bool handlePauseMenuStatsInput(endOfLevelRoom room);
bool handlePauseMenuControlsInput(endOfLevelRoom room);
void fillPauseTowerStats(endOfLevelRoomView room, pauseStatsData& out);
void fillPauseZiziduStats(endOfLevelRoomView room, pauseStatsData& out);
void pauseStatsSnapshot(endOfLevelRoomView room, pauseStatsData& out);

}  // namespace hw::gameplay
