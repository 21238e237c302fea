#pragma once

// The battlefield renderer: draws one frame of a running encounter in a fixed
// order of layers (backdrop, routes and cores, towers, projectiles, enemies
// and bosses, combat feedback). It reads the World and the scene's
// presentation state and writes only its own render state.

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "fork/drovik/image.hpp"
#include "fork/drovik/vector/path.hpp"
#include "internal/render/rendertarget/buffer.hpp"
#include "internal/draw/draw_counters.hpp"
#include "internal/render/shapes/encounter_frame_effects.hpp"
#include "internal/render/shapes/water.hpp"
#include "internal/render/shapes/waveform_shader.hpp"
#include "internal/scenes/gameplay/coop/hud_view.hpp"
#include "internal/scenes/gameplay/world/tower_ref.hpp"
#include "internal/scenes/gameplay/render/frame_workers.hpp"
#include "internal/scenes/gameplay/render/interp.hpp"
#include "internal/scenes/gameplay/render/peer_visuals.hpp"
#include "internal/scenes/gameplay/render/reprise_rewind.hpp"
#include "internal/scenes/gameplay/render/route_ports.hpp"
#include "internal/scenes/gameplay/render/route_renderer.hpp"
#include "internal/scenes/gameplay/render/resources.hpp"
#include "internal/scenes/gameplay/parts/sell_aura.hpp"
#include "internal/scenes/gameplay/world/state.hpp"

namespace hw::data {
struct TowerDef;
}

namespace hw::particles {
class System;
}

namespace hw::gameplay {
struct scenePresentation;
class enemyEffectSink;
struct Tower;
struct Enemy;
struct Projectile;
}  // namespace hw::gameplay

namespace hw::shapes {
class PlasmaChargeShader;
class EnergyBeamShader;
class TeslaBoltShader;
class PhaseDisruptShader;
}  // namespace hw::shapes

