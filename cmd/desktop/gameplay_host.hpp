#pragma once

// The gameplay scene as the host runs it: the scene's view of the host, and
// the entry in the host's scene table that updates the scene and draws it.

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "fork/drovik/run.hpp"
#include "fork/drovik/window.hpp"
#include "internal/game/host.hpp"
#include "internal/game/layout.hpp"
#include "internal/scenes/gameplay/hud/enemy_intro_draw.hpp"
#include "internal/scenes/gameplay/hud/hud.hpp"
#include "internal/scenes/gameplay/hud/mode_overlays.hpp"
#include "internal/scenes/gameplay/hud/phone_sheet_draw.hpp"
#include "internal/scenes/gameplay/hud/synergy_card.hpp"
#include "internal/scenes/gameplay/endscreendraw/draw.hpp"
#include "internal/scenes/gameplay/input/selection.hpp"
#include "internal/scenes/gameplay/render/encounter_particles.hpp"
#include "internal/scenes/gameplay/render/frame.hpp"
#include "internal/scenes/gameplay/versus/waveform.hpp"
#include "internal/scenes/gameplay/agent/agent.hpp"
#include "internal/scenes/gameplay/host/deps.hpp"
#include "internal/scenes/gameplay/parts/host_services.hpp"
#include "internal/scenes/gameplay/handles/capacity_view.hpp"
#include "internal/scenes/gameplay/input/phone_layout.hpp"
#include "internal/scenes/gameplay/ariadraw/banner_draw.hpp"
#include "internal/scenes/gameplay/ariadraw/highlight_draw.hpp"
#include "internal/scenes/gameplay/ariadraw/overlay_draw.hpp"
#include "internal/scenes/gameplay/ariadraw/tooltip_draw.hpp"
#include "internal/scenes/gameplay/agent/replay_status.hpp"
#include "cmd/desktop/versus_pair_draw.hpp"

namespace hw::gameplay {
class Scene;
}
namespace hw::save {
class Manager;
}
namespace hw::input {
class Gamepad;
class Actions;
}

