#pragma once

// Player input's handle on the encounter: the room's own records (the
// selection, the touch controls, the long press), the parts the commands and
// the phone's controls read and change, and the shell's steps a command takes
// (speed changes, the escalation cards, the build roster); and the few input
// operations the other rooms call.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "internal/scenes/gameplay/parts/input_state.hpp"
#include "internal/scenes/gameplay/world/state.hpp"

namespace hw::data {
struct TowerDef;
}  // namespace hw::data

namespace hw::replay {
struct Header;
}  // namespace hw::replay

namespace hw::gameplay {

class InputView;

class Scene;
class sceneView;
class commandRoom;
class endOfLevelRoom;
class netRoom;
class coopRoom;
class ariaRoom;
class ariaRoomView;
struct World;
struct Tower;
struct sceneHostServices;
struct sceneShellState;
struct sceneWaveDirector;
struct sceneModeStates;
struct scenePresentation;
struct sceneDevHooks;
struct sceneRepriseState;
struct sceneARIAState;
struct layoutMetrics;

// What input's read-only code asks of the shell: its queries and the
// companion's read-only handle, built by the scene.
class inputShellView {
public:
    explicit inputShellView(const Scene& s) : scene(&s) {}

    int64_t maxAllowedGameSpeedIndex() const;
    int64_t modifiedTowerCost(const data::TowerDef* def) const;
    ariaRoomView companionView() const;
    sceneView view() const;
    // The file's header while a replay plays; none otherwise.
    const replay::Header* playbackHeader() const;

private:
    const Scene* scene;
};

// The shell's steps a command takes, and the rooms it works through, each
// built by the scene.
class inputShellSteps {
public:
    explicit inputShellSteps(Scene& s) : scene(&s) {}

    void ensurePathCacheForCount(int64_t layers) const;
    void mcpEmit(std::string_view kind, std::string_view detail) const;
    Tower* placeTowerCore(const data::TowerDef* def, int64_t cost, double x, double y) const;
    void refreshTowerRosterSelection() const;
    Tower* removeRuntimeTowerAt(int64_t index) const;
    void sellTower(Tower* t) const;
    commandRoom commands() const;
    ariaRoom companion() const;
    coopRoom coopOperation() const;
    netRoom net() const;
    endOfLevelRoom stage() const;
    sceneView view() const;
    inputShellView readOnly() const { return inputShellView(*scene); }

private:
    Scene* scene;
};

class inputRoom {
public:
    inputRoom(Scene& s);  // implicit: the shell passes itself
    inputRoom(sceneInputState& run, World& world, sceneHostServices& host, sceneShellState& shell,
              sceneWaveDirector& waves, sceneModeStates& modes, scenePresentation& presentation,
              const sceneDevHooks& dev, const sceneRepriseState& reprise, const sceneARIAState& aria,
              inputShellSteps steps);

    // The room's own state: this handle is its only writer.
    sceneInputState& run() const { return *runPart; }

    // The build roster and the tower to build next, as the lessons, the
    // modes' set-ups and the shell's steps reset them.
    const std::vector<std::string>& buildRoster() const;
    void refreshBuildRoster() const;
    void chooseBuildTower(std::string id) const;
    void clearBuildTower() const;
    // The roster's first tower becomes the pick; an empty roster clears it.
    void pickFirstBuildTower() const;
    // The same, but an empty roster keeps the pick.
    void pickFirstBuildTowerIfAny() const;
    // A pick the roster still holds stays; else the first is picked and the
    // placement preview ends.
    void keepBuildPickInRoster() const;
    // The placement preview ends (a placement was taken).
    void endPlacementPreview() const;
    // The encounter's storage for the selected towers and the touch buffers.
    void reserveSelectedTowers(int64_t n) const;
    void reserveTouchBuffers(int64_t n) const;
    // The build roster and its source list, one entry more than there are tower definitions.
    void reserveUnlockedTowerLists() const;
    // The touches that began this tick, read into the room's own buffer.
    std::span<const int64_t> takeFreshTouches(InputView& in) const;

    World& world() const { return *worldPart; }
    sceneHostServices& host() const { return *hostPart; }
    sceneShellState& shell() const { return *shellPart; }
    sceneWaveDirector& waves() const { return *wavesPart; }
    sceneModeStates& modes() const { return *modesPart; }
    scenePresentation& presentation() const { return *presentationPart; }
    const sceneDevHooks& dev() const { return *devPart; }
    const sceneRepriseState& repriseView() const { return *reprisePart; }
    const sceneARIAState& ariaView() const { return *ariaPart; }

    // The rooms a command works through.
    commandRoom commands() const;
    ariaRoom companion() const;
    ariaRoomView companionView() const;
    coopRoom coopOperation() const;
    netRoom net() const;
    endOfLevelRoom stage() const;
    // What the overlays and the sheets read of the whole encounter.
    sceneView view() const;
    const inputShellSteps& shellSteps() const { return steps; }

