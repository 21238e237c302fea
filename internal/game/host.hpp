#pragma once

// The Game host: the one object the engine drives. It owns the scene table,
// the current scene and a queued switch with a fade, the services shared
// with every scene, the frame composition and the cursor presentation.

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <span>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fork/drovik/image.hpp"
#include "fork/drovik/run.hpp"
#include "fork/drovik/shader.hpp"
#include "internal/game/layout.hpp"
#include "internal/game/scene.hpp"
#include "internal/game/watchdog.hpp"
#include "internal/render/rendertarget/buffer.hpp"
#include "internal/ui/layout_check.hpp"
#include "internal/ui/pointer/claims.hpp"

namespace hw::save {
class Manager;
}

namespace hw::input {
class Gamepad;
}

namespace hw::postprocess {
class Preparation;
class FXAARenderer;
class EASURenderer;
class NISRenderer;
class BloomRenderer;
class PostFXRenderer;
class ColorblindRenderer;
}  // namespace hw::postprocess

namespace hw::game {

// What the host reads of the engine each tick and frame; the real one calls
// the engine, tests hand in their own.
class EngineView {
public:
    virtual ~EngineView() = default;
    virtual bool IsFocused() = 0;
    virtual bool IsFullscreen() = 0;
    virtual void SetFullscreen(bool on) = 0;
    virtual bool F11JustPressed() = 0;
    virtual bool PrimaryJustPressed() = 0;
    virtual std::pair<int, int> CursorPosition() = 0;
    virtual double ActualFPS() = 0;
    virtual void SetCursorMode(int64_t mode) = 0;
    virtual void SetCursorShape(int64_t shape) = 0;
};
std::unique_ptr<EngineView> newEngineView();

// The audio manager as the host drives it; absent until audio lands.
class AudioManager {
public:
    virtual ~AudioManager() = default;
    virtual void SetWaveformTargetHz(double hz) = 0;
    virtual void Update() = 0;
    virtual void Close() = 0;
};

// The per-tick hooks of services that plug into the host: toasts, the
// gamepad and actions, the developer console and the agent bridge.
class TickService {
public:
    virtual ~TickService() = default;
    virtual void Update(double step) = 0;
};
// Something drawn over the frame after the scene (toasts, console).
class FrameOverlay {
public:
    virtual ~FrameOverlay() = default;
    virtual void Draw(drovik::Image* screen) = 0;
};

// The agent bridge as the host drives it: pumped once per tick after the
// tick services and before the input tick, so the gamepad and the actions
// see an agent's commands in the tick they ran; asked once per frame for a
// buffer to compose into.
class AgentBridge {
public:
    virtual ~AgentBridge() = default;
    virtual void Pump() = 0;
    virtual drovik::Image* FrameTarget() = 0;  // nullptr: draw to the screen as usual
    virtual void MarkFrameDrawn() = 0;
};
// The developer console's tick, after the audio update; true when it took
// the tick, so the current scene stands still.
class DevConsoleTick {
public:
    virtual ~DevConsoleTick() = default;
    virtual bool Update(double step) = 0;
};

// The host's notification toasts as it pushes them.
class ToastQueue {
public:
    virtual ~ToastQueue() = default;
    virtual void Push(std::string_view title, std::string_view message, std::string_view description) = 0;
};

struct adaptiveRenderAction {
    int64_t bloomQuality = 0;
    double renderResolutionScale = 1;
    bool applyBloom = false, applyScale = false;
};
// A scale outside (0, 1] counts as full resolution.
double clampAdaptiveResolutionScale(double scale);
// The render scales the adaptive tiers may step down to from a baseline, first one first.
std::vector<double> adaptiveResolutionStepsBelow(double base);

struct adaptiveRenderState {
    std::array<adaptiveRenderAction, 4> actions{};
    int64_t actionCount = 0;
    bool baselineCaptured = false;
    bool baseBloomEnabled = false;
    int64_t baseBloomQuality = 1;
    double baseRenderResolutionScale = 1;
    int64_t appliedTier = 0;
};

struct GameOptions {
    // The save manager; built from the process's own when absent.
    std::shared_ptr<save::Manager> Save;
    std::unique_ptr<EngineView> Engine;
};

class Game final : public drovik::Game,
                   public drovik::LayoutFer,
                   public drovik::OffscreenCapacityProvider,
                   public drovik::PictureDemand {
public:
    explicit Game(GameOptions opts = {});
    ~Game() override;
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    void RegisterScene(SceneID id, Scene* scene);
    // Queues a switch; while the entry gate holds it at full fade the
    // current scene is not updated, so it takes no more input.
    void SetScene(SceneID id);
    void SetReturnToRogue();

    // The engine's calls.
    Result<void> Update() override;
    void Draw(drovik::Image* screen) override;
    std::pair<int, int> Layout(int outsideWidth, int outsideHeight) override;
    std::pair<double, double> LayoutF(double outsideWidth, double outsideHeight) override;
    std::pair<int, int> OffscreenCapacity() override;

    bool StartupReady() const;
    void EnableFreezeWatchdog(std::chrono::nanoseconds timeout);
    void DisableFreezeWatchdog();
    void Close();
    // Ends the run at the next tick, as a closed window does; the caller then
    // closes the host, which writes what is pending. Safe from any thread.
    void RequestQuit() { quitRequested.store(true); }
    // Starts compiling the full-screen passes (bloom, anti-aliasing, post
    // effects, colour-blind correction) in the background; frames wait for it.
    void EnablePostProcessing();

    // Render settings (the hub's bloom controller and the saved settings).
    void SetBloomEnabled(bool on) { bloomEnabled = on && bloomRendererPresent; }
    bool IsBloomEnabled() const { return bloomEnabled; }
    void SetBloomQuality(int64_t q);
    int64_t GetBloomQuality() const;
    void SetFXAAEnabled(bool on) { fxaaEnabled = on && fxaaRendererPresent; }
    bool IsFXAAEnabled() const { return fxaaEnabled; }
    void SetEmissiveBloomEnabled(bool on) { emissiveBloomEnabled = on && bloomRendererPresent; }
    bool IsEmissiveBloomEnabled() const { return emissiveBloomEnabled; }
    void SetEmissiveBloomBrightness(int64_t v);
    int64_t GetEmissiveBloomBrightness() const;
    void SetEmissiveBloomDarkness(int64_t v);
    int64_t GetEmissiveBloomDarkness() const;
    void SetChromaticAberrationEnabled(bool on);
    bool IsChromaticAberrationEnabled() const;
    void SetScanlinesEnabled(bool on);
    bool IsScanlinesEnabled() const;
    void SetDualThresholdBloomEnabled(bool on);
    bool IsDualThresholdBloomEnabled() const;
    void SetRCASEnabled(bool on) { rcasEnabled = on; }
    bool IsRCASEnabled() const { return rcasEnabled; }
    void SetAAMode(int64_t m);
    int64_t GetAAMode() const { return aaMode; }
    int64_t effectiveAAMode() const;
    void SetMetalFXQuality(int64_t i);
    int64_t GetMetalFXQuality() const;
    void SetHDR(bool on);
    void SetHDRBrightness(int64_t v);
    int64_t GetHDRBrightness() const;
    void SetHDRDarkness(int64_t v);
    int64_t GetHDRDarkness() const;
    void SetColorblindMode(int64_t m);
    int64_t GetColorblindMode() const;
    double EstimateVRAMUsageMB();
    uint64_t RenderTargetAllocations();

    // The gameplay scene's adaptive render controller.
    void CaptureAdaptiveRenderBaseline();
    int64_t AdaptiveRenderCapacity();
    int64_t AdaptiveRenderTier() const { return adaptiveRender.appliedTier; }
    void SetAdaptiveRenderTier(int64_t n);
    void RestoreAdaptiveRenderBaseline();
    void PrepareGameplayDrawScratch(int64_t vertices);
    // The off-screen target's draw scratch, in vertices (for the tests).
    int64_t GameplayDrawScratchReserved() const { return offscreenBuffer.ReservedDrawVertices(); }

    // Services plugged in at start-up.
    void AddTickService(TickService* s) { tickServices.push_back(s); }
    // The gamepad and the actions, stepped after the agent bridge and F11.
    void SetInputTick(TickService* s) { inputTick = s; }
    void AddFrameOverlay(FrameOverlay* o) { frameOverlays.push_back(o); }
    // The development build's layout check of every drawn frame (off until enabled).
    void EnableLayoutCheck();
    void SetAudio(AudioManager* a) { Audio = a; }
    void SetAgentBridge(AgentBridge* b) { agentBridge = b; }
    void SetDevConsole(DevConsoleTick* c) { devConsole = c; }
    // The shaders warmed up one per frame behind the progress bar, and the
    // deferred bake that waits for them; collected once, on the first
    // warm-up frame.
    void SetWarmupShaderSource(std::function<std::vector<drovik::Shader*>()> collect,
                               std::function<void()> afterWarmup) {
        collectWarmupShaders = std::move(collect), finishWarmup = std::move(afterWarmup);
    }

    // Holds a queued switch at full fade while ready(id) says the next scene
    // cannot start yet (work it needs done first is still running behind the
    // scenes); asked once a tick until it says yes.
    void SetSceneEntryGate(std::function<bool(SceneID)> ready) { sceneEntryReady = std::move(ready); }

    // Read by scenes, tests and the start-up.
    SceneID CurrentSceneID() const { return currentSceneID; }
    Scene* CurrentScene() const { return currentScene; }
    Scene* RegisteredScene(SceneID id) const {
        auto it = scenes.find(id);
        return it == scenes.end() ? nullptr : it->second;
    }
    std::optional<SceneID> QueuedScene() const { return nextScene; }
    double SceneFadeAlpha() const { return sceneFadeAlpha; }
    int64_t DrawCount() const { return drawCount; }
    // A pending capture needs this frame drawn for real.
    bool PictureWanted() override;
    freezeWatchdog* FreezeWatchdog() const { return watchdog.get(); }
    const std::shared_ptr<save::Manager>& SaveManager() const { return Save; }
    // The overlays' pointer claims each frame draws into, for the scenes to take and ask.
    ui::PointerClaims& Pointer() { return pointerClaims; }

    // Player identity handed to the gameplay scene; empty in this build.
    std::string SteamPersonaName, SteamID;
    std::function<void()> PlatformUpdate;
    AudioManager* Audio = nullptr;
    ToastQueue* Toasts = nullptr;
    bool devConsoleOpen = false;  // the console takes the tick's input while open
    // The pad whose virtual cursor and navigation the cursor step follows; none: the mouse only.
    input::Gamepad* Gamepad = nullptr;

    // Mouse cursor presentation, per frame inside Draw.
    void drawCursors(drovik::Image* target, bool capturing);
    bool cursorSelectableAt(double x, double y);
    // The shake scale after one frame with the live cursor at (x, y); exposed for tests.
    double updateShake(double x, double y);

private:
    struct sceneProviders {
        bool ready = false;
        CursorSelectableProvider* cursor = nullptr;
        EmissiveDrawer* emissive = nullptr;
        ScreenShakeProvider* shake = nullptr;
        OverlayDrawer* overlay = nullptr;
        LayoutChangeHandler* layout = nullptr;
        RenderTargetMetricsProvider* renderTargets = nullptr;
    };

    void prepareSceneProviders();
    void ensureSceneProviders();
    void commitLayoutResize();
    void prepareSceneLayout();
    void resizeBuffers();
    // Targets 0 to 6 reserved at the render capacity, so a resize within it
    // allocates nothing; bindRenderTarget gives target index at (w, h).
    void resizeRenderTargets(int w, int h);
    void reserveRenderTargets();
    drovik::Image* bindRenderTarget(int index, int w, int h);
    rendertarget::Buffer& renderTarget(int index);
    void updateSceneSwitch();
    void markFreezeWatchdogProgress(std::string_view phase);
    void refreshFreezeWatchdogSnapshot(std::string_view phase);
    void fillRect(drovik::Image* dst, double x, double y, double w, double h, uint8_t r, uint8_t g, uint8_t b,
                  uint8_t a);
    void drawLoadingBar(drovik::Image* screen);
    bool setPlatformMouseCursor(int64_t style, bool selectable);
    bool clearPlatformMouseCursor();
    std::pair<double, double> mouseCursorPosRef(bool capturing) const;
    void drawSoftwareMouseCursor(drovik::Image* dst, int64_t style, bool selectable, double x, double y);
    // The cursors' pulse clock: the frames drawn, at 60 a second.
    double cursorClock() const { return static_cast<double>(drawCount) / 60; }
    std::vector<adaptiveRenderAction> adaptiveRenderActions() const;
    void captureAdaptiveRenderBaseline();

    std::shared_ptr<save::Manager> Save;
    std::unique_ptr<EngineView> engine;

    Scene* currentScene = nullptr;
    SceneID currentSceneID = -1;
    std::map<SceneID, Scene*> scenes;
    std::optional<SceneID> nextScene;
    // The entry gate holds the queued switch at full fade: the old scene is
    // hidden under the black, neither updated nor drawn.
    bool switchHeldAtFullFade() const { return nextScene && sceneFadeAlpha >= 1; }
    std::function<bool(SceneID)> sceneEntryReady;
    sceneProviders providers;
    double sceneFadeAlpha = 0;
    bool sceneFading = false;
    int64_t drawCount = 0;
    bool warmupDone = false;
    bool warmupStarted = false;
    std::vector<drovik::Shader*> warmupShaders;
    int64_t warmupIndex = 0, warmupTotal = 0;
    std::function<std::vector<drovik::Shader*>()> collectWarmupShaders;
    std::function<void()> finishWarmup;
    std::optional<Error> warmupErr;
    uint64_t presentedLayoutRevision = 0;
    int64_t presentedPhysWidth = 0, presentedPhysHeight = 0;

    int64_t aaMode = 1;
    int64_t metalfxQuality = 0;
    bool rcasEnabled = false, fxaaEnabled = false, bloomEnabled = false, emissiveBloomEnabled = false;
    // Until the post-processing renderers exist (or after their shaders
    // failed), their passes and setters stay idle and their getters answer
    // neutrally.
    bool bloomRendererPresent = false, fxaaRendererPresent = false;
    std::unique_ptr<postprocess::Preparation> postprocessPreparation;
    std::shared_ptr<postprocess::FXAARenderer> fxaaRenderer;
    std::shared_ptr<postprocess::EASURenderer> easuRenderer;
    std::shared_ptr<postprocess::NISRenderer> nisRenderer;
    std::shared_ptr<postprocess::BloomRenderer> bloomRenderer;
    std::shared_ptr<postprocess::PostFXRenderer> postfxRenderer;
    std::shared_ptr<postprocess::ColorblindRenderer> colorblindRenderer;
    rendertarget::Buffer offscreenBuffer, compositeBuffer, postfxBuffer, easuBuffer, nisBuffer;
    // Readable text drawn during the scene's frame, kept out of the passes.
    rendertarget::Buffer crispUIBuffer;
    // The scene's glowing layer for the bloom; no scene of this build draws one.
    rendertarget::Buffer emissiveBuffer;
    drovik::Image* crispLayerPrepared = nullptr;
    void beginCrispText(drovik::Image* target, int w, int h);
    void prepareGameplayDrawScratchBuffers();
    void compositeCrispText(drovik::Image* final, std::span<const drovik::Rectangle> regions,
                            const drovik::DrawImageOptions* opts);
    // Half-float targets, which the direct replay of readable text needs:
    // only a Metal device has them, and no driver of this build is Metal.
    static bool supportsFloat16Targets() { return false; }
    std::pair<int, int> passSize{0, 0};
    drovik::DrawImageOptions shakeOp;
    // Draws the scene through the passes that apply onto the final image;
    // false when none applies and the scene may draw straight onto it.
    bool drawThroughPasses(drovik::Image* final);
    // The upscaled frame when the anti-aliasing mode asks for EASU or NIS;
    // else the source itself.
    drovik::Image* upscale(drovik::Image* source, int w, int h);
    // The scene's shaders, then every post-processing renderer's, in the
    // order the warm-up compiles them.
    std::vector<drovik::Shader*> warmupShaderList();
    // Polls the post-processing preparation (recording its failure as the
    // warm-up error) and the shape shaders: whether drawing may go on.
    bool compilationGateOpen();
    adaptiveRenderState adaptiveRender;
    int64_t gameplayDrawScratchVertices = 4;
    drovik::Image* preparedDrawScreen = nullptr;

    double shakeLastX = 0, shakeLastY = 0, shakeVelX = 0, shakeVelY = 0, shakeScale = 0;
    bool shakeSeen = false;
    int64_t nativeCursorStyle = -1;
    bool nativeCursorSelectable = false, nativeCursorInstalled = false, nativeCursorUnavailable = false;
    int64_t appliedCursorMode = -1, appliedCursorShape = -1;

    std::unique_ptr<freezeWatchdog> watchdog;
    bool wasFocused = false;
    std::vector<TickService*> tickServices;
    TickService* inputTick = nullptr;
    std::vector<FrameOverlay*> frameOverlays;
    // What the last shown frame's overlays took of the pointer.
    ui::PointerClaims pointerClaims;
    std::unique_ptr<ui::LayoutCheck> layoutCheck;
    AgentBridge* agentBridge = nullptr;
    DevConsoleTick* devConsole = nullptr;
    std::unique_ptr<drovik::Image> whitePixel;
    drovik::DrawImageOptions rectOp;
    bool closed = false;
    std::atomic<bool> quitRequested{false};
};

}  // namespace hw::game
