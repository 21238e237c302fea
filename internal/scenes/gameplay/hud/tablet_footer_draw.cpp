/*
 * Lays out the four footer controls, asks the scene for their looks, and paints them in turn
 * through one shared lambda. Layout comes first, so a failed layout returns before anything is
 * drawn or stored. Pointer position, held button and touches are gathered once and decide how each
 * control's surface is shown.
 */
#include "internal/scenes/gameplay/hud/tablet_footer_draw.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "internal/scenes/gameplay/hud/ink.hpp"
#include "internal/scenes/gameplay/input/tablet_footer.hpp"
#include "internal/scenes/gameplay/handles/scene_view.hpp"
#include "internal/scenes/gameplay/world/world.hpp"
#include "internal/ui/text.hpp"
#include "internal/ui/widgets.hpp"

namespace hw::gameplay::hud {

namespace {

using ui::RGBA;

}  // namespace

bool drawTabletFooterControls(drovik::Image* dst, const sceneView& s, const hudInputs& in, const hudMetrics& m,
                              frameTextBuilder& text, UIRect& autoSendBtn) {
    const tabletFooterControls c = tabletFooterControlsRects(m);
    if (!c.ok) return false;
    const double t = s.world().time;
    const auto& phone = s.inputView().phone;
    tabletPointer p;
    p.hoverSuppressed = ui::HoverInteractionsSuppressed();
    p.mouseX = in.cursorX, p.mouseY = in.cursorY;
    p.leftHeld = in.leftHeld;
    p.touches = std::span<const geom::Vec2>(phone.touchPoints.data(), phone.touchPointCount);
    const tabletFooterLooks looks = tabletFooterControlLooks(s);

    auto draw = [&](const tabletFooterControlLook& look, const phoneControlRect& r) {
        RGBA col = rgba(look.color);
        if (look.pulseToGreen) {
            const double k = ui::GlowPulse(t, 4);
            // A weighted mean per channel: k = 1 gives pure green, k = 0 pure white.
            auto mix = [k](uint8_t g, uint8_t w) { return uint8_t(double(g) * k + double(w) * (1 - k)); };
            col = {mix(green.R, white.R), mix(green.G, white.G), mix(green.B, white.B), 255};
        }
        // A pulse of 0 gives floor(196.5) = 196 and a pulse of 1 gives 255, so the control never
        // fades out.
        if (look.pulseAlpha) col.A = uint8_t(std::floor(190 + 65 * (0.1 + 0.9 * ui::GlowPulse(t, 4))));
        std::string_view label = look.label;
        // Declared outside the branch because label may view its text until the draw call at the
        // end.
        ui::FrameText speed;
        if (look.speedText) {
            // The game speed in its shortest decimal form, then "x".
            std::string& out = text.begin();
            char buf[32];
            const auto res = std::to_chars(buf, buf + sizeof buf, s.GameSpeed());
            out.append(buf, res.ptr);
            out += 'x';
            speed = text.finish();
            label = speed.View();
        }
        const phoneControlRect v = tabletFooterControlVisualRect(in.groupedBars, r);
        // Pointer and touches are tested against the layout rectangle r, while the surface is
        // drawn in v, which may differ with the bar grouping.
        const uint8_t state = tabletFooterControlSurfaceState(look.state, p, r);
        const ui::SurfaceRect inner = drawHUDControlSurface(dst, col, state, in.groupedBars, v.X, v.Y, v.W, v.H, t);
        ui::DrawUITextInBoxSized(dst, label, col, inner.X, inner.Y, inner.W, inner.H, look.size);
    };
    draw(looks.wave, c.wave);
    draw(looks.autoToggle, c.autoToggle);
    // Written only after a successful layout; on the early return the caller's previous rectangle
    // stays as it was.
    autoSendBtn = {c.autoToggle.X, c.autoToggle.Y, c.autoToggle.W, c.autoToggle.H};
    draw(looks.playPause, c.playPause);
    draw(looks.speedMenu, c.speedMenu);
    return true;
}

}  // namespace hw::gameplay::hud
