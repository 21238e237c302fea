#pragma once

// An encounter's storage on a World: its battlefield, its capacity plan and
// the preparation that sizes every pool, index and side state to the plan
// before play. The scene's entry runs these; tests run them on a bare World.

#include <cstdint>
#include <vector>

#include "internal/scenes/gameplay/world/capacity_plan.hpp"
#include "internal/scenes/gameplay/world/content.hpp"
#include "internal/scenes/gameplay/towers/tower.hpp"
#include "internal/scenes/gameplay/world/synergy_state.hpp"

namespace hw::gameplay {

struct World;
struct sceneWaveDirector;

// The level's routes (cut into short pieces), cores and hazards.
void loadLevelBattlefield(World& w, const LevelDef& level);

// Every known enemy type gets its tally entries at 0, so counting in play
// inserts nothing.
void prepareEnemyTallies(World& w);

// Takes the encounter canvas (the reference screen, or the phone's fitted
// canvas; 1920 by 1080 when it is not a size) and creates the spatial
// indexes over it, or empties the ones there are when it has not changed;
// the tower index is to be rebuilt.
void ensureSpatialGrids(World& w, double canvasW, double canvasH);
// The indexes keep the cell storage they have: growing in play is a fault.
void freezeSpatialGrids(World& w);

// The plan for the level's waves over what stands on the World; a saved run
// about to be restored brings its tower count (-1: none), and the seats that
// own a Reprise ring share its ceilings (1 without local seats).
EncounterCapacityPlan compileWorldCapacityPlan(const World& w, const std::vector<WaveDef>& waves,
                                               int64_t restoredTowers, int64_t repriseSeats = 1);

// Moves the loaded battlefield from the desktop game area (300, 70, 1600 by
// 990) into the given one and sets the world scale to the mean of the axis
// scales, which it returns.
struct gameAreaScales {
    double x = 1, y = 1;
};
gameAreaScales transformLevelToGameArea(World& w, double left, double top, double width, double height);

// What preparing the tower side reads of the host; all absent on a bare World.
struct worldCapacityHost {
    towerHostSources towers;
    puzzleSkillRules skills;
    synergyEncounterRules synergies;
};

// Counts the drones the encounter's enemies already hold (a waiting boss's
// too) against the plan, and binds those enemies to this World.
void prepareSceneSwarmDroneAdmission(World& w);

// The scene's own steps of the preparation, each run at its place among the
// World's: storage only the scene holds, sized from the plan the World keeps.
enum class sceneCapacityStep : uint8_t {
    towers,         // with the towers: end screen, endless snapshot, the selection
    unlockedLists,  // the build list's scratch
    effectLists,    // damage numbers, impacts, rings, arcs and ARIA's objects
    profileText,    // the profiling text
    routes,         // the route cache and its rendering
    progress,       // between the procedural and the active-wave storage
    pools,          // the scene's own pools, with the World's
    telemetry,      // after the synergy storage
};
class sceneCapacitySteps {
public:
    virtual void run(sceneCapacityStep step) = 0;

protected:
    ~sceneCapacitySteps() = default;
};

// Sizes the World's pools, indexes, scratch lists, workers' storage and side
// states, and the director's wave storage, to the plan, calling the scene's
// steps between. What stands on the field is kept; the plan becomes the World's.
void prepareWorldCapacity(World& w, sceneWaveDirector& d, const EncounterCapacityPlan& plan,
                          const worldCapacityHost& host, sceneCapacitySteps* scene = nullptr);

// Rebuilds the spatial indexes at the plan's sizes over what stands on the field.
void prepareSpatialGridCapacity(World& w, const EncounterCapacityPlan& plan);

}  // namespace hw::gameplay