namespace hw::gameplay::render {

// The player's display settings as the battlefield reads them. The damage
// numbers' switch is read where they spawn (damage_numbers.hpp).
struct displaySettings {
    int64_t presentationPreset = 0;  // 0 default, 1 Tactical, 2 Cinematic
    bool laneMitered = false;
    bool photosensitive = false;
    bool screenShake = true;
    int64_t waveformRenderer = 0;  // 1: the backdrop's waveform at half scale, stretched; else at full scale
};

// The scene's boss entrance and death sequences as the overlays read them.
struct bossSequenceView {
    bool entranceActive = false;
    double entranceTimer = 0, entranceFlashTimer = 0;
    std::string_view entranceName;
    bool deathActive = false;
    double deathTimer = 0, deathFlashTimer = 0, deathX = 0, deathY = 0;
    shapes::RGBA deathColor, deathGlowColor;
    std::string_view deathName;
};

// The world effects other rooms own (ARIA's), drawn among the battlefield's
// layers: over the towers and clouds, under the splash rings and enemies.
class worldEffectsLayer {
public:
    virtual void drawWorldEffects(drovik::Image* dst) = 0;

protected:
    ~worldEffectsLayer() = default;
};

// The co-op convoy mission's boss protection as the boss rings read it.
struct convoyProtectionView {
    bool missionActive = false;   // co-op play on the convoy mission
    bool guestProtected = false;  // a connected guest's switchyard reports a protected boss
};

// When a click at the cursor would not select a tower there: an ability or
// a sentinel being aimed, or a drag under way. seated: two-seat play, where
// only the acting seat's own towers are selected.
struct placementSelectRule {
    bool blocked = false;
    bool seated = false;
};

// What a frame needs beyond the World and the presentation state: the
// pointer, the tower chosen for placement and a few flags of the scene shell.
struct frameInputs {
    double cursorX = -1e9, cursorY = -1e9;  // arena reference pixels
    bool modal = false;                     // a modal screen owns the pointer
    const data::TowerDef* placing = nullptr;
    int64_t placingCost = 0;
    uint8_t placingSeat = 0;  // the acting seat: its hero and co-op build zones
    int64_t guidedPlacement = 0;  // a guided step's answer at the cursor: 7 locked, 8 elsewhere, 0 none
    placementSelectRule placingSelect;  // whether a tower at the cursor is one a click would select
    bool upgradePanelOpen = false;
    bool pointerOnHUD = false;  // a HUD strip drawn over the battlefield holds the pointer: no placement preview
    bool cursorSelectsEnemy = false;  // the scene's rule: a press here would select an enemy, so no preview
    const Tower* selectedTower = nullptr;
    // The scene's hovered tower for this frame; unset, the frame works it out from the cursor.
    std::optional<const Tower*> hoveredTower;
    std::span<const towerRef> selectedTowers;  // the selection, one tower or many
    GameState state = StatePlaying;
    bool waveActive = false;
    bool coreBarsRevealed = true;
    double beatWindow = 0;  // seconds left of the music's beat window
    double beatPhase = 0;   // the music's beat phase, 0 to 1
    const Enemy* selectedEnemy = nullptr;  // the enemy whose information panel is open
    double enemyInfoSlide = 0;             // that panel's slide, 0 to 1
    interpClockTime now{};  // the frame's clock; zero takes the steady clock
    // When the host began the frame, before it read the frame's inputs; zero
    // starts the draw time here.
    std::chrono::steady_clock::time_point frameStart{};
    // Two-seat play: the pause fade, the peer's connection and the pointer's button.
    double pauseFadeAlpha = 0;
    bool multiplayer = false;
    connectionStatus connection;  // the peer's, as the network layer reports it
    bool mouseDown = false;
    bool showProfiling = false;  // time the frame's sections for the profiling overlay
    bossSequenceView boss;
    // While it rewinds, the ring replaces the live battlefield; a connected
    // guest holds no ring and shows the host's field under the overlay.
    const RepriseState* reprise = nullptr;
    bool connectedGuest = false;
    shapes::AudioManager* waveformAudio = nullptr;  // the music the backdrop's waveform follows; none: no waveform
    shapes::WaveformPalette waveformPalette = 0;    // the waveform's colours; 0 the default
    worldEffectsLayer* worldEffects = nullptr;      // none: no such effects
    const particles::System* particles = nullptr;   // the encounter's particles; none: none drawn
    // Where the tower effects' bursts go, on their frame cadence; none: no bursts.
    enemyEffectSink* particleBursts = nullptr;
    std::span<const coopLinkLine> coopLinks;        // the co-op seats' links, drawn with the synergies
    bool coopUnison = false;                        // Unison runs: the links brighter and wider
    std::span<const sellAura> sellAuras;            // the roguelike's auras of sold towers
    convoyProtectionView convoy;
    std::array<coopPingMark, 2> coopPings{};  // the co-op seats' pings, drawn over the effects
    const switchyardOverlay* switchyard = nullptr;  // none: not the Switchyard
    coopPresenceMark coopPresence;                  // the co-op partner's cursor and selection
    // The selection box being dragged, from where the drag began to the pointer.
    struct dragBox {
        bool active = false;
        double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    } drag;
};

// The effect shaders the tower pass draws through; a missing one selects the
// line form of its effect.
struct towerEffectShaders {
    shapes::PlasmaChargeShader* plasma = nullptr;
    shapes::EnergyBeamShader* beam = nullptr;
    shapes::TeslaBoltShader* bolt = nullptr;
    shapes::PhaseDisruptShader* disrupt = nullptr;
};
// The process's own, as far as they compiled.
towerEffectShaders processTowerEffectShaders();

// The leave control's rectangle last drawn; a width of 0 means none.
struct leaveRect {
    double x = 0, y = 0, w = 0, h = 0;
};

// How long the frame's sections took: written while profiling is on, the
// total on every frame that reaches the modal overlays.
struct drawTimings {
    std::chrono::nanoseconds terrain{0}, towers{0}, proj{0}, enemies{0}, effects{0}, ui{0}, total{0};
};

// What the renderer counts about its own frames.
struct frameStats {
    int64_t batchFlushes = 0;  // a full batch drawn early to make room; never a silent drop
    int64_t bossesAsEnemies = 0;
    int64_t statusRingsRefused = 0;  // beyond the rings reserved for the plan
    int64_t tintedDrawsRefused = 0;  // status tints beyond 48 of one status in a frame, since the encounter began
    int64_t placementCode = -1;  // -1 when no preview was considered
    bool previewShown = false;
    bool rewindView = false;  // the frame is the Reprise rewind view: nothing is drawn over it
    const Tower* hoveredTower = nullptr;
    leaveRect leaveButton;
    drawTimings timings;
};

class battlefieldRenderer {
public:
    battlefieldRenderer();
    ~battlefieldRenderer();
    battlefieldRenderer(const battlefieldRenderer&) = delete;
    battlefieldRenderer& operator=(const battlefieldRenderer&) = delete;

