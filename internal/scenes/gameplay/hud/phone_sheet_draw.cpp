/*
 * Draws the phone's decision sheets and the escalation chip from rectangles worked out before
 * anything is painted. The sheet functions take title, rows and actions from the scene, pass them
 * with the page's scroll to buildPhoneDecision, then give the result and that same page to
 * drawPhoneDecision. Sharing one page keeps the row positions, the focus frame and the scrollbar
 * in step.
 */
#include "internal/scenes/gameplay/hud/phone_sheet_draw.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "internal/draw/primitives.hpp"
#include "internal/scenes/gameplay/hud/ink.hpp"
#include "internal/scenes/gameplay/input/phone_escalation.hpp"
#include "internal/scenes/gameplay/input/phone_layout.hpp"
#include "internal/scenes/gameplay/handles/scene_view.hpp"
#include "internal/scenes/gameplay/world/world.hpp"
#include "internal/ui/crisp.hpp"
#include "internal/ui/surface.hpp"
#include "internal/ui/text.hpp"
#include "internal/ui/widgets.hpp"

namespace hw::gameplay::hud {

namespace {

using ui::RGBA;
constexpr RGBA face{10, 15, 25, 230}, opaque{8, 13, 24, 255};

// Hover counts while the sheet draws, whatever the modal layer set.
struct hoverAllowed {
    // The initializer makes the call and keeps the old setting in one step, and the destructor
    // puts it back on every way out. It needs a named local, since a temporary would restore at
    // once.
    bool previous = ui::SetHoverInteractionsSuppressed(false);
    ~hoverAllowed() { (void)ui::SetHoverInteractionsSuppressed(previous); }
};

void raised(drovik::Image* dst, const phoneControlRect& r, RGBA accent, uint8_t side, uint8_t state, double time) {
    ui::SurfaceStyle st;
    st.Accent = accent;
    st.Fill = face;
    st.Elevation = ui::SurfaceRaised;
    st.State = state;
    st.AccentSide = side;
    st.Depth = 4;
    st.Time = time;
    (void)ui::DrawSurface(dst, r.X, r.Y, r.W, r.H, st);
}

const toolkitSheetText sheetText;

}  // namespace

double toolkitSheetText::WrappedTextHeight(std::string_view text, double maxWidth, double size) const {
    if (text.empty()) return 0;
    return ui::getWrappedTextLayout(text, maxWidth, size).totalHeight;
}

drovik::Image* phoneControlClip(drovik::Image* dst, drovik::ImageView& view, const phoneControlRect& r) {
    if (dst == nullptr) return nullptr;
    const double k = shapes::LayoutScale() > 0 ? shapes::LayoutScale() : 1;
    auto [iw, ih] = dst->Size();
    const auto px = phoneControlClipPixels(k, iw, ih, r.X, r.Y, r.W, r.H);
    if (!px) return nullptr;
    return dst->SubImageInto(&view, drovik::Rectangle::Rect(int(px->x0), int(px->y0), int(px->x1), int(px->y1)));
}

void drawPhoneDecision(drovik::Image* dst, const phoneDecisionLayout& l, const phoneDecisionState& st, double time) {
    if (dst == nullptr) return;
    const hoverAllowed hover;
    // Text queued earlier has to land before the opaque panel, or it could show up on top of the
    // sheet.
    ui::FlushReadableLayer(dst);
    const phoneControlRect& p = l.panel;
    const double u = l.unit;
    // The surface drawn next has a fill alpha of 230 out of 255, so this solid rectangle keeps the
    // scene from showing through.
    shapes::DrawRect(dst, opaque, p.X, p.Y, p.W, p.H);
    raised(dst, p, amber, ui::AccentTop, ui::StateIdle, time);
    (void)ui::DrawUITextWrapped(dst, l.title, amber, l.titleRect.X, l.titleRect.Y, l.titleRect.W, l.titleSize);

    // Focus indexes run through the rows first and then the actions: with 3 rows, entry 4 is the
    // action at index 1. The -1 used while focus is hidden matches nothing in either loop.
    const int64_t focused = st.focusVisible ? phoneDecisionFocusedEntry(l, st.focus) : -1;
    drovik::ImageView view;
    if (drovik::Image* cards = l.body.W > 0 && l.body.H > 0 ? phoneControlClip(dst, view, l.body) : nullptr) {
        for (size_t i = 0; i < l.rowLayouts.size(); ++i) {
            const phoneDecisionRowLayout& rl = l.rowLayouts[i];
            // Rows that only touch an edge are skipped as well: for a body from 100 to 300, a row
            // ending at 100 or starting at 300 draws nothing.
            if (rl.rect.Bottom() <= l.body.Y || rl.rect.Y >= l.body.Bottom()) continue;
            // Alpha zero means the row brings no colour of its own.
            const RGBA c = rl.row.color.A == 0 ? amber : rgba(rl.row.color);
            ui::SurfaceStyle cs;
            cs.Accent = c;
            cs.Fill = face;
            cs.Elevation = ui::SurfaceRaised;
            cs.State = rl.row.selected ? ui::StateSelected : ui::StateIdle;
            cs.AccentSide = ui::AccentLeft;
            cs.Depth = 3;
            cs.Time = time;
            (void)ui::DrawSurface(cards, rl.rect.X, rl.rect.Y, rl.rect.W, rl.rect.H, cs);
            if (rl.row.selected) ui::DrawFocusFrame(cards, c, rl.rect.X, rl.rect.Y, rl.rect.W, rl.rect.H, time);
            (void)ui::DrawUITextWrapped(cards, rl.row.title, c, rl.title.X, rl.title.Y, rl.title.W, l.titleSize);
            (void)ui::DrawUITextWrapped(cards, rl.row.body, white, rl.body.X, rl.body.Y, rl.body.W, l.bodySize);
            if (focused == int64_t(i)) ui::DrawFocusFrame(cards, c, rl.rect.X, rl.rect.Y, rl.rect.W, rl.rect.H, time);
        }
        view.Reset();
    }

    for (size_t i = 0; i < l.actionRects.size() && i < l.actions.size(); ++i) {
        const phoneControlRect& r = l.actionRects[i];
        const phoneDecisionAction& a = l.actions[i];
        const RGBA c = a.enabled ? amber : white;
        uint8_t state = ui::StateIdle;
        // Focus wins over hover, and a disabled action stays idle even when it holds the focus.
        if (a.enabled && focused == int64_t(l.rows.size() + i))
            state = ui::StateFocused;
        else if (a.enabled && ui::IsHovered(r.X, r.Y, r.W, r.H))
            state = ui::StateHover;
        raised(dst, r, c, ui::AccentBottom, state, time);
        // Padding is 8 units on each side; a button narrower than 16 units gets a text width of 0
        // instead of a negative one.
        ui::DrawUITextWrappedCentered(dst, a.label, c, r.X + 8 * u, r.Y, std::max(0.0, r.W - 16 * u), r.H,
                                      l.actionSize);
    }
    // The content height is the scroll range plus the visible body: a range of 120 over a body of
    // 300 gives 420. The offset is clamped so that a page value outside the range can't push the
    // thumb off its track.
    if (l.maxScroll > 0)
        ui::DrawScrollbar(dst, l.body.Right() - 3 * u, l.body.Y, 3 * u, l.body.H, std::clamp(st.scroll, 0.0, l.maxScroll),
                          l.maxScroll, l.maxScroll + l.body.H, l.body.H);
}

void drawPhoneEscalation(drovik::Image* dst, const sceneView& s, const layoutMetrics& m) {
    if (!phoneEscalationSheetOpen(s, m)) return;
    const phoneEscalationState& p = s.modeStates().escalation.phone;
    const phoneDecisionContent sheet = phoneEscalationContent(s);
    const phoneDecisionLayout l = buildPhoneDecision(sheetText, m, sheet.title, sheet.rows, sheet.actions, p.page.scroll);
    drawPhoneDecision(dst, l, p.page, s.world().time);
}

void drawPhoneEscalationHUD(drovik::Image* dst, const sceneView& s, const layoutMetrics& m) {
    const escalationState& e = s.modeStates().escalation;
    if (!m.phone() || s.world().gameMode != ModeEscalation || e.picking || e.phoneInspect) return;
    const phoneControlRect r = phoneEscalationHUDRect(sheetText, m);
    // Written as a negated test so that a NaN size is refused too.
    if (!(r.W > 0 && r.H > 0)) return;
    raised(dst, r, amber, ui::AccentBottom, ui::StateIdle, s.world().time);
    const double u = phoneLayoutUnit(m);
    char buf[64];
    const int n = std::snprintf(buf, sizeof buf, "MODIFIERS %d\nWEIGHT %d", int(e.active.size()),
                                int(std::trunc(e.multiplier)));
    // snprintf returns the length it wanted, or a negative value on failure. Clamping to 0 to 63
    // turns 70 into the 63 characters stored and -1 into an empty label.
    const std::string_view label(buf, size_t(std::clamp(n, 0, int(sizeof buf) - 1)));
    // Measured with the same width and size as the draw call below, so the block sits centred: a
    // height of 30 in a chip of 50 leaves 10 above.
    const double h = ui::MeasureUITextWrapped(label, r.W - 12 * u, 14 * u);
    (void)ui::DrawUITextWrapped(dst, label, amber, r.X + 6 * u, r.Y + (r.H - h) / 2, r.W - 12 * u, 14 * u);
}

phoneControlRect drawPhoneVersusDialog(drovik::Image* dst, const sceneOverlayView& s, const layoutMetrics& m, std::string_view title,
                                       std::string_view body, bool offerLeave, bool leaveConfirm) {
    const phoneDecisionContent& sheet = s.preparePhoneVersusDialog(title, body, offerLeave, leaveConfirm);
    const phoneDecisionState& page = s.inputView().phone.versusDialog.page;
    const phoneDecisionLayout l = buildPhoneDecision(sheetText, m, sheet.title, sheet.rows, sheet.actions, page.scroll);
    drawPhoneDecision(dst, l, page, s.world().time);
    for (size_t i = 0; i < l.actions.size(); ++i)
        if (l.actions[i].id == "leave") return l.actionRects[i];
    return {};
}

void drawPhoneMultiplayerDialog(drovik::Image* dst, const sceneView& s, const layoutMetrics& m) {
    const phoneVersusDialogState& d = s.inputView().phone.versusDialog;
    // Uses the sheet already held in the input state instead of preparing one; no rows means no
    // dialog.
    if (!m.phone() || d.sheet.rows.empty()) return;
    const phoneDecisionLayout l =
        buildPhoneDecision(sheetText, m, d.sheet.title, d.sheet.rows, d.sheet.actions, d.page.scroll);
    drawPhoneDecision(dst, l, d.page, s.world().time);
}

phoneControlRect drawPhoneDisconnectDialog(drovik::Image* dst, const sceneOverlayView& s, const layoutMetrics& m,
                                           bool peerDisconnected, bool reconnecting) {
    const phoneDisconnectText t = phoneDisconnectDialogText(peerDisconnected, reconnecting);
    return drawPhoneVersusDialog(dst, s, m, t.title, t.body, true, false);
}

}  // namespace hw::gameplay::hud
