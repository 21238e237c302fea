#pragma once

// The end of level's and the pause menu's handle on the encounter: the parts
// the end screen, its figures and the pause pages keep and read, and the shell
// steps their actions take (a retry enters the stage again, leaving exits it).

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "internal/scenes/gameplay/deps.hpp"
#include "internal/scenes/gameplay/endscreen/layout.hpp"
#include "internal/scenes/gameplay/endscreen/pause_pages.hpp"
#include "internal/scenes/gameplay/endscreen/rows.hpp"
#include "internal/scenes/gameplay/endscreen/state.hpp"
#include "internal/scenes/gameplay/room.hpp"

namespace hw::gameplay {

struct Enemy;

class endOfLevelRoom : public everyPartRoom {
public:
    endOfLevelRoom(Scene& s) : everyPartRoom(s) {}  // implicit: the shell passes itself
    endOfLevelRoom(const sceneRoom& r) : everyPartRoom(r) {}

    using sceneRoom::endTowerResultsForType;
    using sceneRoom::flushEndlessSnapshot;
    using sceneRoom::getTowerStatsByType;
    using sceneRoom::OnEnter;
    using sceneRoom::OnExit;
    using sceneRoom::refreshSoldTowerSnapshots;
    using sceneRoomView::computeZiziduStats;
    using sceneRoomView::elapsedSeconds;

    // The room's own records: this handle is their only writer.
    sceneEndOfLevelState& run() { return endOfLevelPart().run; }
    using everyPartRoom::endOfLevel;
    sceneEndOfLevelState& endOfLevel() { return run(); }
};

// The same, read-only: the figures, texts and layouts the drawing asks for.
class endOfLevelRoomView : public everyPartRoomView {
public:
    endOfLevelRoomView(const Scene& s) : everyPartRoomView(s) {}  // implicit, like the room
    endOfLevelRoomView(const sceneView& v) : everyPartRoomView(v) {}
    endOfLevelRoomView(const sceneRoomView& r) : everyPartRoomView(r) {}

    using sceneRoomView::computeZiziduStats;
    using sceneRoomView::elapsedSeconds;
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
bool endScreenVictory(const sceneShellState& shell, const sceneEndOfLevelState& end);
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
