/*
 * Lays out and draws the evolution banner. The layout turns screen metrics into a panel with title
 * and body boxes, the alpha follows the remaining time, and the draw call puts the panel down
 * before the text.
 */
#include "internal/scenes/gameplay/ariadraw/banner_draw.hpp"

#include <algorithm>
#include <cmath>

#include "internal/scenes/gameplay/aria/banner.hpp"
#include "internal/scenes/gameplay/aria/part.hpp"
#include "internal/scenes/gameplay/handles/scene_view.hpp"
#include "internal/scenes/gameplay/input/phone_layout.hpp"
#include "internal/scenes/gameplay/world/world.hpp"
#include "internal/ui/crisp.hpp"
#include "internal/ui/surface.hpp"
#include "internal/ui/text.hpp"

namespace hw::gameplay::ariadraw {

evolutionBannerLayout currentEvolutionTutorialLayout(const layoutMetrics& m) {
    evolutionBannerLayout l;
    const double sw = m.screenW;
    // The length of one layout unit: 1 by default, the native point scale inside a native panel.
    // Paddings below are multiples of it.
    double u = 1;
    double w = m.phone() ? sw - 40 : m.tablet() ? 560 : 480;
    w = std::min(w, sw - 40);
    l.titleSize = m.tablet() ? 16 : 14;
    l.bodySize = m.tablet() ? 13 : 11;
    double top = m.barHeight() + 18;
    l.x = (sw - w) / 2;
    // A compact class's native panel: the banner sits in it, in the layout's unit.
    if ((m.tablet() || m.phone()) && m.nativeSafeArea) {
        u = m.nativePointScale;
        // The floor of 1 keeps the width positive on a panel narrower than its margins.
        w = std::max(1.0, m.panelW - 40 * u);
        if (m.tablet()) w = std::min(w, 560 * u);
        top = m.panelY + 18 * u + (m.phone() ? phoneHUDHeight(m) : m.barHeight());
        l.titleSize = 16 * u;
        l.bodySize = 14 * u;
        l.x = m.panelX + (m.panelW - w) / 2;
    }
    l.w = w;
    l.y = top;
    // The title's line height follows the user's text scale: size 16 at 125 percent gives 20, and
    // a line of 24.
    const double scaledTitle = l.titleSize * double(ui::UIScalePercent()) / 100;
    const double titleLine = 1.2 * scaledTitle;
    // Measured with the width and size the body is drawn with, so the panel height fits the
    // wrapped text.
    const double bodyH = ui::MeasureUITextWrapped(evolutionBannerBody, w - 24 * u, l.bodySize);
    l.h = 16 * u + titleLine + 8 * u + bodyH + 14 * u;
    l.titleX = l.x + 12 * u, l.titleY = top + 16 * u, l.titleW = w - 24 * u, l.titleH = titleLine;
    l.bodyX = l.x + 12 * u, l.bodyY = top + 16 * u + titleLine + 8 * u, l.bodyW = w - 24 * u, l.bodyH = bodyH;
    return l;
}

// Opaque until 1.5 s remain, then a linear fade: 0.75 s gives 127. Negative time clamps to 0.
uint8_t evolutionBannerAlpha(double remaining) {
    if (remaining >= 1.5) return 255;
    return uint8_t(std::clamp(remaining / 1.5 * 255, 0.0, 255.0));
}

void drawEvolutionTutorialSurface(drovik::Image* dst, uint8_t alpha, double x, double y, double w, double h,
                                  double time) {
    // The fill stays slightly translucent and fades with the rest: alpha 255 gives 238, alpha 127
    // gives 119.
    const uint8_t face = uint8_t(std::lround(double(alpha) * 238 / 255));
    // Crisp text already queued under the banner goes first, so the panel covers it.
    ui::FlushReadableRegion(dst, x - 5, y - 5, w + 15, h + 15);
    ui::SurfaceStyle st;
    st.Accent = {0, 255, 255, alpha};
    st.Fill = {10, 15, 25, face};
    st.Elevation = ui::SurfaceFloating;
    st.State = ui::StateIdle;
    st.AccentSide = ui::AccentTop;
    st.Depth = 5;
    st.Time = time;
    st.Fixed = true;
    ui::DrawSurface(dst, x, y, w, h, st);
}

void drawEvolutionTutorialBanner(drovik::Image* dst, const sceneView& s, const layoutMetrics& m, bool cleanCapture) {
    // Returns before the layout, so a hidden banner costs no text measuring.
    if (cleanCapture || !evolutionBannerVisible(s)) return;
    const double remaining = s.ariaView().guided.evolutionTutorialTimer;
    const uint8_t a = evolutionBannerAlpha(remaining);
    const evolutionBannerLayout l = currentEvolutionTutorialLayout(m);
    drawEvolutionTutorialSurface(dst, a, l.x, l.y, l.w, l.h, s.world().time);
    ui::DrawUITextInBoxSized(dst, evolutionBannerTitle, {0, 255, 255, a}, l.titleX, l.titleY, l.titleW, l.titleH,
                             l.titleSize);
    ui::DrawUITextWrapped(dst, evolutionBannerBody, {255, 255, 255, a}, l.bodyX, l.bodyY, l.bodyW, l.bodySize);
}

}  // namespace hw::gameplay::ariadraw
