#pragma once

// The shell steps' handles: the scene's parts by reference and the few shell
// operations its free functions call, without the scene's header.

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
