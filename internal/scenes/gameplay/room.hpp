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

// The read-only handle: the parts as const and the shell's queries. A scene,
// its drawing view and any room's handle convert to it.
class sceneRoomView {
public:
    // For the hooks that take the drawing's view.
    operator sceneView() const;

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
// encounters' lines, the enemy introductions): every part and the few shell
// queries they read.
class shellStepRoom : public everyPartRoom {
public:
    shellStepRoom(Scene& s) : everyPartRoom(s) {}  // implicit: the shell passes itself
    shellStepRoom(const sceneRoom& r) : everyPartRoom(r) {}

    using sceneRoom::capacityHost;
    using sceneRoom::clearRuntimeCombatEntities;
    using sceneRoom::clearRuntimeTowerRoots;
    using sceneRoom::mcpEmit;
    using sceneRoom::registerEncounterEnemyDef;
    using sceneRoomView::GameSpeed;
    using sceneRoomView::State;
};

// The same, read-only: the shell's free functions that only report (the
// achievements, the mastery check).
class shellStepRoomView : public everyPartRoomView {
public:
    shellStepRoomView(const Scene& s) : everyPartRoomView(s) {}  // implicit: the shell passes itself
    shellStepRoomView(const sceneRoomView& r) : everyPartRoomView(r) {}
};

// What the capacity gauges read: every part's storage, read-only. The shell
// passes itself, the development tools their handle.
class sceneCapacityView : public everyPartRoomView {
public:
    sceneCapacityView(const Scene& s) : everyPartRoomView(s) {}  // implicit, like the handles
    sceneCapacityView(const sceneRoomView& r) : everyPartRoomView(r) {}
};

}  // namespace hw::gameplay
