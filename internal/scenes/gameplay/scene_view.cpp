/*
 * Forwards calls made on two handles to a Scene and to free functions of this namespace that take
 * one. sceneView works through its scene pointer, while sceneOverlayView uses mutableScene,
 * mutableWorld, mutableWaves and several part pointers, and so can change the run although its
 * methods are const. Almost no logic lives here: results and arguments pass through unchanged. The
 * handles' pointers are followed without a null test, so a handle must be fully wired and the
 * scene must outlive it.
 */
#include "internal/scenes/gameplay/handles/scene_view.hpp"

#include "internal/scenes/gameplay/aria/room.hpp"
#include "internal/scenes/gameplay/endscreen/end_stats.hpp"
#include "internal/scenes/gameplay/input/dispatch.hpp"
#include "internal/scenes/gameplay/input/phone_decision.hpp"
#include "internal/scenes/gameplay/scene.hpp"

namespace hw::gameplay {

// Sets no pointer itself: s.view() supplies the wiring and this constructor delegates to it, so
// changes to what the handle points at belong in Scene::view().
sceneView::sceneView(const Scene& s) : sceneView(s.view()) {}

GameState sceneView::State() const { return scene->State(); }
double sceneView::GameSpeed() const { return scene->GameSpeed(); }
int64_t sceneView::GameSpeedIndex() const { return scene->GameSpeedIndex(); }
int64_t sceneView::maxAllowedGameSpeedIndex() const { return scene->maxAllowedGameSpeedIndex(); }
bool sceneView::captureMode() const { return scene->captureMode(); }
bool sceneView::cleanCapture() const { return scene->cleanCapture(); }
bool sceneView::canSpawnNextWave() const { return scene->canSpawnNextWave(); }
escalationCardLayoutResult sceneView::escalationCardLayout() const { return scene->escalationCardLayout(); }
std::array<std::array<double, 4>, 2> sceneView::crescendoButtonRects() const { return scene->crescendoButtonRects(); }
bool sceneView::hasMoreWavesToSpawn() const { return scene->hasMoreWavesToSpawn(); }
int64_t sceneView::activeWavePipCount() const { return scene->activeWavePipCount(); }
int64_t sceneView::modifiedTowerCost(const data::TowerDef* def) const { return scene->modifiedTowerCost(def); }
// The gameplay:: qualifier is required here and in the methods like it. Inside the class the plain
// name finds the member first, which hides the free function, and the call with a scene argument
// would not compile.
bool sceneView::endScreenVictory() const { return gameplay::endScreenVictory(*scene); }
std::string_view sceneView::endScreenText(std::string_view key) const { return gameplay::endScreenText(*scene, key); }
std::string_view sceneView::endScreenRowText(std::string_view prefix, std::string_view suffix) const {
    return gameplay::endScreenRowText(*scene, prefix, suffix);
}
endScreenViewport sceneView::endScreenView() const { return gameplay::endScreenView(*scene); }
// A span owns nothing. Use the result at once rather than keeping it while the scene runs on,
// since the storage behind it belongs to someone else.
std::span<const endScreenTab> sceneView::endScreenVisibleTabs() const { return gameplay::endScreenVisibleTabs(*scene); }
std::span<const endScreenTimelineSample> sceneView::endScreenTimelineForTowerType(std::string_view towerID) const {
    return gameplay::endScreenTimelineForTowerType(*scene, towerID);
}
std::span<const endScreenTimelinePlacement> sceneView::endScreenTimelinePlacementsForTowerType(
    std::string_view towerID) const {
    return gameplay::endScreenTimelinePlacementsForTowerType(*scene, towerID);
}
double sceneView::endScreenTimelineRunDuration() const { return gameplay::endScreenTimelineRunDuration(*scene); }
endScreenOverviewOptions sceneView::endScreenOverviewLayoutOptions() const {
    return gameplay::endScreenOverviewLayoutOptions(*scene);
}
endScreenProgressOptions sceneView::endScreenProgressLayoutOptions(double width) const {
    return gameplay::endScreenProgressLayoutOptions(*scene, width);
}
// Evaluates one objective of the current challenge at the moment of the call. False has three
// causes the caller cannot tell apart: no challenge is loaded, the index is out of range, or the
// objective is unmet.
bool sceneView::challengeObjectiveMet(size_t i) const {
    const auto& def = modesPart->challenge.def;
    // The null test must come first because the second test reads through def. With 3 objectives,
    // i = 2 is the last accepted index and i = 3 returns false.
    if (!def || i >= def->Objectives.size()) return false;
    const data::Objective& o = def->Objectives[i];
    return scene->isObjectiveMet(o.Type, o.Label, o.Param);
}
int sceneView::pauseMenuRowID(int row) const { return gameplay::pauseMenuRowID(*scene, row); }
std::string_view sceneView::pauseMenuLabel(int id) const { return gameplay::pauseMenuLabel(*scene, id); }
pauseListLayout sceneView::currentPauseMenuLayout() const { return gameplay::currentPauseMenuLayout(*scene); }
layoutMetrics sceneView::pauseLayoutMetrics() const { return gameplay::pauseLayoutMetrics(*scene); }
int sceneView::pauseSettingsRowCount() const { return gameplay::pauseSettingsRowCount(*scene); }
pauseListLayout sceneView::currentPauseSettingsLayout() const { return gameplay::currentPauseSettingsLayout(*scene); }
int64_t sceneView::pauseMenuVolume(int row) const { return gameplay::pauseMenuVolume(*scene, row); }
bool sceneView::pauseMenuToggle(int row) const { return gameplay::pauseMenuToggle(*scene, row); }
pauseStatsLayout sceneView::currentPauseStatsLayoutForScene() const {
    return gameplay::currentPauseStatsLayoutForScene(*scene);
}
void sceneView::pauseStatsSnapshot(pauseStatsData& out) const { gameplay::pauseStatsSnapshot(*scene, out); }
// The caller lends the string out as working space for the label. Treat the returned view as valid
// only while fallback and out both live unchanged.
std::string_view sceneView::gpButtonLabel(std::string_view action, std::string_view fallback, std::string& out) const {
    return hw::gameplay::gpButtonLabel(*scene, action, fallback, out);
}

// Takes a non-const Scene, so code that holds only a const Scene can build a sceneView but not
// this handle.
sceneOverlayView::sceneOverlayView(Scene& s) : sceneOverlayView(s.overlayView()) {}

// Hands out a writable reference from a const method: const protects the handle's pointer, not the
// pauseState it points to. Callers may edit the pause state directly.
pauseState& sceneOverlayView::pause() const { return *pausePart; }
// Read-only, unlike pause(). Changes to the end screen go through the setters below, which call
// levelEnd() on the scene.
const endScreenState& sceneOverlayView::endScreen() const { return *endScreenPart; }
const guidedPlayState& sceneOverlayView::guided() const { return *guidedPart; }
void sceneOverlayView::openEndScreenTabs() const { mutableScene->levelEnd().openEndScreenTabs(); }
void sceneOverlayView::setEndOverviewScroll(double scroll) const { mutableScene->levelEnd().setEndOverviewScroll(scroll); }
void sceneOverlayView::setEndProgressScroll(double scroll) const { mutableScene->levelEnd().setEndProgressScroll(scroll); }
// One setter covers several lists; the list argument selects which one receives the scroll value.
void sceneOverlayView::setEndLedgerScroll(endLedgerScroll list, double scroll) const {
    mutableScene->levelEnd().setEndLedgerScroll(list, scroll);
}
// The row is forwarded without a range check here, and the same holds for the two selectors that
// follow.
void sceneOverlayView::selectEndTowerType(int64_t row) const { mutableScene->levelEnd().selectEndTowerType(row); }
void sceneOverlayView::selectEndZizidu(int64_t row) const { mutableScene->levelEnd().selectEndZizidu(row); }
void sceneOverlayView::selectEndTimelineType(int64_t row) const { mutableScene->levelEnd().selectEndTimelineType(row); }
void sceneOverlayView::markSpotlightShown() const { mutableScene->companion().markSpotlightShown(); }
void sceneOverlayView::setSpotlightPanelPending(bool pending) const {
    mutableScene->companion().setSpotlightPanelPending(pending);
}
// Returns the host's raw pointer as it stands. Only hostPart itself is followed here, so a null
// pointer inside it would reach the caller.
ui::PointerClaims* sceneView::pointerClaims() const { return hostPart->pointer; }
InputView* sceneOverlayView::input() const { return hostPart->input; }
void sceneOverlayView::normalizeEndScreenTab() const { gameplay::normalizeEndScreenTab(*mutableScene); }
std::span<const endScreenAction> sceneOverlayView::endScreenAvailableActions() const {
    return gameplay::endScreenAvailableActions(*mutableScene);
}
endScreenHeroMoment sceneOverlayView::endScreenHeroMomentNow() const {
    return gameplay::currentEndScreenHeroMoment(*mutableScene);
}
endScreenTabPanes sceneOverlayView::endScreenTowerPanes(const endScreenLayout& l) const {
    return gameplay::endScreenTowerPanes(*mutableScene, l);
}
endScreenTabPanes sceneOverlayView::endScreenZiziduPanes(const endScreenLayout& l) const {
    return gameplay::endScreenZiziduPanes(*mutableScene, l);
}
std::span<const endTowerResult> sceneOverlayView::selectedEndTowerResults() const {
    return gameplay::selectedEndTowerResults(*mutableScene);
}
// Returns a reference to avoid copying the vector. Copy it if the figures must survive later
// changes to the scene.
const std::vector<TowerTypeStats>& sceneOverlayView::getTowerStatsByType() const {
    return mutableScene->getTowerStatsByType();
}
// Works on the world and wave pointers instead of the scene, so both must belong to the same run
// as mutableScene.
void sceneOverlayView::rebuildCurrentWaveComp() const {
    gameplay::rebuildCurrentWaveComp(*mutableWorld, *mutableWaves);
}
std::pair<const WaveDef*, bool> sceneOverlayView::waveDefForPreview(int64_t n) const {
    return gameplay::waveDefForPreview(*mutableWorld, *mutableWaves, n);
}
// The result is a reference, so the dialog content is stored outside this handle and the caller
// must not assume it stays the same after another call.
const phoneDecisionContent& sceneOverlayView::preparePhoneVersusDialog(std::string_view title, std::string_view body,
                                                                       bool offerLeave, bool leaveConfirm) const {
    return gameplay::preparePhoneVersusDialog(*mutableScene, title, body, offerLeave, leaveConfirm);
}

}  // namespace hw::gameplay
