#pragma once

// The game-loop bridge: every operation of the development server becomes a
// command on a bounded queue that the host runs between ticks, while the
// caller's thread waits with a deadline. Also the frame capture behind
// screenshots, the audio history, and the developer console's scene hosts.

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "internal/devserver/bridge/agent.hpp"
#include "internal/devserver/console/console.hpp"
#include "internal/devserver/mcp/bridge.hpp"
#include "internal/game/host.hpp"

namespace hw::devbridge {

using devmcp::Context;

// One command's completion: raised at most once, waited on by the caller.
class completion {
public:
    void Raise();
    // True when raised before the deadline, the context ending or the
    // bridge closing (checked through closed).
    bool Wait(const Context& ctx, const std::atomic<bool>& closed);
    bool WaitFor(std::chrono::steady_clock::duration d, const std::atomic<bool>& closed);

private:
    std::mutex mu;
    std::condition_variable cv;
    bool done = false;
};

// A replay file's header as the listing needs it; supplied by the replay
// package once it is part of the build.
struct ReplayInfo {
    int64_t Level = 0, Seed = 0;
    std::string ScenarioID;
    int64_t Actions = 0;
    bool HasSummary = false, Victory = false;
    int64_t Score = 0, Waves = 0;
    bool Versus = false;  // a "versus-lockstep" recording: watched in the versus viewer
};
using ReplayParser = std::function<Result<ReplayInfo>(const std::vector<std::uint8_t>&)>;

struct mcpAudioSample {
    std::array<float, 32> bands{};
    float bass = 0, mid = 0, treble = 0;
    bool beat = false;
};

class MCPBridge final : public devmcp::Bridge, public game::AgentBridge {
public:
    static constexpr size_t queueCapacity = 64;

    // console may be absent ("dev console unavailable").
    MCPBridge(game::Game& g, devconsole::Console* console);
    ~MCPBridge() override;

    // Refuses new commands and wakes every waiting caller: used at shut-down
    // so that server threads fail fast instead of waiting on a dead loop.
    void Close();
    void SetReplayParser(ReplayParser p) { parseReplay = std::move(p); }
    // Hands a versus recording to the versus viewer scene, held paused at its
    // first tick (absent: versus recordings are refused).
    void SetVersusReplayArm(std::function<void(std::vector<std::uint8_t>)> arm) { armVersusReplay = std::move(arm); }
    // Where replay files live (the application-data folder's "replays").
    void SetReplaysDir(std::string dir) { replaysDir = std::move(dir); }
    // The console's host for the current scene (refilled in place).
    devconsole::Host* devConsoleHostForCurrentScene();

    // The host's side.
    void Pump() override;
    drovik::Image* FrameTarget() override;
    void MarkFrameDrawn() override;

    // Queues a command and waits for it: the bridge's one way onto the loop.
    Result<void> runOnLoop(const Context& ctx, std::function<void()> cmd);

