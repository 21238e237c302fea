// What the ROGUE overlays share: the modal frame, the list viewport and its
// clip, the header controls and the small text helpers.

#include <algorithm>
#include <cmath>

#include "internal/game/layout.hpp"
#include "internal/rogue/archetypes.hpp"
#include "internal/ui/text.hpp"
#include "internal/scenes/stageselect/rogue/rogue_draw.hpp"
#include "internal/ui/crisp.hpp"
#include "internal/ui/layout_check.hpp"
#include "internal/ui/vave.hpp"

namespace hw::stageselect {

namespace roguedraw {

// Wraps the ui toolkit for boxes, text and hit areas that are given in layout units. Boxes here
// are painted through surface, which returns the face rectangle that labels are placed on, and the
// text helpers all end in textAt. An overlay draws drawModalPlane first, then its header, then its
// list through clipImage. Header buttons come from one pure calculation on the panel, so drawing
// and tap handling agree as long as both pass the same panel.
ui::SurfaceRect surface(drovik::Image* dst, const rogueRect& r, uint8_t kind, uint8_t trim, double depth, RGBA accent,
                        RGBA face, uint8_t state, double time) {
    ui::SurfaceStyle s;
    s.Accent = accent, s.Fill = face, s.Elevation = kind, s.State = state, s.AccentSide = trim, s.Depth = depth;
    s.Time = time;
    return ui::DrawSurface(dst, r.x, r.y, r.w, r.h, s);
}

// Truncation happens here, after the callers' centring arithmetic: a 45-wide text centred on 100
// starts at 77.5 and is drawn at 77.
void textAt(drovik::Image* dst, std::string_view t, RGBA c, double x, double y, double size) {
    ui::drawUITextTwinned(dst, t, c, std::trunc(x), std::trunc(y), size);
}
void textCentred(drovik::Image* dst, std::string_view t, RGBA c, double mid, double y, double size) {
    textAt(dst, t, c, mid - ui::MeasureText(t, size).first / 2, y, size);
}
void textRight(drovik::Image* dst, std::string_view t, RGBA c, double right, double y, double size) {
    textAt(dst, t, c, right - ui::MeasureText(t, size).first, y, size);
}
void textOnFace(drovik::Image* dst, std::string_view t, RGBA c, const ui::SurfaceRect& f, double size) {
    const auto [w, h] = ui::MeasureText(t, size);
    textAt(dst, t, c, f.X + (f.W - w) / 2, f.Y + (f.H - h) / 2, size);
}

// The range test runs on the full 64-bit id before the cast, so a huge value cannot wrap into a
// valid archetype. Alpha is forced to opaque.
RGBA archetypeColor(int64_t id) {
    const auto c = rogue::GetArchetype(rogue::ArchetypeID(id < 0 || id > 4 ? 0 : id)).Color;
    return {c.R, c.G, c.B, 255};
}
std::string_view archetypeName(int64_t id) {
    return rogue::GetArchetype(rogue::ArchetypeID(id < 0 || id > 4 ? 0 : id)).Name;
}

bool hovered(const rogueRect& r, double cx, double cy) {
    return !ui::HoverInteractionsSuppressed() && r.contains(cx, cy);
}

void drawModalPlane(drovik::Image* dst, RGBA accent, const rogueRect& panel, double time) {
    ui::FlushReadableLayer(dst);
    shapes::DrawRect(dst, {1, 3, 8, 218}, 0, 0, screenW(), screenH());
    // The backdrop puts the tab under it out of play, for the layout check too.
    ui::recordLayoutContainer(dst, 0, 0, screenW(), screenH(), true);
    surface(dst, panel, ui::SurfaceFloating, ui::AccentTop, 5, accent, {10, 15, 25, 250}, ui::StateIdle, time);
}

void drawModalFooter(drovik::Image* dst, std::string_view t, RGBA c, const rogueRect& p) {
    const double s = ui::FitUIFontSize(t, p.w - 40, 15, 8);
    // The line sits at least 22 above the bottom edge, and higher when the text is tall: a height
    // of 24 lifts it by 28.
    textCentred(dst, t, c, p.x + p.w / 2, p.y + p.h - std::max(22.0, ui::TextHeight(s) + 4), s);
}

void drawModalNote(drovik::Image* dst, std::string_view t, RGBA c, const rogueRect& p) {
    textCentred(dst, t, c, p.x + p.w / 2, p.y + p.h / 2 - 6, ui::FitUIFontSize(t, p.w - 60, 17, 8));
}

void drawModalViewport(drovik::Image* dst, RGBA accent, const rogueRect& r) {
    surface(dst, r, ui::SurfaceRecessed, ui::AccentLeft, 3, rgb(accent, 145), {5, 10, 20, 242}, ui::StateIdle, 0);
}

drovik::Rectangle clipRect(const drovik::Rectangle& bounds, const rogueRect& r, double s) {
    // Converting a double outside int's range is undefined, so the value is clamped before the
    // cast.
    const auto px = [](double v) { return int(std::clamp(v, -1e9, 1e9)); };
    // Rounds outwards so partly covered pixels stay in: at scale 1.5, x 11 and width 20 span 16.5
    // to 46.5 and give 16 to 47.
    const auto rect = drovik::Rectangle::Rect(px(std::floor(s * r.x)), px(std::floor(s * r.y)),
                                              px(std::ceil(s * (r.x + r.w))), px(std::ceil(s * (r.y + r.h))));
    return rect.Intersect(bounds);
}

drovik::Image* clipImage(drovik::Image* dst, const rogueRect& r, drovik::ImageView& view) {
    if (dst == nullptr) return nullptr;
    const auto rect = clipRect(dst->Bounds(), r, game::LayoutScale());
    // On this path drawing is not clipped to r, so callers still have to skip content outside
    // their viewport.
    if (rect.Empty()) return dst;
    return dst->SubImageInto(&view, rect);
}

double fitVaveTextSize(std::string_view t, double maxWidth, double start, double smallest) {
    // Steps down by whole units and may overshoot a fractional minimum, which the final max
    // restores. At the minimum the text can still be wider than maxWidth.
    double size = start;
    while (size > smallest && ui::MeasureVaveText(t, size) > maxWidth) size -= 1;
    return std::max(size, smallest);
}

}  // namespace roguedraw

rogueHeaderControls rogueModalHeaderControls(bool second, double px, double py, double pw, bool phone,
                                             double nativeSize) {
    rogueHeaderControls h;
    h.side = phone ? nativeSize : 28 * rogueUIGrowth();  // its X grows with the UI scale
    // Placed from the right edge inwards: with px 100, pw 620 and side 28, close lands at 684 and
    // a 72-wide second button at 604.
    h.closeX = px + pw - h.side - 8, h.closeY = py + 8;
    if (second) {
        h.secondW = phone ? std::max(72.0, nativeSize + 12) : 72;
        h.secondX = h.closeX - 8 - h.secondW;
    }
    return h;
}

// Scales below 100 percent count as 1, so controls grow but never shrink: 150 gives 1.5, 80 gives
// 1.
double rogueUIGrowth() { return std::max(1.0, double(ui::UIScalePercent()) / 100); }

rogueModalHeader rogueModalHeaderLayout(const rogueRect& p, std::string_view subtitle) {
    rogueModalHeader h;
    // The title line reserves at least 26, or more when the heading font is taller, so the
    // subtitle cannot run into it.
    h.subtitleTop = p.y + 14 + std::max(26.0, ui::VaveTextHeight(22) + 2);
    h.bottom = h.subtitleTop + ui::MeasureUITextWrapped(subtitle, std::max(40.0, p.w - 40), 16);
    return h;
}

rogueHeaderControls roguePage::rogueHeaderControlsFor(bool second, const rogueRect& panel) const {
    return rogueModalHeaderControls(second, panel.x, panel.y, panel.w, stageSelectUsesPhoneLayout(), minTouch());
}

void roguePage::drawRoguePickerControl(drovik::Image* dst, hubServices& hub, std::string_view label, RGBA c,
                                       const rogueRect& r, double size) const {
    const auto [cx, cy] = hub.cursor();
    const bool over = roguedraw::hovered(r, cx, cy);
    // Pressed is tested before hover, because a pressed control is normally hovered too.
    const uint8_t state = pressed(hub, over) ? ui::StatePressed : over ? ui::StateHover : ui::StateIdle;
    const auto f = roguedraw::surface(dst, r, ui::SurfaceRaised, ui::AccentBottom, 4, c, divided(c, 6, 190), state,
                                      hub.clock());
    roguedraw::textOnFace(dst, label, c, f, size);
}

// Only reports the press; the caller has to claim the cancel itself, as updateRogueHistory does.
bool roguePage::rogueCancelPressed(hubServices& hub) const {
    return hub.keyJustPressed(keyEscape) || hub.justPressed(ActionCancel);
}

}  // namespace hw::stageselect
