#pragma once

// The development event rings the development server reads.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "internal/scenes/gameplay/world/capacity_plan.hpp"
#include "internal/scenes/gameplay/world/combat_trace.hpp"

namespace hw::gameplay {

// One entry of the development event rings. The detail is copied in (a wave
// label is formatted on the spot), so an entry owns everything it shows.
struct mcpEvent {
    uint32_t Tick = 0;
    uint64_t Seq = 0;
    std::string_view Kind;  // a literal
    inlineText<62> Detail;
};
using sfxEvent = mcpEvent;

// Rebuilds a development scenario's encounter for a replay recorded in one;
// false for an identifier the registry lacks.
class replayScenarioSource {
public:
    virtual ~replayScenarioSource() = default;
    virtual bool ApplyReplayScenario(std::string_view id) = 0;
};

// Development hooks.
struct sceneDevHooks {
    bool devEditPaused = false;
    int64_t mcpForcedSeed = 0;
    // Console overrides for the next entry only; applied last, after every other economy rule.
    std::optional<int64_t> devCurrencyOverride, devLivesOverride;
    int64_t devStartWave = 0;
    bool mcpCaptureMode = false;
    bool devConsolePerfTest = false;
    std::vector<sfxEvent> sfxEvents;
    int64_t sfxEventsHead = 0;
    uint64_t mcpEventSeq = 0;
    std::vector<std::string_view> sfxDrainBuf;
    std::vector<mcpEvent> mcpEvents;
    int64_t mcpEventsHead = 0;
    // Agent control: the pending values wait for the next entry, which consumes them.
    bool mcpStartFrozenPending = false;
    bool perfTestPending = false;
    bool skipTowerShowcase = false;
    std::vector<std::uint8_t> mcpPendingReplayData;
    std::string mcpScenarioIDPending, mcpScenarioID;
    replayScenarioSource* replayScenarios = nullptr;  // none: a scenario's replay plays unrebuilt
    int64_t mcpMatchCount = 0;
    bool mcpStepping = false;  // a stepping call runs: no player input this tick
    bool mcpPressContinue = false;
    bool mcpCleanCapture = false;
};

namespace agent {
class agentRoom;
}
class SceneDoor;
class Scene;

// The development agents' hooks as a room the scene holds. The agents' handle
// (agent::agentRoom) sets them; the rest of the encounter reads view() and
// calls the few operations below.
class sceneAgent {
public:
    const sceneDevHooks& view() const { return run; }

    // A co-op encounter plays the session's seed.
    void forceSeed(int64_t seed) { run.mcpForcedSeed = seed; }
    // A restart keeps a performance test running into the next entry.
    void keepPerfTestForReentry() {
        if (run.devConsolePerfTest) run.perfTestPending = true;
    }
    // The next entry goes without the tower showcase; the entry takes the flag
    // (kept set, one restart would skip the showcases of every later level).
    void skipNextTowerShowcase() { run.skipTowerShowcase = true; }
    bool takeSkipTowerShowcase() { return std::exchange(run.skipTowerShowcase, false); }
    // The replay the tools armed for this entry, moved into `into`; false when none is armed.
    bool takePendingReplay(std::vector<std::uint8_t>& into) {
        if (run.mcpPendingReplayData.empty()) return false;
        into = std::move(run.mcpPendingReplayData);
        run.mcpPendingReplayData.clear();
        return true;
    }
    // The event rings keep their contents across encounters.
    void prepareEventRings() {
        reserveEncounterSlice(run.mcpEvents, 1024);
        reserveEncounterSlice(run.sfxEvents, 512);
        prepareEncounterSlice(run.sfxDrainBuf, 512);
    }

private:
    friend class agent::agentRoom;
    friend class SceneDoor;
    friend class Scene;

    sceneDevHooks run;
};

}  // namespace hw::gameplay
