#pragma once

// A room's handle on the encounter: the scene's parts by reference and the
// few shell operations the rooms call, without the scene's header. Each room
// derives its own handle and names the parts and operations it uses; a scene
// converts to any of them, and one room's handle to another's.

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "internal/scenes/gameplay/world/content.hpp"
#include "internal/scenes/gameplay/world/state.hpp"

namespace hw::data {
struct EnemyDef;
struct TowerDef;
}  // namespace hw::data

namespace hw::gameplay {

class Scene;
class sceneView;
struct World;
struct Tower;
struct sceneHostServices;
struct sceneShellState;
struct sceneWaveDirector;
struct sceneModeStates;
struct scenePresentation;
class sceneEndOfLevel;
struct sceneEndOfLevelState;
struct sceneDevHooks;
class sceneAgent;
struct sceneRepriseState;
class sceneReprise;
class sceneReplay;
class sceneARIA;
struct sceneARIAState;
class sceneInput;
struct sceneInputState;
struct EncounterCapacityPlan;
struct ChallengeObjectiveStatus;
struct TowerTypeStats;
struct endTowerResult;
struct ziziduStat;
struct worldCapacityHost;
class rogueEncounterRoom;
class commandRoom;
class netRoom;
class coopRoom;
class versusRoom;
class endOfLevelRoom;
class endOfLevelRoomView;
class repriseRoom;
class repriseRoomView;
class ariaRoom;
class ariaRoomView;
class inputRoom;
class inputRoomView;

// The read-only handle: the parts as const and the shell's queries. A scene,
// its drawing view and any room's handle convert to it.
class sceneRoomView {
public:
    // For the hooks that take the drawing's view.
    operator sceneView() const;
    // The end of level's read-only handle, built by the scene.
    endOfLevelRoomView levelEndView() const;
    // The Reprise room's read-only handle, built by the scene.
    repriseRoomView rewindsView() const;
    // The companion's read-only handle, built by the scene.
    ariaRoomView companionView() const;
    // Player input's read-only handle, built by the scene.
    inputRoomView playerView() const;

protected:
    explicit sceneRoomView(const Scene& s);
    explicit sceneRoomView(const sceneView& v);

    const World& world() const { return *worldPart; }
    const sceneHostServices& host() const { return *hostPart; }
    const sceneShellState& shell() const { return *shellPart; }
    const sceneWaveDirector& waves() const { return *wavesPart; }
    const sceneModeStates& modes() const { return *modesPart; }
    const scenePresentation& presentation() const { return *presentationPart; }
    const sceneEndOfLevelState& endOfLevel() const;
    const sceneDevHooks& dev() const;
    const sceneAgent& agents() const { return *devPart; }
    const sceneRepriseState& repriseView() const;
    const sceneReprise& reprise() const { return *reprisePart; }
    const sceneReplay& replay() const { return *replayPart; }
    const sceneARIA& aria() const { return *ariaPart; }
    const sceneARIAState& ariaView() const;
    const sceneInput& playerInput() const { return *inputPart; }
    const sceneInputState& inputView() const;

    // The shell's queries, forwarded.
    GameState State() const;
    double GameSpeed() const;
    int64_t GameSpeedIndex() const;
    int64_t SimSeed() const;
    const EncounterCapacityPlan& CapacityPlan() const;
    bool CapacityFrozen() const;
    int64_t maxAllowedGameSpeedIndex() const;
    bool validAllowedSimSpeed(double v) const;
    bool canSpawnNextWave() const;
    bool hasMoreWavesToSpawn() const;
    int64_t modifiedTowerCost(const data::TowerDef* def) const;
    std::vector<ChallengeObjectiveStatus> GetChallengeObjectiveStatuses() const;
    bool AllChallengeObjectivesMet() const;
    double elapsedSeconds() const;
    void computeZiziduStats(std::vector<ziziduStat>& out) const;

