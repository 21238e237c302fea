#pragma once

// The gameplay scene's side of the agent bridge: state reports, digests,
// commands, stepping, level preparation, blockers and scenarios. Every
// operation runs on the game loop between ticks and works on the scene
// through the agents' handle (agentRoom).

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/devserver/bridge/agent.hpp"
#include "internal/devserver/console/console.hpp"
#include "internal/game/scene.hpp"
#include "internal/scenes/gameplay/agent/console_host.hpp"
#include "internal/scenes/gameplay/aria/showcase.hpp"
#include "internal/scenes/gameplay/commands/submit.hpp"
#include "internal/scenes/gameplay/world/world.hpp"

namespace hw::gameplay::agent {

using devbridge::Text;

// A replay file's header and summary, as the status report shows them.
struct ReplayHeader {
    int64_t Seed = 0, LevelNum = 0, FormatVersion = 0;
    bool CanonicalFloats = false;
};
// The status report's warning for a recording of that header on this
// machine (canonical: its floating-point self-test passed); empty for none.
std::string replayStatusWarning(const ReplayHeader& h, bool canonical);

struct ReplaySummary {
    bool Victory = false;
    int64_t Score = 0, WavesCompleted = 0, EnemiesKilled = 0, FinalLives = 0, FinalCurrency = 0, TotalTicks = 0;
};

// What replay playback tells the status report. Filled by the playback;
// without one, every encounter reads as "no replay is playing".
class ReplayStatusSource {
public:
    virtual ~ReplayStatusSource() = default;
    virtual bool Playing() = 0;  // replay mode is on
    virtual int64_t NextIndex() = 0;
    virtual int64_t RecordCount() = 0;
    virtual int64_t Desyncs() = 0;
    virtual std::string FirstDesync() = 0;
    virtual std::optional<ReplayHeader> Header() = 0;
    virtual std::optional<ReplaySummary> Summary() = 0;
};

// One blocker of play.
struct Blocker {
    std::string ID, Kind;
    bool SimBlocking = true;
    std::vector<std::string> Choices;
    std::string Hint;
};

// The targeting mode of a name (lower case); none for an unknown name.
std::optional<int64_t> targetingModeByName(std::string_view lower);
// The label the state report gives a targeting override; empty for -1.
std::string_view targetingLabel(int64_t mode);
std::string mcpModeName(int64_t mode);
std::string_view difficultyLabel(int64_t tier);
std::string_view ariaTypeName(data::ARIAAbilityType t);

// R(v): v × 100 rounded half away from zero.
int64_t digestRound(double v);

// The scenario registry, sorted by identifier.
struct Scenario {
    std::string ID, Desc;
    int64_t BaseLevel = 0;
    std::vector<WaveDef> Waves;
    std::vector<std::string> AllowedTowers;
    std::map<std::string, std::vector<std::string>, std::less<>> AllowedSkills;
    int64_t Currency = 0, Lives = 0;
};
const std::vector<Scenario>& scenarios();
const Scenario* findScenario(std::string_view id);

class Agent : public devbridge::GameplayAgent,
              public devconsole::DevConsoleHostProvider,
              public game::DebugSnapshotProvider,
              public game::debugSnapshotAppender,
              public workerStallSnapshot,
              public replayScenarioSource {
public:
    // enter runs the scene's entry at once for the console's launches; the
    // scene's own OnEnter when none is given.
    explicit Agent(agentRoom encounter, std::function<void()> enter = {})
        : s(encounter), consoleHost(&s, enter ? std::move(enter) : std::function<void()>([this] { s.OnEnter(); })) {
        s.world().workers.stallSnapshot = this;  // the worker stall report's line
        s.run().replayScenarios = this;
        setShowcaseOverrideSource(s.companion(), &overrideFile);
        consoleHost.SetOverrideSource(&overrideFile);
    }
    ~Agent() override {
        auto& w = s.world().workers;
        if (w.stallSnapshot == this) w.stallSnapshot = nullptr;
        if (s.run().replayScenarios == this) s.run().replayScenarios = nullptr;
        setShowcaseOverrideSource(s.companion(), nullptr);
    }
    Agent(const Agent&) = delete;
    Agent& operator=(const Agent&) = delete;

    // The developer console's host on this scene; one instance, no allocation per call.
    devconsole::Host* DevConsoleHost(void* gameHost) override {
        (void)gameHost;
        return &consoleHost;
    }
    agent::DevConsoleHost& consoleHostOf() { return consoleHost; }
    // Agent and development runs read the showcase override file; a
    // player's run places showcases from the built-in copy.
    void EnableShowcaseOverrideFile() { overrideFile.SetFileReading(true); }

    // The one-line scene snapshot the host's freeze watchdog reports.
    std::string DebugSnapshot() override;
    void AppendDebugSnapshot(std::string& out) override;

    void SetHermetic(bool on) { hermetic = on; }
    // The application-data folder exported replays go under; the process's own when empty.
    void SetDataDir(std::string dir) { dataDir = std::move(dir); }
    void SetReplayStatusSource(ReplayStatusSource* src) { replay = src; }
    // The battlefield renderer's refused status tints this encounter; the
    // host that draws the battlefield knows them.

    // Reports.
    std::string MCPStateJSON(bool includeEnemies, int64_t maxEnemies) override;
    std::string MCPStateDigest() override;
    std::string MCPStateDigestRows() override;
    std::string MCPReplayStatusJSON() override;
    std::string MCPArmReplay(const std::vector<std::uint8_t>& replayFile) override;
    std::string MCPPlacementMapJSON(double cellSize) override;
    std::string MCPEventsJSON(int64_t sinceTick, int64_t afterSeq, int64_t max, bool includeSFX) override;
    std::string MCPPerfJSON() override;
    Text MCPExportReplay(const std::string& filename) override;
    std::string MCPCombatTraceJSON(int64_t afterSeq, int64_t max) override;
    std::string MCPStartCombatTrace(uint32_t towerID, uint64_t enemyID) override;
    std::string MCPStopCombatTrace() override;
    Text MCPInspectEnemyJSON(uint64_t enemyID) override;
    Text MCPInspectTowerJSON(uint32_t towerID) override;

    // Commands.
    Text MCPPlaceTower(const std::string& towerID, double x, double y) override;
    Text MCPUpgradeTower(uint32_t towerID) override;
    Text MCPSellTower(uint32_t towerID) override;
    Text MCPStartWave() override;
    Text MCPSetGameSpeed(int64_t index) override;
    Text MCPActivateARIA(int64_t slot) override;
    Text MCPAriaTarget(double x, double y) override;
    Text MCPActivateReprise() override;
    Text MCPCycleTowerMode(uint32_t towerID) override;
    Text MCPSetTargeting(uint32_t towerID, const std::string& mode, int64_t filter) override;
    Text MCPSetPaused(bool paused) override;
    Text MCPPressContinue() override;
    Text MCPActivateUltimate(uint32_t towerID) override;
    Text MCPUndoTower() override;
    Text MCPShowTransmission(const std::string& id, const std::string& textOverride) override;
    std::string MCPSetFrozen(bool frozen) override;
    std::string MCPSetCleanCapture(bool on) override;
    std::string MCPSetCaptureMode(bool on) override;

    // Time and level preparation.
    Text MCPStep(int64_t ticks) override;
    Text MCPAdvanceUntil(const std::string& condition, int64_t maxTicks) override;
    Text MCPPrepareLevel(int64_t level, const std::string& mode, int64_t seed, int64_t currency, int64_t lives,
                         int64_t startWave, int64_t difficulty, bool skipIntro, bool recordStats,
                         bool startFrozen) override;

    // Blockers and scenarios.
    Text MCPResolveBlocker(const std::string& id, const std::string& choice) override;
    std::string MCPScenariosJSON() override;
    Text MCPLoadScenario(const std::string& id, int64_t seed, bool startFrozen) override;
    bool ApplyReplayScenario(std::string_view id) override;

    // Parts the operations share.
    std::string mcpDigestRows() const;
    std::string mcpSummary() const;
    void mcpAdvanceTick(double dt);
    std::vector<Blocker> mcpBlockers() const;
    bool overlayBlocking() const;

private:
    bool networkGuard() const;
    bool replayGuard() const;
    // The command for the local seat, applied as the player's own click (recorded for the replay).
    commandOutcome apply(encounterCommand c);
    Tower* towerByID(uint32_t id) const;
    int64_t upgradePrice(const Tower& t) const;
    bool upgradable(const Tower& t) const;
    void resetLeftovers();
    void armScenarioEncounter(const Scenario& sc, int64_t layoutLevel);
    Text prepareVersusBotLevel(int64_t level, int64_t seed, int64_t difficulty, bool startFrozen);

    agentRoom s;
    agent::DevConsoleHost consoleHost;
    agent::showcaseOverrideFileSource overrideFile;
    bool hermetic = false;
    ReplayStatusSource* replay = nullptr;
    std::string dataDir;
};

// The error the commands that change the game answer while a replay plays.
inline constexpr std::string_view replayRefusal =
    "a replay is playing: its recorded actions drive the encounter (leave it, or load_level to play)";

// The error every control operation answers while a peer is connected.
inline constexpr std::string_view networkedRefusal =
    "MCP control is disabled in networked multiplayer (injected actions would desync the shared sim)";

}  // namespace hw::gameplay::agent
