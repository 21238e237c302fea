/*
 * Draws the pause menu over the scene and, when the settings, stats or controls page is open,
 * hands the frame to that page instead. The pause state gives the selected id and scroll position;
 * the scene view gives the layout, row ids and labels. The list has a fixed order: clamp the
 * scroll, clip to the body, draw the rows, reset the clip view, then draw the scrollbar on the
 * full target. The press and focus helper here also serves the pages' controls.
 */
#include <algorithm>
#include <array>
#include <cmath>

#include "internal/draw/primitives.hpp"
#include "internal/scenes/gameplay/endscreendraw/draw.hpp"
#include "internal/scenes/gameplay/hud/format.hpp"
#include "internal/scenes/gameplay/handles/scene_view.hpp"
#include "internal/scenes/gameplay/world/world.hpp"
#include "internal/ui/crisp.hpp"
#include "internal/ui/surface.hpp"
#include "internal/ui/text.hpp"
#include "internal/ui/vave.hpp"
#include "internal/ui/widgets.hpp"
#include "internal/ui/pointer/claims.hpp"

namespace hw::gameplay::endscreen {

namespace {

using ui::RGBA;

// Indexed by row id, not by place on screen, so an entry keeps its colour when other rows are
// absent.
constexpr std::array<RGBA, 6> itemColors{RGBA{0, 255, 100, 255}, RGBA{0, 255, 255, 255}, RGBA{255, 255, 0, 255},
                                         RGBA{180, 80, 255, 255}, RGBA{255, 150, 0, 255}, RGBA{255, 50, 50, 255}};

// Replaces the alpha rather than scaling the one the colour already has.
RGBA withAlpha(RGBA c, double a) { return {c.R, c.G, c.B, hud::checkedChannel(a)}; }

}  // namespace

// With no pointer installed the button counts as not held.
bool pointerLeftHeld() {
    const ui::Pointer* p = ui::InstalledPointer();
    return p != nullptr && p->IsMouseButtonPressed(0);
}

// Pressed needs hover and wins over focus; focus wins over plain hover.
uint8_t pauseMenuSurfaceState(bool selected, bool hovered) {
    if (hovered && pointerLeftHeld()) return ui::StatePressed;
    return selected ? ui::StateFocused : hovered ? ui::StateHover : ui::StateIdle;
}

void endScreenDrawer::drawPauseMenu(drovik::Image* dst, const sceneOverlayView& s) {
    const double p = std::clamp(s.presentation().uiAnim.pauseMenuAnim, 0.0, 1.0);
    // Cubic ease-out: p = 0.5 already gives e = 0.875.
    const double e = 1 - std::pow(1 - p, 3);
    if (e < 0.001 || !s.presentation().pauseMenuOpen) return;
    ui::FlushReadableLayer(dst);
    // Runs before the page branch, so the claim covers the pages as well as the list.
    ui::TakePointerModal(s.pointerClaims(), &s.presentation().pause);
    const endScreenViewport vp = s.endScreenView();
    shapes::DrawRect(dst, withAlpha({0, 0, 0, 255}, 200 * e), 0, 0, vp.width, vp.height);
    const pauseState& ps = s.presentation().pause;
    // The first open page wins. Settings takes no fade factor; the other two fade with e.
    if (ps.settings) return drawPauseSettings(dst, s);
    if (ps.statsOpen) return drawPauseStats(dst, s, e);
    if (ps.controlsOpen) return drawPauseControls(dst, s, e);
    const pauseListLayout l = s.currentPauseMenuLayout();
    pauseScrollState& scroll = s.pause().scroll;
    scroll.clamp(l.body, l.maxScroll(), s.endScreenView().revision);
    ui::SurfaceStyle panel;
    panel.Accent = withAlpha({0, 255, 255, 255}, 255 * e);
    panel.Fill = withAlpha({10, 15, 25, 255}, 230 * e);
    panel.Elevation = ui::SurfaceFloating, panel.AccentSide = ui::AccentTop, panel.Depth = 5, panel.Fixed = true;
    ui::DrawSurface(dst, l.panel.x, l.panel.y, l.panel.w, l.panel.h, panel);
    const bool versus = s.world().gameMode == ModeVersus;
    ui::DrawUITextCenteredSized(dst, versus ? "VERSUS // MATCH MENU" : "MENU", int(l.panel.x + l.panel.w / 2),
                                int(l.panel.y + 42), withAlpha({0, 255, 255, 255}, 255 * e), 20);
    drovik::Image* body = endScreenClipImage(dst, clipView, l.body);
    for (int i = 0; i < l.count; ++i) {
        const int id = s.pauseMenuRowID(i);
        // Keeps the itemColors index within its six entries.
        if (id < 0 || id > 5) continue;
        const endScreenRect r = l.row(i, scroll.offset);
        // Rows that merely touch the body's edge count as outside.
        if (r.y + r.h <= l.body.y || r.y >= l.body.y + l.body.h) continue;
        const RGBA c = itemColors[size_t(id)];
        const bool selected = id == ps.selected;
        const bool hovered = ui::IsHovered(r.x, r.y, r.w, r.h);
        ui::SurfaceStyle st;
        st.Accent = withAlpha(c, 255 * e);
        // A dark tint of the row's own colour: 255 / 6 gives 42.
        st.Fill = withAlpha({uint8_t(c.R / 6), uint8_t(c.G / 6), uint8_t(c.B / 6), 255}, (selected ? 200 : 150) * e);
        st.Elevation = ui::SurfaceRaised, st.AccentSide = ui::AccentBottom, st.Depth = 4;
        st.State = pauseMenuSurfaceState(selected, hovered);
        ui::SurfaceRect in = ui::DrawSurface(body, r.x, r.y, r.w, r.h, st);
        ui::DrawVaveTextInBox(body, s.pauseMenuLabel(id), withAlpha(c, 255 * e), in.X, in.Y, in.W, in.H, 14, 1.5);
    }
    // The rows are done with the clip view here; the scrollbar stands outside the body.
    clipView.Reset();
    ui::DrawScrollbar(dst, l.body.x + l.body.w + 6, l.body.y, 4, l.body.h, scroll.offset, l.maxScroll(),
                      l.maxScroll() + l.body.h, l.body.h);
}

void prewarmPauseMenuText() {
    ui::PrewarmUIText("MENU", 20);
    ui::PrewarmUIText("VERSUS // MATCH MENU", 20);
    for (std::string_view t : {"RESUME", "SETTINGS", "STATS", "CONTROLS", "RESTART LEVEL", "STAGE SELECT",
                               "RETURN TO MATCH", "LEAVE MATCH", "ABANDON RUN", "SKIP TUTORIAL", "SKIP INTRO",
                               "MAP EDITOR"})
        ui::PrewarmVaveText(t, 14);
}

}  // namespace hw::gameplay::endscreen
