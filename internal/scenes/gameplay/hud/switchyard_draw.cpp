/*
 * Draws the routes button as a raised amber surface with a wrapped label, and the decision panel
 * by building a layout from the content and handing it to the shared sheet. Neither function keeps
 * state between calls.
 */
#include "internal/scenes/gameplay/hud/switchyard_draw.hpp"

#include "internal/scenes/gameplay/hud/ink.hpp"
#include "internal/scenes/gameplay/hud/phone_sheet_draw.hpp"
#include "internal/ui/surface.hpp"
#include "internal/ui/text.hpp"

namespace hw::gameplay::hud {

void drawSwitchyardHUD(drovik::Image* dst, const coopHUDRect& b, std::string_view label, double scale, double time) {
    // A button rectangle without area draws nothing.
    if (dst == nullptr || b.w <= 0 || b.h <= 0) return;
    ui::SurfaceStyle st;
    st.Accent = amber, st.Elevation = ui::SurfaceRaised, st.State = ui::StateIdle, st.Time = time;
    ui::DrawSurface(dst, b.x, b.y, b.w, b.h, st);
    // The label keeps 8 units free on either side, hence the width less 16.
    ui::DrawUITextWrappedCentered(dst, label, amber, b.x + 8, b.y, b.w - 16, b.h, 14 * scale);
}

void drawSwitchyardDecision(drovik::Image* dst, const phoneDecisionContent& c, const phoneDecisionState& st,
                            const wrappedTextMeasure& text, const layoutMetrics& m, double time) {
    if (dst == nullptr) return;
    // The layout is rebuilt on each call, so it follows the current scroll position.
    const phoneDecisionLayout l = buildPhoneDecision(text, m, c.title, c.rows, c.actions, st.scroll);
    drawPhoneDecision(dst, l, st, time);
}

}  // namespace hw::gameplay::hud
