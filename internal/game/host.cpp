/*
 * Runs the program tick by tick and keeps the current scene, the render targets and the render
 * settings in step. Layout calls note a wanted size; the next Update commits it, waits at the
 * shader gate, steps the services, moves the scene fade on and then updates the scene. The
 * post-processing renderers are created by EnablePostProcessing, and the setters and getters that
 * need one check for it first. The adaptive tiers lower bloom quality and render scale from a
 * captured baseline through those same setters. Close releases the resources and may be called
 * more than once.
 */
#include "internal/game/host.hpp"

#include <algorithm>
#include <cmath>

#include "fork/drovik/cursor.hpp"
#include "fork/drovik/input.hpp"
#include "fork/drovik/internal/inputstate/inputstate.hpp"
#include "fork/drovik/run.hpp"
#include "fork/drovik/window.hpp"
#include "internal/core/log.hpp"
#include "internal/core/panic.hpp"
#include "internal/input/gamepad.hpp"
#include "internal/render/aria/aria.hpp"
#include "internal/render/postprocess/preparation.hpp"
#include "internal/render/shapes/warmup.hpp"
#include "internal/save/manager.hpp"
#include "internal/ui/crisp.hpp"

namespace hw::game {

// An id without a name of its own still gives readable text: the starting id of -1, before a scene
// is entered, becomes "scene_-1".
std::string SceneIDString(SceneID id) {
    switch (id) {
        case SceneMainMenu: return "main_menu";
        case SceneProfileSelect: return "profile_select";
        case SceneStageSelect: return "stage_select";
        case SceneGameplay: return "gameplay";
        case ScenePause: return "pause";
        case SceneGameOver: return "game_over";
        case SceneVictory: return "victory";
        case SceneCredits: return "credits";
        case SceneMapEditor: return "map_editor";
        case SceneRogue: return "rogue";
        case SceneVersusReplay: return "versus_replay";
        case SceneVersusBot: return "versus_bot";
        default: return Sprintf("scene_%d", id);
    }
}

namespace {

// Change of the fade's alpha per tick: about 15 ticks to black and as many back, a quarter of a
// second each way at 60 ticks a second.
constexpr double fadeStep = 1.0 / 15.0;
// Fixed step handed to the services and the console, whatever the measured frame rate is.
constexpr double tickStep = 1.0 / 60.0;

class realEngineView final : public EngineView {
public:
    bool IsFocused() override { return drovik::IsFocused(); }
    bool IsFullscreen() override { return drovik::IsFullscreen(); }
    void SetFullscreen(bool on) override { drovik::SetFullscreen(on); }
    bool F11JustPressed() override { return drovik::inputstate::Get().IsKeyJustPressed(drovik::KeyF11); }
    bool PrimaryJustPressed() override {
        return drovik::inputstate::Get().IsMouseButtonJustPressed(drovik::MouseButtonLeft);
    }
    std::pair<int, int> CursorPosition() override { return drovik::CursorPosition(); }
    double ActualFPS() override { return drovik::ActualFPS(); }
    void SetCursorMode(int64_t mode) override { drovik::SetCursorMode(mode); }
    void SetCursorShape(int64_t shape) override { drovik::SetCursorShape(shape); }
};

}  // namespace

std::unique_ptr<EngineView> newEngineView() { return std::make_unique<realEngineView>(); }

// Both options may be left empty. The fallbacks come before the first engine call, which would
// otherwise go through a null pointer.
Game::Game(GameOptions opts) : Save(std::move(opts.Save)), engine(std::move(opts.Engine)) {
    prepareStallDiagnostics();
    if (!Save) Save = std::shared_ptr<save::Manager>(save::Manager::NewManager());
    if (!engine) engine = newEngineView();
    // The full-screen passes come with EnablePostProcessing: a host without
    // them draws the scene straight onto the frame.
    aaMode = 1;
    engine->SetCursorMode(1);
    // Records the mode just sent, so the field agrees with the engine from the start.
    appliedCursorMode = 1;
    // Each pass clears its target before it draws the frame into it.
    for (auto* b : {&offscreenBuffer, &emissiveBuffer, &compositeBuffer, &postfxBuffer, &easuBuffer, &nisBuffer})
        b->RedrawnEveryFrame = true;
}

bool Game::PictureWanted() { return agentBridge != nullptr && agentBridge->FrameTarget() != nullptr; }

// The installed layout check is a pointer shared beyond this object. It is cleared when it still
// points at this host's check, so one installed later by another host stays in place.
Game::~Game() {
    Close();
    if (layoutCheck && ui::InstalledLayoutCheck() == layoutCheck.get()) ui::SetLayoutCheck(nullptr);
}

// A repeated call keeps the existing check and installs it again, which also takes the place back
// from another one.
void Game::EnableLayoutCheck() {
    if (!layoutCheck) layoutCheck = std::make_unique<ui::LayoutCheck>(ui::LayoutCheck::Eyes);
    ui::SetLayoutCheck(layoutCheck.get());
}

// The host keeps the bare pointer and does not own the scene, so the scene must outlive its use
// here. Registering an id again replaces the table entry, but a scene already current stays
// current until the next switch.
void Game::RegisterScene(SceneID id, Scene* scene) { scenes[id] = scene; }

// Asking again for the id already queued does nothing, so a caller may repeat it each tick. A
// different id replaces the queued one and the fade carries on from where it is. The current
// scene's own id is accepted too, and leads to OnExit and OnEnter on that scene.
void Game::SetScene(SceneID id) {
    if (nextScene && *nextScene == id) return;
    log::Printf("[SCENE] queued %s -> %s", currentScene != nullptr ? SceneIDString(currentSceneID) : "none",
                SceneIDString(id));
    nextScene = id;
}

// Does nothing when no stage select scene is registered or when it does not implement
// rogueReturner.
void Game::SetReturnToRogue() {
    auto it = scenes.find(SceneStageSelect);
    if (it == scenes.end()) return;
    if (auto* r = dynamic_cast<rogueReturner*>(it->second)) r->SetReturnToRogue();
}

// Reads state without polling. The preparation is released by compilationGateOpen once it has
// succeeded, so its absence counts as done, as it does when post-processing was not enabled.
bool Game::StartupReady() const {
    return !warmupErr && !postprocessPreparation && shapes::ShadersReady() && warmupDone;
}

bool Game::compilationGateOpen() {
    // A failure is kept: once recorded, the gate stays shut and the preparation is not asked
    // again.
    if (warmupErr) return false;
    if (postprocessPreparation) {
        auto [ready, err] = postprocessPreparation->Ready();
        if (!ready) return false;
        if (err) {
            warmupErr = *err;
            return false;
        }
        // Releasing it ends the polling. The renderers live on, since the host holds its own
        // shared pointers to them.
        postprocessPreparation.reset();
    }
    return shapes::ShadersReady();
}

// A running watchdog is stopped before it is replaced. A timeout of zero or less becomes five
// seconds, and the snapshot is filled at once so that there is a state to report before the first
// tick.
void Game::EnableFreezeWatchdog(std::chrono::nanoseconds timeout) {
    if (watchdog) watchdog->Stop();
    if (timeout.count() <= 0) timeout = std::chrono::seconds(5);
    watchdog = std::make_unique<freezeWatchdog>(timeout);
    refreshFreezeWatchdogSnapshot("startup");
}

void Game::DisableFreezeWatchdog() {
    if (watchdog) watchdog->Stop();
    watchdog.reset();
}

// The light form of a progress mark: phase, time and sequence number, without asking the scene for
// a snapshot. The texts change under the mutex; the scene text is rebuilt just when the id
// differs.
void Game::markFreezeWatchdogProgress(std::string_view phase) {
    if (!watchdog) return;
    {
        std::lock_guard l(watchdog->mu);
        watchdog->phase.assign(phase);
        if (watchdog->sceneID != currentSceneID) {
            watchdog->sceneID = currentSceneID;
            watchdog->scene = "scene=" + SceneIDString(currentSceneID);
        }
    }
    watchdog->lastNanos.store(watchdog->now());
    watchdog->seq.fetch_add(1);
}

// Marks progress and also renews the description of the scene. The text is built in scratch before
// the mutex is taken, so the scene's own snapshot code does not run while the lock is held.
void Game::refreshFreezeWatchdogSnapshot(std::string_view phase) {
    if (!watchdog) return;
    auto& w = *watchdog;
    bool changed = w.sceneID != currentSceneID;
    // These phases force a new provider lookup. On a scene switch markFreezeWatchdogProgress has
    // already stored the new id, so the comparison above finds no change, and without this the
    // providers would still point at the old scene.
    bool fresh = phase == "startup" || phase == "scene_enter";
    if (!w.providersReady || changed || fresh) {
        w.appendProvider = dynamic_cast<debugSnapshotAppender*>(currentScene);
        // The appending interface is preferred, and the string one is looked up just when the
        // first is missing, so at most one of the two is set.
        w.stringProvider = w.appendProvider == nullptr ? dynamic_cast<DebugSnapshotProvider*>(currentScene) : nullptr;
        w.providersReady = true;
    }
    bool copy = true;
    if (w.appendProvider != nullptr) {
        w.scratch.clear();
        w.appendProvider->AppendDebugSnapshot(w.scratch);
    } else if (w.stringProvider != nullptr) {
        std::string s = w.stringProvider->DebugSnapshot();
        auto b = s.find_first_not_of(" \t\r\n");
        auto e = s.find_last_not_of(" \t\r\n");
        // Trims white space at both ends: in "  hp=3\n" the first kept index is 2 and the last 5,
        // so 5 - 2 + 1 = 4 characters remain. Text of white space alone becomes empty.
        w.scratch.assign(b == std::string::npos ? std::string_view{} : std::string_view(s).substr(b, e - b + 1));
    } else if (changed || fresh) {
        if (currentScene == nullptr) {
            w.scratch.assign("snapshot=no-scene");
        } else {
            w.scratch.assign("type=");
            // Dereferencing the pointer makes typeid name the scene's concrete class. The spelling
            // depends on the compiler.
            w.scratch.append(typeid(*currentScene).name());
        }
    } else {
        // A scene without a provider has just its type to show, which stays the same between
        // switches, so the stored snapshot is left as it is.
        copy = false;
    }
    {
        std::lock_guard l(w.mu);
        if (changed) {
            w.sceneID = currentSceneID;
            w.scene = "scene=" + SceneIDString(currentSceneID);
        }
        if (copy) w.snapshot.assign(w.scratch);
        w.phase.assign(phase);
    }
    w.lastNanos.store(w.now());
    w.seq.fetch_add(1);
}

// Looks up once per switch which optional interfaces the scene implements, to spare the casts
// later. With no current scene the casts give null, so users of a provider must test it.
void Game::prepareSceneProviders() {
    providers = {};
    providers.cursor = dynamic_cast<CursorSelectableProvider*>(currentScene);
    providers.emissive = dynamic_cast<EmissiveDrawer*>(currentScene);
    providers.shake = dynamic_cast<ScreenShakeProvider*>(currentScene);
    providers.overlay = dynamic_cast<OverlayDrawer*>(currentScene);
    providers.layout = dynamic_cast<LayoutChangeHandler*>(currentScene);
    providers.renderTargets = dynamic_cast<RenderTargetMetricsProvider*>(currentScene);
    // Forgets the revision shown to the previous scene, so that prepareSceneLayout tells the new
    // one about the layout even if the size has not changed.
    presentedLayoutRevision = 0;
    providers.ready = true;
}

// Covers callers that come before the first scene switch has filled the table.
void Game::ensureSceneProviders() {
    if (!providers.ready) prepareSceneProviders();
}

Result<void> Game::Update() {
    // Tested ahead of the tick's other work, so a requested quit runs no further scene or service
    // step.
    if (quitRequested.load()) return Fail(drovik::Termination());
    markUpdateStart();
    if (PlatformUpdate) PlatformUpdate();
    markFreezeWatchdogProgress("update_begin");

    bool focused = engine->IsFocused();
    if (watchdog) {
        watchdog->unfocused.store(!focused);
        // Focus coming back restarts the watchdog's clock, so time spent in the background does
        // not count as a stall.
        if (focused && !wasFocused) watchdog->lastNanos.store(watchdog->now());
    }
    // Kept up to date without a watchdog too, so one enabled later sees the right change of focus.
    wasFocused = focused;

    // The order matters: buffers take the new size first, then the safe area is refreshed, and
    // then the scene hears of the change. This stands before the shader gate, so resizes are also
    // handled while shaders load.
    commitLayoutResize();
    refreshSafeAreaForCurrentLayout();
    prepareSceneLayout();

    if (warmupErr) {
        markUpdateEnd();
        return Fail(*warmupErr);
    }
    // The gate is asked first, so the preparation is polled even while the warm-up is unfinished.
    // That poll may record an error, which is why warmupErr is tested again inside.
    if (!compilationGateOpen() || !warmupDone) {
        markFreezeWatchdogProgress("update_shader_loading");
        markUpdateEnd();
        if (warmupErr) return Fail(*warmupErr);
        return Ok();
    }

    if (currentSceneID < 3 && currentScene != nullptr && engine->PrimaryJustPressed()) {
        auto [cx, cy] = engine->CursorPosition();
        auto [rx, ry] = InputPositionRef(cx, cy);
        auto& l = game::Layout();
        log::Printf(
            "[MENU INPUT] primary_press scene=%s focused=%t cursor_layout=(%d,%d) cursor_ref=(%.1f,%.1f) "
            "layout=%dx%d reference=%dx%d scale=%.4f",
            SceneIDString(currentSceneID), focused, cx, cy, rx, ry, l.physWidth, l.physHeight, l.ScreenWidth,
            l.ScreenHeight, l.layoutScale);
    }

    // From here to the scene update the order decides who sees what in the same tick. The services
    // and the input tick also run during a fade and while the console is open.
    for (auto* s : tickServices) s->Update(tickStep);
    if (agentBridge != nullptr) agentBridge->Pump();
    if (engine->F11JustPressed()) {
        bool fs = !engine->IsFullscreen();
        engine->SetFullscreen(fs);
        if (Save) Save->SetFullscreen(fs);
    }
    if (inputTick != nullptr) inputTick->Update(tickStep);

    // Comes before the scene's update, so a scene entered now gets OnEnter first and can have its
    // first Update in the same tick.
    updateSceneSwitch();

    if (Audio != nullptr) {
        double fps = engine->ActualFPS();
        // Readings of 30 or less, such as 0 before a rate is measured, leave the last target in
        // place. A reading of 59.94 is rounded to 60.
        if (fps > 30) Audio->SetWaveformTargetHz(std::round(fps));
        Audio->Update();
    } else {
        log::Print("[GAME] host has no audio manager; the tick goes on without sound");
    }

    aria::EnsureGPUUploaded();

    if (devConsole != nullptr) devConsoleOpen = devConsole->Update(tickStep);
    // Through the fade-out the old scene is still updated; once the entry
    // gate holds the switch at full fade it stands still, hidden under the
    // black, so no press acts on it: a DOWN, ENTER on the hub there would
    // otherwise replace the level already on its way.
    if (!devConsoleOpen && currentScene != nullptr && !switchHeldAtFullFade()) {
        markFreezeWatchdogProgress("update_scene");
        // A scene's error ends the tick and goes to the engine unchanged. The timing mark is
        // closed first, as on the other returns that follow markUpdateStart.
        if (auto r = currentScene->Update(); !r) {
            markUpdateEnd();
            return r;
        }
        refreshFreezeWatchdogSnapshot("update_complete");
    }
    markFreezeWatchdogProgress("update_complete");
    markUpdateEnd();
    return Ok();
}

// A switch goes through three stages: alpha climbs to 1 over the old scene, the scenes change
// places in one tick, and with the queue empty alpha falls back to 0 over the new scene.
void Game::updateSceneSwitch() {
    if (nextScene) {
        if (!sceneFading) {
            sceneFading = true;
            sceneFadeAlpha = 0;
        }
        sceneFadeAlpha += fadeStep;
        if (sceneFadeAlpha >= 1) {
            // Pinned to 1, so waiting at the gate does not push alpha higher tick after tick.
            sceneFadeAlpha = 1;
            // Returning leaves nextScene set, so the gate is asked again on the next tick and
            // switchHeldAtFullFade stays true meanwhile.
            if (sceneEntryReady && !sceneEntryReady(*nextScene)) return;
            if (currentScene != nullptr) currentScene->OnExit();
            SceneID id = *nextScene;
            auto it = scenes.find(id);
            // An id that was not registered leaves no current scene while currentSceneID still
            // takes the id. The calls on the scene here and in Update are guarded for that.
            currentScene = it == scenes.end() ? nullptr : it->second;
            currentSceneID = id;
            // Must follow the change of currentScene, since the lookup reads it, and comes before
            // OnEnter so that no provider of the old scene is left by then.
            prepareSceneProviders();
            if (currentScene != nullptr) currentScene->OnEnter();
            log::Printf("[SCENE] entered %s", SceneIDString(id));
            nextScene.reset();
            sceneFading = false;
            markFreezeWatchdogProgress("scene_enter");
            refreshFreezeWatchdogSnapshot("scene_enter");
        }
        return;
    }
    if (sceneFadeAlpha > 0) sceneFadeAlpha = std::max(0.0, sceneFadeAlpha - fadeStep);
}

// The flag makes later calls return at once, as when the destructor follows an explicit Close.
// Gamepad and Audio are plain pointers, so what they point at must still exist at this time.
void Game::Close() {
    if (closed) return;
    closed = true;
    // Stopped first, because the steps below may take long and mark no progress.
    DisableFreezeWatchdog();
    offscreenBuffer.Close();
    crispUIBuffer.Close();
    emissiveBuffer.Close();
    compositeBuffer.Close();
    postfxBuffer.Close();
    easuBuffer.Close();
    nisBuffer.Close();
    if (bloomRenderer) bloomRenderer->Close();
    if (Gamepad != nullptr) Gamepad->Close();  // drops the Joy-Con 2 manager and device
    postprocessPreparation.reset();  // waits for a compile still running
    if (Audio != nullptr) Audio->Close();
    if (Save) Save->Close();
}

// ---- Layout ----

std::pair<int, int> Game::Layout(int w, int h) {
    auto [pw, ph] = LayoutF(w, h);
    return {static_cast<int>(pw), static_cast<int>(ph)};
}

// Notes the wanted size and returns the physical size of the layout; the buffers wait for
// commitLayoutResize in the next Update.
std::pair<double, double> Game::LayoutF(double ow, double oh) {
    // A size that is not finite or is below 1 is ignored and the former layout stays. The test
    // must precede the casts, as converting NaN or infinity to an integer is undefined.
    if (std::isfinite(ow) && std::isfinite(oh) && ow >= 1 && oh >= 1) {
        if (IsDesktop()) {
            // Fractions are cut off and desktop windows have a floor of 640 by 480: 500.9 by 900.5
            // is prepared as 640 by 900.
            prepareLayoutResize(std::max<int64_t>(640, static_cast<int64_t>(ow)),
                                std::max<int64_t>(480, static_cast<int64_t>(oh)));
        } else {
            prepareLayoutResize(std::max<int64_t>(1, static_cast<int64_t>(ow)),
                                std::max<int64_t>(1, static_cast<int64_t>(oh)));
        }
    }
    auto& l = game::Layout();
    return {static_cast<double>(l.physWidth), static_cast<double>(l.physHeight)};
}

std::pair<int, int> Game::OffscreenCapacity() {
    auto [w, h] = MobileRenderCapacity();
    return {static_cast<int>(w), static_cast<int>(h)};
}

void Game::commitLayoutResize() {
    auto& l = game::Layout();
    if (!l.layoutDirty || !l.pending.pending) return;
    // The pending size was worked out for one pair of scales. If either has changed since, it is
    // left pending and not applied to buffers of another scale.
    if (l.pending.ssaa != l.SSAARenderScale || l.pending.renderScale != l.renderResolutionScale) return;
    // Copied out now because the pending record is cleared before the comparison below.
    int64_t prevW = l.pending.prevWidth, prevH = l.pending.prevHeight;
    resizeBuffers();
    l.layoutDirty = false;
    l.pending = {};
    if (IsDesktop() && prevW > 0) {
        int64_t dx = l.outsideWidth - prevW, dy = l.outsideHeight - prevH;
        // Compares squared distances, so the toast needs a change of more than 200 units. From
        // 1280×720 to 1440×840 gives 160² + 120² = 40000 and stays silent; 1441×840 gives 40321
        // and shows it.
        if (dx * dx + dy * dy >= 40001) {
            if (Toasts != nullptr)
                Toasts->Push("Resolution Changed", Sprintf("%d×%d", l.outsideWidth, l.outsideHeight),
                             "Adjust in Settings if needed");
        }
    }
}

void Game::resizeBuffers() {
    const auto& l = game::Layout();
    // The render targets arrive with the post-processing package; without it
    // the scene draws straight onto the engine's image.
    if (bloomRenderer)
        resizeRenderTargets(int(std::max<int64_t>(1, l.physWidth)), int(std::max<int64_t>(1, l.physHeight)));
    // Passes the current count back in, so the reservation is repeated for the resized targets
    // without changing its size.
    PrepareGameplayDrawScratch(gameplayDrawScratchVertices);
    // The pad's cursor reaches the whole canvas of the new size, no more.
    if (Gamepad != nullptr) Gamepad->SetScreenSize(int(l.ScreenWidth), int(l.ScreenHeight));
}

// Capacity is reserved before a target is bound at the new size. Targets 0 to 3 are bound in each
// case, 4 to 6 just when the renderer that uses them exists.
void Game::resizeRenderTargets(int w, int h) {
    reserveRenderTargets();
    for (int i : {0, 1, 2, 3}) bindRenderTarget(i, w, h)->Clear();
    if (postfxRenderer) bindRenderTarget(4, w, h)->Clear();
    if (fxaaRenderer) fxaaRenderer->Resize(w, h);
    if (easuRenderer) {
        easuRenderer->Resize(w, h);
        bindRenderTarget(5, w, h)->Clear();
    }
    if (nisRenderer) {
        nisRenderer->Resize(w, h);
        bindRenderTarget(6, w, h)->Clear();
    }
    if (postfxRenderer) postfxRenderer->Resize(w, h);
    if (colorblindRenderer) colorblindRenderer->Resize(w, h);
    if (bloomRenderer) {
        bloomRenderer->SetHDR(false);  // the engine offers no HDR output
        bloomRenderer->Resize(w, h);
    }
    passSize = {w, h};
}

void Game::reserveRenderTargets() {
    const auto [cw, ch] = MobileRenderCapacity();
    const bool half = supportsFloat16Targets();
    // Set ahead of the loop, so the pixel format is known when Reserve is called.
    compositeBuffer.Float16 = postfxBuffer.Float16 = half;
    for (int i = 0; i <= 6; ++i) {
        if ((i == 4 && !postfxRenderer) || (i == 5 && !easuRenderer) || (i == 6 && !nisRenderer)) continue;
        renderTarget(i).Reserve(int(cw), int(ch));
    }
    // The text layer's resources follow its image; a new capacity image
    // gets them where the frame binds it (beginCrispText).
    if (bloomRenderer) bloomRenderer->Reserve(int(cw), int(ch));
}

// Gives the targets their fixed numbers. The loops over 0 to 6 and the renderer tests for 4, 5 and
// 6 rely on this order, so a new target needs changes there as well.
rendertarget::Buffer& Game::renderTarget(int index) {
    switch (index) {
        case 0: return offscreenBuffer;
        case 1: return crispUIBuffer;
        case 2: return emissiveBuffer;
        case 3: return compositeBuffer;
        case 4: return postfxBuffer;
        case 5: return easuBuffer;
        case 6: return nisBuffer;
        default: hw::panicf("game: render target index %d is out of range", index);
    }
}

drovik::Image* Game::bindRenderTarget(int index, int w, int h) { return renderTarget(index).Resize(w, h); }

void Game::prepareSceneLayout() {
    ensureSceneProviders();
    auto m = CurrentLayoutMetrics();
    auto& l = game::Layout();
    // The physical size is compared besides the revision, so a change in either one reaches the
    // scene, and a tick without a change costs no call.
    if (m.Revision == presentedLayoutRevision && l.physWidth == presentedPhysWidth &&
        l.physHeight == presentedPhysHeight)
        return;
    presentedLayoutRevision = m.Revision;
    presentedPhysWidth = l.physWidth;
    presentedPhysHeight = l.physHeight;
    if (providers.layout != nullptr) providers.layout->LayoutChanged();
}

// Counts below 5, zero and negative ones included, become 4. The value is kept, as later resizes
// reserve with it again.
void Game::PrepareGameplayDrawScratch(int64_t n) {
    gameplayDrawScratchVertices = n < 5 ? 4 : n;
    prepareGameplayDrawScratchBuffers();
}

void Game::prepareGameplayDrawScratchBuffers() {
    // The scene's batches go through the off-screen target; the passes draw
    // a few full-screen quads each.
    offscreenBuffer.ReserveDrawTriangles(gameplayDrawScratchVertices, 0);
    for (rendertarget::Buffer* b : {&compositeBuffer, &postfxBuffer, &easuBuffer, &nisBuffer})
        b->ReserveDrawTriangles(1024, 1536);
    // The text layer may have no image yet, in which case nothing is prepared. The pointer
    // remembers which image has its resources.
    if (drovik::Image* layer = crispUIBuffer.Image()) {
        ui::PrepareCrispUIResources(layer);
        crispLayerPrepared = layer;
    }
}

// ---- Render settings ----

void Game::EnablePostProcessing() {
    // A second call during compilation is ignored, and a closed host starts no new work.
    if (postprocessPreparation || closed) return;
    auto& l = game::Layout();
    const int w = int(std::max<int64_t>(1, l.physWidth)), h = int(std::max<int64_t>(1, l.physHeight));
    postprocessPreparation = postprocess::NewDeferredRenderers(w, h);
    // The renderer objects exist at once although their shaders are still compiling, so settings
    // can be stored in them straight away.
    fxaaRenderer = postprocessPreparation->FXAA;
    easuRenderer = postprocessPreparation->EASU;
    nisRenderer = postprocessPreparation->NIS;
    bloomRenderer = postprocessPreparation->Bloom;
    postfxRenderer = postprocessPreparation->PostFX;
    colorblindRenderer = postprocessPreparation->Colorblind;
    bloomRenderer->Threshold = 0.25f;
    bloomRenderer->Intensity = 1.8f;
    bloomRenderer->BloomStrength = 0.6f;
    if (SSAARenderScale() > 1.01) bloomRenderer->SetQuality(1);
    // Until these flags are set, SetBloomEnabled and SetFXAAEnabled turn a request for on into
    // off.
    bloomRendererPresent = fxaaRendererPresent = true;
    bloomEnabled = true;
    fxaaEnabled = aaMode == 1;
}

void Game::SetBloomQuality(int64_t q) {
    if (bloomRenderer) bloomRenderer->SetQuality(int(q));
}
int64_t Game::GetBloomQuality() const { return bloomRenderer ? bloomRenderer->GetQuality() : 1; }
// Percent to factor: 100 gives 1.0. Without a renderer the value is dropped, and the getter
// answers 100.
void Game::SetEmissiveBloomBrightness(int64_t v) {
    if (bloomRenderer) bloomRenderer->EmissiveStrength = float(v) / 100.0f;
}
int64_t Game::GetEmissiveBloomBrightness() const {
    return bloomRenderer ? int64_t(100.0f * bloomRenderer->EmissiveStrength) : 100;
}
// Two slopes meet at 100, which gives a factor of 1. Darker: 200 gives 1 - 100/250 = 0.6.
// Brighter: 50 gives 1 + 50/500 = 1.1.
void Game::SetEmissiveBloomDarkness(int64_t v) {
    if (!bloomRenderer) return;
    const float f = float(v);
    bloomRenderer->SceneDim = v > 100 ? 1.0f - (f - 100.0f) / 250.0f : v < 100 ? 1.0f + (100.0f - f) / 500.0f : 1.0f;
}
int64_t Game::GetEmissiveBloomDarkness() const {
    if (!bloomRenderer) return 100;
    const float d = bloomRenderer->SceneDim;
    // Undoes the setter's two slopes. A factor of exactly 1 takes the first branch, 500 × 0.2 =
    // 100. Changing a divisor in the setter means changing the matching factor here.
    return d >= 1 ? int64_t(500.0f * (1.2f - d)) : int64_t(250.0f * (1.0f - d)) + 100;
}
void Game::SetChromaticAberrationEnabled(bool on) {
    if (postfxRenderer) postfxRenderer->ChromaticEnabled = on;
}
bool Game::IsChromaticAberrationEnabled() const { return postfxRenderer && postfxRenderer->ChromaticEnabled; }
void Game::SetScanlinesEnabled(bool on) {
    if (postfxRenderer) postfxRenderer->ScanlinesEnabled = on;
}
bool Game::IsScanlinesEnabled() const { return postfxRenderer && postfxRenderer->ScanlinesEnabled; }
void Game::SetDualThresholdBloomEnabled(bool on) {
    if (bloomRenderer) bloomRenderer->SetDualThreshold(on);
}
bool Game::IsDualThresholdBloomEnabled() const { return bloomRenderer && bloomRenderer->DualThreshold; }

// Out-of-range modes are clamped, so 7 becomes 4. FXAA is switched along with the mode, on for
// mode 1 and off for the others.
void Game::SetAAMode(int64_t m) {
    m = std::clamp<int64_t>(m, 0, 4);
    aaMode = m;
    fxaaEnabled = m == 1;
}

// Mode 4 is treated as 3, while aaMode keeps the choice, so GetAAMode still reports 4.
int64_t Game::effectiveAAMode() const {
    // No driver of this build offers MetalFX spatial upscaling.
    return aaMode == 4 ? 3 : aaMode;
}

namespace {
// Render scale for each quality index, from full size at 0 down to half size at 3.
constexpr double metalFXScales[4] = {1.0, 0.75, 0.67, 0.5};
}

void Game::SetMetalFXQuality(int64_t i) {
    i = std::clamp<int64_t>(i, 0, 3);
    metalfxQuality = i;
    SetRenderResolutionScale(ClampRenderResolutionScale(metalFXScales[i]));
}

// Derived from the render scale in force and not from metalfxQuality, so a scale set elsewhere
// shows up too. A scale of 0.67 gives 2; 0.9 lies near no entry and gives -1.
int64_t Game::GetMetalFXQuality() const {
    double s = ClampRenderResolutionScale(RenderResolutionScale());
    for (int64_t i = 0; i < 4; ++i)
        if (std::abs(metalFXScales[i] - s) <= 0.01) return i;
    return -1;
}

// A failed toggle is logged and not returned to the caller; the layout is marked dirty either way.
void Game::SetHDR(bool on) {
    if (auto r = drovik::SetHDREnabled(on); !r) log::Printf("Warning: Could not toggle HDR: %v", r.error());
    MarkLayoutDirty();
}
void Game::SetHDRBrightness(int64_t v) {
    if (bloomRenderer) bloomRenderer->HDRBloomMult = float(v) / 100.0f;
}
int64_t Game::GetHDRBrightness() const { return bloomRenderer ? int64_t(100.0f * bloomRenderer->HDRBloomMult) : 100; }
void Game::SetHDRDarkness(int64_t v) {
    // Values up to 100 leave the scene undimmed. Above that each step takes off 0.006: 150 gives
    // 0.7, and from 200 on the floor of 0.4 holds.
    if (bloomRenderer) bloomRenderer->HDRSceneDim = v <= 100 ? 1.0f : std::max(0.4f, 1.0f - float(v - 100) * 0.006f);
}
int64_t Game::GetHDRDarkness() const {
    if (!bloomRenderer || bloomRenderer->HDRSceneDim >= 1) return 100;
    return int64_t((1.0f - bloomRenderer->HDRSceneDim) / 0.006f) + 100;
}
void Game::SetColorblindMode(int64_t m) {
    // A mode outside 0 to 3 becomes 0 and is not clamped to the nearest: 4 gives 0.
    if (colorblindRenderer) colorblindRenderer->SetMode(m >= 0 && m < 4 ? int(m) : 0);
}
int64_t Game::GetColorblindMode() const { return colorblindRenderer ? colorblindRenderer->GetMode() : 0; }

double Game::EstimateVRAMUsageMB() {
    ensureSceneProviders();
    // Rounds up to a power of two, starting at 16: 1080 gives 2048, and 2048 stays 2048.
    auto pow2 = [](int64_t v) {
        int64_t p = 16;
        while (p < v) p <<= 1;
        return p;
    };
    double bytes = 0;
    for (int i = 0; i <= 6; ++i) {
        const rendertarget::Buffer* b = &renderTarget(i);
        auto [w, h] = b->Capacity();
        // Counts the reserved capacity, not the size in use: 1920×1080 at 4 bytes a pixel is about
        // 7.9 MB. Half-float targets take 8 bytes a pixel.
        bytes += static_cast<double>(w) * static_cast<double>(h) * (b->Float16 ? 8 : 4);
    }
    if (bloomRenderer) bytes += static_cast<double>(bloomRenderer->BufferBytes());
    if (providers.renderTargets != nullptr) bytes += static_cast<double>(providers.renderTargets->RenderTargetBytes());
    // The engine's own surface behind the frame, sized to whichever is larger:
    // the render size or what the frame target has grown to.
    auto [rw, rh] = OffscreenCapacity();
    auto [ow, oh] = offscreenBuffer.Capacity();
    bytes += static_cast<double>(pow2(std::max(rw, ow))) * static_cast<double>(pow2(std::max(rh, oh))) * 4;
    return bytes / (1024.0 * 1024.0);
}

// A running total to compare between two readings. The current scene's share changes with the
// scene, so readings across a switch do not compare directly.
uint64_t Game::RenderTargetAllocations() {
    ensureSceneProviders();
    uint64_t n = 0;
    for (int i = 0; i <= 6; ++i) n += renderTarget(i).Allocations();
    if (bloomRenderer) n += bloomRenderer->BufferAllocations();
    if (providers.renderTargets != nullptr) n += providers.renderTargets->RenderTargetAllocations();
    return n;
}

// ---- Adaptive render tiers ----

double clampAdaptiveResolutionScale(double scale) { return scale > 0 && scale <= 1 ? scale : 1; }

// The margin of 0.01 keeps a base equal to a step from listing itself: base 1 gives 0.75, 0.67 and
// 0.5, base 0.75 gives 0.67 and 0.5, and base 0.5 gives none.
std::vector<double> adaptiveResolutionStepsBelow(double base) {
    std::vector<double> steps;
    for (double s : {0.75, 0.67, 0.5})
        if (s < base - 0.01) steps.push_back(s);
    return steps;
}

// Whatever is set at this moment becomes the baseline, including values a tier has lowered, so
// restore the old baseline before capturing a new one.
void Game::captureAdaptiveRenderBaseline() {
    auto& a = adaptiveRender;
    a.baseBloomEnabled = bloomEnabled && bloomRendererPresent;
    a.baseBloomQuality = GetBloomQuality();
    a.baseRenderResolutionScale = clampAdaptiveResolutionScale(RenderResolutionScale());
    a.appliedTier = 0;
    a.baselineCaptured = true;
}

// Lists the reductions in the order the tiers add them, bloom and scale in turn. In a window with
// bloom quality 2 and scale 1 they are quality 1, scale 0.75, quality 0, scale 0.67; with quality
// 1 the third drops out. Since the list is built anew on each call, going fullscreen can shorten
// it and change what a tier number means.
std::vector<adaptiveRenderAction> Game::adaptiveRenderActions() const {
    const auto& a = adaptiveRender;
    std::vector<adaptiveRenderAction> out;
    const std::vector<double> steps = adaptiveResolutionStepsBelow(clampAdaptiveResolutionScale(a.baseRenderResolutionScale));
    // Fullscreen rules out the scale steps except on phones, which leaves the bloom steps alone.
    bool scaleAllowed = !engine->IsFullscreen() || IsPhone();
    if (a.baseBloomEnabled && a.baseBloomQuality >= 1)
        out.push_back({a.baseBloomQuality - 1, 0, true, false});
    if (scaleAllowed && !steps.empty()) out.push_back({0, steps[0], false, true});
    if (a.baseBloomEnabled && a.baseBloomQuality > 1) out.push_back({0, 0, true, false});
    if (scaleAllowed && steps.size() > 1) out.push_back({0, steps[1], false, true});
    return out;
}

// Captures a baseline if there is none, so even this query fixes the current settings as the
// reference.
int64_t Game::AdaptiveRenderCapacity() {
    if (!adaptiveRender.baselineCaptured) captureAdaptiveRenderBaseline();
    return static_cast<int64_t>(adaptiveRenderActions().size());
}

// Replays the first n actions from the baseline and not from the current settings, so moving up or
// down gives the same result. In a window with quality 2 and scale 1, tier 2 means quality 1 and
// scale 0.75, and tier 0 is the baseline itself.
void Game::SetAdaptiveRenderTier(int64_t n) {
    if (!adaptiveRender.baselineCaptured) captureAdaptiveRenderBaseline();
    auto acts = adaptiveRenderActions();
    n = std::clamp<int64_t>(n, 0, static_cast<int64_t>(acts.size()));
    int64_t quality = adaptiveRender.baseBloomQuality;
    double scale = adaptiveRender.baseRenderResolutionScale;
    for (int64_t i = 0; i < n; ++i) {
        if (acts[i].applyBloom) quality = acts[i].bloomQuality;
        if (acts[i].applyScale) scale = acts[i].renderResolutionScale;
    }
    // Settings already in force are not sent again, so repeating a tier causes no new quality or
    // scale change.
    if (quality != GetBloomQuality()) SetBloomQuality(quality);
    scale = clampAdaptiveResolutionScale(scale);
    if (std::abs(scale - RenderResolutionScale()) > 0.001) SetRenderResolutionScale(scale);
    adaptiveRender.appliedTier = n;
}

void Game::CaptureAdaptiveRenderBaseline() {
    captureAdaptiveRenderBaseline();
    // The quality already matches at this point; the scale changes just when the baseline had to
    // clamp it.
    SetAdaptiveRenderTier(0);
}

void Game::RestoreAdaptiveRenderBaseline() {
    if (!adaptiveRender.baselineCaptured) return;
    SetAdaptiveRenderTier(0);
    // Clears the captured flag as well, so the next capacity or tier call starts from the settings
    // of that time.
    adaptiveRender = {};
}

}  // namespace hw::game