    const Scene* scene;
    const World* worldPart;
    const sceneHostServices* hostPart;
    const sceneShellState* shellPart;
    const sceneWaveDirector* wavesPart;
    const sceneModeStates* modesPart;
    const scenePresentation* presentationPart;
    const sceneEndOfLevel* endPart;
    const sceneAgent* devPart;
    const sceneReprise* reprisePart;
    const sceneReplay* replayPart;
    const sceneARIA* ariaPart;
    const sceneInput* inputPart;
};

// The handle on a scene the room may change; a const handle reads as the view.
// It keeps its own pointers to the parts, made from the scene it may change.
class sceneRoom : public sceneRoomView {
public:
    // The commands' handle, built by the scene: every room may post commands.
    commandRoom commands() const;
    // The end of level's handle, built by the scene.
    endOfLevelRoom levelEnd() const;
    // The Reprise room's handle, built by the scene.
    repriseRoom rewinds() const;
    // The companion's handle, built by the scene.
    ariaRoom companion() const;
    // Player input's handle, built by the scene.
    inputRoom player() const;

protected:
    explicit sceneRoom(Scene& s);
    Scene& whole() const { return *mutableScene; }
    // The roguelike fight's own handle, built from this scene's parts.
    rogueEncounterRoom rogueFight() const;
    // The net room's handle, built from this scene's parts.
    netRoom net() const;
    // The co-op room's handle, built from this scene's parts.
    coopRoom coopOperation() const;
    // The versus room's handle, built from this scene.
    versusRoom versusMatch() const;

    using sceneRoomView::world;
    World& world() { return *mutableWorld; }
    using sceneRoomView::host;
    sceneHostServices& host() { return *mutableHost; }
    using sceneRoomView::shell;
    sceneShellState& shell() { return *mutableShell; }
    using sceneRoomView::waves;
    sceneWaveDirector& waves() { return *mutableWaves; }
    using sceneRoomView::modes;
    sceneModeStates& modes() { return *mutableModes; }
    using sceneRoomView::presentation;
    scenePresentation& presentation() { return *mutablePresentation; }
    using sceneRoomView::endOfLevel;
    // The end of level's room; only its own handle reaches its records.
    sceneEndOfLevel& endOfLevelPart() { return *mutableEnd; }
    // The agents' room: the rest of the encounter reads dev() and calls its operations.
    using sceneRoomView::agents;
    sceneAgent& agents() { return *mutableDev; }
    using sceneRoomView::reprise;
    sceneReprise& reprise() { return *mutableReprise; }
    using sceneRoomView::replay;
    sceneReplay& replay() { return *mutableReplay; }
    using sceneRoomView::aria;
    sceneARIA& aria() { return *mutableARIA; }
    using sceneRoomView::playerInput;
    sceneInput& playerInput() { return *mutableInput; }