    // The operations of the server.
    devmcp::Text ActivateARIA(const Context& ctx, int64_t slot) override;
    devmcp::Text ActivateReprise(const Context& ctx) override;
    devmcp::Text ActivateUltimate(const Context& ctx, uint32_t towerID) override;
    devmcp::Text AdvanceUntil(const Context& ctx, const std::string& condition, int64_t maxTicks) override;
    devmcp::Text AriaTarget(const Context& ctx, double x, double y) override;
    Result<devmcp::AudioHistory> AudioHistory(const Context& ctx, int64_t columns) override;
    devmcp::Text AudioStateJSON(const Context& ctx) override;
    devmcp::Text BuySkill(const Context& ctx, const std::string& towerID, const std::string& skillID) override;
    devmcp::Text CatalogJSON(const Context& ctx, const std::string& kind, const std::string& id) override;
    devmcp::Text CheckpointProfile(const Context& ctx) override;
    devmcp::Text Click(const Context& ctx, double x, double y, const std::string& button) override;
    devmcp::Text CombatTraceJSON(const Context& ctx, int64_t afterSeq, int64_t max) override;
    devmcp::Text CycleTowerMode(const Context& ctx, uint32_t towerID) override;
    devmcp::Text Events(const Context& ctx, int64_t sinceTick, int64_t afterSeq, int64_t max, bool includeSFX) override;
    devmcp::Text ExecConsole(const Context& ctx, const std::string& command) override;
    devmcp::Text ExportReplay(const Context& ctx, const std::string& filename) override;
    devmcp::Text GamepadInput(const Context& ctx, const std::string& control, double value) override;
    devmcp::Text InspectEnemy(const Context& ctx, uint64_t enemyID) override;
    devmcp::Text InspectTower(const Context& ctx, uint32_t towerID) override;
    devmcp::Text KeyDown(const Context& ctx, const std::string& key) override;
    devmcp::Text KeyUp(const Context& ctx, const std::string& key) override;
    devmcp::Text ListReplays(const Context& ctx) override;
    devmcp::Text LoadLevel(const Context& ctx, int64_t level, const std::string& mode, int64_t seed, int64_t currency,
                           int64_t lives, int64_t startWave, int64_t difficulty, bool skipIntro, bool recordStats,
                           bool startFrozen) override;
    devmcp::Text LoadProfileFixture(const Context& ctx, const std::string& fixture) override;
    devmcp::Text LoadReplay(const Context& ctx, const std::string& file) override;
    devmcp::Text LoadScenario(const Context& ctx, const std::string& id, int64_t seed, bool startFrozen) override;
    devmcp::Text MouseDown(const Context& ctx, double x, double y, const std::string& button) override;
    devmcp::Text MouseUp(const Context& ctx, const std::string& button) override;
    devmcp::Text MoveCursor(const Context& ctx, double x, double y, int64_t ticks) override;
    devmcp::Text Perf(const Context& ctx) override;
    devmcp::Text PlaceTower(const Context& ctx, const std::string& towerID, double x, double y) override;
    devmcp::Text PlacementMapJSON(const Context& ctx, double cellSize) override;
    devmcp::Text PressContinue(const Context& ctx) override;
    devmcp::Text PressKey(const Context& ctx, const std::string& key) override;
    devmcp::Text ProfileDiffJSON(const Context& ctx) override;
    devmcp::Text ReplayStatus(const Context& ctx) override;
    devmcp::Text ResolveBlocker(const Context& ctx, const std::string& id, const std::string& choice) override;
    devmcp::Text RogueChoose(const Context& ctx, int64_t index) override;
    devmcp::Text RogueEnterNode(const Context& ctx, int64_t nodeID) override;
    devmcp::Text RogueReroll(const Context& ctx) override;
    devmcp::Text RogueShopBuy(const Context& ctx, int64_t index) override;
    devmcp::Text SaveSummaryJSON(const Context& ctx) override;
    Result<devmcp::Frame> ScreenshotRGBA(const Context& ctx) override;
    devmcp::Text Scroll(const Context& ctx, double x, double y, double dx, double dy) override;
    devmcp::Text SellTower(const Context& ctx, uint32_t towerID) override;
    devmcp::Text SetAudioTrack(const Context& ctx, const std::string& track, std::optional<double> positionSec,
                               std::optional<bool> paused) override;
    devmcp::Text SetCaptureMode(const Context& ctx, bool enabled) override;
    devmcp::Text SetCleanCapture(const Context& ctx, bool enabled) override;
    devmcp::Text SetGameSpeed(const Context& ctx, int64_t index) override;
    devmcp::Text SetPaused(const Context& ctx, bool paused) override;
    devmcp::Text SetTargeting(const Context& ctx, uint32_t towerID, const std::string& mode, int64_t filter) override;
    devmcp::Text SetTimeMode(const Context& ctx, bool frozen) override;
    devmcp::Text ShowTransmission(const Context& ctx, const std::string& id, const std::string& textOverride) override;
    devmcp::Text SkillsJSON(const Context& ctx, const std::string& towerID) override;
    devmcp::Text StartCombatTrace(const Context& ctx, uint32_t towerID, uint64_t enemyID) override;
    devmcp::Text StartWave(const Context& ctx) override;
    devmcp::Text StateDigest(const Context& ctx) override;
    devmcp::Text StateDigestRows(const Context& ctx) override;
    devmcp::Text StateJSON(const Context& ctx, bool includeEnemies, int64_t maxEnemies) override;
    devmcp::Text StepTicks(const Context& ctx, int64_t ticks) override;
    devmcp::Text StopCombatTrace(const Context& ctx) override;
    devmcp::Text TypeText(const Context& ctx, const std::string& text) override;
    devmcp::Text UIState(const Context& ctx) override;
    devmcp::Text UndoTower(const Context& ctx) override;
    devmcp::Text UpgradeTower(const Context& ctx, uint32_t towerID) override;

    // Exposed for tests.
    size_t audioSamples() const { return audioRing.size(); }
    size_t queuedCommands() {
        std::lock_guard l(qmu);
        return queue.size();
    }
    void sampleAudio();

private:
    struct mcpCaptureReq {
        std::shared_ptr<completion> done = std::make_shared<completion>();
        bool frameDrawn = false;
        std::vector<std::uint8_t> pix;
        int64_t w = 0, h = 0;
        std::optional<Error> err;
    };
    struct consoleHosts;

    // A command whose answer (text or error) lands in a slot the command owns.
    devmcp::Text onLoop(const Context& ctx, std::function<devmcp::Text()> op);
    Result<GameplayAgent*> activeGameplay();
    Result<GameplayAgent*> tableGameplay();
    devmcp::Text withActiveGameplay(const Context& ctx, std::function<devmcp::Text(GameplayAgent&)> op);
    devmcp::Text withRogueScene(const Context& ctx, std::function<devmcp::Text(RogueAgent&)> op);
    // A read from the scene table whose failure is answered as {"error": ...}.
    devmcp::Text tableRead(const Context& ctx, std::function<std::string(GameplayAgent&)> op);
    AudioTelemetry* audio() const;
    void serviceCapture();

    game::Game& g;
    devconsole::Console* console;
    std::function<void(std::vector<std::uint8_t>)> armVersusReplay;
    std::unique_ptr<consoleHosts> hosts;

    std::mutex qmu;
    std::condition_variable notFull;
    std::deque<std::function<void()>> queue;
    std::atomic<bool> closed{false};

    devmcp::Text stateJSON(bool includeEnemies, int64_t maxEnemies);  // on the loop

    int64_t pumps = 0;  // ticks the bridge has seen
    std::shared_ptr<mcpCaptureReq> capturePending;
    std::unique_ptr<drovik::Image> finalBuf;
    int64_t bufW = 0, bufH = 0;

    std::vector<mcpAudioSample> audioRing;
    int64_t audioRingHead = 0;
    int64_t audioTick = 0;

    ReplayParser parseReplay;
    std::string replaysDir;
};

// The per-tick console hook of the host: the console with the current
// scene's host.
class ConsoleTick final : public game::DevConsoleTick, public game::FrameOverlay {
public:
    ConsoleTick(MCPBridge& b, devconsole::Console& c) : b(b), c(c) {}
    bool Update(double step) override { return c.Update(b.devConsoleHostForCurrentScene(), step); }
    void Draw(drovik::Image* screen) override;

private:
    MCPBridge& b;
    devconsole::Console& c;
};

// A scene's name for agents ("main_menu", ... "scene_12").
std::string sceneName(game::SceneID id);

}  // namespace hw::devbridge
