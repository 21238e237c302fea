#pragma once

// What the agents ask of the scene beyond its parts: the other rooms'
// handles, built by the scene, the encounter's rules they query, and the
// entries, set-ups and stepping they steer. The scene implements it.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "internal/scenes/gameplay/world/content.hpp"

namespace hw::data {
struct TowerDef;
}

namespace hw::gameplay {
struct Tower;
struct ChallengeObjectiveStatus;
class commandRoom;
class coopRoom;
class versusRoom;
class endOfLevelRoom;
class ariaRoom;
class sceneView;
class sceneCapacityView;
}  // namespace hw::gameplay

namespace hw::gameplay::agent {

class agentStage {
public:
    virtual commandRoom commands() = 0;
    virtual coopRoom coopOperation() = 0;
    virtual versusRoom versusMatch() = 0;
    virtual endOfLevelRoom levelEnd() = 0;
    // The companion's room: the briefing steps, the showcases forced.
    virtual ariaRoom companion() = 0;
    virtual sceneView view() const = 0;
    virtual sceneCapacityView capacityView() const = 0;

    virtual int64_t maxAllowedGameSpeedIndex() const = 0;
    virtual bool canSpawnNextWave() const = 0;
    virtual bool hasMoreWavesToSpawn() const = 0;
    virtual int64_t modifiedTowerCost(const data::TowerDef* def) const = 0;
    virtual std::vector<ChallengeObjectiveStatus> GetChallengeObjectiveStatuses() const = 0;
    virtual bool AllChallengeObjectivesMet() const = 0;

    virtual void OnEnter() = 0;
    virtual void SetLevel(int64_t level) = 0;
    virtual void SetMode(int64_t mode) = 0;
    virtual void SetDifficulty(int64_t tier) = 0;
    virtual void SetCustomLevel(const LevelDef& level, const std::vector<WaveDef>& waves) = 0;
    virtual void SetSkipBriefing(bool skip) = 0;
    virtual void PressAriaContinue() = 0;
    virtual bool WidenBuildList(const std::string& id) = 0;
    virtual void NarrowBuildList(std::string_view id) = 0;
    virtual void updatePlaying(double dt) = 0;
    virtual Tower* removeRuntimeTowerAt(int64_t index) = 0;
    virtual void mcpEmit(std::string_view kind, std::string_view detail) = 0;
    virtual void mcpResolveCaptureBlockers() = 0;

protected:
    ~agentStage() = default;
};

}  // namespace hw::gameplay::agent