    // The engine's command queues and the shader batches for the plan, right
    // after the plan is compiled: before any other collection is sized.
    void prepareRenderCapacity(const EncounterCapacityPlan& plan);
    int64_t renderCapacityReservations = 0;
    // Sizes every batch from the encounter's capacity plan, once per entry.
    void prepareEncounter(const World& w);
    // The route images and their rendering for the plan's routes, in the
    // entry's preparation; the next prepareEncounter keeps them.
    void prepareEncounterRoutes(const World& w);
    // Draws the encounter into dst (the screen or an arena surface alike).
    void drawProductionFrame(drovik::Image* dst, const World& w, const scenePresentation& p, const frameInputs& in);

    // The offset the host applies when it presents the frame. The shake runs
    // in the simulation whatever the settings; only its showing depends on them.
    std::pair<double, double> screenShakeOffset(const scenePresentation& p) const;
    // The modal layers the host draws over its HUD and overlays: the pause
    // leave control, the boss sequences and the disconnect veil.
    void drawModalOverlays(drovik::Image* dst, const World& w, const scenePresentation& p, const frameInputs& in);
    // Closes the frame's UI section and its total, once every layer above the
    // battlefield is drawn.
    void finishFrameTimings();
    // The level-end transition under the end screen while a delay timer t
    // runs: kind 0 victory, 1 defeat; the flat accessible form in
    // photosensitive mode.
    void drawLocalResultTransitionEffects(drovik::Image* dst, int kind, double timer, double time);
    void drawLevelEndEffects(drovik::Image* dst, bool victory, double timer, double time);
    void drawLevelEndEffectsAccessible(drovik::Image* dst, bool victory, double timer);
    // The update and draw timings in the top right corner, drawn last.
    void drawProfilingOverlay(drovik::Image* dst, const World& w);
    // Ends the section running since the last mark and stores its time.
    void sectionMark(std::chrono::nanoseconds drawTimings::*field);
    // After a layout change: the screen-sized caches made anew before the next frame.
    void refreshLayoutCaches(const World& w);
    // At the start of each update: the route images made again where the
    // routes or their look changed, and a maze's grid image and water mask,
    // so the frame finds them ready.
    void prepareRouteCache(const World& w);
    // The backdrop's waveform renderer of the kind the settings name, made anew
    // when they name another; an entry also tries again after a failed
    // creation and sizes a kept renderer for the screen.
    void ensureWaveform(bool entering = false);
    // The buffered renderer's storage for the largest screen and the current one.
    void reserveWaveformCapacity();
    // This update's waveform into the buffer the draw stretches: the scene's
    // update calls it with the music (none: the draw prepares it itself).
    void prepareWaveformCache(shapes::AudioManager* audio, double time);
    // Threads in all the frame's per-enemy passes may spread over (1 to 4);
    // what is drawn is the same for every count.
    void useWorkers(int threads);
    // Every batch back to no queued draw and the sprite batch to no target, as
    // the encounter goes; the batches keep their storage for the next one.
    void resetEncounterBatches();