    // The shell's operations, forwarded.
    void SetLevel(int64_t level);
    void SetMode(int64_t mode);
    void SetDifficulty(int64_t tier);
    void SetDailySeed(int64_t seed);
    void SetCustomLevel(const LevelDef& level, const std::vector<WaveDef>& waves);
    void OnEnter();
    void OnExit();
    void ensurePathCacheForCount(int64_t layers);
    void updatePlaying(double dt);
    void refreshTowerRosterSelection();
    Tower* removeRuntimeTowerAt(int64_t index);
    void rebuildSpatialGrid();
    void mcpEmit(std::string_view kind, std::string_view detail);
    void mcpResolveCaptureBlockers();
    void clearRuntimeCombatEntities();
    void clearRuntimeTowerRoots();
    // A generated enemy kind kept for the encounter (the roguelike's boss).
    const data::EnemyDef* registerEncounterEnemyDef(std::shared_ptr<const data::EnemyDef> def);
    // What the World's storage preparation asks of the host: the profile's sources and rules.
    worldCapacityHost capacityHost();
    void ensureOpeningHeroCurrency();
    // A hero's own set-up (its level from the profile, its mechanics' state),
    // then, once on the field, its seat's record and the build roster.
    void initializeHeroTower(Tower* t);
    void onHeroTowerDeployed(Tower* t);
    bool onCrescendoOverlayDismissed(std::string_view id);
    void refreshSoldTowerSnapshots();
    const std::vector<TowerTypeStats>& getTowerStatsByType();
    std::span<const endTowerResult> endTowerResultsForType(std::string_view towerID);
    // Writes the endless run's snapshot to the profile now.
    void flushEndlessSnapshot();
    // The player's commands over the World with the scene's hooks.
    Tower* placeTowerCore(const data::TowerDef* def, int64_t cost, double x, double y);
    void sellTower(Tower* t);
    bool sendNextWaveEarly();
    void showWaveSlotsFullMessage();

private:
    Scene* mutableScene;
    World* mutableWorld;
    sceneHostServices* mutableHost;
    sceneShellState* mutableShell;
    sceneWaveDirector* mutableWaves;
    sceneModeStates* mutableModes;
    scenePresentation* mutablePresentation;
    sceneEndOfLevel* mutableEnd;
    sceneAgent* mutableDev;
    sceneReprise* mutableReprise;
    sceneReplay* mutableReplay;
    sceneARIA* mutableARIA;
    sceneInput* mutableInput;
};

// The rooms that work on the whole encounter (the companion, replays, the
// agents) read and change every part.
class everyPartRoom : public sceneRoom {
public:
    using sceneRoom::rogueFight;
    using sceneRoom::net;
    using sceneRoom::coopOperation;
    using sceneRoom::versusMatch;
    using sceneRoom::agents;
    using sceneRoom::aria;
    using sceneRoom::ariaView;
    using sceneRoom::dev;
    using sceneRoom::endOfLevel;
    using sceneRoom::host;
    using sceneRoom::inputView;
    using sceneRoom::modes;
    using sceneRoom::presentation;
    using sceneRoom::replay;
    using sceneRoom::reprise;
    using sceneRoom::repriseView;
    using sceneRoom::shell;
    using sceneRoom::waves;
    using sceneRoom::world;

protected:
    explicit everyPartRoom(Scene& s) : sceneRoom(s) {}
    explicit everyPartRoom(const sceneRoom& r) : sceneRoom(r) {}
};

class everyPartRoomView : public sceneRoomView {
public:
    using sceneRoomView::agents;
    using sceneRoomView::aria;
    using sceneRoomView::ariaView;
    using sceneRoomView::dev;
    using sceneRoomView::endOfLevel;
    using sceneRoomView::host;
    using sceneRoomView::inputView;
    using sceneRoomView::modes;
    using sceneRoomView::presentation;
    using sceneRoomView::replay;
    using sceneRoomView::reprise;
    using sceneRoomView::repriseView;
    using sceneRoomView::shell;
    using sceneRoomView::waves;
    using sceneRoomView::world;

protected:
    explicit everyPartRoomView(const Scene& s) : sceneRoomView(s) {}
    explicit everyPartRoomView(const sceneView& v) : sceneRoomView(v) {}
    explicit everyPartRoomView(const sceneRoomView& r) : sceneRoomView(r) {}
};

// The shell's free functions outside the scene's class (the music's
// reaction, the endless snapshot, the projectile diagnostics, the first
// encounters' lines, the enemy introductions): the scene whose steps they
// are (the other rooms they call are built from it), the parts they change,
// the ones they only read, and the few shell operations they call.
class shellStepRoom {
public:
    shellStepRoom(Scene& s);  // implicit: the shell passes itself
    shellStepRoom(Scene& scene, World& world, sceneHostServices& host, sceneShellState& shell,
                  sceneWaveDirector& waves, sceneModeStates& modes, scenePresentation& presentation,
                  sceneReprise& reprise, sceneAgent& agents, const sceneReplay& replay,
                  const sceneEndOfLevelState& endOfLevel, const sceneDevHooks& dev)
        : scenePart(&scene), worldPart(&world), hostPart(&host), shellPart(&shell), wavesPart(&waves),
          modesPart(&modes), presentationPart(&presentation), reprisePart(&reprise), agentsPart(&agents),
          replayPart(&replay), endPart(&endOfLevel), devPart(&dev) {}

