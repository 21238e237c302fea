#include "internal/scenes/gameplay/scene_view.hpp"

#include "internal/scenes/gameplay/input/dispatch.hpp"
#include "internal/scenes/gameplay/scene.hpp"

namespace hw::gameplay {

sceneView::sceneView(const Scene& s)
    : scene(&s),
      worldPart(&s.world()),
      presentationPart(&s.presentation()),
      endPart(&s.endOfLevel()),
      wavesPart(&s.waveDirector()),
      modesPart(&s.modeStates()),
      reprisePart(&s.repriseView()) {}

GameState sceneView::State() const { return scene->State(); }
double sceneView::GameSpeed() const { return scene->GameSpeed(); }
int64_t sceneView::GameSpeedIndex() const { return scene->GameSpeedIndex(); }
int64_t sceneView::maxAllowedGameSpeedIndex() const { return scene->maxAllowedGameSpeedIndex(); }
bool sceneView::captureMode() const { return scene->captureMode(); }
bool sceneView::canSpawnNextWave() const { return scene->canSpawnNextWave(); }
bool sceneView::hasMoreWavesToSpawn() const { return scene->hasMoreWavesToSpawn(); }
int64_t sceneView::activeWavePipCount() const { return scene->activeWavePipCount(); }
int64_t sceneView::modifiedTowerCost(const data::TowerDef* def) const { return scene->modifiedTowerCost(def); }
bool sceneView::endScreenVictory() const { return scene->endScreenVictory(); }
std::string_view sceneView::endScreenText(std::string_view key) const { return scene->endScreenText(key); }
std::string_view sceneView::endScreenRowText(std::string_view prefix, std::string_view suffix) const {
    return scene->endScreenRowText(prefix, suffix);
}
endScreenViewport sceneView::endScreenView() const { return scene->endScreenView(); }
std::span<const endScreenTab> sceneView::endScreenVisibleTabs() const { return scene->endScreenVisibleTabs(); }
std::span<const endScreenTimelineSample> sceneView::endScreenTimelineForTowerType(std::string_view towerID) const {
    return scene->endScreenTimelineForTowerType(towerID);
}
std::span<const endScreenTimelinePlacement> sceneView::endScreenTimelinePlacementsForTowerType(
    std::string_view towerID) const {
    return scene->endScreenTimelinePlacementsForTowerType(towerID);
}
double sceneView::endScreenTimelineRunDuration() const { return scene->endScreenTimelineRunDuration(); }
endScreenOverviewOptions sceneView::endScreenOverviewLayoutOptions() const {
    return scene->endScreenOverviewLayoutOptions();
}
endScreenProgressOptions sceneView::endScreenProgressLayoutOptions(double width) const {
    return scene->endScreenProgressLayoutOptions(width);
}
int sceneView::pauseMenuRowID(int row) const { return scene->pauseMenuRowID(row); }
std::string_view sceneView::pauseMenuLabel(int id) const { return scene->pauseMenuLabel(id); }
pauseListLayout sceneView::currentPauseMenuLayout() const { return scene->currentPauseMenuLayout(); }
layoutMetrics sceneView::pauseLayoutMetrics() const { return scene->pauseLayoutMetrics(); }
int sceneView::pauseSettingsRowCount() const { return scene->pauseSettingsRowCount(); }
pauseListLayout sceneView::currentPauseSettingsLayout() const { return scene->currentPauseSettingsLayout(); }
int64_t sceneView::pauseMenuVolume(int row) const { return scene->pauseMenuVolume(row); }
bool sceneView::pauseMenuToggle(int row) const { return scene->pauseMenuToggle(row); }
pauseStatsLayout sceneView::currentPauseStatsLayoutForScene() const {
    return scene->currentPauseStatsLayoutForScene();
}
void sceneView::pauseStatsSnapshot(pauseStatsData& out) const { scene->pauseStatsSnapshot(out); }
std::string_view sceneView::gpButtonLabel(std::string_view action, std::string_view fallback, std::string& out) const {
    return hw::gameplay::gpButtonLabel(*scene, action, fallback, out);
}

sceneOverlayView::sceneOverlayView(Scene& s) : sceneView(s), mutableScene(&s) {}

pauseState& sceneOverlayView::pause() const { return SceneDoor::presentation(*mutableScene).pause; }
endScreenState& sceneOverlayView::endScreen() const { return SceneDoor::endOfLevel(*mutableScene).endScreen; }
guidedPlayState& sceneOverlayView::guided() const { return SceneDoor::modes(*mutableScene).guided; }
InputView* sceneOverlayView::input() const { return SceneDoor::host(*mutableScene).input; }
void sceneOverlayView::normalizeEndScreenTab() const { mutableScene->normalizeEndScreenTab(); }
std::span<const endScreenAction> sceneOverlayView::endScreenAvailableActions() const {
    return mutableScene->endScreenAvailableActions();
}
endScreenTabPanes sceneOverlayView::endScreenTowerPanes(const endScreenLayout& l) const {
    return mutableScene->endScreenTowerPanes(l);
}
endScreenTabPanes sceneOverlayView::endScreenZiziduPanes(const endScreenLayout& l) const {
    return mutableScene->endScreenZiziduPanes(l);
}
std::span<const endTowerResult> sceneOverlayView::selectedEndTowerResults() const {
    return mutableScene->selectedEndTowerResults();
}
const std::vector<TowerTypeStats>& sceneOverlayView::getTowerStatsByType() const {
    return mutableScene->getTowerStatsByType();
}

}  // namespace hw::gameplay
