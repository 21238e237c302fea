#pragma once

// What the host hands the scene: pointer claims, dialogs, touch and the guest's drawing links.

#include <array>
#include <cstdint>
#include <string_view>

#include "internal/game/screen_class.hpp"
#include "internal/scenes/gameplay/host/deps.hpp"
#include "internal/scenes/gameplay/parts/freeze.hpp"
#include "internal/scenes/gameplay/world/events.hpp"
#include "internal/scenes/gameplay/world/perf.hpp"
#include "internal/scenes/gameplay/parts/route_targets.hpp"

namespace hw::ui {
class PointerClaims;
}

namespace hw::touchcontrols {
class Overlay;
}

namespace hw::gameplay {

class presentationControls;
class presentationPresetSource;
class unlockedTowerReader;
class laneStyleReader;
struct World;

// The drawing's rail cannons on a networked guest: the host's sniper flashes
// and impacts as its frames bring them, and their fading between frames. The
// battlefield renderer offers them (render/peer_visuals.hpp); without them the
// guest shows no rail trace.
struct remoteRailVisuals {
    void (*fire)(World& w, double x, double y, double angle) = nullptr;
    void (*impact)(World& w, double x, double y) = nullptr;
    void (*advance)(World& w, double dt) = nullptr;
};

// What the Reprise rewind offers the crescendo. Absent: no rewinds run.
class RepriseRewinder {
public:
    virtual ~RepriseRewinder() = default;
    // Sets uses and cooldown of the encounter's Reprise.
    virtual void SetUsesAndCooldown(int64_t uses, double cooldown) = 0;
    // Starts a rewind that corrupts this many towers (0: none); the overlay
    // id, when not empty, is shown when the rewind ends.
    virtual void StartRewind(int64_t corruptions, std::string_view overlayID) = 0;
    virtual bool IsRewinding() = 0;
    // Advances a running rewind by the frame step; the rewind finishes itself.
    virtual void AdvanceRewind(double dt) = 0;
};

// The drawing's capacity for an encounter, reserved right after its plan is
// compiled and stored, before the scene sizes anything else. Absent: a
// headless run reserves none.
class RenderCapacityPreparer {
public:
    virtual ~RenderCapacityPreparer() = default;
    virtual void PrepareRenderCapacity(const EncounterCapacityPlan& plan) = 0;
    // The encounter's HUD text caches, UI and pause-menu text and number
    // glyphs, first in the preparation: their room is then in the freeze's baseline.
    virtual void PrewarmEncounterText() {}
    // The route images' rendering sized for the plan's routes, once the scene's
    // route cache holds the images for this encounter.
    virtual void PrepareRouteRendering(const EncounterCapacityPlan&) {}
    // The encounter's release: the spotlight off and the HUD text caches
    // emptied, their storage kept for the next entry.
    virtual void ReleaseEncounterPresentation() {}
    // The backdrop's waveform renderer of the kind the settings name, late in
    // the entry and before the freeze.
    virtual void PrepareWaveform() {}
};

// Services the host installs between encounters.
struct sceneHostServices {
    SceneSetter* game = nullptr;
    AdaptiveRenderController* renderController = nullptr;
    AudioPlayer* audio = nullptr;
    prioritySoundPlayer* priorityAudio = nullptr;
    bool audioReadersReady = false;
    SaveManager* saveManager = nullptr;
    // The save manager's optional readers, found when it is set; none where it offers none.
    presentationPresetSource* presetReader = nullptr;
    laneStyleReader* laneReader = nullptr;
    phonePlacementPreviewSetting* phonePreviewReader = nullptr;
    unlockedTowerReader* unlockedTowers = nullptr;
    AchievementReporter* achievements = nullptr;  // none: nothing is granted
    const presentationStorage* presentationStore = nullptr;  // the drawing's storage, for the gauges
    bool presetReaderReady = false;
    InputView* input = nullptr;
    EngineMetrics* engine = nullptr;
    int64_t screenClass = game::ScreenClassDesktop;
    TowerRoster* roster = nullptr;
    RepriseRewinder* reprise = nullptr;
    AriaOverlayQueue* ariaOverlay = nullptr;
    TextMeasurer* textMeasure = nullptr;
    TickObserver* tickObserver = nullptr;
    // Route layer images and their backing buffers.
    std::array<RenderTargetBuffer*, 2> pathTargets{};
    CanvasLayout* canvasLayout = nullptr;
    RouteRendererPrep* routeRenderer = nullptr;
    RenderCapacityPreparer* renderCapacity = nullptr;
    bufferMetrics* waveformMetrics = nullptr;  // the waveform renderer's figures, when it offers them
    presentationControls* controls = nullptr;  // the HUD's buttons and panels as input hit-tests them
    touchcontrols::Overlay* overlay = nullptr;  // the on-screen touch buttons; none on the desktop
    ui::PointerClaims* pointer = nullptr;  // the host's pointer claims; none: every press reaches
    remoteRailVisuals railVisuals;
    // Where the shell's sounds, notices and the World's reports go; the scene's own outlet.
    combatEvents* outlet = &silentCombatEvents();
};

// The save manager the scene works with from now on, with its optional readers.
void useSaveManager(sceneHostServices& host, SaveManager* manager);
// Looks the save manager's optional readers up again; a missing one stays empty.
void preparePresentationReader(sceneHostServices& host);

}  // namespace hw::gameplay