    // The shell's queries.
    GameState State() const;
    double GameSpeed() const;
    int64_t GameSpeedIndex() const;
    bool canSpawnNextWave() const;
    int64_t maxAllowedGameSpeedIndex() const { return steps.readOnly().maxAllowedGameSpeedIndex(); }
    int64_t modifiedTowerCost(const data::TowerDef* def) const { return steps.readOnly().modifiedTowerCost(def); }

    // The shell's steps, forwarded.
    void ensurePathCacheForCount(int64_t layers) const { steps.ensurePathCacheForCount(layers); }
    void mcpEmit(std::string_view kind, std::string_view detail) const { steps.mcpEmit(kind, detail); }
    Tower* placeTowerCore(const data::TowerDef* def, int64_t cost, double x, double y) const {
        return steps.placeTowerCore(def, cost, x, y);
    }
    void refreshTowerRosterSelection() const { steps.refreshTowerRosterSelection(); }
    Tower* removeRuntimeTowerAt(int64_t index) const { return steps.removeRuntimeTowerAt(index); }
    void sellTower(Tower* t) const { steps.sellTower(t); }
    bool sendNextWaveEarly() const;
    void showWaveSlotsFullMessage() const;

private:
    sceneInputState* runPart;
    World* worldPart;
    sceneHostServices* hostPart;
    sceneShellState* shellPart;
    sceneWaveDirector* wavesPart;
    sceneModeStates* modesPart;
    scenePresentation* presentationPart;
    const sceneDevHooks* devPart;
    const sceneRepriseState* reprisePart;
    const sceneARIAState* ariaPart;
    inputShellSteps steps;
};

// The same, read-only: what the layouts, hit tests and sheets ask.
class inputRoomView {
public:
    inputRoomView(const Scene& s);  // implicit, like the room
    inputRoomView(const sceneView& v);
    inputRoomView(const inputRoom& r);
    inputRoomView(const sceneInputState& run, const World& world, const sceneHostServices& host,
                  const sceneShellState& shell, const sceneWaveDirector& waves, const sceneModeStates& modes,
                  const scenePresentation& presentation, const sceneDevHooks& dev, const sceneRepriseState& reprise,
                  const sceneARIAState& aria, inputShellView shellView);

    const sceneInputState& run() const { return *runPart; }
    const World& world() const { return *worldPart; }
    const sceneHostServices& host() const { return *hostPart; }
    const sceneShellState& shell() const { return *shellPart; }
    const sceneWaveDirector& waves() const { return *wavesPart; }
    const sceneModeStates& modes() const { return *modesPart; }
    const scenePresentation& presentation() const { return *presentationPart; }
    const sceneDevHooks& dev() const { return *devPart; }
    const sceneRepriseState& repriseView() const { return *reprisePart; }
    const sceneARIAState& ariaView() const { return *ariaPart; }
    // The companion's read-only handle, for its gates on a press.
    ariaRoomView companionView() const;
    sceneView view() const;

    GameState State() const;
    double GameSpeed() const;
    int64_t GameSpeedIndex() const;
    bool canSpawnNextWave() const;
    int64_t maxAllowedGameSpeedIndex() const { return shellView.maxAllowedGameSpeedIndex(); }
    int64_t modifiedTowerCost(const data::TowerDef* def) const { return shellView.modifiedTowerCost(def); }

private:
    const sceneInputState* runPart;
    const World* worldPart;
    const sceneHostServices* hostPart;
    const sceneShellState* shellPart;
    const sceneWaveDirector* wavesPart;
    const sceneModeStates* modesPart;
    const scenePresentation* presentationPart;
    const sceneDevHooks* devPart;
    const sceneRepriseState* reprisePart;
    const sceneARIAState* ariaPart;
    inputShellView shellView;
};

// What the other rooms ask of player input beyond its handle: the lessons
// clear the selection and price an upgrade (input/selection.cpp), the
// guided highlights point at the docked upgrade panel (input/phone_upgrade.cpp),
// the co-op Switchyard's panel runs on the decision sheet (input/phone_decision.cpp).
void clearSelection(inputRoom s);
// The upgrade price: the level's cost times the tower's and the stars' factors.
int64_t towerUpgradePrice(inputRoomView s, const Tower* t);
// The docked rectangle; on the tablet without insets (1640, 70, 280, 938).
phoneControlRect phoneUpgradePanelRect(const layoutMetrics& m);
// One frame of the open sheet: scrolls, moves the focus and returns the id
// chosen in this frame, or empty.
std::string updatePhoneDecision(inputRoom s, InputView* in, const layoutMetrics& m, std::string_view title,
                                std::span<const phoneDecisionRow> rows, std::span<const phoneDecisionAction> actions,
                                phoneDecisionState& st);

}  // namespace hw::gameplay
