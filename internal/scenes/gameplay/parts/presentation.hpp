#pragma once

// The scene's presentation state: the pause menu, marks, effects and their timers.

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "internal/scenes/gameplay/parts/layout.hpp"
#include "internal/scenes/gameplay/world/tower_ref.hpp"
#include "internal/scenes/gameplay/parts/music_reactive.hpp"
#include "internal/scenes/gameplay/parts/route_targets.hpp"
#include "internal/scenes/gameplay/vfx/shake.hpp"
#include "internal/scenes/gameplay/parts/visual_outlet.hpp"
#include "internal/scenes/gameplay/world/combat_effects.hpp"

namespace hw::gameplay {

// The pause menu beyond its open flag (`pauseMenuOpen`): the shown page,
// the selection and the body's scroll.
struct pauseState {
    // The last input came from keyboard or mouse (touch screens word their hints by it).
    bool keyboardHints = false;
    pauseScrollState scroll;
    bool settings = false;
    bool statsOpen = false, statsDirect = false;
    bool controlsOpen = false, controlsDirect = false;
    int64_t selected = 0;
    // The keys' selection holds until the pointer moves from where it rested
    // when they took it: a resting pointer does not take it back each frame.
    bool keyFocus = false;
    double keyFocusX = 0, keyFocusY = 0;
    // The touches that began this frame, for the footer's help button.
    std::vector<int64_t> newTouches = std::vector<int64_t>(16);
};

struct uiAnimState {
    double pauseFadeAlpha = 0;
    double pauseMenuAnim = 0;
    double displayedCurrency = 0;
    double displayedLives = 0;
    double currencyFlashTimer = 0;
    double livesFlashTimer = 0;
    int64_t lastCurrency = 0;
    int64_t lastLives = 0;
    // Bumped when the build panel's price and stat labels must be made again.
    uint64_t towerSidebarRevision = 0;
    bool showKeybindHelp = false;  // the key-binding card; input closes it
    // The single-tower upgrade panel's opening (0..1) and the tower it shows,
    // kept while the panel closes so the closing panel can still be drawn.
    double upgradePanelSlide = 0;
    towerRef upgradePanelTower;
    double targetingSlide = 0;  // the targeting modal's opening (0..1)
};

// The particles the host shows, and the warp grid under them. They age once
// a tick with the game-speed-scaled step, never from a frame, so their
// density does not follow the display rate; they empty with the encounter.
// Headless runs have none.
class particleLayer {
public:
    virtual void AdvanceParticles(double s) = 0;
    virtual void ClearParticles() = 0;
    virtual int64_t LiveParticles() const = 0;
    // Makes the warp grid over the screen at an encounter's first entry, resets it later.
    virtual void PrepareWarpGrid(double /*screenW*/, double /*screenH*/) {}
    virtual void AdvanceWarpGrid(double /*s*/) {}
    virtual void ResetWarpGrid() {}

protected:
    ~particleLayer() = default;
};

// What only the screen shows: animations, the shake, the route images, quality.
struct scenePresentation {
    double gridOffset = 0;
    uiAnimState uiAnim;
    bool wasFocused = true;
    vfx::ScreenShake shownShake;  // the simulation's shake as the last tick left it
    bool pauseMenuOpen = false;
    pauseState pause;
    explosionPool explosions;  // the flashes drawn, taken from the World's posted visuals
    combatMarks marks;         // the numbers and impact effects drawn, taken the same way
    double waveFlashTimer = 0;
    double bossEntranceFlashTimer = 0;
    double bossHealthBarAlpha = 0;
    bool bossDeathAnimation = false;
    // The boss death sequence: seconds left of it and of its white flash,
    // where the boss fell, its colours and its name (the definition's).
    double bossDeathTimer = 0, bossDeathFlashTimer = 0, bossDeathX = 0, bossDeathY = 0;
    data::Color bossDeathColor{}, bossDeathGlowColor{};
    std::string_view bossDeathName;
    double hitstopTimer = 0;
    routeLayerImage pathCache, pathDepthCache;
    particleLayer* particles = nullptr;  // none: no particles are shown
    combatEffectSinks effects;           // where the posted particles go; none in headless runs
    int64_t LiveParticles() const { return particles != nullptr ? particles->LiveParticles() : 0; }
    std::vector<char> profBuf;
    musicReactive musicReact;  // the music as this tick reads it (music_reactive.hpp)
};

}  // namespace hw::gameplay
