#pragma once

// The phone screen class's own HUD frame: the band across the top (status
// zones, AUTO, WAVE, PAUSE and the speed control, UNDO under it), the tower
// drawer in the rail and the action bar with the ARIA fan. The geometry is
// the input side's (input/phone_hud.hpp, input/phone_controls.hpp), so what
// is drawn is what takes the taps.

#include "internal/scenes/gameplay/deps.hpp"
#include "internal/scenes/gameplay/hud/frame_text.hpp"

namespace drovik {
class Image;
}

namespace hw::gameplay {
class sceneView;
}

namespace hw::gameplay::hud {

struct phoneDrawInputs {
    layoutMetrics metrics;
    bool groupedBars = false;
    bool photosensitive = false;
};

class phoneHUDDrawer {
public:
    // The band, the drawer and the action bar, in the phone frame's order.
    void drawPhoneUI(drovik::Image* dst, const sceneView& s, const phoneDrawInputs& in);
    void drawPhoneHUD(drovik::Image* dst, const sceneView& s, const phoneDrawInputs& in);
    void drawPhoneTowerPanel(drovik::Image* dst, const sceneView& s, const phoneDrawInputs& in);
    void drawPhoneActionBar(drovik::Image* dst, const sceneView& s, const phoneDrawInputs& in);
    // The selected tower's docked upgrade panel, drawn exactly where its buttons take taps.
    void drawPhoneUpgradePanel(drovik::Image* dst, const sceneView& s, const phoneDrawInputs& in);

private:
    frameTextBuilder text;  // the frame's numbers, composed in place
};

}  // namespace hw::gameplay::hud
