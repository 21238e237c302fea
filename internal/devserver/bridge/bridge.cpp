// The command queue, its waits, the per-tick pump, the frame capture and the
// scene guards.
#include "internal/devserver/bridge/bridge.hpp"
#include "internal/devserver/bridge/layout_report.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <nlohmann/json.hpp>

#include "fork/drovik/image.hpp"
#include "internal/core/format.hpp"
#include "internal/game/determinism.hpp"
#include "internal/game/layout.hpp"
#include "internal/save/ledger.hpp"
#include "internal/save/manager.hpp"

namespace hw::devbridge {

using json = nlohmann::ordered_json;

namespace {

// One budget for a command's wait for a queue slot and its run together.
constexpr auto commandDeadline = std::chrono::seconds(15);
// Counted separately, from the moment the capture request has been accepted on the loop.
constexpr auto captureWait = std::chrono::seconds(5);
// Cancellation has no signal of its own, so waits wake this often to look.
constexpr auto pollSlice = std::chrono::milliseconds(20);

// Wrapped into the errors below, so the cause stays part of what the caller receives.
const ErrorCode errClosed{"the game loop has shut down"};

std::string errorJSON(const std::string& msg) { return json{{"error", msg}}.dump(); }

}  // namespace

std::string sceneName(game::SceneID id) { return game::SceneIDString(id); }

// The flag changes under the mutex, so a waiter cannot miss it between its test and its sleep.
// Raising twice does no harm.
void completion::Raise() {
    {
        std::lock_guard l(mu);
        done = true;
    }
    cv.notify_all();
}

// The flag is tested before cancellation and shutdown, so a finished command counts as finished
// even if the context ended in the meantime. False means that the wait was given up, not that the
// work was withdrawn.
bool completion::Wait(const Context& ctx, const std::atomic<bool>& closed) {
    std::unique_lock l(mu);
    while (!done) {
        if (ctx.Done() || closed.load()) return false;
        auto until = std::chrono::steady_clock::now() + pollSlice;
        // Shortens the last slice, so a deadline 5 ms away is not overslept by the full 20 ms.
        if (auto d = ctx.Deadline(); d && *d < until) until = *d;
        cv.wait_until(l, until);
    }
    return true;
}

bool completion::WaitFor(std::chrono::steady_clock::duration d, const std::atomic<bool>& closed) {
    // Built on a background context, so only the time limit and shutdown end this wait; the
    // original caller's cancellation does not.
    return Wait(Context::Background().WithTimeout(d), closed);
}

// Setting the flag under the queue lock means that a caller holding the lock either sees it or has
// already queued its command. Callers waiting for a slot are woken here; those waiting for a
// result notice at their next poll.
void MCPBridge::Close() {
    {
        std::lock_guard l(qmu);
        closed.store(true);
    }
    notFull.notify_all();
}

// Hands a command from another thread to the game loop and blocks until it has run. It works in
// two stages, first a free queue slot and then completion. Calling it from the loop itself would
// block the very pump it waits for, until the deadline.
Result<void> MCPBridge::runOnLoop(const Context& caller, std::function<void()> cmd) {
    Context ctx = caller.WithTimeout(commandDeadline);
    auto done = std::make_shared<completion>();
    {
        std::unique_lock l(qmu);
        // A full queue holds callers back here until Pump takes a command out, the bridge closes
        // or the context ends.
        while (!closed.load() && queue.size() >= queueCapacity && !ctx.Done()) {
            auto until = std::chrono::steady_clock::now() + pollSlice;
            if (auto d = ctx.Deadline(); d && *d < until) until = *d;
            notFull.wait_until(l, until);
        }
        // Checked again after the wait, since it can end for three reasons; shutdown is reported
        // ahead of an expired context.
        if (closed.load())
            return Fail(Errorf("game loop is not accepting commands (is the game running?): %w", Error(errClosed)));
        if (ctx.Done())
            return Fail(Errorf("game loop is not accepting commands (is the game running?): %w", ctx.Err()));
        queue.push_back([done, cmd = std::move(cmd)] {
            // Raised on every way out, so a command that fails never leaves
            // its caller waiting for the deadline.
            struct raiseOnExit {
                // A reference is enough, because the lambda that owns the pointer outlives its own
                // call.
                const std::shared_ptr<completion>& signal;
                ~raiseOnExit() { signal->Raise(); }
            } raise{done};
            cmd();
        });
    }
    // A failed wait leaves the command in the queue, where it can still run later. Commands must
    // therefore own what they use and not refer to the caller's stack.
    if (done->Wait(ctx, closed)) return Ok();
    Error cause = closed.load() ? Error(errClosed) : ctx.Err();
    return Fail(Errorf("game loop did not finish the command in time: %w", cause));
}

devmcp::Text MCPBridge::onLoop(const Context& ctx, std::function<devmcp::Text()> op) {
    // The slot belongs to the command as much as to the caller: a caller that
    // gave up leaves it to the command, which may still run later.
    auto slot = std::make_shared<std::optional<devmcp::Text>>();
    auto r = runOnLoop(ctx, [slot, op = std::move(op)] { *slot = op(); });
    // Only failures of the queue or the wait are handled here; a failure of the operation itself
    // travels inside the slot as its value.
    if (!r) return Fail(r.error());
    return std::move(**slot);
}

// The loop's side of the queue, run once per tick. It takes an audio sample, runs the waiting
// commands in order of arrival and then advances a pending screenshot.
void MCPBridge::Pump() {
    // Reported to clients as the tick count of the state answer.
    ++pumps;
    sampleAudio();
    for (;;) {
        std::function<void()> cmd;
        {
            std::lock_guard l(qmu);
            // The loop ends only on an empty queue, so commands that arrive during the drain run
            // in the same pump.
            if (queue.empty()) break;
            cmd = std::move(queue.front());
            queue.pop_front();
        }
        // One slot was freed, so one waiting caller is enough to wake. The command runs outside
        // the lock, which lets other threads keep queueing during a long one.
        notFull.notify_one();
        cmd();
    }
    // Comes after the commands, so a screenshot requested in this pump has its buffer ready before
    // the next frame is drawn.
    serviceCapture();
}

// ---- Frame capture ----

void MCPBridge::serviceCapture() {
    // A capture spans several ticks. One pump provides a buffer of the right size, the renderer
    // draws a frame into it and marks it, and a later pump reads the pixels and wakes the caller.
    if (!capturePending) return;
    const auto& l = game::Layout();
    int64_t w = l.physWidth, h = l.physHeight;
    if (finalBuf && bufW == w && bufH == h) {
        // The buffer fits but holds no frame for this request yet; look again at the next pump.
        if (!capturePending->frameDrawn) return;
        // The request is taken out of the pending place before its caller wakes, so that a
        // follow-up screenshot is not refused.
        auto req = std::move(capturePending);
        capturePending.reset();
        // Four bytes per pixel: 1920 by 1080 needs 8294400 bytes.
        req->pix.resize(static_cast<size_t>(w * h * 4));
        finalBuf->ReadPixels(req->pix);
        req->w = w, req->h = h;
        req->done->Raise();
        return;
    }
    // Reached when there is no buffer yet or the window changed size. Any frame already drawn went
    // into the old buffer, so the mark is cleared below and a new frame is awaited.
    if (finalBuf) finalBuf->Deallocate();
    finalBuf = drovik::NewImage(static_cast<int>(w), static_cast<int>(h));
    bufW = w, bufH = h;
    capturePending->frameDrawn = false;
}

// The image that the next frame should be drawn into, or null when no capture is waiting or the
// buffer no longer matches the window. The pointer is borrowed: the next resize in serviceCapture
// replaces the image.
drovik::Image* MCPBridge::FrameTarget() {
    const auto& l = game::Layout();
    if (!capturePending || !finalBuf || bufW != l.physWidth || bufH != l.physHeight) return nullptr;
    return finalBuf.get();
}

void MCPBridge::MarkFrameDrawn() {
    // Without a pending request the frame is of no interest and nothing is marked.
    if (capturePending) capturePending->frameDrawn = true;
}

// Files a request on the loop and then waits for the pump to fill it. The request is shared, so it
// survives on whichever side finishes last.
Result<devmcp::Frame> MCPBridge::ScreenshotRGBA(const Context& ctx) {
    auto req = std::make_shared<mcpCaptureReq>();
    auto r = runOnLoop(ctx, [this, req] {
        // One capture at a time. A second request is completed at once with an error, so its
        // caller does not sit out the five seconds.
        if (capturePending) {
            req->err = Error("another screenshot is already in flight");
            req->done->Raise();
            return;
        }
        capturePending = req;
    });
    if (!r) return Fail(r.error());
    // The error and the pixels are stored before the signal is raised, so they can be read here
    // without a further lock.
    if (req->done->WaitFor(captureWait, closed)) {
        if (req->err) return Fail(*req->err);
        return devmcp::Frame{std::move(req->pix), req->w, req->h};
    }
    (void)runOnLoop(Context::Background(), [this, req] {
        // Withdraws the abandoned request so that it does not block later screenshots. The
        // comparison protects a newer request that may have taken its place.
        if (capturePending == req) capturePending.reset();
    });
    return Fail(Error("frame capture timed out — rendering may be paused (is the game window focused?)"));
}

// ---- Scene guards ----

Result<GameplayAgent*> MCPBridge::tableGameplay() {
    // Looks the scene up in the table, whether or not it is the current one; reads and level
    // loading rely on that.
    game::Scene* s = g.RegisteredScene(game::SceneGameplay);
    if (s == nullptr) return Fail(Error("gameplay scene not registered"));
    auto* a = dynamic_cast<GameplayAgent*>(s);
    if (a == nullptr) return Fail(Error("gameplay scene does not implement the MCP host surface"));
    return a;
}

// The stricter guard for actions: gameplay must be current and no scene change may be queued.
Result<GameplayAgent*> MCPBridge::activeGameplay() {
    if (g.CurrentSceneID() != game::SceneGameplay)
        return Fail(Errorf("not in the gameplay scene (current: %s) — use load_level or exec_console to enter one",
                           sceneName(g.CurrentSceneID())));
    if (g.QueuedScene()) return Fail(Error("scene transition in progress — retry shortly"));
    return tableGameplay();
}

// The guard and the operation run in the same command, so the scene cannot change between the
// check and the action.
devmcp::Text MCPBridge::withActiveGameplay(const Context& ctx, std::function<devmcp::Text(GameplayAgent&)> op) {
    return onLoop(ctx, [this, op = std::move(op)]() -> devmcp::Text {
        auto a = activeGameplay();
        if (!a) return Fail(a.error());
        return op(**a);
    });
}

devmcp::Text MCPBridge::withRogueScene(const Context& ctx, std::function<devmcp::Text(RogueAgent&)> op) {
    return onLoop(ctx, [this, op = std::move(op)]() -> devmcp::Text {
        if (g.CurrentSceneID() != game::SceneRogue)
            return Fail(Errorf(
                "not in the rogue scene (current: %s) — launch a run via exec_console 'rogue map' or the stage-select UI",
                sceneName(g.CurrentSceneID())));
        game::Scene* s = g.RegisteredScene(game::SceneRogue);
        if (s == nullptr) return Fail(Error("rogue scene not registered"));
        auto* r = dynamic_cast<RogueAgent*>(s);
        if (r == nullptr) return Fail(Error("rogue scene does not implement the MCP host surface"));
        return op(*r);
    });
}

// Turns a missing gameplay scene into a successful answer with an error object, so readers get
// JSON either way. Queue failures and timeouts still come back as failures.
devmcp::Text MCPBridge::tableRead(const Context& ctx, std::function<std::string(GameplayAgent&)> op) {
    return onLoop(ctx, [this, op = std::move(op)]() -> devmcp::Text {
        auto a = tableGameplay();
        if (!a) return errorJSON(a.error().Message());
        return op(**a);
    });
}

// ---- Guarded gameplay operations ----

devmcp::Text MCPBridge::PlaceTower(const Context& ctx, const std::string& towerID, double x, double y) {
    // Arguments are captured by value here and in the wrappers below, because the command may run
    // after the caller has given up.
    return withActiveGameplay(ctx, [towerID, x, y](GameplayAgent& a) { return a.MCPPlaceTower(towerID, x, y); });
}
devmcp::Text MCPBridge::UpgradeTower(const Context& ctx, uint32_t id) {
    return withActiveGameplay(ctx, [id](GameplayAgent& a) { return a.MCPUpgradeTower(id); });
}
devmcp::Text MCPBridge::SellTower(const Context& ctx, uint32_t id) {
    return withActiveGameplay(ctx, [id](GameplayAgent& a) { return a.MCPSellTower(id); });
}
devmcp::Text MCPBridge::StartWave(const Context& ctx) {
    return withActiveGameplay(ctx, [](GameplayAgent& a) { return a.MCPStartWave(); });
}
devmcp::Text MCPBridge::SetGameSpeed(const Context& ctx, int64_t index) {
    return withActiveGameplay(ctx, [index](GameplayAgent& a) { return a.MCPSetGameSpeed(index); });
}
devmcp::Text MCPBridge::SetTimeMode(const Context& ctx, bool frozen) {
    return onLoop(ctx, [this, frozen]() -> devmcp::Text {
        // A front-end scene with an animation clock holds it; gameplay
        // freezes its simulation.
        if (g.CurrentSceneID() != game::SceneGameplay && !g.QueuedScene()) {
            // A scene without a clock falls through to the gameplay guard, whose error names the
            // current scene. A queued transition takes that path too.
            if (auto* c = dynamic_cast<game::mcpClockProvider*>(g.RegisteredScene(g.CurrentSceneID()))) {
                return c->MCPSetFrozen(frozen);
            }
        }
        auto a = activeGameplay();
        if (!a) return Fail(a.error());
        return (*a)->MCPSetFrozen(frozen);
    });
}
devmcp::Text MCPBridge::SetCleanCapture(const Context& ctx, bool on) {
    return withActiveGameplay(ctx, [on](GameplayAgent& a) -> devmcp::Text { return a.MCPSetCleanCapture(on); });
}
devmcp::Text MCPBridge::SetCaptureMode(const Context& ctx, bool on) {
    return withActiveGameplay(ctx, [on](GameplayAgent& a) -> devmcp::Text { return a.MCPSetCaptureMode(on); });
}
devmcp::Text MCPBridge::ShowTransmission(const Context& ctx, const std::string& id, const std::string& text) {
    return withActiveGameplay(ctx, [id, text](GameplayAgent& a) { return a.MCPShowTransmission(id, text); });
}
devmcp::Text MCPBridge::ActivateARIA(const Context& ctx, int64_t slot) {
    return withActiveGameplay(ctx, [slot](GameplayAgent& a) { return a.MCPActivateARIA(slot); });
}
devmcp::Text MCPBridge::AriaTarget(const Context& ctx, double x, double y) {
    return withActiveGameplay(ctx, [x, y](GameplayAgent& a) { return a.MCPAriaTarget(x, y); });
}
devmcp::Text MCPBridge::ActivateReprise(const Context& ctx) {
    return withActiveGameplay(ctx, [](GameplayAgent& a) { return a.MCPActivateReprise(); });
}
devmcp::Text MCPBridge::CycleTowerMode(const Context& ctx, uint32_t id) {
    return withActiveGameplay(ctx, [id](GameplayAgent& a) { return a.MCPCycleTowerMode(id); });
}
devmcp::Text MCPBridge::SetTargeting(const Context& ctx, uint32_t id, const std::string& mode, int64_t filter) {
    return withActiveGameplay(ctx, [id, mode, filter](GameplayAgent& a) { return a.MCPSetTargeting(id, mode, filter); });
}
devmcp::Text MCPBridge::SetPaused(const Context& ctx, bool paused) {
    return withActiveGameplay(ctx, [paused](GameplayAgent& a) { return a.MCPSetPaused(paused); });
}
devmcp::Text MCPBridge::PressContinue(const Context& ctx) {
    return withActiveGameplay(ctx, [](GameplayAgent& a) { return a.MCPPressContinue(); });
}
devmcp::Text MCPBridge::StepTicks(const Context& ctx, int64_t ticks) {
    return onLoop(ctx, [this, ticks]() -> devmcp::Text {
        // A front-end scene with a simulation of its own steps it; gameplay steps its encounter.
        if (g.CurrentSceneID() != game::SceneGameplay && !g.QueuedScene())
            if (auto* st = dynamic_cast<game::mcpTickStepper*>(g.RegisteredScene(g.CurrentSceneID()))) {
                auto r = st->MCPStepTicks(ticks);
                if (!r) return Fail(r.error());
                return *r;
            }
        // Also the way out for scenes that cannot step: the guard refuses them with an
        // explanation.
        auto a = activeGameplay();
        if (!a) return Fail(a.error());
        return (*a)->MCPStep(ticks);
    });
}
devmcp::Text MCPBridge::AdvanceUntil(const Context& ctx, const std::string& condition, int64_t maxTicks) {
    return withActiveGameplay(ctx, [condition, maxTicks](GameplayAgent& a) { return a.MCPAdvanceUntil(condition, maxTicks); });
}
devmcp::Text MCPBridge::ActivateUltimate(const Context& ctx, uint32_t id) {
    return withActiveGameplay(ctx, [id](GameplayAgent& a) { return a.MCPActivateUltimate(id); });
}
devmcp::Text MCPBridge::UndoTower(const Context& ctx) {
    return withActiveGameplay(ctx, [](GameplayAgent& a) { return a.MCPUndoTower(); });
}
devmcp::Text MCPBridge::ResolveBlocker(const Context& ctx, const std::string& id, const std::string& choice) {
    return withActiveGameplay(ctx, [id, choice](GameplayAgent& a) { return a.MCPResolveBlocker(id, choice); });
}
devmcp::Text MCPBridge::StartCombatTrace(const Context& ctx, uint32_t towerID, uint64_t enemyID) {
    return withActiveGameplay(
        ctx, [towerID, enemyID](GameplayAgent& a) -> devmcp::Text { return a.MCPStartCombatTrace(towerID, enemyID); });
}
devmcp::Text MCPBridge::StopCombatTrace(const Context& ctx) {
    return withActiveGameplay(ctx, [](GameplayAgent& a) -> devmcp::Text { return a.MCPStopCombatTrace(); });
}
devmcp::Text MCPBridge::ExportReplay(const Context& ctx, const std::string& filename) {
    return withActiveGameplay(ctx, [filename](GameplayAgent& a) { return a.MCPExportReplay(filename); });
}
devmcp::Text MCPBridge::PlacementMapJSON(const Context& ctx, double cellSize) {
    return withActiveGameplay(ctx, [cellSize](GameplayAgent& a) -> devmcp::Text { return a.MCPPlacementMapJSON(cellSize); });
}

// ---- Gameplay reads from the scene table ----

devmcp::Text MCPBridge::Events(const Context& ctx, int64_t sinceTick, int64_t afterSeq, int64_t max, bool sfx) {
    // Needs no active gameplay, so events can still be read after leaving the scene.
    return tableRead(ctx, [=](GameplayAgent& a) { return a.MCPEventsJSON(sinceTick, afterSeq, max, sfx); });
}
devmcp::Text MCPBridge::ReplayStatus(const Context& ctx) {
    return tableRead(ctx, [](GameplayAgent& a) { return a.MCPReplayStatusJSON(); });
}
devmcp::Text MCPBridge::StateDigest(const Context& ctx) {
    return tableRead(ctx, [](GameplayAgent& a) {
        // The flag is true only when the float kernel in use is the canonical one, which tells a
        // client how to regard the digest when comparing it.
        return json{{"digest", a.MCPStateDigest()}, {"canonical_floats", game::FloatKernel() == game::canonicalFloatKernel}}
            .dump();
    });
}
devmcp::Text MCPBridge::CombatTraceJSON(const Context& ctx, int64_t afterSeq, int64_t max) {
    return tableRead(ctx, [=](GameplayAgent& a) { return a.MCPCombatTraceJSON(afterSeq, max); });
}
devmcp::Text MCPBridge::Perf(const Context& ctx) {
    return tableRead(ctx, [](GameplayAgent& a) { return a.MCPPerfJSON(); });
}
devmcp::Text MCPBridge::StateDigestRows(const Context& ctx) {
    return onLoop(ctx, [this]() -> devmcp::Text {
        auto a = tableGameplay();
        // This answer is plain text rather than JSON, so the error is a text line as well.
        if (!a) return "error: " + a.error().Message();
        return (*a)->MCPStateDigestRows();
    });
}
devmcp::Text MCPBridge::InspectTower(const Context& ctx, uint32_t id) {
    return onLoop(ctx, [this, id]() -> devmcp::Text {
        auto a = tableGameplay();
        // The two inspect calls read from the scene table but, unlike the reads above, report a
        // missing scene as a failure.
        if (!a) return Fail(a.error());
        return (*a)->MCPInspectTowerJSON(id);
    });
}
devmcp::Text MCPBridge::InspectEnemy(const Context& ctx, uint64_t id) {
    return onLoop(ctx, [this, id]() -> devmcp::Text {
        auto a = tableGameplay();
        if (!a) return Fail(a.error());
        return (*a)->MCPInspectEnemyJSON(id);
    });
}

// ---- Roguelike operations ----

devmcp::Text MCPBridge::RogueChoose(const Context& ctx, int64_t index) {
    // Indexes and node ids pass through unchanged here and below; judging them is left to the
    // scene.
    return withRogueScene(ctx, [index](RogueAgent& r) { return r.MCPRogueChoose(index); });
}
devmcp::Text MCPBridge::RogueShopBuy(const Context& ctx, int64_t index) {
    return withRogueScene(ctx, [index](RogueAgent& r) { return r.MCPRogueShopBuy(index); });
}
devmcp::Text MCPBridge::RogueReroll(const Context& ctx) {
    return withRogueScene(ctx, [](RogueAgent& r) { return r.MCPRogueReroll(); });
}
devmcp::Text MCPBridge::RogueEnterNode(const Context& ctx, int64_t nodeID) {
    return withRogueScene(ctx, [nodeID](RogueAgent& r) { return r.MCPRogueEnterNode(nodeID); });
}

// ---- State and interface reports ----

namespace {

// Leads a state object with the frame and tick counts, so a client can wait
// for frames to pass without asking for a picture.
// GCC 12 takes a moved-in string's first character for an unset one when
// this is inlined into the state call (a false alarm; empty() guards it).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
std::string withCounters(std::string state, int64_t frame, int64_t tick) {
    // Text that is not a JSON object has no place for the counters and is returned as it is.
    if (state.empty() || state.front() != '{') return state;
    // Left without a closing brace, which comes from the rest of the state. With frame 120 and
    // tick 60, {"a":1} becomes {"frame":120,"tick":60,"a":1}.
    std::string lead = Sprintf("{\"frame\":%d,\"tick\":%d", frame, tick);
    // True when only white space lies between the braces. An empty object then gets no comma,
    // which would make the result invalid JSON.
    const bool empty = state.find_first_not_of(" \t\r\n", 1) == state.rfind('}');
    return lead + (empty ? "" : ",") + state.substr(1);
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

}  // namespace

devmcp::Text MCPBridge::StateJSON(const Context& ctx, bool includeEnemies, int64_t maxEnemies) {
    return onLoop(ctx, [this, includeEnemies, maxEnemies]() -> devmcp::Text {
        auto t = stateJSON(includeEnemies, maxEnemies);
        if (!t) return t;
        // Frames come from the game's draw counter and ticks from the bridge's pump counter, so
        // the two can advance at different rates.
        return withCounters(std::move(*t), g.DrawCount(), pumps);
    });
}

// Picks the answer by current scene and touches scene objects directly, so it has to run inside a
// loop command.
devmcp::Text MCPBridge::stateJSON(bool includeEnemies, int64_t maxEnemies) {
    {
        game::SceneID cur = g.CurrentSceneID();
        if (cur == game::SceneRogue) {
            // A roguelike scene without the agent interface falls through to the general note
            // below.
            if (auto* r = dynamic_cast<RogueAgent*>(g.RegisteredScene(game::SceneRogue))) return r->MCPRogueStateJSON();
        }
        if (cur != game::SceneGameplay) {
            return json{{"scene", sceneName(cur)},
                        {"transitioning", g.QueuedScene().has_value()},
                        {"note", "gameplay state is available once a level is loaded (load_level / exec_console); menus "
                                 "are driven with click/press_key + screenshots"}}
                .dump();
        }
        auto a = tableGameplay();
        // Names the scene as well as the error, so the answer has the same leading field as the
        // note for menus.
        if (!a) return json{{"scene", "gameplay"}, {"error", a.error().Message()}}.dump();
        return (*a)->MCPStateJSON(includeEnemies, maxEnemies);
    }
}

devmcp::Text MCPBridge::UIState(const Context& ctx) {
    return onLoop(ctx, [this]() -> devmcp::Text {
        game::MCPUIState st;
        st.Scene = sceneName(g.CurrentSceneID());
        if (auto* p = dynamic_cast<game::mcpUIProvider*>(g.CurrentScene())) {
            // Replaces the whole structure, including the scene name set above, so an empty name
            // has to be filled in again.
            st = p->MCPUIState();
            if (st.Scene.empty()) st.Scene = sceneName(g.CurrentSceneID());
        } else if (g.CurrentSceneID() == game::SceneGameplay) {
            st.Hint = "gameplay: use get_state for structured state and the action tools for input";
        } else {
            st.Hint = "scene exposes no UI items yet; drive with screenshot + click/press_key";
        }
        // Set after the provider has answered, so the bridge's own view of the transition wins.
        st.Transitioning = g.QueuedScene().has_value();
        // The JSON writer would print a non-finite number as null.
        for (const auto& it : st.Items)
            if (!std::isfinite(it.X) || !std::isfinite(it.Y) || !std::isfinite(it.W) || !std::isfinite(it.H))
                return errorJSON(Sprintf("json: unsupported value: %v (item %q)",
                                         !std::isfinite(it.X) ? it.X : !std::isfinite(it.Y) ? it.Y
                                                                   : !std::isfinite(it.W) ? it.W : it.H,
                                         it.Label));
        return withLayoutReport(st.JSON());
    });
}

// ---- Level and scenario loading ----

devmcp::Text MCPBridge::LoadLevel(const Context& ctx, int64_t level, const std::string& mode, int64_t seed,
                                  int64_t currency, int64_t lives, int64_t startWave, int64_t difficulty,
                                  bool skipIntro, bool recordStats, bool startFrozen) {
    return onLoop(ctx, [=, this]() -> devmcp::Text {
        auto a = tableGameplay();
        if (!a) return Fail(a.error());
        // The hub's gate holds here too: ENDLESS opens with level 15.
        std::string m = mode;
        // Only this copy is lowercased, for the gate: "Endless" is caught as well, while the scene
        // receives the mode as the client wrote it.
        std::transform(m.begin(), m.end(), m.begin(), [](unsigned char ch) { return char(std::tolower(ch)); });
        // The gate needs a save manager to ask; without one it does not apply.
        if (const auto& save = g.SaveManager(); m == "endless" && save != nullptr && !save->IsLevelCompleted(15))
            return Fail(Errorf("endless is locked for this profile: complete level 15 first"));
        auto r = (*a)->MCPPrepareLevel(level, mode, seed, currency, lives, startWave, difficulty, skipIntro,
                                       recordStats, startFrozen);
        // The switch follows only a successful preparation, so a refused level leaves the player
        // in the current scene.
        if (r) g.SetScene(game::SceneGameplay);
        return r;
    });
}

devmcp::Text MCPBridge::LoadScenario(const Context& ctx, const std::string& id, int64_t seed, bool startFrozen) {
    return onLoop(ctx, [=, this]() -> devmcp::Text {
        auto a = tableGameplay();
        if (!a) return Fail(a.error());
        // An empty id asks for the list of scenarios and returns before the profile or the scene
        // is touched.
        if (id.empty()) return (*a)->MCPScenariosJSON();
        // The complete profile goes in ahead of the scenario's own preparation.
        if (const auto& save = g.SaveManager()) save->LoadProfileFixture(save::FixtureComplete(*save::NewContentFixtureContent()));
        auto r = (*a)->MCPLoadScenario(id, seed, startFrozen);
        if (!r) return r;
        g.SetScene(game::SceneGameplay);
        // The scene's answer is extended with the way back to the normal profile.
        return *r + " — complete profile fixture active (exit with load_profile_fixture 'exit')";
    });
}

// ---- Developer console ----

devmcp::Text MCPBridge::ExecConsole(const Context& ctx, const std::string& command) {
    return onLoop(ctx, [this, command]() -> devmcp::Text {
        // A missing console is answered with ordinary text, not with a failure.
        if (console == nullptr) return std::string("dev console unavailable");
        // The console host is looked up when the command runs, so it fits the scene that is
        // current then and not the one at the time of the request.
        auto lines = console->ExecCapture(devConsoleHostForCurrentScene(), command);
        if (lines.empty()) return std::string("(command produced no output)");
        std::string out;
        // Lines are joined by newlines, with none after the last.
        for (size_t i = 0; i < lines.size(); ++i) out += (i > 0 ? "\n" : "") + lines[i];
        return out;
    });
}

void ConsoleTick::Draw(drovik::Image* screen) {
    const auto& l = game::Layout();
    // Uses the layout's screen size, not the physical pixel size that the frame capture works
    // with.
    c.Draw(screen, static_cast<double>(l.ScreenWidth), static_cast<double>(l.ScreenHeight));
}

}  // namespace hw::devbridge
