#pragma once

// The phone screen class's own HUD frame: the band across the top (status
// zones, AUTO, WAVE, PAUSE and the speed control, UNDO under it), the tower
// drawer in the rail and the action bar with the ARIA fan. The geometry is
// the input side's (input/phone_hud.hpp, input/phone_controls.hpp), so what
// is drawn is what takes the taps.

#include <chrono>
#include <optional>

#include "internal/scenes/gameplay/host/deps.hpp"
#include "internal/scenes/gameplay/hud/frame_text.hpp"
#include "internal/scenes/gameplay/input/control_layout.hpp"

namespace drovik {
class Image;
}

namespace hw::gameplay {
class sceneView;
}

namespace hw::gameplay::hud {

class ariaHintPanel;

struct phoneDrawInputs {
    layoutMetrics metrics;
    bool groupedBars = false;
    bool photosensitive = false;
    bool showFPS = false;  // the save's IsShowFPS
    ariaHintPanel* ariaTips = nullptr;  // the fan's previewed ability tooltip; none draws none
};

// The flying-units alert under the band (64 lower in a boss fight), sized
// for its hint; the support alerts stack under it.
phoneControlRect phoneFlyingAlertLayout(const sceneView& s, const layoutMetrics& m);
std::string_view phoneFlyingAlertHint(const sceneView& s);

class phoneHUDDrawer {
public:
    // What the band and its neighbours draw; gameplayHUD::drawPhoneUI puts the phone frame together.
    void drawPhoneHUD(drovik::Image* dst, const sceneView& s, const phoneDrawInputs& in);
    void drawPhoneTowerPanel(drovik::Image* dst, const sceneView& s, const phoneDrawInputs& in);
    // The held card's name, price, stats and description beside the rail.
    void drawPhoneTowerPanelTooltip(drovik::Image* dst, const sceneView& s, const phoneDrawInputs& in);
    void drawPhoneActionBar(drovik::Image* dst, const sceneView& s, const phoneDrawInputs& in);
    // The floating pieces under the band: the economy or health details,
    // the boss's health bar and the flying-units alert.
    void drawPhoneHUDDetailTooltips(drovik::Image* dst, const sceneView& s, const phoneDrawInputs& in);
    void drawPhoneBossHealthBar(drovik::Image* dst, const sceneView& s, const phoneDrawInputs& in);
    void drawPhoneFlyingAlert(drovik::Image* dst, const sceneView& s, const phoneDrawInputs& in);
    // The long press's quick facts beside the held tower.
    void drawPhoneTowerTooltip(drovik::Image* dst, const sceneView& s, const phoneDrawInputs& in);
    // The selected tower's docked upgrade panel, drawn exactly where its buttons take taps.
    void drawPhoneUpgradePanel(drovik::Image* dst, const sceneView& s, const phoneDrawInputs& in);

    // The band's frame rate: smoothed over the frames drawn, timed by this clock.
    // "FPS: n" at the rail's left edge, in the band.
    void drawPhoneFPS(drovik::Image* dst, double railX, double top);
    using clockFn = std::chrono::steady_clock::time_point (*)();
    clockFn now = std::chrono::steady_clock::now;
    double smoothedFPS = 0;

private:
    frameTextBuilder text;  // the frame's numbers, composed in place
    std::optional<std::chrono::steady_clock::time_point> lastDrawTime;
};

}  // namespace hw::gameplay::hud
