#pragma once

// The shell steps' handles: the scene's parts by reference and the few shell
// operations its free functions call, without the scene's header.

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <utility>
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

class shellStepRoomView;

// What the shell's free functions ask of the scene beyond its parts: the
// other rooms' handles, built by the scene, and the few shell operations
// they call. The scene implements it.
class shellStepStage {
public:
    virtual commandRoom commands() = 0;
    virtual rogueEncounterRoom rogueFight() = 0;
    virtual coopRoom coopOperation() = 0;
    virtual endOfLevelRoom levelEnd() = 0;
    virtual inputRoom player() = 0;
    virtual ariaRoom companion() = 0;
    virtual sceneView view() const = 0;

    virtual worldCapacityHost capacityHost() = 0;
    virtual void clearRuntimeCombatEntities() = 0;
    virtual void clearRuntimeTowerRoots() = 0;
    virtual void mcpEmit(std::string_view kind, std::string_view detail) = 0;
    // A co-op hero tower takes its owner suite's rates (the co-op room's rule).
    virtual void relayCoopHero(Tower& t) = 0;
    // A generated enemy kind kept for the encounter (the roguelike's boss).
    virtual const data::EnemyDef* registerEncounterEnemyDef(std::shared_ptr<const data::EnemyDef> def) = 0;

protected:
    ~shellStepStage() = default;
};

// The shell's free functions outside the scene's class (the music's
// reaction, the endless snapshot, the projectile diagnostics, the first
// encounters' lines, the enemy introductions): the parts they change, the
// ones they only read, and the scene's side of what they ask beyond them.
class shellStepRoom {
public:
    shellStepRoom(Scene& s);  // implicit: the shell passes itself
    shellStepRoom(shellStepStage& stage, World& world, sceneHostServices& host, sceneShellState& shell,
                  sceneWaveDirector& waves, sceneModeStates& modes, scenePresentation& presentation,
                  sceneReprise& reprise, sceneAgent& agents, const sceneReplay& replay,
                  const sceneEndOfLevelState& endOfLevel, const sceneDevHooks& dev)
        : stagePart(&stage), worldPart(&world), hostPart(&host), shellPart(&shell), wavesPart(&waves),
          modesPart(&modes), presentationPart(&presentation), reprisePart(&reprise), agentsPart(&agents),
          replayPart(&replay), endPart(&endOfLevel), devPart(&dev) {}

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
    inputRoom player() const;
    ariaRoom companion() const;
    sceneView view() const;
    // The same parts, read-only.
    shellStepRoomView readOnly() const;

    // The shell's queries and operations, forwarded.
    GameState State() const;
    worldCapacityHost capacityHost() const;
    void clearRuntimeCombatEntities() const { stagePart->clearRuntimeCombatEntities(); }
    void clearRuntimeTowerRoots() const { stagePart->clearRuntimeTowerRoots(); }
    void mcpEmit(std::string_view kind, std::string_view detail) const { stagePart->mcpEmit(kind, detail); }
    void relayCoopHero(Tower& t) const { stagePart->relayCoopHero(t); }
    const data::EnemyDef* registerEncounterEnemyDef(std::shared_ptr<const data::EnemyDef> def) const {
        return stagePart->registerEncounterEnemyDef(std::move(def));
    }

private:
    shellStepStage* stagePart;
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
    shellStepRoomView(const World& world, const sceneHostServices& host, const sceneShellState& shell,
                      const sceneWaveDirector& waves, const sceneModeStates& modes,
                      const scenePresentation& presentation, const sceneReplay& replay,
                      const sceneEndOfLevelState& endOfLevel, const sceneDevHooks& dev)
        : worldPart(&world), hostPart(&host), shellPart(&shell), wavesPart(&waves), modesPart(&modes),
          presentationPart(&presentation), replayPart(&replay), endPart(&endOfLevel), devPart(&dev) {}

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