    displaySettings settings;
    // Where the tower pass finds its effect shaders; none: the process's own.
    towerEffectShaders (*towerShaderSource)() = nullptr;
    interpState interp;
    shapes::ShaderDrawCounters shaderDraws;  // this frame's effect-shader draws, zeroed as a frame starts
    frameStats stats;
    renderResources res;
    rewindScratch rewind;

    // Render state shared by the layers.
    std::unique_ptr<shapes::LineBatch> healthBarBatch;
    // Forward cues gathered by the enemy pass itself: two lines per enemy of the plan.
    std::unique_ptr<shapes::LineBatch> forwardCueBatch;
    // The route images are views of render targets with textures of their own:
    // what else sits on the shared atlas pages never moves them, so a field
    // draws the same whichever renderer draws it.
    std::array<rendertarget::Buffer, 2> routeTargets;
    // The same buffers as the scene's route cache holds them. Once the host
    // has set sceneRouteCache (the scene's own check for a layer count), the
    // route images are the scene's layers; without it the renderer fits them.
    routePortSet routePorts{routeBufferPort(routeTargets[0]), routeBufferPort(routeTargets[1]), {},
                            routePrepPort(routeRenderer)};
    std::function<void(int64_t)> sceneRouteCache;
    drovik::Image* routeCache = nullptr;
    drovik::Image* routeDepth = nullptr;  // each pixel near a route holds its draw rank; two routes or more
    std::vector<std::vector<double>> routeDisplayDistances;
    std::vector<double> routeDisplayLengths;
    uint64_t routeFingerprint = 0;
    std::unique_ptr<drovik::Image> mazeGridCache;
    uint64_t mazeFingerprint = 0;
    std::unique_ptr<shapes::WaterRenderer> mazeWater;  // the blocked cells' water, with the shader
    int64_t routeCacheRenders = 0;
    routePathRenderer routeRenderer;  // sized for the plan by prepareRouteRendering
    std::unique_ptr<shapes::AtmosphericDepthPlate> depthPlate;
    std::unique_ptr<shapes::WaveformRenderer> waveform;  // none when its shader failed
    shapes::WaveformOffscreenShader* waveformBuffered = nullptr;  // the same, when it draws through its own buffer
    int64_t waveformKind = -1;                                    // the kind last made (or tried)
    bool waveformPreparedByUpdate = false;  // the latest update prepared the buffer the draw shows
    int64_t waveformPreparations = 0;
    bool waveformPreparedAtEntry = false;  // the entry made it; the next prepareEncounter keeps it
    std::uint64_t tintDropsAtEntry = 0;                           // the tint shader's refusals before this encounter
    std::unique_ptr<shapes::LevelEndShader> levelEnd;    // made on the transition's first frame
    std::array<char, 64> numberText{};
    size_t statusRingCount = 0;
    std::vector<int> queryScratch;  // the pickers' grid query, reserved per encounter
    std::array<char, 96> profBuf{};  // one line of the profiling overlay
    std::array<char, 160> bannerBuf{};  // the boss sequences' banner
    frameWorkers workers;
    bool routesPreparedAtEntry = false;  // prepareEncounterRoutes ran for the entry prepareEncounter follows

    // Releases the route renderer's storage with the encounter's level state.
    void releaseEncounter();

private:
    void ensureRouteCache(const World& w);
    // Makes the route images the screen's size; true when a buffer's root (or
    // the depth image) was made anew.
    bool fitRouteImages(const World& w);
    uint64_t routeCacheFingerprint(const World& w) const;
    void ensureStaged();
    // The large batches' vertices written on the helpers too.
    void spreadVertices();
    size_t stagedPlan = 0;

    std::chrono::steady_clock::time_point frameStart{}, sectionStart{};
    bool sectionClock = false;
};

}  // namespace hw::gameplay::render