namespace desktop {

// The host as the gameplay scene sees it.
class gameplayHost final : public hw::gameplay::SceneSetter, public hw::gameplay::AdaptiveRenderController {
public:
    explicit gameplayHost(hw::game::Game& g) : g(g) {}
    void SetScene(hw::gameplay::SceneID id) override { g.SetScene(id); }
    int64_t AdaptiveRenderCapacity() override { return g.AdaptiveRenderCapacity(); }
    void CaptureAdaptiveRenderBaseline() override { g.CaptureAdaptiveRenderBaseline(); }
    void RestoreAdaptiveRenderBaseline() override { g.RestoreAdaptiveRenderBaseline(); }
    void SetAdaptiveRenderTier(int64_t t) override { g.SetAdaptiveRenderTier(t); }
    void PrepareGameplayDrawScratch(int64_t vertices) { g.PrepareGameplayDrawScratch(vertices); }

private:
    hw::game::Game& g;
};

// The engine's measurements as the gameplay scene reads them (its report,
// the performance-drop log), and its graphics-memory trim when the scene is
// left or the console restarts an encounter.
class engineMetricsView final : public hw::gameplay::EngineMetrics {
public:
    double ActualFPS() override { return drovik::ActualFPS(); }
    double ActualTPS() override { return drovik::ActualTPS(); }
    double LastGPUFrameSeconds() override { return 0; }  // not measured here
    std::pair<uint64_t, uint64_t> DrawCallTotals() override { return drovik::DrawCallStats(); }
    bool IsFullscreen() override { return drovik::IsFullscreen(); }
    void TrimGraphicsMemory() override { drovik::RequestGraphicsMemoryTrim(); }
};

// The playing music as the battlefield's beat cues read it.
class gameplayMusicSource {
public:
    virtual ~gameplayMusicSource() = default;
    virtual double BeatPhase() = 0;  // 0 to 1 within the current beat
};

// The player's settings a gameplay frame reads, taken from the save each frame.
struct gameplayFrameSettings {
    bool showFPS = false;
    bool groupedBars = false;
    hw::gameplay::render::displaySettings display;
};
gameplayFrameSettings readFrameSettings(const hw::save::Manager* save);
// The scene's boss entrance and death as the overlays draw them.
hw::gameplay::render::bossSequenceView bossSequenceOf(const hw::gameplay::Scene& s);

// The gameplay scene in the host's scene table. One frame: the battlefield,
// then the HUD, on the crisp UI layer, whose text is drawn last onto the frame.
class gameplayScene final : public hw::game::Scene,
                            public hw::game::OverlayDrawer,
                            public hw::game::ScreenShakeProvider,
                            public hw::game::LayoutChangeHandler,
                            public hw::game::CursorSelectableProvider,
                            public hw::game::RenderTargetMetricsProvider,
                            public hw::gameplay::TickObserver,
                            public hw::gameplay::presentationControls,
                            public hw::gameplay::agent::Agent,
                            public hw::gameplay::presentationStorage,
                            public hw::gameplay::render::worldEffectsLayer,
                            public hw::gameplay::layoutPresentationCaches,
                            public hw::gameplay::hud::ariaDeckLayer,
                            public hw::gameplay::RenderCapacityPreparer {
public:
    explicit gameplayScene(hw::gameplay::Scene& s);
    ~gameplayScene() override;
    // The settings come from here; without a save manager the defaults hold.
    void SetSaveManager(const hw::save::Manager* m) { save = m; }
    // Without a music source no beat is shown.
    void SetMusicSource(gameplayMusicSource* m) { music = m; }
    // Without one the backdrop draws no waveform.
    void SetWaveformAudio(hw::shapes::AudioManager* a) { waveformAudio = a; }
    // The host that reserves the gameplay draw scratch on its targets.
    void SetDrawScratchHost(gameplayHost* h) { drawScratchHost = h; }
    void Draw(drovik::Image* screen) override;
    // After the host's passes, onto the final image: ARIA's portraits, the
    // spotlight's text, the pause menu and the evolution banner, then the
    // toasts and the replay and profiling readouts over them.
    void DrawOverlay(drovik::Image* image) override;
    void OnEnter() override;
    void OnExit() override;
    hw::Result<void> Update() override;
    void TickStarting(hw::gameplay::World& w) override;
    // Called by the scene's entry right after it compiles the plan.
    void PrepareRenderCapacity(const hw::gameplay::EncounterCapacityPlan& plan) override;
    // Called by the scene's entry first in its preparation, before the freeze.
    void PrewarmEncounterText() override;
    void PrepareRouteRendering(const hw::gameplay::EncounterCapacityPlan& plan) override;
    void ReleaseEncounterPresentation() override;
    void PrepareWaveform() override;
    std::pair<double, double> ScreenShakeOffset() override;
    void LayoutChanged() override;
    // Over an enemy the pointer would select, the host shows its selectable cursor.
    bool CursorSelectableAt(double x, double y) override;
    void RefreshLayoutCaches(const hw::gameplay::World& w) override;
    void RefreshVersusLayout() override;
    uint64_t RenderTargetAllocations() override;
    uint64_t RenderTargetBytes() override;
    void drawWorldEffects(drovik::Image* dst) override;

    // Input hit-tests the HUD and the battlefield through these.
    bool WaveButtonClick(hw::gameplay::inputRoom s, double x, double y) override;
    bool SpeedControlsClick(hw::gameplay::inputRoom s, double x, double y) override;
    hw::gameplay::phoneControlRect AutoSendButton() override;
    hw::gameplay::phoneControlRect ThreatRoster(const hw::gameplay::sceneView& s,
                                                const hw::gameplay::layoutMetrics& m) override;
    hw::gameplay::upgradePanelGeometry UpgradePanel(const hw::gameplay::sceneView& s,
                                                    const hw::gameplay::Tower& t) override;
    bool TowerInfoTap(const hw::gameplay::sceneView& s, const hw::gameplay::Tower& t, double x, double y) override;
    const hw::gameplay::wrappedTextMeasure* SheetText() override { return &sheetText; }
    bool FooterHelpButtonHit(const hw::gameplay::sceneView& s, double x, double y) override;
    bool FooterCovers(const hw::gameplay::sceneView& s, double x, double y) override;
    bool WaveInfoVisible(const hw::gameplay::sceneView& s) override;
    hw::gameplay::targetingModalPlace TargetingModal(const hw::gameplay::sceneView& s,
                                                     const hw::gameplay::Tower& t) override;
    const hw::gameplay::Enemy* SelectableEnemyAt(const hw::gameplay::sceneView& s, double x, double y) override;
    // The renderer's and the HUD's storage, as the scene's capacity gauges read it.
    void ReadStorage(hw::gameplay::presentationStorageFigures& out) const override;

    // Sizes the renderer and the HUD for the encounter the scene has entered.
    void prepareFrame();

    hw::gameplay::render::battlefieldRenderer renderer;
    // The combat's particles: the towers', enemies' and ARIA's effect sinks.
    hw::gameplay::render::encounterParticles particles{0};
    hw::gameplay::hud::gameplayHUD hud;
    hw::gameplay::endscreen::endScreenDrawer endScreen;
    hw::gameplay::render::frameInputs frameIn;
    std::chrono::steady_clock::duration frameInputsTime{};  // what reading frameIn took this frame
    bool pointerCovered = false;  // an overlay of the last shown frame holds the cursor
    // The fight's sold-tower auras as the battlefield draws them; room for
    // the fight's own reserve, so a frame does not grow it.
    std::vector<hw::gameplay::sellAura> sellAuraFrame = std::vector<hw::gameplay::sellAura>(512);
    hw::gameplay::hud::hudInputs hudIn;
    hw::gameplay::switchyardOverlay switchyardOverlay;  // the routes the frame draws, storage kept
    hw::gameplay::coopLinkLines coopLinks;              // the co-op links the frame draws
    hw::gameplay::hud::synergyDiscoveryCard synergyCard;
    hw::gameplay::hud::toolkitSheetText sheetText;  // how the phone sheets wrap their texts
    hw::gameplay::hud::toolkitTextMeasurer textMeasure;  // the modes' card and button widths
    hw::gameplay::hud::enemyIntroDrawer enemyIntroCard;
    // ARIA's transmissions, briefing and portraits; also the scene's text viewports.
    hw::gameplay::ariadraw::ariaOverlayDrawer aria;
    // The deck's tooltips and ARIA's hint panel.
    hw::gameplay::ariadraw::ariaGuidanceDrawer ariaGuide;
    // Guided play's spotlight and its panel, and what it reads of the HUD.
    hw::gameplay::ariadraw::guidedHighlights guided;
    hw::gameplay::ariadraw::guidedDrawInputs guidedIn;
    void readGuidedInputs();
    // The pad whose virtual cursor and family the prompts follow; none: keys and mouse.
    const hw::input::Gamepad* pad = nullptr;
    // The bindings the HUD's keycaps name; none: the default keys.
    const hw::input::Actions* actions = nullptr;
    // The pointer in reference pixels; tests put it where they need it.
    std::pair<double, double> (*cursorSource)() = hw::game::CursorPosRef;
    // The time the frame interpolates its movers at; none reads the clock.
    hw::gameplay::render::interpClockTime (*frameClock)() = nullptr;
    // The pointer the scene's input reads: the pad's virtual cursor while the
    // pad drives it, else the mouse (cursorSource).
    std::pair<double, double> pointerRef() const;
    // The versus pair's drawer, as the layout change left it.
    const versusPairDrawer& pairDrawer() const { return versusPair; }

private:
    gameplayHost* drawScratchHost = nullptr;
    // Settings, pointer and selection for this frame.
    void readFrameInputs();
    // What ARIA's drawing and its viewports read, before the update and the frame.
    void readAriaInputs();
    // ARIA's deck, its card tooltip and hint panel, as the HUD's last layer.
    void DrawARIADeck(drovik::Image* screen, const hw::gameplay::sceneView&) override;
    // The frame's layers in draw order.
    void drawLayers(drovik::Image* screen);
    void drawOverlayPass(drovik::Image* screen);
    // While a peer is lost the frame's only input is the disconnect panel's
    // leave control: a pause menu drawn over it would hide the one way out
    // and answer nothing, so it waits, still open, for the link.
    bool peerLost() const { return frameIn.connection.clientDisconnected || frameIn.connection.disconnected; }
    // Achievements granted in play; on the end screen in its header's free room.
    void drawAchievementToasts(drovik::Image* screen);
    // The frame's draw times as they stand, into the scene.
    void keepDrawTimings();
    void drawFrame(drovik::Image* screen);
    void withOwnCrispFrame(drovik::Image* screen, const std::function<void()>& draw);

    hw::gameplay::Scene& s;
    hw::gameplay::sceneReplayStatus replayStatus{s};
    const hw::save::Manager* save = nullptr;
    gameplayMusicSource* music = nullptr;
    hw::shapes::AudioManager* waveformAudio = nullptr;
    std::unique_ptr<drovik::Image> crispLayer;
    std::string waveKeycap;
    versusPairDrawer versusPair;  // the opponent's arena of a versus match
    hw::gameplay::versusWaveformAudio versusWaveform;  // the music both arenas of a pair read
    uint64_t seenReentries = 0;  // retry and next re-enter the scene in place
};

}  // namespace desktop