    Scene& scene() const { return *scenePart; }
    World& world() const { return *worldPart; }
    sceneHostServices& host() const { return *hostPart; }
    sceneShellState& shell() const { return *shellPart; }
    sceneWaveDirector& waves() const { return *wavesPart; }
    sceneModeStates& modes() const { return *modesPart; }
    scenePresentation& presentation() const { return *presentationPart; }
    // The Reprise's room: the first encounter's introduction starts through it.
    sceneReprise& reprise() const { return *reprisePart; }
    // The agents' room: the event rings are prepared through it.
    sceneAgent& agents() const { return *agentsPart; }
    const sceneReplay& replay() const { return *replayPart; }
    const sceneEndOfLevelState& endOfLevel() const { return *endPart; }
    const sceneDevHooks& dev() const { return *devPart; }

    // The other rooms' handles, built by the scene.
    commandRoom commands() const;
    rogueEncounterRoom rogueFight() const;
    coopRoom coopOperation() const;
    endOfLevelRoom levelEnd() const;
    sceneView view() const;

    // The shell's queries and operations, forwarded.
    GameState State() const;
    worldCapacityHost capacityHost() const;
    void clearRuntimeCombatEntities() const;
    void clearRuntimeTowerRoots() const;
    void mcpEmit(std::string_view kind, std::string_view detail) const;
    // A generated enemy kind kept for the encounter (the roguelike's boss).
    const data::EnemyDef* registerEncounterEnemyDef(std::shared_ptr<const data::EnemyDef> def) const;

private:
    Scene* scenePart;
    World* worldPart;
    sceneHostServices* hostPart;
    sceneShellState* shellPart;
    sceneWaveDirector* wavesPart;
    sceneModeStates* modesPart;
    scenePresentation* presentationPart;
    sceneReprise* reprisePart;
    sceneAgent* agentsPart;
    const sceneReplay* replayPart;
    const sceneEndOfLevelState* endPart;
    const sceneDevHooks* devPart;
};

// The same, read-only: the shell's free functions that only report (the
// achievements, the mastery check).
class shellStepRoomView {
public:
    shellStepRoomView(const Scene& s);  // implicit: the shell passes itself
    shellStepRoomView(const Scene& scene, const World& world, const sceneHostServices& host,
                      const sceneShellState& shell, const sceneWaveDirector& waves, const sceneModeStates& modes,
                      const scenePresentation& presentation, const sceneReplay& replay,
                      const sceneEndOfLevelState& endOfLevel, const sceneDevHooks& dev)
        : scenePart(&scene), worldPart(&world), hostPart(&host), shellPart(&shell), wavesPart(&waves),
          modesPart(&modes), presentationPart(&presentation), replayPart(&replay), endPart(&endOfLevel),
          devPart(&dev) {}

    const Scene& scene() const { return *scenePart; }
    const World& world() const { return *worldPart; }
    const sceneHostServices& host() const { return *hostPart; }
    const sceneShellState& shell() const { return *shellPart; }
    const sceneWaveDirector& waves() const { return *wavesPart; }
    const sceneModeStates& modes() const { return *modesPart; }
    const scenePresentation& presentation() const { return *presentationPart; }
    const sceneReplay& replay() const { return *replayPart; }
    const sceneEndOfLevelState& endOfLevel() const { return *endPart; }
    const sceneDevHooks& dev() const { return *devPart; }

    GameState State() const;

private:
    const Scene* scenePart;
    const World* worldPart;
    const sceneHostServices* hostPart;
    const sceneShellState* shellPart;
    const sceneWaveDirector* wavesPart;
    const sceneModeStates* modesPart;
    const scenePresentation* presentationPart;
    const sceneReplay* replayPart;
    const sceneEndOfLevelState* endPart;
    const sceneDevHooks* devPart;
};

}  // namespace hw::gameplay
