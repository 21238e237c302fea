#pragma once

// What input and the pause menu ask of the presentation layers, and the
// panel places it answers with. The host installs the HUD's implementation.

#include <cstdint>

#include "internal/scenes/gameplay/host/deps.hpp"
#include "internal/scenes/gameplay/parts/phone_state.hpp"

namespace hw::gameplay {

struct Tower;
struct Enemy;
class sceneView;
class inputRoom;
class wrappedTextMeasure;
class hapticFeedback;

// The single-tower upgrade panel at rest, as the HUD lays it out.
struct upgradePanelGeometry {
    double x = 0, y = 0, w = 0, h = 0;
    double buttonH = 0;
    double lineH = 21.6;     // 18 x UIScalePercent / 100 x 1.2
    double chipsHeight = 0;  // the information chips' height; 0 without chips
};

// The targeting modal at rest, while it takes clicks (open at least halfway).
struct targetingModalPlace {
    phoneControlRect rest;   // zero width while it takes no clicks
    int64_t classRows = 0;   // 0 without a class section, 3, or 4 in the roguelike mode
};

// What input asks of the presentation layers (the HUD and the battlefield
// renderer), which the host installs; without it those clicks fall through.
class presentationControls {
public:
    virtual ~presentationControls() = default;
    // The HUD's wave and game-speed buttons at a point; true: consumed.
    virtual bool WaveButtonClick(inputRoom s, double x, double y) = 0;
    virtual bool SpeedControlsClick(inputRoom s, double x, double y) = 0;
    // The AUTO button as last drawn; zero width when it was not drawn.
    virtual phoneControlRect AutoSendButton() = 0;
    virtual upgradePanelGeometry UpgradePanel(const sceneView& s, const Tower& t) = 0;
    // A click on the panel's information chips pins or unpins their tooltip; true: taken.
    virtual bool TowerInfoTap(const sceneView&, const Tower&, double, double) { return false; }
    // The pointer rests on the desktop wave telemetry, edges included, while
    // the HUD holds a current or next wave's composition.
    virtual bool WaveInfoVisible(const sceneView&) { return false; }
    // The desktop footer's "?" button, edges included; false where there is none.
    virtual bool FooterHelpButtonHit(const sceneView&, double, double) { return false; }
    // The desktop or tablet footer's sections as drawn over the battlefield's
    // lowest rows (the whole strip with grouped bars), edges included.
    virtual bool FooterCovers(const sceneView&, double, double) { return false; }
    // The threat roster as the HUD lays it out (as wide as its icons and
    // labels); zero-sized where none is shown.
    virtual phoneControlRect ThreatRoster(const sceneView&, const layoutMetrics&) { return {}; }
    virtual targetingModalPlace TargetingModal(const sceneView& s, const Tower& t) = 0;
    // The enemy a click at the point selects; null for none.
    virtual const Enemy* SelectableEnemyAt(const sceneView& s, double x, double y) = 0;
    // How the toolkit wraps the phone sheets' texts; none: one line per text.
    virtual const wrappedTextMeasure* SheetText() { return nullptr; }
    // The device for haptic feedback; none on the desktop.
    virtual hapticFeedback* Haptics() { return nullptr; }
};

}  // namespace hw::gameplay
